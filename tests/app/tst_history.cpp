// The search history through the real main window: the list's commands, the history file
// (save, load, merge, damaged files, the command line) and the replay of a record onto a side.

#include "checks.h"
#include "failingsaves.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "requestthread.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "dataset/tablestore.h"
#include "system/waiter.h"
#include "ui/advedit.h"
#include "ui/datagrid.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <utility>

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace {

// The server call whose count the replay tests look at. A count of zero after a replay shows that
// the lines came from the history record.
const QString kConc = QStringLiteral("getallconcordancedata2");

// The 34 fields of a history record, in order.
const QStringList kFieldNames =
    QStringLiteral(
        "HistoryID;SearchCommand;SearchDb;SearchDisplay;SearchDisplayCorpus;SearchParams;SearchLimit;"
        "SearchResultsCount;SearchDateTime;LastViewDateTime;SearchResults;SearchPrimingsBlob;SearchPrimingSummaryBlob;"
        "SearchMWUListBlob;SearchTagsBlob;SearchSemanticTagsBlob;SearchCategoriesBlob;SearchAssociatesBlob;"
        "SearchMICollocationsBlob;SearchDeltaPCollocationsBlob;SearchClustersBlob;UserRanking;ConfirmedFreq;SearchIDs;"
        "SearchType;MWULimit;CatID;PrimingFilters;AdvancedFilters;CorpusPrimingFreqsBlob;CorpusCategoriesBlob;"
        "CorpusImageBlob;CorpusInfoText;SearchNodeString")
        .split(u';');

// This is the window's own data set, not a copy. Moving its current record here also changes which
// record the window's buttons act on.
DataSet &history(TForm5 &w)
{
    return *w.SearchCacheClientDataSet;
}

// A small line table as a packet, so that records carry a real nested blob.
QByteArray linespacket(const QStringList &lines)
{
    // A one-column table is built in memory and returned as its packet, the form in which a record
    // keeps its result lines.
    DataSet t;
    t.fieldDefs() = {FieldDef(QStringLiteral("leftfull"), FieldType::WideMemo)};
    t.createDataSet();
    for (const QString &l : lines)
        t.appendRecord({l});
    return t.data();
}

// A record as the cache writer leaves it; minutes orders LastViewDateTime.
void addrecord(TForm5 &w, const QString &command, const QString &db, const QString &display, int pin = 0,
               int minutes = 0)
{
    // The new record stays current after post, and several tests rely on that by calling edit()
    // right after this function. HistoryID is not set here, because the data set hands out the key
    // itself.
    DataSet &h = history(w);
    h.insert();
    h.fieldByName(QStringLiteral("SearchCommand")).setString(command);
    h.fieldByName(QStringLiteral("SearchDb")).setString(db);
    h.fieldByName(QStringLiteral("SearchDisplay")).setString(display);
    h.fieldByName(QStringLiteral("SearchDisplayCorpus")).setString(QStringLiteral("Corpus ") + db);
    h.fieldByName(QStringLiteral("SearchLimit")).setInteger(200);
    // Two lines are stored, such as "a one" and "a two" for display "a", to agree with the count
    // of 2 set below.
    h.fieldByName(QStringLiteral("SearchResults"))
        .setBytes(linespacket({display + QStringLiteral(" one"), display + QStringLiteral(" two")}));
    h.fieldByName(QStringLiteral("SearchResultsCount")).setInteger(2);
    h.fieldByName(QStringLiteral("UserRanking")).setInteger(pin);
    // Stands for a record without a category. Tests that need one overwrite it.
    h.fieldByName(QStringLiteral("CatID")).setInteger(-1);
    // A fixed start time keeps the order repeatable: minutes = 3 gives 10:03, which is listed
    // before 10:02 because the newest view comes first. Records with equal minutes get equal
    // times, so their order should not be relied on.
    h.fieldByName(QStringLiteral("LastViewDateTime"))
        .setDateTime(QDateTime(QDate(2026, 1, 2), QTime(10, 0)).addSecs(60 * minutes));
    h.post();
}

// Every record as field name -> value, in the table's order; HistoryID left out when asked.
QList<QVariantMap> records(DataSet &t, bool withIds)
{
    // Values are copied out field by field, so two snapshots can be compared after the list has
    // changed. Leaving out HistoryID lets a test compare records that came back under a new key.
    QList<QVariantMap> out;
    for (t.first(); !t.eof(); t.next()) {
        QVariantMap r;
        for (const QString &n : kFieldNames)
            if (withIds || n != QLatin1String("HistoryID"))
                r.insert(n, t.fieldByName(n).value());
        out << r;
    }
    // The walk ends past the last record, so the cursor is put back on the first. It does not
    // return to where the caller had it, so callers must choose their record again.
    t.first();
    return out;
}

// The keys in listed order, newest view first. Like records(), this moves the cursor and leaves it
// on the first record.
QList<int> ids(DataSet &t)
{
    QList<int> out;
    for (t.first(); !t.eof(); t.next())
        out << t.fieldByName(QStringLiteral("HistoryID")).asInteger();
    t.first();
    return out;
}

QString messagetext(const kv::ui::DialogScript &script, int i)
{
    // An index beyond the prompts seen gives an empty text, so a missing message shows up as a
    // failed comparison and not as a crash.
    const auto prompts = script.prompts();
    return i < prompts.size() ? prompts[i].text : QString();
}

// Counts the replay's waits and ends the running lookup at the given wait (0: never).
class LookupWaiter : public kv::system::ImmediateWaiter {
public:
    // Waits are counted from 1. With endsAt = 3 the flag is cleared during the third wait, and
    // with 0 the count never matches, so the lookup never ends.
    explicit LookupWaiter(int endsAt) : m_endsAt(endsAt) {}
    void processEventsAndSleep(int ms) override
    {
        // The base class is called first so that the wait is recorded, which the test reads back
        // through waits().
        ImmediateWaiter::processEventsAndSleep(ms);
        if (++m_count == m_endsAt)
            Form5->performinglookup = false;
    }

private:
    int m_endsAt, m_count = 0;
};

} // namespace

// Each test builds its own window and so starts with its own history. The temporary folder is
// shared by them all, which is why the files carry different names.
class TestHistory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void searchesPinSaveAndStartWithTheFile();
    void saveWithNothingToSave();
    void listGivesItsWidthToCorpusAndSearch();
    void saveToAPathThatCannotBeWritten();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void saveLoadAndAddKeepTheRecords();
    void addMergesByCommandAndCorpus();
    void failedAddRemovesOnlyItsOwnRecords();
    void pinCommands();
    void backToResults();
    void cacheHit_data();
    void cacheHit();
    void damagedFile_data();
    void damagedFile();
    void replayResearchRecord_data();
    void replayResearchRecord();
    void replayWordListOffline();
    void replayWaitsForARunningLookup_data();
    void replayWaitsForARunningLookup();

