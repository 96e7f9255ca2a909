// The "Search History" page: the list of past searches kept for this run, the history files
// it is saved to and loaded from, and the replay of a record onto a side of the results.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"
#include "waitscope.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "dataset/datasetmodel.h"
#include "dataset/field.h"
#include "system/guard.h"
#include "system/waiter.h"
#include "ui/advedit.h"
#include "ui/datagrid.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>

#include <algorithm>
#include <exception>

using namespace kv::form;
using kv::dataset::ControlsDisabled;
using kv::dataset::currentFieldText;
using kv::dataset::DataSet;
using kv::dataset::dropUnfinishedRecord;

namespace {

// Every field a history file must hold; the file carries no version number.
const QString kHistoryFieldNames = QStringLiteral(
    "HistoryID;SearchCommand;SearchDb;SearchDisplay;SearchDisplayCorpus;SearchParams;SearchLimit;"
    "SearchResultsCount;SearchDateTime;LastViewDateTime;SearchResults;SearchPrimingsBlob;"
    "SearchPrimingSummaryBlob;SearchMWUListBlob;SearchTagsBlob;SearchSemanticTagsBlob;SearchCategoriesBlob;"
    "SearchAssociatesBlob;SearchMICollocationsBlob;SearchDeltaPCollocationsBlob;SearchClustersBlob;UserRanking;"
    "ConfirmedFreq;SearchIDs;SearchType;MWULimit;CatID;PrimingFilters;AdvancedFilters;CorpusPrimingFreqsBlob;"
    "CorpusCategoriesBlob;CorpusImageBlob;CorpusInfoText;SearchNodeString");

const QString kFileFilter = QStringLiteral("Kovaren History file (*.KvoList)");
const QString kCannotSave = QStringLiteral("Cannot save file");
const QString kCannotOpen = QStringLiteral("Cannot open history file");

enum HistoryColumn { colIndicator, colTime, colPicture, colCorpus, colSearch, colResults, colPin };

kv::ui::DataGrid *historygrid(const Form5HistoryPart &w)
{
    return static_cast<kv::ui::DataGrid *>(w.DBAdvGrid3);
}

// Kinds of value a history field can hold; a file must agree with the built-in layout in these.
enum class FieldKind { Number, Text, Date, Bytes, Other };

FieldKind fieldkind(kv::dataset::FieldType t)
{
    using kv::dataset::FieldType;
    if (kv::dataset::isIntegerType(t))
        return FieldKind::Number;
    if (kv::dataset::isTextType(t))
        return FieldKind::Text;
    if (t == FieldType::DateTime)
        return FieldKind::Date;
    if (t == FieldType::Blob)
        return FieldKind::Bytes;
    return FieldKind::Other;
}

void setpin(DataSet &h, int value)
{
    h.edit();
    h.fieldByName(QStringLiteral("UserRanking")).setInteger(value);
    h.post();
}

// Runs a change over the open history with the grid detached, and leaves the cursor on the first record.
template <typename Change> void changehistory(DataSet *table, Change &&change)
{
    if (!table || !table->isOpen())
        return;
    DataSet &h = *table;
    dropUnfinishedRecord(h);
    const ControlsDisabled detached(h);
    change(h);
    h.first();
}

void showresearchpage(Form5HistoryPart &w, const QString &caption)
{
    w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.ResearchToolsOfficePage);
    if (QWidget *page = w.ResearchToolsAdvOfficePager1->pageByCaption(caption))
        w.ResearchToolsAdvOfficePager1->setActivePage(page);
}

// The save dialog starts where the open dialog last was; false on Cancel.
bool choosesavefile(Form5HistoryPart &w, QString &path)
{
    return kv::ui::chooseFile(
        &w,
        {"SaveDialog3", true, {kFileFilter}, QStringLiteral("KvoList"), w.OpenDialog3InitialDir, w.OpenDialog3FileName},
        path);
}

bool chooseopenfile(Form5HistoryPart &w, QString &path)
{
    if (!kv::ui::chooseFile(&w,
                            {"OpenDialog3",
                             false,
                             {kFileFilter},
                             QStringLiteral("KvoList"),
                             w.OpenDialog3InitialDir,
                             w.OpenDialog3FileName},
                            path))
        return false;
    w.OpenDialog3FileName = path;
    return true;
}

