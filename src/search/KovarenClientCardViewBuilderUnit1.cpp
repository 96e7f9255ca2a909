/*
 * Keeps a finished search in the history table, or brings one back from it, and then shows its
 * side of the results. execute() runs on the worker thread but does its work in steps on the main
 * thread, each checked against the request generation taken in launch(). A new search copies the
 * corpus tables, writes a record and posts it; an extension updates the current record; a search
 * from the history reloads the result tables. The first failure or a newer request stops the
 * remaining steps, and only a failure leads to errorstep().
 */
#include "KovarenClientCardViewBuilderUnit1.h"

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "requestmachine.h"
#include "system/guard.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>

#include <stdexcept>

KovarenClientCardViewBuilder *thecardviewbuilder = nullptr;

using kv::dataset::DataSet;
using kv::dataset::dropUnfinishedRecord;

namespace {

const char *const kDebuggingName = "KovarenClientCardViewBuilder";
const QString kCategoriesOrder = QStringLiteral("idcb_text_categories");

// A table of a side (left: side 1; right: sides 2 and 3) and the history field that keeps it.
struct CachedTable {
    const char *field;
    // Pointers to members, not to tables, so the lists below can be constants and each use picks
    // the left or right table of the current hub.
    DataSet TForm2::*left;
    DataSet TForm2::*right;
};

// The result tables, in the order the reader loads them: the lines last.
constexpr CachedTable kResultTables[] = {
    {"SearchPrimingsBlob", &TForm2::PrimingsClientDataSet1, &TForm2::PrimingsClientDataSet2},
    {"SearchPrimingSummaryBlob", &TForm2::PrimingSummaryClientDataSet1, &TForm2::PrimingSummaryClientDataSet2},
    {"SearchMWUListBlob", &TForm2::MWUListClientDataSet1, &TForm2::MWUListClientDataSet2},
    {"SearchTagsBlob", &TForm2::KeyTagClientDataSet1, &TForm2::KeyTagClientDataSet2},
    {"SearchSemanticTagsBlob", &TForm2::SemanticTagsClientDataSet1, &TForm2::SemanticTagsClientDataSet2},
    {"SearchCategoriesBlob", &TForm2::CategorySummaryClientDataSet1, &TForm2::CategorySummaryClientDataSet2},
    {"SearchAssociatesBlob", &TForm2::KeyAssocClientDataSet1, &TForm2::KeyAssocClientDataSet2},
    {"SearchMICollocationsBlob", &TForm2::MiCollocationsClientDataSet1, &TForm2::MiCollocationsClientDataSet2},
    {"SearchClustersBlob", &TForm2::ClustersClientDataSet1, &TForm2::ClustersClientDataSet2},
    {"SearchDeltaPCollocationsBlob", &TForm2::DeltapCollocationsClientDataSet1,
     &TForm2::DeltapCollocationsClientDataSet2},
    {"SearchResults", &TForm2::LeftLinesClientDataSet1, &TForm2::RightLinesClientDataSet1},
};

// The side's copies of the corpus-wide tables the search was counted against.
constexpr CachedTable kCorpusPrimingFreqs{"CorpusPrimingFreqsBlob", &TForm2::LeftCorpusPrimingFreqsClientDataSet1,
                                          &TForm2::RightCorpusPrimingFreqsClientDataSet2};
constexpr CachedTable kCorpusCategories{"CorpusCategoriesBlob", &TForm2::LeftCorpusCategoriesClientDataSet1,
                                        &TForm2::RightCorpusCategoriesClientDataSet2};

// What more collocations fetches again.
constexpr CachedTable kCollocationTables[] = {
    {"SearchMWUListBlob", &TForm2::MWUListClientDataSet1, &TForm2::MWUListClientDataSet2},
    {"SearchMICollocationsBlob", &TForm2::MiCollocationsClientDataSet1, &TForm2::MiCollocationsClientDataSet2},
    {"SearchClustersBlob", &TForm2::ClustersClientDataSet1, &TForm2::ClustersClientDataSet2},
    {"SearchDeltaPCollocationsBlob", &TForm2::DeltapCollocationsClientDataSet1,
     &TForm2::DeltapCollocationsClientDataSet2},
};

DataSet &history()
{
    // Within step() this exception becomes the build's failure, so callers can use the reference
    // without a check of their own.
    if (!Form5 || !Form5->SearchCacheClientDataSet)
        throw std::runtime_error("the search history is not available");
    return *Form5->SearchCacheClientDataSet;
}

kv::dataset::Field historyfield(const char *name)
{
    return history().fieldByName(QString::fromLatin1(name));
}

// The extensions and the reader work on the record searchcachehit made current.
void requirecurrentrecord(DataSet &h)
{
    if (h.isEmpty())
        throw std::runtime_error("the search history holds no record of this request");
}

void copytable(DataSet &source, DataSet &copy)
{
    // A closed source passes an empty packet, so the copy does not keep the rows of an earlier
    // search. The change log can only be switched off on a copy that opened.
    copy.setData(source.isOpen() ? source.data() : QByteArray());
    if (copy.isOpen())
        copy.setLogChanges(false);
}

void repaintpanel(QWidget *panel)
{
    if (panel)
        panel->update();
}

} // namespace