private:
    QTemporaryDir m_dir;
};

void TestHistory::initTestCase()
{
    // Most tests save or open files in this folder, so nothing useful can run without it. A
    // failure here skips the whole class.
    QVERIFY(m_dir.isValid());
    loopbackserver();
}

void TestHistory::searchesPinSaveAndStartWithTheFile()
{
    const QString file = m_dir.filePath(QStringLiteral("pinned.KvoList"));
    // These two values are taken from the first window and compared with what the second one
    // shows, so they live outside the block that ends the first.
    QString pinneddisplay;
    int pinnedlines = 0;
    {
        // The block closes this window before the second is started, so the record shown there can
        // only have come through the file.
        OnlineWindowFixture f;
        QVERIFY(OnlineWindowFixture::online());
        TForm5 &w = f.window();
        for (const QString &word : {QStringLiteral("water"), QStringLiteral("sleep"), QStringLiteral("the")}) {
            w.allowmaintabchanges = true;
            w.MainOfficePager->setActivePage(w.SearchTab);
            w.LeftSideSearchBoxAdvEdit->setText(word);
            QTest::mouseClick(w.LeftSideSearchBoxAdvGlowButton1, Qt::LeftButton);
            // The next word must wait until the machine is at rest, so that each search has
            // finished and been listed before another begins.
            OnlineWindowFixture::waitatrest();
        }
        auto *grid = static_cast<kv::ui::DataGrid *>(w.DBAdvGrid3);
        // Three different words give three records. The fixed columns used below are 1 for the
        // time, 2 for the icon, 3 for the corpus, 4 for the search and 6 for the pin.
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Time"));
        QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Search"));
        // Newest view first: "the" was searched last.
        QCOMPARE(grid->model()->index(0, 4).data().toString(), QStringLiteral("the"));
        // The corpus icon shows as a picture, not as its bytes.
        QVERIFY(grid->model()->index(0, 2).data().toString().isEmpty());
        QVERIFY(!grid->model()->index(0, 2).data(Qt::DecorationRole).value<QPixmap>().isNull());

        // Pin the middle row through its check box, as a click would.
        QVERIFY(grid->model()->setData(grid->model()->index(1, 6), Qt::Checked, Qt::CheckStateRole));
        DataSet &h = history(w);
        // Record numbers start at 1 and model rows at 0, so record 2 is the row 1 whose box was
        // just checked. With the views in the order "the", "sleep", "water" it is "sleep".
        h.setRecNo(2);
        pinneddisplay = h.fieldByName(QStringLiteral("SearchDisplay")).asString();
        pinnedlines = h.fieldByName(QStringLiteral("SearchResultsCount")).asInteger();
        QCOMPARE(pinneddisplay, QStringLiteral("sleep"));
        // With no lines, the later comparison of the line count would hold for an empty side as
        // well.
        QVERIFY(pinnedlines > 0);

        // The answers are set up before the click because the dialog opens and is answered while
        // click() is still running.
        kv::ui::DialogScript script;
        script.expectDialog(QStringLiteral("SaveDialog3"), choosefile(file));
        w.HistoryExportPinsAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
        QCOMPARE(h.recordCount(), 3); // the history itself keeps every record

        // Send to the Right: the record is shown from the history, no server call.
        h.setRecNo(3);
        QCOMPARE(h.fieldByName(QStringLiteral("SearchDisplay")).asString(), QStringLiteral("water"));
        // Read before the replay, as the number of lines the right side must show afterwards.
        const int waterlines = h.fieldByName(QStringLiteral("SearchResultsCount")).asInteger();
        // Forgets the calls of the three searches, so that the count below covers the replay
        // alone.
        f.server().clearCalls();
        w.allowmaintabchanges = true;
        w.MainOfficePager->setActivePage(w.SearchTab);
        // Set to false first, so that finding it true at the end shows that sending to the right
        // set it.
        w.jumptodualscreennext = false;
        w.HistorySendtoRightAdvGlowButton->click();
        QCOMPARE(w.lastsearchbutton, lsmHistoryTabMainSearchSendToRightStep1Go20); // the tick comes later
        OnlineWindowFixture::waitatrest();
        // The lines on the right are there although the server was not asked for them.
        QCOMPARE(f.server().callCount(kConc), 0);
        QCOMPARE(f.hub().RightLinesClientDataSet1.recordCount(), waterlines);
        QCOMPARE(w.RightSideSearchBoxAdvEdit->text(), QStringLiteral("water"));
        QVERIFY(w.RightLinesHTMLabel4->html().contains(QLatin1String("<b>water</b>")));
        QVERIFY(w.jumptodualscreennext);
        QCOMPARE(w.MainOfficePager->activePageIndex(), w.defaultresultstab);
    }

    // kvpacket reads the file as a packet with the history's 34 fields.
    const QString kvpacket = QStringLiteral(KV_KVPACKET);
    // The path is fixed at build time. The message names the missing tool, which is clearer than a
    // process that fails to start.
    QVERIFY2(QFileInfo::exists(kvpacket), qPrintable(kvpacket + QStringLiteral(" is not built")));
    QProcess p;
    // The file is read back by a separate program, so what is checked is the file itself and not
    // what the window remembers.
    p.start(kvpacket, {file});
    QVERIFY(p.waitForFinished(kvtest::kEventWaitMs));
    QCOMPARE(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The space after the name matters. Without it "SearchDisplay" would also be found in
    // "SearchDisplayCorpus", and a missing column could go unnoticed.
    for (const QString &name : kFieldNames)
        QVERIFY2(text.contains(QStringLiteral("column ") + name + u' '), qPrintable(name));

    // A fresh start with the file as its argument, offline: the History page shows the record.
    kvtest::CorpusServer &server = loopbackserver();
    // Cleared before the offline start, so that the last check of this test covers everything the
    // second window does.
    server.clearCalls();
    MainWindowFixture f({file}, MainWindowFixture::Start::OfflineUnasked);
    TForm5 &w = f.window();
    QCOMPARE(w.ConnectionStatus, quint8(255));
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1->activePage(), w.HistoryTab);
    // Three records were listed but only one was pinned, so the file must bring back exactly one.
    QCOMPARE(w.DBAdvGrid3->model()->rowCount(), 1);
    QCOMPARE(w.DBAdvGrid3->model()->index(0, 4).data().toString(), pinneddisplay);
    // "Add..." of the file it was started with adds nothing, however often.
    const QList<QVariantMap> started = records(history(w), true);
    for (int i = 0; i < 2; ++i) {
        kv::ui::DialogScript script;
        script.expectDialog(QStringLiteral("OpenDialog3"), choosefile(file));
        w.AddtoHistoryAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
        QCOMPARE(records(history(w), true), started);
    }

    // Send to the Left offline: the lines come from the record.
    w.HistorySendtoLeftAdvGlowButton->click();
    OnlineWindowFixture::waitatrest();
    // The offline window can have these lines only from the packet stored in the record.
    QCOMPARE(f.hub().LeftLinesClientDataSet1.recordCount(), pinnedlines);
    QCOMPARE(w.LeftSideSearchBoxAdvEdit->text(), pinneddisplay);
    QVERIFY(w.LeftLinesHTMLabel3->html().contains(QStringLiteral("<b>%1</b>").arg(pinneddisplay)));
    // Here the count takes in every kind of call, not only the one for the lines, because an
    // offline replay must not reach the server at all.
    QCOMPARE(server.calls().size(), 0);
}