void savehistorytable(DataSet &table, const QString &path)
{
    try {
        table.mergeChangeLog();
        table.saveToFile(path);
    } catch (const std::exception &) {
        kv::ui::messageBox(
            QStringLiteral("Unable to save the history file to this path.  Please choose another file location."),
            kv::ui::MsgType::Error, kv::ui::Ok, QStringLiteral("Invalid path"));
    }
}

// Restores the cursor and the window's input when the replay's wait ends, however it ends.
class ReplayWait {
public:
    explicit ReplayWait(QWidget *window) : m_window(window)
    {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // Events are handled while waiting so that a running lookup can end; the window takes
        // no input meanwhile, so nothing else can start.
        m_wasEnabled = m_window->isEnabled();
        m_window->setEnabled(false);
    }
    ~ReplayWait()
    {
        m_window->setEnabled(m_wasEnabled);
        QApplication::restoreOverrideCursor();
    }
    ReplayWait(const ReplayWait &) = delete;
    ReplayWait &operator=(const ReplayWait &) = delete;

private:
    QWidget *m_window;
    bool m_wasEnabled = true;
};

} // namespace

// ---- the list

bool Form5HistoryPart::DBAdvGrid3CanEditCell(int ACol, int ARow) const
{
    return ACol == colPin && ARow >= 0;
}

Qt::Alignment Form5HistoryPart::DBAdvGrid3GetAlignment(int ACol, int) const
{
    return ACol == colPicture || ACol == colPin ? Qt::AlignHCenter : Qt::AlignLeft;
}

void Form5HistoryPart::autosizehistorygrid()
{
    kv::ui::DataGrid *g = historygrid(*this);
    if (!g)
        return;
    for (int c = colTime; c <= colPin; ++c)
        g->fitColumn(c);
    // The corpus icon is drawn no higher than its row: a square cell holds it whole.
    const int rowheight = g->verticalHeader()->defaultSectionSize();
    g->setShownColumnWidth(colPicture, std::max(g->shownColumnWidth(colPicture), rowheight));
    int used = 0;
    for (int c = colIndicator; c <= colPin; ++c)
        used += g->shownColumnWidth(c);
    // The texts take the free width: a third to the corpus, the rest to the search.
    const int free = g->viewport()->width() - used;
    if (free > 0) {
        g->setShownColumnWidth(colCorpus, g->shownColumnWidth(colCorpus) + free / 3);
        g->setShownColumnWidth(colSearch, g->shownColumnWidth(colSearch) + free - free / 3);
    }
}

QString Form5HistoryPart::stripdbprefix(const QString &text)
{
    return text.startsWith(QLatin1String("db:")) ? text.mid(3) : text;
}

void Form5HistoryPart::locateclonedcategory(int id)
{
    DataSet &categories = Form2->ClonedCategoriesClientDataSet1;
    if (!categories.isOpen() || categories.isEmpty())
        return;
    const kv::dataset::Field field = categories.fieldByName(QStringLiteral("idcb_text_categories"));
    if (field.asInteger() == id)
        return;
    for (categories.first(); !categories.eof(); categories.next())
        if (field.asInteger() == id)
            return;
    categories.last();
}

int Form5HistoryPart::historybacktag() const
{
    return HistoryTabBackButton->property("Tag").toInt();
}

void Form5HistoryPart::HistoryTabBackButtonClick()
{
    const int tag = historybacktag();
    if (tag >= 0)
        MainOfficePager->setActivePageIndex(tag);
}

// ---- the history file

bool Form5HistoryPart::loadhistoryfile(const QString &path, DataSet &table)
{
    try {
        table.loadFromFile(path);
        table.setLogChanges(false);
        table.checkFieldNames(kHistoryFieldNames);
        // A field of another kind would break the cache and the merge later, record by record.
        DataSet layout;
        kv::dataset::loadBuiltinPacket(90, layout);
        for (const QString &name : kHistoryFieldNames.split(u';'))
            if (fieldkind(table.findField(name).type()) != fieldkind(layout.findField(name).type()))
                throw kv::dataset::DataSetError(QStringLiteral("The field %1 is of another kind.").arg(name));
        return true;
    } catch (...) {
        // Unreadable, not a data packet, or a field missing: not a history file.
        table.close();
        return false;
    }
}