void KovarenClientCardViewBuilder::SaveDataSetToCacheBlob(const QString &fieldname, DataSet &table)
{
    // A closed table leaves the field as it is: unset in a new record, and with its earlier packet
    // when a record is being extended.
    if (!table.isOpen())
        return;
    history().fieldByName(fieldname).setBytes(table.data());
}

void KovarenClientCardViewBuilder::LoadDataSetFromCacheBlob(const QString &fieldname, DataSet &table)
{
    // Closed before the field is read, so a record without this packet leaves an empty list and
    // not the rows of the search shown before.
    if (table.isOpen())
        table.close();
    const QByteArray packet = history().fieldByName(fieldname).asBytes();
    if (packet.isEmpty())
        return;
    table.setData(packet);
    table.setLogChanges(false);
}

void KovarenClientCardViewBuilder::launch()
{
    // Taken before the thread starts, so a request made while the thread is still waiting to run
    // already counts as newer.
    if (Form5)
        generation = Form5->requestgeneration;
    start();
}

void KovarenClientCardViewBuilder::execute()
{
    setObjectName(QString::fromLatin1(kDebuggingName));
    // The flags belong to one run. displayresumed in particular must start false, or this build
    // would never release the line display.
    readytoexit = false;
    displayresumed = false;
    failure = nullptr;
    // Only a new search takes fresh corpus copies. An extension keeps those its first request was
    // counted against, and the history path loads them from the record.
    if (getmore == gmcNotGetMore && !retrievefromcache)
        step([this] { copycorpustables(); });
    if (!retrievefromcache) {
        step([this] { writerecord(); });
        // Posting is a step of its own, so the generation is checked once more before the record
        // is stored. More collocations has already posted and set readytoexit.
        step([this] {
            if (!readytoexit)
                history().post();
        });
    } else {
        step([this] { readrecord(); });
    }
    step([this] { displayside(); });
    // Outside step(), which would refuse to run after a failure. A build overtaken by a newer
    // request ends silently, since the window now belongs to that request.
    if (failure && !stale)
        synchronize([this] { errorstep(); });
}

void KovarenClientCardViewBuilder::step(const std::function<void()> &body)
{
    if (failure || stale)
        return;
    // body is held by reference, which relies on synchronize() returning only after the lambda has
    // run. The same holds for this.
    synchronize([this, &body] {
        try {
            if (!Form5 || !Form2)
                throw std::runtime_error("the main window is gone");
            // Checked on the main thread directly before the work, so no newer request can slip in
            // between the check and the step.
            if (Form5->requestgeneration != generation) {
                stale = true;
                return;
            }
            body();
        } catch (...) {
            // Kept as a pointer so that the exception does not leave the synchronized call;
            // errorstep() throws it again later, on the main thread.
            failure = std::current_exception();
        }
    });
}