void TestHistory::saveWithNothingToSave()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    {
        kv::ui::DialogScript script;
        script.expectMessage(QStringLiteral("No items to save."), kv::ui::Ok);
        w.SaveHistoryAdvGlowButton->click();
        QCOMPARE(script.prompts().size(), 1); // no file dialog
        QCOMPARE(script.prompts()[0].caption, QStringLiteral("Cannot save file"));
        KV_CALL(kvtest::verifyprompts(script));
    }
    // Both records are added unpinned, so the list is no longer empty but the pinned export still
    // has nothing to write.
    addrecord(w, QStringLiteral("w:a"), QStringLiteral("db:x"), QStringLiteral("a"));
    addrecord(w, QStringLiteral("w:b"), QStringLiteral("db:x"), QStringLiteral("b"));
    kv::ui::DialogScript script;
    script.expectMessage(QStringLiteral("No pinned items to save."), kv::ui::Ok);
    w.HistoryExportPinsAdvGlowButton->click();
    // A single prompt means the message came in place of the file dialog and not after it.
    QCOMPARE(script.prompts().size(), 1);
    QCOMPARE(script.prompts()[0].caption, QStringLiteral("Cannot save file"));
    KV_CALL(kvtest::verifyprompts(script));
    // The refused export must leave the list as it was.
    QCOMPARE(history(w).recordCount(), 2);
}

// The corpus icon keeps a cell of its own size; the free width goes to the texts.
void TestHistory::listGivesItsWidthToCorpusAndSearch()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    // A maximised window may not follow resize(), so it is put into the normal state first. The
    // 1600 pixels leave free width to share out.
    w.setWindowState(Qt::WindowNoState);
    w.resize(1600, 900);
    // A real picture is encoded in memory, because the icon's column can only be measured properly
    // when the cell has an image to show.
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && icon.save(&buffer, "PNG"));
    addrecord(w, QStringLiteral("w:a"), QStringLiteral("db:x"), QStringLiteral("a"));
    // The long corpus name makes the Corpus column the one with the longest text. It shows as
    // "Corpus db:a corpus with a long name", since addrecord puts "Corpus " in front.
    addrecord(w, QStringLiteral("w:grand jury"), QStringLiteral("db:a corpus with a long name"),
              QStringLiteral("grand jury"));
    DataSet &h = history(w);
    for (h.first(); !h.eof(); h.next()) {
        h.edit();
        h.fieldByName(QStringLiteral("CorpusImageBlob")).setBytes(png);
        h.post();
    }
    w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.HistoryTab);
    // The viewport has its final width only after the window has been shown and laid out, and the
    // column widths are measured against it.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    auto *grid = static_cast<kv::ui::DataGrid *>(w.DBAdvGrid3);
    // Called directly so that the widths belong to the present window size, whatever resizing
    // happened before.
    w.autosizehistorygrid();
    const int rowheight = grid->rowHeight(0);
    QVERIFY(rowheight > 0);
    // The icon's column: a square cell as high as the row, never a wide blank.
    QVERIFY2(grid->columnWidth(2) <= rowheight + 8, qPrintable(QString::number(grid->columnWidth(2))));
    // The two limits leave some room for cell margins: with a row 24 pixels high the column may be
    // from 20 to 32 wide.
    QVERIFY(grid->columnWidth(2) >= rowheight - 4);
    // Corpus and Search share the rest of the width, each wider than its longest text.
    const QFontMetrics fm(grid->font());
    QVERIFY(grid->columnWidth(3) > fm.horizontalAdvance(QStringLiteral("Corpus db:a corpus with a long name")));
    // Search must be the wider one although its text, "grand jury", is the shorter. This shows
    // that the free width is shared by column and not by content.
    QVERIFY(grid->columnWidth(4) > grid->columnWidth(3));
    int used = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        used += grid->columnWidth(c);
    // The columns must fill the viewport exactly. A smaller sum would leave a gap at the right,
    // and a larger one would need sideways scrolling.
    QCOMPARE(used, grid->viewport()->width());
    // Only for looking at the result by eye: without the environment variable no picture is
    // written.
    if (const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR"); !dir.isEmpty())
        w.grab().save(dir + QStringLiteral("/history-list.png"));
}

void TestHistory::saveToAPathThatCannotBeWritten()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    // The record is pinned so that both buttons have something to save. Otherwise the pinned
    // export would stop at its message before the file dialog.
    addrecord(w, QStringLiteral("w:a"), QStringLiteral("db:x"), QStringLiteral("a"), 1);
    // The folder in this path is never created, so the file cannot be opened for writing.
    const QString missingfolder = m_dir.filePath(QStringLiteral("no such folder/list.KvoList"));
    for (QPushButton *save : {w.SaveHistoryAdvGlowButton, w.HistoryExportPinsAdvGlowButton}) {
        kv::ui::DialogScript script;
        // The path is put into the dialog and Accepted is returned as the answer, so the save
        // itself is what meets the missing folder.
        script.expectDialog(QStringLiteral("SaveDialog3"), [&](QDialog *d) {
            static_cast<QFileDialog *>(d)->selectFile(missingfolder);
            return int(QDialog::Accepted);
        });
        script.expectMessage(QStringLiteral("Unable to save the history file to this path.  Please choose another "
                                            "file location."),
                             kv::ui::Ok);
        save->click();
        KV_CALL(kvtest::verifyprompts(script));
        QCOMPARE(script.prompts().constLast().caption, QStringLiteral("Invalid path"));
        // Checked inside the loop, so each of the two buttons is shown to keep the record.
        QCOMPARE(history(w).recordCount(), 1);
    }
}