bool Form5HistoryPart::openhistoryfile(const QString &path, bool offernew)
{
    openedhistoryfiles.append(path);
    if (!SearchCacheClientDataSet)
        resetsearchcache();
    DataSet &h = *SearchCacheClientDataSet;
    bool result = true;
    {
        const ControlsDisabled detached(h);
        // Read into a table of its own first: a damaged file leaves the history as it was.
        DataSet file(QStringLiteral("HistoryFileClientDataSet"));
        if (loadhistoryfile(path, file)) {
            dropUnfinishedRecord(h);
            h.setData(file.data());
            h.setLogChanges(false);
            h.first();
        } else {
            result = false;
            if (offernew && kv::ui::messageBox(QStringLiteral("Invalid history file:\r") + path +
                                                   QStringLiteral("\rDo you want to create a new one?"),
                                               kv::ui::MsgType::Confirmation, kv::ui::Yes | kv::ui::No,
                                               kCannotOpen) == kv::ui::Yes) {
                h.close();
                resetsearchcache();
                result = true;
            }
        }
    }
    autosizehistorygrid();
    return result;
}

void Form5HistoryPart::LoadHistoryAdvGlowButtonClick()
{
    checkfileassociations();
    QString path;
    if (chooseopenfile(*this, path))
        openhistoryfile(path, true);
}

void Form5HistoryPart::SaveHistoryAdvGlowButtonClick()
{
    checkfileassociations();
    DataSet *h = SearchCacheClientDataSet.get();
    if (!h || !h->isOpen() || h->isEmpty()) {
        kv::ui::messageBox(QStringLiteral("No items to save."), kv::ui::MsgType::Warning, kv::ui::Ok, kCannotSave);
        return;
    }
    QString path;
    if (!choosesavefile(*this, path))
        return;
    dropUnfinishedRecord(*h);
    savehistorytable(*h, path);
}

void Form5HistoryPart::HistoryExportPinsAdvGlowButtonClick()
{
    checkfileassociations();
    DataSet *h = SearchCacheClientDataSet.get();
    if (!h || !h->isOpen()) {
        kv::ui::messageBox(QStringLiteral("No items to save."), kv::ui::MsgType::Warning, kv::ui::Ok, kCannotSave);
        return;
    }
    dropUnfinishedRecord(*h);
    // The pinned records are saved from a copy; the history itself stays as it is.
    DataSet copy(QStringLiteral("PinnedHistoryClientDataSet"));
    copy.setData(h->data());
    copy.setLogChanges(false);
    const kv::dataset::Field pin = copy.fieldByName(QStringLiteral("UserRanking"));
    for (copy.first(); !copy.eof();) {
        if (pin.asInteger() == 0)
            copy.deleteRecord(); // the cursor stays put: on the record that followed
        else
            copy.next();
    }
    if (copy.isEmpty()) {
        kv::ui::messageBox(QStringLiteral("No pinned items to save."), kv::ui::MsgType::Warning, kv::ui::Ok,
                           kCannotSave);
        return;
    }
    QString path;
    if (!choosesavefile(*this, path))
        return;
    savehistorytable(copy, path);
}