void KovarenClientCardViewBuilder::copycorpustables()
{
    TForm2 &hub = *Form2;
    const bool compare = thedataset == 3;
    const bool left = side() == kv::Side::Left;
    // The source depends on thedataset and the target on side(). Dataset 3 reads the second set of
    // corpus tables, and other values read the first set.
    copytable(compare ? hub.PrimingFreqsClientDataSet2 : hub.PrimingFreqsClientDataSet,
              left ? hub.LeftCorpusPrimingFreqsClientDataSet1 : hub.RightCorpusPrimingFreqsClientDataSet2);
    DataSet &categories = left ? hub.LeftCorpusCategoriesClientDataSet1 : hub.RightCorpusCategoriesClientDataSet2;
    copytable(compare ? hub.CategoriesClientDataSet2 : hub.CategoriesClientDataSet, categories);
    if (categories.isOpen())
        categories.setIndexFieldNames(kCategoriesOrder);
}

void KovarenClientCardViewBuilder::writerecord()
{
    TForm5 &w = *Form5;
    TForm2 &hub = *Form2;
    DataSet &h = history();
    // A build that went stale between writerecord() and the post step leaves its record open in
    // insert or edit state. It has to be dropped before a new insert or edit.
    dropUnfinishedRecord(h);
    const bool left = side() == kv::Side::Left;
    auto side = [left, &hub](const CachedTable &t) -> DataSet & { return hub.*(left ? t.left : t.right); };
    DataSet &lines = left ? hub.LeftLinesClientDataSet1 : hub.RightLinesClientDataSet1;
    quint8 &mwulimit = left ? w.leftmwulimit : w.rightmwulimit;
    const QDateTime now = QDateTime::currentDateTime();
    auto set = historyfield;

    // An extension changes the record that is current now, so nothing may move the history between
    // the cache lookup and this step. A new search inserts its own record below.
    if (getmore != gmcNotGetMore) {
        requirecurrentrecord(h);
        h.edit();
    }
    switch (getmore) {
    case gmcNotGetMore: {
        h.insert();
        set("SearchDateTime").setDateTime(now);
        set("SearchCommand").setString(thecommand);
        set("SearchDb").setString(thedb);
        set("SearchDisplay").setString(thedisplay);
        set("SearchParams").setString(theparams);
        set("CatID").setInteger(thecats);
        set("PrimingFilters").setString(theprimingfilters);
        set("AdvancedFilters").setString(theadvancedfilters);
        set("SearchLimit").setInteger(w.limitsetting());
        set("SearchDisplayCorpus").setString(thedisplaycorpus);
        set("SearchIDs").setString(theids);
        set("SearchType").setString(thetype);
        set("SearchNodeString").setString(thenodestring);
        set("UserRanking").setInteger(0);
        set("LastViewDateTime").setDateTime(now);
        // The tables are saved as they stand for this side, so they must already hold the complete
        // answer when the build is launched.
        for (const CachedTable &t : kResultTables)
            SaveDataSetToCacheBlob(QString::fromLatin1(t.field), side(t));
        for (const CachedTable *t : {&kCorpusPrimingFreqs, &kCorpusCategories})
            SaveDataSetToCacheBlob(QString::fromLatin1(t->field), side(*t));
        set("SearchResultsCount").setInteger(datasetrecordcount(lines));
        // A record without the corpus's picture and details is still a whole search.
        DataSet &corpora =
            thedataset == 3 ? hub.CorporaAvailableCloneClientDataSet2 : hub.CorporaAvailableClientDataSet;
        if (corpora.isOpen() && !corpora.isEmpty()) {
            set("CorpusImageBlob").setBytes(corpora.fieldByName(QStringLiteral("display_icon")).asBytes());
            set("CorpusInfoText").setString(corpora.fieldByName(QStringLiteral("corpus_details")).asString());
        }
        set("ConfirmedFreq").setInteger(left ? w.theconfirmedleftfrequency : w.theconfirmedrightfrequency);
        set("MWULimit").setInteger(20);
        // The record's MWULimit and the side's limit are kept equal, 20 here and 100 after more
        // collocations, so readrecord() can restore the limit from the record.
        mwulimit = 20;
        break;
    }
    case gmcGetMoreConc: {
        kv::dataset::Field limit = set("SearchLimit");
        // The limit adds up over the extensions: a record saved with 500 and a current setting of
        // 250 becomes 750. The added setting is the one in force now, not the one of the first
        // search.
        limit.setInteger(limit.asInteger() + w.limitsetting());
        // Only the lines and their count are stored again; the other tables in the record stay as
        // the first search left them.
        SaveDataSetToCacheBlob(QStringLiteral("SearchResults"), lines);
        set("SearchResultsCount").setInteger(datasetrecordcount(lines));
        set("LastViewDateTime").setDateTime(now);
        break;
    }
    case gmcGetMoreCollocations: {
        set("LastViewDateTime").setDateTime(now);
        for (const CachedTable &t : kCollocationTables)
            SaveDataSetToCacheBlob(QString::fromLatin1(t.field), side(t));
        set("MWULimit").setInteger(100);
        // Posted here and not in the later step of execute(), which readytoexit makes skip. A
        // second post would meet a record that is no longer being edited.
        h.post();
        readytoexit = true;
        mwulimit = 100;
        // displayside() passes this state to nextrequest() together with the CardsBuilt event, so
        // it has to be set before that step runs.
        w.lastsearchbutton = left ? lsmResultsTabLoadMoreLeftStep2ConcDataRetrieved17
                                  : lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18;
        break;
    }
    case gmcGetMoreAssociates:
        set("LastViewDateTime").setDateTime(now);
        // Only the associates change with this request, so one table is saved; the post step of
        // execute() stores the record.
        SaveDataSetToCacheBlob(QStringLiteral("SearchAssociatesBlob"),
                               left ? hub.KeyAssocClientDataSet1 : hub.KeyAssocClientDataSet2);
        break;
    }
}