void TestHistory::failedWriteKeepsTheOldFile_data()
{
    // The button is given by object name and looked up with findChild. The number says which write
    // fails, counted from 1, so 1 fails at once and a higher number after part of the data has
    // gone out.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("failAt");
    QTest::addRow("Save all..., the first write fails") << "SaveHistoryAdvGlowButton" << 1;
    QTest::addRow("Save all..., a later write fails") << "SaveHistoryAdvGlowButton" << 2;
    QTest::addRow("Save all selected, the first write fails") << "HistoryExportPinsAdvGlowButton" << 1;
    QTest::addRow("Save all selected, a later write fails") << "HistoryExportPinsAdvGlowButton" << 3;
}

// A save over a history file that fails while writing says so and leaves that file as it was.
void TestHistory::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, button);
    QFETCH(int, failAt);
    MainWindowFixture f;
    TForm5 &w = f.window();
    DataSet &h = history(w);
    addrecord(w, QStringLiteral("w:a"), QStringLiteral("db:x"), QStringLiteral("a"), 1);
    const QString file = m_dir.filePath(QStringLiteral("kept.KvoList"));
    // All rows use the same file name. Removing what an earlier row left makes each row start from
    // a file with just this one record.
    QFile::remove(file);
    h.saveToFile(file);
    const QByteArray before = [&] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();
    // A file that could not be read also gives empty bytes here, and comparing empty with empty
    // later would prove nothing.
    QVERIFY(!before.isEmpty());

    // A pinned record whose lines take several writes.
    QStringList lines;
    // Four thousand lines make the packet large enough to need more than one write. With a tiny
    // record a failure planned for the third write might never happen.
    for (int i = 0; i < 4000; ++i)
        lines << QStringLiteral("line %1 of a long search result").arg(i);
    addrecord(w, QStringLiteral("w:b"), QStringLiteral("db:x"), QStringLiteral("b"), 1);
    // The record just added is still the current one, so its two short lines are replaced by the
    // long table.
    h.edit();
    h.fieldByName(QStringLiteral("SearchResults")).setBytes(linespacket(lines));
    h.post();
    const QList<QVariantMap> listed = records(h, true);

    // Created only after the good file has been saved, so its count of writes starts with the save
    // under test.
    FailingSaves failing(failAt);
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("SaveDialog3"), choosefile(file));
    script.expectMessage(QStringLiteral("Unable to save the history file to this path.  Please choose another "
                                        "file location."),
                         kv::ui::Ok);
    w.findChild<QPushButton *>(button)->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(script.prompts().constLast().caption, QStringLiteral("Invalid path"));
    // The count stops at the write that failed: the save got that far and did not go on writing
    // afterwards.
    QCOMPARE(failing.writes(), failAt);
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // The old file must be the same byte for byte, not merely still there.
    QCOMPARE(in.readAll(), before);
    // The pattern also takes in hidden files, so a half-written temporary file left beside the old
    // one would be found.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("kept*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("kept.KvoList")});
    // A failed save may not change the list in memory either, neither its records nor their keys.
    QCOMPARE(records(h, true), listed);
}

void TestHistory::saveLoadAndAddKeepTheRecords()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    DataSet &h = history(w);
    // The last argument fixes the order: "c" at 10:03 comes first, then "b" at 10:02, then "a" at
    // 10:01.
    addrecord(w, QStringLiteral("w:a"), QStringLiteral("db:x"), QStringLiteral("a"), 1, 1);
    addrecord(w, QStringLiteral("w:b"), QStringLiteral("db:x"), QStringLiteral("b"), 0, 2);
    addrecord(w, QStringLiteral("w:c"), QStringLiteral("db:y"), QStringLiteral("c"), 0, 3);
    // The first record is "c", because it has the newest view.
    h.first();
    h.deleteRecord(); // "c" comes back as id 4: a reload must not renumber it
    addrecord(w, QStringLiteral("w:c"), QStringLiteral("db:y"), QStringLiteral("c"), 0, 3);
    const QList<QVariantMap> saved = records(h, true);
    // Two snapshots are needed: loading must bring back the keys too, while adding gives a
    // returning record a new one.
    const QList<QVariantMap> savednoids = records(h, false);
    const QList<int> savedids = ids(h);
    QCOMPARE(savedids.size(), 3);

    const QString file = m_dir.filePath(QStringLiteral("all.KvoList"));
    {
        kv::ui::DialogScript script;
        QString offered;
        // The dialog's selection is read before anything is chosen, so it holds the name the
        // window proposed. Only then is the dialog answered with the file of this test.
        script.expectDialog(QStringLiteral("SaveDialog3"), [&offered, file](QDialog *d) {
            offered = static_cast<QFileDialog *>(d)->selectedFiles().value(0);
            return choosefile(file)(d);
        });
        w.SaveHistoryAdvGlowButton->click();
        QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("Kvo_History.KvoList")); // the default name
        KV_CALL(kvtest::verifyprompts(script));
    }

    // "Load..." replaces the list by the file's records, ids included.
    w.HistoryPinallAdvGlowButton->click();
    addrecord(w, QStringLiteral("w:z"), QStringLiteral("db:x"), QStringLiteral("z"));
    {
        kv::ui::DialogScript script;
        script.expectDialog(QStringLiteral("OpenDialog3"), choosefile(file));
        w.LoadHistoryAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    QCOMPARE(records(h, true), saved);

    // "Add..." of the same file adds nothing; after a delete it adds the missing record under a new id.
    {
        // All three records of the file are already listed, so nothing may be added and no key may
        // change.
        kv::ui::DialogScript script;
        script.expectDialog(QStringLiteral("OpenDialog3"), choosefile(file));
        w.AddtoHistoryAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    QCOMPARE(records(h, true), saved);
    h.first(); // the newest: "c"
    w.HistoryDeleteAdvGlowButton->click();
    QCOMPARE(h.recordCount(), 2);
    {
        kv::ui::DialogScript script;
        script.expectDialog(QStringLiteral("OpenDialog3"), choosefile(file));
        w.AddtoHistoryAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    QCOMPARE(records(h, false), savednoids); // the same records, "c" first again
    // The listed keys were 4, 2, 1. After "c" is deleted and added again the last two must still
    // be 2 and 1, and the first must be a new one.
    const QList<int> after = ids(h);
    QCOMPARE(after.mid(1), savedids.mid(1));
    QVERIFY(!savedids.contains(after.first())); // a new id, never one in use or given before
    // Being above the highest key, 4, means that the freed key was not handed out again.
    QVERIFY(after.first() > *std::max_element(savedids.begin(), savedids.end()));
}

void TestHistory::addMergesByCommandAndCorpus()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    DataSet &h = history(w);
    // The file: the same command in two corpora, and another search type of a listed one.
    addrecord(w, QStringLiteral("w:a"), QStringLiteral("db:x"), QStringLiteral("a in x"));
    addrecord(w, QStringLiteral("w:a"), QStringLiteral("db:y"), QStringLiteral("a in y"));
    h.first();
    const QString file = m_dir.filePath(QStringLiteral("merge.KvoList"));
    h.saveToFile(file);

    // The file keeps its two records. The list is emptied so that it can hold one that partly
    // agrees with them.
    h.emptyDataSet();
    // Same command and corpus as "a in x", but with another display and, below, another type. The
    // display tells afterwards which of the two records stayed.
    addrecord(w, QStringLiteral("w:a"), QStringLiteral("db:x"), QStringLiteral("mine"));
    h.edit();
    h.fieldByName(QStringLiteral("SearchType")).setString(QStringLiteral("3"));
    h.post();
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("OpenDialog3"), choosefile(file));
    w.AddtoHistoryAdvGlowButton->click();
    // One record was listed and only one of the two in the file is new, which makes 2 and not 3.
    QCOMPARE(h.recordCount(), 2);
    QStringList displays;
    for (h.first(); !h.eof(); h.next())
        displays << h.fieldByName(QStringLiteral("SearchDisplay")).asString();
    // Both records have the same view time, so their order is not settled. Sorting the names keeps
    // the comparison independent of it.
    displays.sort();
    // The type is not compared: "a in x" is taken for the listed record; "a in y" is added.
    QCOMPARE(displays, (QStringList{QStringLiteral("a in y"), QStringLiteral("mine")}));
}