void Form5HistoryPart::AddtoHistoryAdvGlowButtonClick()
{
    checkfileassociations();
    QString path;
    if (!chooseopenfile(*this, path))
        return;
    DataSet file(QStringLiteral("HistoryFileClientDataSet"));
    if (!loadhistoryfile(path, file)) {
        kv::ui::messageBox(QStringLiteral("Invalid history file:\r") + path, kv::ui::MsgType::Error, kv::ui::Ok,
                           kCannotOpen);
        return;
    }
    if (!SearchCacheClientDataSet || !SearchCacheClientDataSet->isOpen())
        resetsearchcache();
    DataSet &h = *SearchCacheClientDataSet;
    dropUnfinishedRecord(h);
    bool merged = true;
    {
        const ControlsDisabled detached(h);
        const kv::dataset::Field filecommand = file.fieldByName(QStringLiteral("SearchCommand"));
        const kv::dataset::Field filedb = file.fieldByName(QStringLiteral("SearchDb"));
        const kv::dataset::Field command = h.fieldByName(QStringLiteral("SearchCommand"));
        const kv::dataset::Field db = h.fieldByName(QStringLiteral("SearchDb"));
        // The rows this merge added, by row rather than by HistoryID: a key the file or the list
        // repeats must never take one of the user's records with it.
        QList<kv::dataset::Bookmark> added;
        try {
            for (file.first(); !file.eof(); file.next()) {
                const QString wantcommand = filecommand.asString(), wantdb = filedb.asString();
                bool listed = false;
                for (h.first(); !h.eof() && !listed; h.next())
                    listed = command.asString() == wantcommand && db.asString() == wantdb;
                if (listed)
                    continue;
                h.insert();
                h.copyFieldsFrom(file); // every field but the read-only HistoryID, which is new
                h.post();
                added.append(h.bookmark());
            }
        } catch (const std::exception &) {
            // A record that cannot be taken over: the file is merged whole or not at all.
            dropUnfinishedRecord(h);
            for (const kv::dataset::Bookmark &row : added) {
                if (h.bookmarkValid(row)) {
                    h.gotoBookmark(row);
                    h.deleteRecord();
                }
            }
            merged = false;
        }
        h.first();
    }
    autosizehistorygrid();
    if (!merged)
        kv::ui::messageBox(QStringLiteral("Invalid history file:\r") + path, kv::ui::MsgType::Error, kv::ui::Ok,
                           kCannotOpen);
}

// ---- pins and deletion

void Form5HistoryPart::HistoryPinallAdvGlowButtonClick()
{
    changehistory(SearchCacheClientDataSet.get(), [](DataSet &h) {
        for (h.first(); !h.eof(); h.next())
            setpin(h, 1);
    });
}

void Form5HistoryPart::HistoryInvertPinsAdvGlowButtonClick()
{
    changehistory(SearchCacheClientDataSet.get(), [](DataSet &h) {
        const kv::dataset::Field pin = h.fieldByName(QStringLiteral("UserRanking"));
        for (h.first(); !h.eof(); h.next())
            setpin(h, pin.asInteger() == 0 ? 1 : 0);
    });
}

void Form5HistoryPart::HistoryDeleteNoPinsAdvGlowButtonClick()
{
    changehistory(SearchCacheClientDataSet.get(), [](DataSet &h) {
        const kv::dataset::Field pin = h.fieldByName(QStringLiteral("UserRanking"));
        for (h.first(); !h.eof();) {
            if (pin.asInteger() == 1)
                h.deleteRecord();
            else
                h.next();
        }
    });
}

void Form5HistoryPart::HistoryDeleteAdvGlowButtonClick()
{
    if (!SearchCacheClientDataSet || !SearchCacheClientDataSet->isOpen())
        return;
    DataSet &h = *SearchCacheClientDataSet;
    dropUnfinishedRecord(h);
    if (!h.isEmpty())
        h.deleteRecord();
}

// ---- replay onto a side