void KovarenClientCardViewBuilder::readrecord()
{
    TForm5 &w = *Form5;
    TForm2 &hub = *Form2;
    DataSet &h = history();
    dropUnfinishedRecord(h);
    requirecurrentrecord(h);
    const bool left = side() == kv::Side::Left;
    auto side = [left, &hub](const CachedTable &t) -> DataSet & { return hub.*(left ? t.left : t.right); };

    // The view time is posted on its own before any table is loaded, so a failed load leaves no
    // record in edit state.
    h.edit();
    historyfield("LastViewDateTime").setDateTime(QDateTime::currentDateTime());
    h.post();
    for (const CachedTable &t : kResultTables)
        LoadDataSetFromCacheBlob(QString::fromLatin1(t.field), side(t));
    // Follows the loop because the lines come last in the list; before it, the side would still
    // hold the earlier search's lines.
    w.tallylinefeatures(left ? kv::Side::Left : kv::Side::Right);
    // The side now shows corpus lines from the history, not DIY lines.
    TResultSource &source = w.ResultSource;
    // Clears the DIY mark of this side alone: on the left, rsBothDIY becomes rsRightDIY and
    // rsLeftDIY becomes rsNeitherDIY, while other values stay.
    if (left)
        source = source == rsLeftDIY ? rsNeitherDIY : source == rsBothDIY ? rsRightDIY : source;
    else
        source = source == rsRightDIY ? rsNeitherDIY : source == rsBothDIY ? rsLeftDIY : source;
    LoadDataSetFromCacheBlob(QString::fromLatin1(kCorpusPrimingFreqs.field), side(kCorpusPrimingFreqs));
    DataSet &categories = side(kCorpusCategories);
    LoadDataSetFromCacheBlob(QString::fromLatin1(kCorpusCategories.field), categories);
    // The order is set again after the load, as in copycorpustables(), so both paths leave the
    // categories sorted alike. A record without this packet leaves the table closed, with nothing
    // to sort.
    if (categories.isOpen())
        categories.setIndexFieldNames(kCategoriesOrder);
    (left ? w.leftmwulimit : w.rightmwulimit) = quint8(historyfield("MWULimit").asInteger());
    (left ? w.theconfirmedleftfrequency : w.theconfirmedrightfrequency) = historyfield("ConfirmedFreq").asInteger();
}