// A merge that fails half-way takes back the records it added and no other, even when new
// records were given the keys of the user's records.
void TestHistory::failedAddRemovesOnlyItsOwnRecords()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    DataSet &h = history(w);
    // Three records are needed, because the merge is to succeed twice and then fail. The display
    // is the command without its first two characters, so "w:f1" gives "f1".
    for (const char *c : {"w:f1", "w:f2", "w:f3"})
        addrecord(w, QString::fromLatin1(c), QStringLiteral("db:x"), QString::fromLatin1(c).mid(2));
    const QString file = m_dir.filePath(QStringLiteral("three.KvoList"));
    h.saveToFile(file);
    h.emptyDataSet();

    // The user's records hold the last two keys but one, and the list's next key repeats the
    // first: the merge gives its first two records the keys of the user's records and fails at
    // its third, when the keys run out. New records go in before the last one listed.
    const qint32 key = std::numeric_limits<qint32>::max() - 2;
    // autoIncValue is the key the next new record receives. Setting it by hand gives "other" key +
    // 1, and the next setting gives "mine" key.
    h.store()->autoIncValue = key + 1;
    addrecord(w, QStringLiteral("w:other"), QStringLiteral("db:x"), QStringLiteral("other"));
    h.store()->autoIncValue = key;
    addrecord(w, QStringLiteral("w:mine"), QStringLiteral("db:x"), QStringLiteral("mine"), 1);
    // Makes sure that the situation was really set up: the user's records hold exactly the two
    // keys that the merge is about to hand out again.
    QCOMPARE(ids(h), (QList<int>{key, key + 1}));
    h.store()->autoIncValue = key;
    // Taken with the keys and all fields. If the merge found its own records by key when taking
    // them back, a record of the user could go in their place, and the comparison at the end would
    // show it.
    const QList<QVariantMap> before = records(h, true);

    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("OpenDialog3"), choosefile(file));
    script.expectMessage(QStringLiteral("Invalid history file:"), kv::ui::Ok);
    w.AddtoHistoryAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    // Prompt 0 is the file dialog, so the message is prompt 1.
    QCOMPARE(messagetext(script, 1), QStringLiteral("Invalid history file:\n") + file);
    QCOMPARE(records(h, true), before);
}

void TestHistory::pinCommands()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    DataSet &h = history(w);
    addrecord(w, QStringLiteral("w:a"), QStringLiteral("db:x"), QStringLiteral("a"), 1, 3);
    addrecord(w, QStringLiteral("w:b"), QStringLiteral("db:x"), QStringLiteral("b"), 0, 2);
    addrecord(w, QStringLiteral("w:c"), QStringLiteral("db:x"), QStringLiteral("c"), 1, 1);
    // Lists the pins in the order shown, "a", "b", "c" by falling view time. The walk moves the
    // cursor, so a test that edits a record afterwards must first go to it.
    auto pins = [&] {
        QList<int> out;
        for (h.first(); !h.eof(); h.next())
            out << h.fieldByName(QStringLiteral("UserRanking")).asInteger();
        return out;
    };
    w.HistoryInvertPinsAdvGlowButton->click();
    // The pins were 1, 0, 1, and each one is turned round on its own.
    QCOMPARE(pins(), (QList<int>{0, 1, 0}));
    w.HistoryPinallAdvGlowButton->click();
    QCOMPARE(pins(), (QList<int>{1, 1, 1}));
    // From 1, 1, 1 this gives 0, 0, 0. The first and the last record are then pinned by hand,
    // which leads back to 1, 0, 1.
    w.HistoryInvertPinsAdvGlowButton->click();
    h.setRecNo(1);
    h.edit();
    h.fieldByName(QStringLiteral("UserRanking")).setInteger(1);
    h.post();
    h.last();
    h.edit();
    h.fieldByName(QStringLiteral("UserRanking")).setInteger(1);
    h.post();
    // Pinned first and last: both go, the middle one stays.
    w.HistoryDeleteNoPinsAdvGlowButton->click();
    // Whatever the button's name suggests, it is the pinned records that go. Pins at both ends
    // show that the removal does not skip a record when the list closes up behind a deleted one.
    QCOMPARE(h.recordCount(), 1);
    QCOMPARE(h.fieldByName(QStringLiteral("SearchDisplay")).asString(), QStringLiteral("b"));
    w.HistoryDeleteAdvGlowButton->click();
    QCOMPARE(h.recordCount(), 0);
    w.HistoryDeleteAdvGlowButton->click(); // nothing to delete: nothing happens

    kv::ui::DialogScript script;
    script.expectMessage(QStringLiteral("No item to show."), kv::ui::Ok);
    w.HistorySendtoLeftAdvGlowButton->click();
    QCOMPARE(script.prompts().value(0).caption, QStringLiteral("Cannot open item"));
    // With no record to show, the search machine may not be started, because its next tick would
    // have nothing to work on.
    QVERIFY(!w.SearchrequestTimer1->enabled());
}

void TestHistory::backToResults()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    w.allowmaintabchanges = true;
    w.MainOfficePager->setActivePage(w.SearchTab);
    // The button's Tag holds the index of the main page to return to, and -1 means that there is
    // none.
    QCOMPARE(w.HistoryTabBackButton->property("Tag").toInt(), -1);
    // The handler is called directly, so the test also covers the case where the button could not
    // be clicked.
    w.HistoryTabBackButtonClick(); // no page to go back to: nothing happens
    QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
    // Where the right-click menu leaves the page it came from.
    w.HistoryTabBackButton->setProperty("Tag", w.MainOfficePager->indexOf(w.KWICTab));
    w.HistoryTabBackButton->show();
    w.HistoryTabBackButton->click();
    // The Tag was set to the index of this page, so the click must lead to it from the search tab.
    QCOMPARE(w.MainOfficePager->activePage(), w.KWICTab);
}