void Form5HistoryPart::HistorySendtoLeftAdvGlowButtonClick(QObject *Sender)
{
    const bool right = Sender == HistorySendtoRightAdvGlowButton;
    isgetmorecommand = gmcNotGetMore;

    DataSet *h = SearchCacheClientDataSet.get();
    if (h && h->isOpen())
        dropUnfinishedRecord(*h);
    if (!h || !h->isOpen() || h->isEmpty()) {
        kv::ui::messageBox(QStringLiteral("No item to show."), kv::ui::MsgType::Warning, kv::ui::Ok,
                           QStringLiteral("Cannot open item"));
        return;
    }
    const bool online = ConnectionStatus != 255;
    const QString searchdb = currentFieldText(*h, QStringLiteral("SearchDb"));

    if (online) {
        // The record's corpus becomes the current corpus, when it is still listed.
        DataSet &clone = Form2->CorporaAvailableCloneClientDataSet;
        DataSet &corpora = Form2->CorporaAvailableClientDataSet;
        const QString schema = stripdbprefix(searchdb);
        if (clone.isOpen()) {
            clone.setFiltered(false);
            if (clone.locate(QStringLiteral("corpus_schema"), {schema}) &&
                currentFieldText(corpora, QStringLiteral("corpus_schema")) != schema) {
                if (corpora.isOpen())
                    corpora.locate(QStringLiteral("corpus_schema"), {schema});
                const QString name = currentFieldText(clone, QStringLiteral("corpus_display_name"));
                DBAdvSmoothComboBox1->setCurrentIndex(DBAdvSmoothComboBox1->findText(name, Qt::MatchExactly));
                corpuschanged();
                ReplayWait wait(this);
                kv::system::waiter().processEventsAndSleep(200);
                for (int i = 0; i < 120 && performinglookup; ++i) {
                    if (applicationisclosing)
                        return;
                    kv::system::waiter().processEventsAndSleep(500);
                }
                if (applicationisclosing)
                    return;
            }
        }
    }

    // Running the events above may have changed the table; the replay reads it again.
    if (!h->isOpen() || h->isEmpty())
        return;
    const QString display = currentFieldText(*h, QStringLiteral("SearchDisplay"));
    const int catid = h->fieldByName(QStringLiteral("CatID")).asInteger();
    ++requestgeneration;
    // Until the request machine takes the replay, a failure ends it on the machine's error path.
    WaitScope wait(form());
    wait.requestflow();
    clearlinefilters(); // the replayed lines replace the marked ones

    if (display.left(10) == QLatin1String("Wordlist [")) {
        if (online) {
            DataSet &lists = Form2->WordListsClientDataSet;
            if (lists.isOpen() && !lists.isEmpty())
                lists.locate(QStringLiteral("display_name"), {currentFieldText(*h, QStringLiteral("SearchParams"))});
            showresearchpage(*this, QStringLiteral("Word Lists"));
        }
        if (catid < 0) {
            WordListCategoriesCheckItem8->setChecked(false);
        } else {
            WordListCategoriesCheckItem8->setChecked(true);
            locateclonedcategory(catid);
        }
        lastcommandincache = true;
        if (right) {
            lastsearchbutton = lsmHistoryTabWordListSearchSendToRightStep1Go77;
            jumptodualscreennext = true;
        } else {
            lastsearchbutton = lsmHistoryTabWordListSearchSendtoLeftStep1Go58;
        }
    } else if (display.left(13) == QLatin1String("Multisearch {")) {
        fillmultisearchpage(currentFieldText(*h, QStringLiteral("SearchParams")), catid,
                            currentFieldText(*h, QStringLiteral("PrimingFilters")),
                            currentFieldText(*h, QStringLiteral("AdvancedFilters")));
        if (catid >= 0)
            locateclonedcategory(catid);
        if (online)
            showresearchpage(*this, QStringLiteral("Multiple Searches"));
        lastcommandincache = true;
        if (right) {
            lastsearchbutton = lsmHistoryTabMultiSearchSendToRightStep1Go83;
            jumptodualscreennext = true;
        } else {
            lastsearchbutton = lsmHistoryTabMultiSearchSendtoLeftStep1Go54;
        }
    } else {
        wait.waitpage(); // until the side is shown
        kv::ui::AdvEdit *box = right ? RightSideSearchBoxAdvEdit : LeftSideSearchBoxAdvEdit;
        box->setText(display);
        if (online)
            SearchWordsorTagsAdvOfficePager1->setActivePage(SearchWordsOfficePage);
        box->end(false);
        lastcommandincache = true;
        const QString command = currentFieldText(*h, QStringLiteral("SearchCommand"));
        if (right) {
            lastsearchbutton = lsmHistoryTabMainSearchSendToRightStep1Go20;
            thelastrightdb = searchdb;
            thelastrightcommand = command;
            thelastdb = thelastrightdb;
            jumptodualscreennext = true;
        } else {
            lastsearchbutton = lsmMainSearchTabLeftStep5AllConcDataRetrieved9;
            thelastleftdb = searchdb;
            thelastleftcommand = command;
            thelastdb = thelastleftdb;
        }
    }
    // The request state machine shows the record at its next tick.
    wait.keep();
    SearchrequestTimer1->setEnabled(true);
}