void KovarenClientCardViewBuilder::displayside()
{
    TForm5 &w = *Form5;
    const bool left = side() == kv::Side::Left;
    // The ranking handler of the side runs while the lines may still be held off, and the line
    // display is released after it.
    if (left)
        w.RankingMethodAdvSmoothComboBox1CloseUp();
    else
        w.RightSideRankingAdvSmoothComboBox2CloseUp();
    resumelinedisplay();

    TLastSearchMode &state = w.lastsearchbutton;
    // An extension leaves the display texts of the side alone. After more associates the button is
    // disabled, and the next build that is not an extension enables it again.
    if (getmore != gmcNotGetMore) {
        if (getmore == gmcGetMoreAssociates && w.LoadMoreAssociatesAdvGlowButton10)
            w.LoadMoreAssociatesAdvGlowButton10->setEnabled(false);
    } else {
        if (w.LoadMoreAssociatesAdvGlowButton10)
            w.LoadMoreAssociatesAdvGlowButton10->setEnabled(true);
        (left ? w.leftsidesearchdisplaying : w.rightsidesearchdisplaying) = thedisplay;
        (left ? w.leftsidecorpusdisplay : w.rightsidecorpusdisplay) = thedisplaycorpus;
        (left ? w.leftsidemicoldisplay : w.rightsidemicoldisplay) = thenodestring;
    }
    // The next state is worked out from the current one, so the side must be shown and the state
    // set by writerecord() before this line.
    state = kv::search::nextrequest(state, {.event = kv::search::RequestEvent::CardsBuilt, .getmore = getmore}).next;
    repaintpanel(left ? w.AdvGridLeftHeaderPanel : w.AdvGridRightHeaderPanel);
    repaintpanel(left ? w.AdvGridLeftFooterPanel : w.AdvGridRightFooterPanel);
}

void KovarenClientCardViewBuilder::errorstep()
{
    // The stored exception is thrown again inside guarded(), which takes over its handling, so the
    // clean-up below still has its turn.
    kv::system::guarded(kDebuggingName, [this] { std::rethrow_exception(failure); });
    if (!Form5)
        return;
    TForm5 &w = *Form5;
    // From here the window is brought back to a state that accepts a new search: tabs free, search
    // page in front, waiting labels hidden and both timers stopped.
    w.allowmaintabchanges = true;
    if (w.MainOfficePager && w.SearchTab)
        w.MainOfficePager->setActivePage(w.SearchTab);
    for (QLabel *label : {w.JustaMomentAdvSmoothLabel1, w.SystemWorkingAdvSmoothLabel2})
        if (label)
            label->hide();
    for (kv::ui::Timer *t : {w.TipupdateTimer1, w.SearchrequestTimer1})
        if (t)
            t->setEnabled(false);
    w.lastsearchbutton = lsmDoingNothing0;
    // While this is set, the suggestion and label threads drop their answers for the search boxes,
    // so leaving it on would silence them after a failed build.
    w.performinglookup = false;
    // Left held off, the next concordance request would hold it off once more and no later
    // build could bring the line display back.
    if (Form2)
        resumelinedisplay();
}

void KovarenClientCardViewBuilder::resumelinedisplay()
{
    // The concordance request held the line display off while it replaced the lines; a build
    // answered from the history finds it running and leaves the count alone.
    DataSet &lines = side() == kv::Side::Left ? Form2->LeftLinesClientDataSet1 : Form2->RightLinesClientDataSet1;
    // displayside() can fail after it has released the lines, and errorstep() then calls this
    // again. The flag limits a build to one release, so a hold taken by someone else is not
    // undone.
    if (!displayresumed && lines.controlsDisabled()) {
        lines.enableControls();
        displayresumed = true;
    }
}