void TestHistory::cacheHit_data()
{
    // The rows work on four records that cacheHit creates: two for "w:a" of types 1 and 2, one for
    // "w:b" without lines, and one for "w:c". All are stored with a limit of 200.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("db");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("ignoretype");
    QTest::addColumn<bool>("ignorelimit");
    QTest::addColumn<int>("linelimit");
    QTest::addColumn<QString>("found"); // the record's display; empty: no hit
    QTest::addRow("the type asked for") << "w:a"
                                        << "db:x"
                                        << "2" << false << false << 200 << "type 2";
    // Both "w:a" records match once the type is left out. Type 1 was viewed at 10:04 and type 2 at
    // 10:03, so type 1 is found even though type 2 was asked for.
    QTest::addRow("type ignored: the newest view") << "w:a"
                                                   << "db:x"
                                                   << "2" << true << false << 200 << "type 1";
    QTest::addRow("a type not listed") << "w:a"
                                       << "db:x"
                                       << "3" << false << false << 200 << "";
    // The schema names are compared exactly: "DB:x" is not "db:x", although command and type
    // agree.
    QTest::addRow("corpus in another letter case") << "w:a"
                                                   << "DB:x"
                                                   << "1" << false << false << 200 << "";
    // Type and limit are both ignored here, so the missing lines are the only reason left for
    // finding nothing.
    QTest::addRow("no lines stored") << "w:b"
                                     << "db:x"
                                     << "" << true << true << 200 << "";
    // The record was fetched with a limit of 200 and 500 are wanted now, so it might hold too few
    // lines and may not be used.
    QTest::addRow("fetched with fewer lines than the limit") << "w:c"
                                                             << "db:x"
                                                             << "" << false << false << 500 << "";
    // The same record and limit as in the row before. Only the flag differs, and it turns the miss
    // into a hit.
    QTest::addRow("limit ignored") << "w:c"
                                   << "db:x"
                                   << "" << false << true << 500 << "200 lines";
}

void TestHistory::cacheHit()
{
    QFETCH(QString, command);
    QFETCH(QString, db);
    QFETCH(QString, type);
    QFETCH(bool, ignoretype);
    QFETCH(bool, ignorelimit);
    QFETCH(int, linelimit);
    QFETCH(QString, found);
    MainWindowFixture f;
    TForm5 &w = f.window();
    DataSet &h = history(w);
    // Changes the current record, so it has to be called straight after the addrecord it belongs
    // to.
    auto settype = [&](const QString &t) {
        h.edit();
        h.fieldByName(QStringLiteral("SearchType")).setString(t);
        h.post();
    };
    addrecord(w, QStringLiteral("w:a"), QStringLiteral("db:x"), QStringLiteral("type 1"), 0, 4);
    settype(QStringLiteral("1"));
    addrecord(w, QStringLiteral("w:a"), QStringLiteral("db:x"), QStringLiteral("type 2"), 0, 3);
    settype(QStringLiteral("2"));
    addrecord(w, QStringLiteral("w:b"), QStringLiteral("db:x"), QStringLiteral("no lines"), 0, 2);
    h.edit();
    // The field becomes null while SearchResultsCount still says 2. The lookup must therefore go
    // by the stored lines and not by the count.
    h.fieldByName(QStringLiteral("SearchResults")).clear();
    h.post();
    addrecord(w, QStringLiteral("w:c"), QStringLiteral("db:x"), QStringLiteral("200 lines"), 0, 1);
    w.LimitSetting->setValue(linelimit);
    // Makes sure that the control accepted the value. Had it been cut to a range, the rows with
    // 500 would test another limit.
    QCOMPARE(w.limitsetting(), linelimit);

    QCOMPARE(w.searchcachehit(command, db, type, ignoretype, ignorelimit), !found.isEmpty());
    // After a hit the found record is the current one, which callers can then read. After a miss
    // the cursor stands past the last record.
    if (found.isEmpty())
        QVERIFY(h.eof());
    else
        QCOMPARE(h.fieldByName(QStringLiteral("SearchDisplay")).asString(), found);
}

void TestHistory::damagedFile_data()
{
    // "settings" and "wrongkind" are not written to the file as they stand. They are marks that
    // tell damagedFile to build a proper packet with the wrong fields.
    QTest::addColumn<QByteArray>("content"); // empty: the file does not exist
    QTest::addColumn<int>("cut");            // bytes of a good history file kept; 0: content as is
    QTest::addRow("not a data packet") << QByteArray("this is a plain text file\n") << 0;
    QTest::addRow("a good file cut short") << QByteArray() << 300;
    QTest::addRow("a packet without the history's fields") << QByteArray("settings") << 0;
    QTest::addRow("every field, one of another kind") << QByteArray("wrongkind") << 0;
    QTest::addRow("no such file") << QByteArray() << 0;
}

void TestHistory::damagedFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, cut);
    // The row's name is part of the file name, so no row can pick up the file of another.
    const QString file =
        m_dir.filePath(QStringLiteral("damaged_%1.KvoList").arg(QString::fromLatin1(QTest::currentDataTag())));
    QFile::remove(file);

    MainWindowFixture f;
    TForm5 &w = f.window();
    DataSet &h = history(w);
    addrecord(w, QStringLiteral("w:a"), QStringLiteral("db:x"), QStringLiteral("a"), 0, 1);
    addrecord(w, QStringLiteral("w:b"), QStringLiteral("db:x"), QStringLiteral("b"), 1, 2);
    const QList<QVariantMap> before = records(h, true);

    if (cut > 0) {
        const QByteArray good = h.data();
        // The packet must be longer than the part kept, or the file would not be cut at all.
        QVERIFY(good.size() > cut);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(good.left(cut));
    } else if (content == "settings") {
        DataSet other;
        // A readable packet with two field names that the history also has. It must be refused
        // because the others are missing, not because it cannot be read.
        other.fieldDefs() = {FieldDef(QStringLiteral("SearchCommand"), FieldType::WideMemo),
                             FieldDef(QStringLiteral("SearchDb"), FieldType::WideString, 90)};
        other.createDataSet();
        other.appendRecord({QStringLiteral("w:a"), QStringLiteral("db:z")});
        other.saveToFile(file);
    } else if (content == "wrongkind") {
        // The history's own layout, but a number stored as text: a merge would fail half-way.
        DataSet layout;
        kv::dataset::loadBuiltinPacket(90, layout);
        QList<FieldDef> defs = std::as_const(layout).fieldDefs();
        for (FieldDef &d : defs) {
            // The field properties are dropped, so the copy keeps just the names and types of the
            // layout. Then the one field is swapped for a text of 40 characters.
            d.properties.clear();
            if (d.name == QLatin1String("SearchLimit"))
                d = FieldDef(d.name, FieldType::WideString, 40);
        }
        DataSet other;
        other.fieldDefs() = defs;
        other.createDataSet();
        // "200" can be turned into a number and "many" cannot. A merge that copied record by
        // record would take the first and stop at the second, leaving one record too many in the
        // list.
        for (const char *limit : {"200", "many"}) {
            other.append();
            other.fieldByName(QStringLiteral("SearchCommand"))
                .setString(QStringLiteral("w:") + QString::fromLatin1(limit));
            other.fieldByName(QStringLiteral("SearchDb")).setString(QStringLiteral("db:z"));
            other.fieldByName(QStringLiteral("SearchLimit")).setString(QString::fromLatin1(limit));
            other.post();
        }
        other.saveToFile(file);
    } else if (!content.isEmpty()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    const QString question =
        QStringLiteral("Invalid history file:\n") + file + QStringLiteral("\nDo you want to create a new one?");

    // "Add..." says so and keeps the list.
    {
        kv::ui::DialogScript script;
        script.expectDialog(QStringLiteral("OpenDialog3"), choosefile(file));
        script.expectMessage(QStringLiteral("Invalid history file:"), kv::ui::Ok);
        w.AddtoHistoryAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
        // Prompt 0 is the file dialog and prompt 1 the message, which must name the file.
        QCOMPARE(messagetext(script, 1), QStringLiteral("Invalid history file:\n") + file);
        QCOMPARE(script.prompts().value(1).caption, QStringLiteral("Cannot open history file"));
        // Compared with the keys included, so that neither a partly merged record nor a renumbered
        // one gets through.
        QCOMPARE(records(h, true), before);
    }
    // "Load..." asks; No keeps every record, Yes empties the history.
    const bool exists = QFileInfo::exists(file);
    // No comes first because it must keep the records that Yes then clears. In the other order
    // there would be nothing left to keep.
    for (kv::ui::Button answer : {kv::ui::No, kv::ui::Yes}) {
        kv::ui::DialogScript script;
        // A missing file cannot be chosen in the open dialog; the command line can still name one.
        if (exists) {
            script.expectDialog(QStringLiteral("OpenDialog3"), choosefile(file));
            script.expectMessage(QStringLiteral("Do you want to create a new one?"), answer);
            w.LoadHistoryAdvGlowButton->click();
            QCOMPARE(messagetext(script, 1), question);
        } else {
            script.expectMessage(QStringLiteral("Do you want to create a new one?"), answer);
            // The function reports whether a history is ready to use: true when the user accepted
            // an empty new one, false when the offer was turned down.
            QCOMPARE(w.openhistoryfile(file, true), answer == kv::ui::Yes);
            QCOMPARE(messagetext(script, 0), question);
        }
        KV_CALL(kvtest::verifyprompts(script));
        QCOMPARE(script.prompts().constLast().caption, QStringLiteral("Cannot open history file"));
        QCOMPARE(script.prompts().constLast().buttons, kv::ui::Buttons(kv::ui::Yes | kv::ui::No));
        // The history must stay open after either answer, because the window goes on using it.
        QVERIFY(h.isOpen());
        if (answer == kv::ui::No)
            QCOMPARE(records(h, true), before);
        else
            QCOMPARE(h.recordCount(), 0);
    }
    // Without the offer (the command line) nothing is asked and nothing changes.
    addrecord(w, QStringLiteral("w:c"), QStringLiteral("db:x"), QStringLiteral("c"));
    // No answer is prepared and none may be needed. The list was emptied by the Yes above, so the
    // one record just added is what has to survive.
    kv::ui::DialogScript script;
    QVERIFY(!w.openhistoryfile(file, false));
    QCOMPARE(script.prompts().size(), 0);
    QCOMPARE(h.recordCount(), 1);
}

void TestHistory::replayResearchRecord_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("page");
    QTest::addRow("word list to the right") << "Wordlist [Nouns]"
                                            << "Nouns" << true << "Word Lists";
    QTest::addRow("word list to the left") << "Wordlist [Nouns]"
                                           << "Nouns" << false << "Word Lists";
    // The page is filled from the record's parameters and gives back the same display.
    QTest::addRow("multiple search to the right")
        << "Multisearch {big}+{red}"
        << "big\r\nred\r\n\r\n\r\n\r\n1\r\n1\r\n\r\n0\r\n1" << true << "Multiple Searches";
    // Compared with the row above, the 2s go with "FAMILY:" before both words, and the line "not"
    // appears as the excluded word in the display. The text built from these lines must match the
    // display exactly.
    QTest::addRow("multiple search to the left")
        << "Multisearch {FAMILY:big}+{FAMILY:red}-{not}"
        << "big\r\nred\r\n\r\n\r\n\r\n2\r\n2\r\nnot\r\n1\r\n0" << false << "Multiple Searches";
}

void TestHistory::replayResearchRecord()
{
    QFETCH(QString, display);
    QFETCH(QString, params);
    QFETCH(bool, right);
    QFETCH(QString, page);
    OnlineWindowFixture f;
    QVERIFY(OnlineWindowFixture::online());
    TForm5 &w = f.window();
    // A real search is made first, so that the record holds lines that the machine can show in
    // full. Only its description is changed afterwards.
    w.LeftSideSearchBoxAdvEdit->setText(QStringLiteral("water"));
    QTest::mouseClick(w.LeftSideSearchBoxAdvGlowButton1, Qt::LeftButton);
    OnlineWindowFixture::waitatrest();
    // The record of that search dressed as a word-list or multiple-search record.
    DataSet &h = history(w);
    h.edit();
    h.fieldByName(QStringLiteral("SearchDisplay")).setString(display);
    h.fieldByName(QStringLiteral("SearchParams")).setString(params);
    h.fieldByName(QStringLiteral("CatID")).setInteger(-1);
    h.post();
    const int lines = h.fieldByName(QStringLiteral("SearchResultsCount")).asInteger();
    // Checked on purpose beforehand: the record has no category, so replaying a word list must
    // clear the item again.
    w.WordListCategoriesCheckItem8->setChecked(true);
    f.server().clearCalls();
    w.jumptodualscreennext = false;

    (right ? w.HistorySendtoRightAdvGlowButton : w.HistorySendtoLeftAdvGlowButton)->click();
    // The pages are looked at before the events run, so it is the click itself that fills and
    // shows them. Later the machine moves on to the results.
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1->activePage(), w.ResearchToolsOfficePage);
    QCOMPARE(w.ResearchToolsAdvOfficePager1->tabCaption(w.ResearchToolsAdvOfficePager1->activePageIndex()), page);
    if (page == QLatin1String("Word Lists"))
        QVERIFY(!w.WordListCategoriesCheckItem8->isChecked()); // no category in the record
    OnlineWindowFixture::waitatrest();

    QCOMPARE(f.server().callCount(kConc), 0);
    // The count is that of the first search, on whichever side the record was sent to.
    QCOMPARE((right ? f.hub().RightLinesClientDataSet1 : f.hub().LeftLinesClientDataSet1).recordCount(), lines);
    QCOMPARE(right ? w.rightsidesearchdisplaying : w.leftsidesearchdisplaying, display);
    QCOMPARE(w.lastmultisearchorwordlistparams, params);
    QVERIFY((right ? w.RightLinesHTMLabel4 : w.LeftLinesHTMLabel3)->html().contains(display));
    QVERIFY((right ? w.rightsidemicoldisplay : w.leftsidemicoldisplay).isEmpty());
    // The flag was cleared before the click and may be set only when the record goes to the right.
    QCOMPARE(w.jumptodualscreennext, right);
    QCOMPARE(w.MainOfficePager->activePageIndex(), w.defaultresultstab);
}

void TestHistory::replayWordListOffline()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    addrecord(w, QStringLiteral("w:a"), QStringLiteral("db:x"), QStringLiteral("Wordlist [Verbs]"));
    DataSet &h = history(w);
    h.edit();
    // A record with a category, unlike those of the online test: here the item must become
    // checked, so it is unchecked before the click.
    h.fieldByName(QStringLiteral("CatID")).setInteger(2);
    h.post();
    // Remembered so that the test can show that the replay did not switch pages.
    QWidget *shown = w.SearchWordsorTagsAdvOfficePager1->activePage();
    w.WordListCategoriesCheckItem8->setChecked(false);
    // Side A has no lines here, so the History page leaves "Send to the Right" disabled: the
    // replay is what is looked at.
    w.HistorySendtoRightAdvGlowButton->setEnabled(true);
    w.HistorySendtoRightAdvGlowButton->click();
    // Offline the pages stay; the category item follows the record.
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1->activePage(), shown);
    QVERIFY(w.WordListCategoriesCheckItem8->isChecked());
    // No events have run since the click, so this is the first step of the replay, before any tick
    // of the timer.
    QCOMPARE(w.lastsearchbutton, lsmHistoryTabWordListSearchSendToRightStep1Go77);
    QVERIFY(w.lastcommandincache);
    QVERIFY(w.jumptodualscreennext);
    w.SearchrequestTimer1->setEnabled(false); // the record holds no real lines to show
    // The timer is off, so the machine cannot reach its end by itself. Its state is put back to
    // idle by hand before the window closes.
    w.lastsearchbutton = lsmDoingNothing0;
}

void TestHistory::replayWaitsForARunningLookup_data()
{
    QTest::addColumn<int>("endsAt"); // the wait at which the lookup ends; 0: never
    QTest::addColumn<int>("waits");  // waits of 500 ms expected after the first 200 ms
    // The 200 ms wait counts as the first, so a lookup that ends during the third leaves two waits
    // of 500 ms.
    QTest::addRow("lookup ends during the third wait") << 3 << 2;
    // 120 waits of 500 ms make 60 s, after which the replay stops waiting although the flag is
    // still set.
    QTest::addRow("lookup still running after 60 s") << 0 << 120;
}

void TestHistory::replayWaitsForARunningLookup()
{
    QFETCH(int, endsAt);
    QFETCH(int, waits);
    OnlineWindowFixture f;
    QVERIFY(OnlineWindowFixture::online());
    TForm5 &w = f.window();
    w.LeftSideSearchBoxAdvEdit->setText(QStringLiteral("water"));
    QTest::mouseClick(w.LeftSideSearchBoxAdvGlowButton1, Qt::LeftButton);
    OnlineWindowFixture::waitatrest();
    // The lines of the real search, to be compared with what the replay brings back at the end.
    const int lines = f.hub().LeftLinesClientDataSet1.recordCount();
    QVERIFY(lines > 0);

    // Another corpus is current when the record is sent: the replay takes the record's back.
    DataSet &corpora = f.hub().CorporaAvailableClientDataSet;
    const QString searched = corpora.fieldByName(QStringLiteral("corpus_schema")).asString();
    const QString searchedname = corpora.fieldByName(QStringLiteral("corpus_display_name")).asString();
    // Takes the first corpus that was not searched: the first one, or the second if the first is
    // the one in use.
    corpora.first();
    if (corpora.fieldByName(QStringLiteral("corpus_schema")).asString() == searched)
        corpora.next();
    // The server has to offer at least two corpora, or there would be no other one to switch to.
    QVERIFY(!corpora.eof());
    f.server().clearCalls();

    LookupWaiter waiter(endsAt);
    // The waits go to this object, which notes them and can end the lookup. It is a local
    // variable, so it must be unset again before it goes out of scope.
    kv::system::setWaiter(&waiter);
    w.performinglookup = true;
    w.HistorySendtoLeftAdvGlowButton->click();
    kv::system::setWaiter(nullptr);

    // The first wait comes whether or not a lookup is running. The loop adds one entry for each
    // further wait that is expected.
    QList<kv::system::ImmediateWaiter::Wait> expected{{200, true}};
    for (int i = 0; i < waits; ++i)
        expected.append({500, true});
    QCOMPARE(waiter.waits(), expected);
    // The current corpus was moved away above, so this shows that the replay set it back to the
    // one the record belongs to.
    QCOMPARE(corpora.fieldByName(QStringLiteral("corpus_schema")).asString(), searched);
    QCOMPARE(w.DBAdvSmoothComboBox1->currentText(), searchedname);
    // The window must accept input again after the waiting, also when the lookup never ended.
    QVERIFY(w.isEnabled());
    // The replay goes on either way; the machine takes over at its next tick.
    QCOMPARE(w.lastsearchbutton, lsmMainSearchTabLeftStep5AllConcDataRetrieved9);
    QCOMPARE(w.thelastleftdb, QStringLiteral("db:") + searched);
    QVERIFY(w.SearchrequestTimer1->enabled());
    // In the row where the lookup never ends the flag is still set. It is cleared by hand before
    // waiting for the machine to come to rest.
    w.performinglookup = false;
    OnlineWindowFixture::waitatrest();
    QCOMPARE(f.hub().LeftLinesClientDataSet1.recordCount(), lines);
    // Waiting for the lookup and switching the corpus back must not lead to a new search on the
    // server.
    QCOMPARE(f.server().callCount(kConc), 0);
}

KV_WINDOW_TEST_MAIN(TestHistory)
#include "tst_history.moc"
