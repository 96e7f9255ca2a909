// The card builder through the real window, offline: what it writes into the search history,
// what it reads back from it, the states it leaves, its error step; and the history lookup
// that answers a repeated request.

#include "mainwindowfixture.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenClientCardViewBuilderUnit1.h"
#include "requestthread.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "system/guard.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>
#include <utility>

namespace {

using kv::dataset::DataSet;
using kv::dataset::DataSetState;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

// A small table whose rows carry `tag`. It has every field that an index of the hub's tables
// asks for, so that any result table or corpus table of a side can take it.
// One shape serves every result table: the line layout (the builder sorts lines by its fields)
// with a tag and the few fields the other tables are read by.
QByteArray packet(const QString &tag, int rows = 2)
{
    // Only the field definitions come from the built-in packet. The rows are made below, so the
    // tests control both how many there are and what each one carries.
    DataSet layout;
    kv::dataset::loadBuiltinPacket(94, layout);
    DataSet t;
    // std::as_const reads the definitions through the const accessor, while the target goes
    // through the one that can be assigned to. The four extra fields are appended after the copied
    // layout.
    t.fieldDefs() = std::as_const(layout).fieldDefs();
    t.fieldDefs() << FieldDef(QStringLiteral("tag"), FieldType::String, 40)
                  << FieldDef(QStringLiteral("idcb_text_categories"), FieldType::Int32)
                  << FieldDef(QStringLiteral("issearchterm"), FieldType::Int32)
                  << FieldDef(QStringLiteral("themwu"), FieldType::String, 40);
    t.createDataSet();
    for (int i = 1; i <= rows; ++i) {
        // Fields the layout marks as required get 0 first, so no row is posted with a required
        // field left unset. The named fields are set after that loop, so a 0 never overwrites
        // them.
        t.append();
        for (int f = 0; f < t.fieldCount(); ++f)
            if (t.field(f).def().required)
                t.field(f).setValue(0);
        // All rows share the tag, while idcb_text_categories and themwu count up from 1. Three
        // rows give 1, 2, 3 and w1, w2, w3, so an index on the category id has distinct keys.
        t.fieldByName(QStringLiteral("tag")).setValue(tag);
        t.fieldByName(QStringLiteral("idcb_text_categories")).setValue(i);
        t.fieldByName(QStringLiteral("issearchterm")).setValue(0);
        t.fieldByName(QStringLiteral("themwu")).setValue(QStringLiteral("w%1").arg(i));
        t.post();
    }
    // The result is the whole table as bytes. Callers load it into a hub table with setData or
    // store it in a blob field of the history; the local table ends with this call.
    return t.data();
}

// Reads the tag of the first row only, which is enough because packet() writes the same tag on
// every row. It moves the table to its first record. A closed table and an empty one both give "",
// so a test that must tell them apart checks isOpen() as well.
QString tagof(DataSet &t)
{
    if (!t.isOpen() || t.isEmpty())
        return {};
    t.first();
    return t.fieldByName(QStringLiteral("tag")).asString();
}

// The tag and row count of the packet held in a blob field of the current history record;
// "" for an empty blob.
QString blob(DataSet &h, const QString &field)
{
    // The stored packet is opened in a scratch table, so neither the history's position nor a hub
    // table changes. A lines blob written from fillside(side, "new", 3) reads back as "new
    // SearchResults/3", which checks origin and size in one comparison.
    const QByteArray bytes = h.fieldByName(field).asBytes();
    if (bytes.isEmpty())
        return {};
    DataSet t;
    t.setData(bytes);
    return tagof(t) + QLatin1Char('/') + QString::number(t.recordCount());
}

// Makes a one-row corpus list. The main and the compare list use the same schema, testcorpus,
// which is also the corpus in build()'s "db:testcorpus", so only the details and the icon show
// which of the two lists a history record was filled from.
QByteArray corporapacket(const QString &details, const QByteArray &icon)
{
    DataSet t;
    t.fieldDefs() << FieldDef(QStringLiteral("corpus_schema"), FieldType::String, 45)
                  << FieldDef(QStringLiteral("corpus_status"), FieldType::String, 45)
                  << FieldDef(QStringLiteral("corpus_details"), FieldType::Memo)
                  << FieldDef(QStringLiteral("display_icon"), FieldType::Blob);
    t.createDataSet();
    t.appendRecord({QStringLiteral("testcorpus"), QStringLiteral("Open"), details, icon});
    return t.data();
}

// A side's result tables with the history field of each: side A's table, side B's table.
struct SideTable {
    // The tables are held as pointers to members of TForm2, not as addresses, so the list can be
    // built once and still serve the new window that init() makes for each test; sidetable()
    // applies them to the current hub.
    QString field;
    DataSet TForm2::*left;
    DataSet TForm2::*right;
};

// Pairs each blob field of the history with its table on either side. The clusters must stay the
// last entry: fillside() and answeredFromTheHistory() reach them through last(), and a new entry
// added after them would be closed or filled in their place.
const QList<SideTable> &resulttables()
{
    static const QList<SideTable> tables{
        {QStringLiteral("SearchResults"), &TForm2::LeftLinesClientDataSet1, &TForm2::RightLinesClientDataSet1},
        {QStringLiteral("SearchPrimingsBlob"), &TForm2::PrimingsClientDataSet1, &TForm2::PrimingsClientDataSet2},
        {QStringLiteral("SearchPrimingSummaryBlob"), &TForm2::PrimingSummaryClientDataSet1,
         &TForm2::PrimingSummaryClientDataSet2},
        {QStringLiteral("SearchMWUListBlob"), &TForm2::MWUListClientDataSet1, &TForm2::MWUListClientDataSet2},
        {QStringLiteral("SearchTagsBlob"), &TForm2::KeyTagClientDataSet1, &TForm2::KeyTagClientDataSet2},
        {QStringLiteral("SearchSemanticTagsBlob"), &TForm2::SemanticTagsClientDataSet1,
         &TForm2::SemanticTagsClientDataSet2},
        {QStringLiteral("SearchCategoriesBlob"), &TForm2::CategorySummaryClientDataSet1,
         &TForm2::CategorySummaryClientDataSet2},
        {QStringLiteral("SearchAssociatesBlob"), &TForm2::KeyAssocClientDataSet1, &TForm2::KeyAssocClientDataSet2},
        {QStringLiteral("SearchMICollocationsBlob"), &TForm2::MiCollocationsClientDataSet1,
         &TForm2::MiCollocationsClientDataSet2},
        {QStringLiteral("SearchDeltaPCollocationsBlob"), &TForm2::DeltapCollocationsClientDataSet1,
         &TForm2::DeltapCollocationsClientDataSet2},
        {QStringLiteral("SearchClustersBlob"), &TForm2::ClustersClientDataSet1, &TForm2::ClustersClientDataSet2},
    };
    return tables;
}

// One history record as the lookup tests lay it out.
struct Record {
    // The name is stored as SearchDisplay and plays no part in the match; the lookup test uses it
    // to see which record was found. With results false the SearchResults blob is never set.
    QString name, command, db, type;
    int limit = 200;
    bool results = true;
    int minutesago = 0; // since it was last viewed
};

} // namespace

// Test data columns are held as variants, so their types have to be known to Qt's meta-type
// system. Declaring Record also covers the QList<Record> column of the lookup test.
Q_DECLARE_METATYPE(Record)
Q_DECLARE_METATYPE(TGetMoreCommand)

class TestCardViewBuilder : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around every data row, so each row starts with a new
    // window and an empty history, and no row can depend on an earlier one.
    void init();
    void cleanup();

    void newSearchWritesOneRecord_data();
    void newSearchWritesOneRecord();
    void extensionsRewriteTheirTables_data();
    void extensionsRewriteTheirTables();
    void loadMoreTwiceAddsUpTheLimit();
    void answeredFromTheHistory_data();
    void answeredFromTheHistory();
    void errorInAStepRunsTheErrorStep_data();
    void errorInAStepRunsTheErrorStep();
    void halfWrittenRecordIsDropped_data();
    void halfWrittenRecordIsDropped();

    void searchcachehit_data();
    void searchcachehit();
    void searchcachehitHalfWrittenOrClosed();

private:
    // The accessors below go through m_f and so are valid only between init() and cleanup(). They
    // fetch the object on each call, which keeps the tests from holding on to a window of an
    // earlier row.
    TForm5 &w() { return m_f->window(); }
    TForm2 &hub() { return m_f->hub(); }
    DataSet &history() { return *w().SearchCacheClientDataSet; }
    // Side 1 selects the left table and any other number the right one. Side 3, the compare
    // corpus, therefore shares side B's tables with side 2.
    DataSet &sidetable(const SideTable &t, int side) { return hub().*(side == 1 ? t.left : t.right); }
    // Every result table of the side tagged "<prefix> <field>"; the clusters closed; `lines` lines.
    void fillside(int side, const QString &prefix, int lines);
    // Runs a builder filled as the request state machine fills it for a search on `side`,
    // changed by `adjust`; true once it has ended and freed itself.
    bool build(int side, TGetMoreCommand getmore, bool fromcache,
               const std::function<void(KovarenClientCardViewBuilder &)> &adjust = {});

    std::unique_ptr<MainWindowFixture> m_f;
    // Every message given to the error reporter during a test is collected here. An empty list at
    // the end means that no step raised, which the window's state alone might not show.
    QStringList m_reported;
};

// Builds the starting point the expected values rest on: an empty open history, a limit of 200,
// and corpus tables and frequencies that differ between main and compare or left and right.
void TestCardViewBuilder::init()
{
    m_reported.clear();
    // The reporter is installed before the window is made, so errors reported while it is being
    // built are collected too.
    kv::system::setErrorReporter([this](const QString &m) { m_reported << m; });
    m_f = std::make_unique<MainWindowFixture>();
    QVERIFY(history().isOpen());
    QCOMPARE(history().recordCount(), 0);
    // The limit of 200 is the base of the SearchLimit values expected later: 200 after a new
    // search, 400 after one load of more lines and 600 after two.
    w().LimitSetting->setValue(200);

    // The four corpus tables have different tags and different row counts, 3 to 6, so a record or
    // a side's copy filled from the wrong table shows up at once.
    hub().PrimingFreqsClientDataSet.setData(packet(QStringLiteral("main freqs"), 3));
    hub().CategoriesClientDataSet.setData(packet(QStringLiteral("main categories"), 4));
    hub().PrimingFreqsClientDataSet2.setData(packet(QStringLiteral("compare freqs"), 5));
    hub().CategoriesClientDataSet2.setData(packet(QStringLiteral("compare categories"), 6));
    hub().CorporaAvailableClientDataSet.setData(corporapacket(QStringLiteral("The main corpus"), "main icon"));
    hub().CorporaAvailableCloneClientDataSet2.setData(
        corporapacket(QStringLiteral("The compare corpus"), "compare icon"));
    // The two sides get different frequencies, so a record that took the other side's number fails
    // the ConfirmedFreq check.
    w().theconfirmedleftfrequency = 37;
    w().theconfirmedrightfrequency = 41;
}

// The window goes first, so anything it reports while closing still reaches the list. Then the
// reporter is cleared, because its lambda captures this test object.
void TestCardViewBuilder::cleanup()
{
    m_f.reset();
    kv::system::setErrorReporter({});
}

// Gives the lines table the requested number of rows and every other table two, each tagged with
// the prefix and its history field. The clusters are filled by the loop as well and then closed,
// which stands for a request that returned none.
void TestCardViewBuilder::fillside(int side, const QString &prefix, int lines)
{
    for (const SideTable &t : resulttables())
        sidetable(t, side).setData(
            packet(prefix + QLatin1Char(' ') + t.field, t.field == QStringLiteral("SearchResults") ? lines : 2));
    sidetable(resulttables().last(), side).close();
}

// The fields are all set between createsuspended and startfromholder, so the builder starts with a
// complete request. The values differ from one another, which lets newSearchWritesOneRecord()
// notice two history fields that were swapped.
bool TestCardViewBuilder::build(int side, TGetMoreCommand getmore, bool fromcache,
                                const std::function<void(KovarenClientCardViewBuilder &)> &adjust)
{
    KovarenClientCardViewBuilder &b = createsuspended(thecardviewbuilder);
    b.thedataset = side;
    b.getmore = getmore;
    b.retrievefromcache = fromcache;
    b.thecommand = QStringLiteral("r:5\n\rc:big house");
    b.thedb = QStringLiteral("db:testcorpus");
    b.thetype = QStringLiteral("3");
    b.thedisplay = QStringLiteral("big house");
    b.thedisplaycorpus = QStringLiteral("Test Corpus");
    b.theids = QStringLiteral("12\r\n7\r\n0\r\n0\r\n0");
    b.thenodestring = QStringLiteral("house");
    b.theparams = QStringLiteral("params");
    b.thecats = 4;
    b.theprimingfilters = QStringLiteral("9");
    b.theadvancedfilters = QStringLiteral("3|4>Fiction");
    // The default argument is an empty std::function, and calling one throws, hence the test
    // before the call. It runs last, so a test can override any value set above.
    if (adjust)
        adjust(b);
    // The guarded pointer has to be taken before the start, because the builder frees itself when
    // it ends. From startfromholder on, b may dangle and must not be used; running turns null when
    // the object is destroyed.
    QPointer<KovarenClientCardViewBuilder> running(&b);
    startfromholder(thecardviewbuilder);
    // The holder must be empty as soon as the builder has been started; if it is not, the result
    // is false without waiting. Otherwise qWaitFor keeps the event loop running until the builder
    // is gone, and gives false if that takes longer than kEventWaitMs.
    return !thecardviewbuilder && QTest::qWaitFor([&running] { return running.isNull(); }, kvtest::kEventWaitMs);
}

// Each row names the state the window is in when the build starts and the one it must have
// afterwards. The states travel as int and are cast back to TLastSearchMode in the test.
void TestCardViewBuilder::newSearchWritesOneRecord_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("building");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("corpus"); // whose tables, icon and details the record carries
    QTest::addRow("side A") << 1 << int(lsmMainSearchTabLeftStep6BuildingCardDisplay11)
                            << int(lsmMainSearchTabLeftStep7CardDisplayCompleted13) << "main";
    QTest::addRow("side B") << 2 << int(lsmMainSearchTabRightStep6BuildingCardDisplay12)
                            << int(lsmMainSearchTabRightStep7CardDisplayCompleted14) << "main";
    // Side 3 is shown on side B and passes through the same states as side 2. What differs is the
    // source of the record's frequencies, categories, icon and details.
    QTest::addRow("side B, compare corpus") << 3 << int(lsmMainSearchTabRightStep6BuildingCardDisplay12)
                                            << int(lsmMainSearchTabRightStep7CardDisplayCompleted14) << "compare";
    QTest::addRow("side A of a multiple search")
        << 1 << int(lsmHistoryTabMultiSearchOrWordlistLeftStep2BuildingCardDisplay60)
        << int(lsmHistoryTabMultiSearchOrWordlistLeftStep3CardDisplayCompleted80) << "main";
    QTest::addRow("side B of the DIY compare flow") << 2 << int(lsmDIYCompareWithOnlineCorpusStep6BuildingResults)
                                                    << int(lsmDIYCompareWithOnlineCorpusStep7Readyforlocal) << "main";
    // A flow that no longer waits for the build (ended meanwhile) is not started again.
    QTest::addRow("side B, no flow waiting") << 2 << int(lsmDoingNothing0) << int(lsmDoingNothing0) << "main";
}

// Runs one build that is neither an extension nor a read-back, then checks its three results in
// turn: the history record, the side's copies of the corpus tables, and the window's state and
// display texts.
void TestCardViewBuilder::newSearchWritesOneRecord()
{
    QFETCH(int, side);
    QFETCH(int, building);
    QFETCH(int, shown);
    QFETCH(QString, corpus);
    // Sides 2 and 3 both count as right here; the corpus column alone separates them.
    const bool left = side == 1;
    fillside(side, QStringLiteral("new"), 3);
    DataSet &lines = left ? hub().LeftLinesClientDataSet1 : hub().RightLinesClientDataSet1;
    lines.disableControls(); // as the concordance request leaves it
    w().lastsearchbutton = TLastSearchMode(building);
    (left ? w().leftmwulimit : w().rightmwulimit) = 100;
    // The button may not exist, so the pointer is tested first. It is disabled here so that the
    // check near the end proves the build enabled it.
    if (w().LoadMoreAssociatesAdvGlowButton10)
        w().LoadMoreAssociatesAdvGlowButton10->setEnabled(false);
    // The times taken on either side of the build bound the moment the record may carry, so no
    // fixed clock is needed.
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(build(side, gmcNotGetMore, false));
    const QDateTime after = QDateTime::currentDateTime();

    DataSet &h = history();
    QCOMPARE(h.recordCount(), 1);
    // Browse means the new record was posted and no edit is left pending.
    QCOMPARE(h.state(), DataSetState::Browse);
    h.first();
    auto text = [&h](const char *f) { return h.fieldByName(QString::fromLatin1(f)).asString(); };
    auto number = [&h](const char *f) { return h.fieldByName(QString::fromLatin1(f)).asInteger(); };
    QCOMPARE(text("SearchCommand"), QStringLiteral("r:5\n\rc:big house"));
    QCOMPARE(text("SearchDb"), QStringLiteral("db:testcorpus"));
    QCOMPARE(text("SearchDisplay"), QStringLiteral("big house"));
    QCOMPARE(text("SearchDisplayCorpus"), QStringLiteral("Test Corpus"));
    QCOMPARE(text("SearchParams"), QStringLiteral("params"));
    QCOMPARE(text("SearchIDs"), QStringLiteral("12\r\n7\r\n0\r\n0\r\n0"));
    QCOMPARE(text("SearchType"), QStringLiteral("3"));
    QCOMPARE(text("SearchNodeString"), QStringLiteral("house"));
    QCOMPARE(text("PrimingFilters"), QStringLiteral("9"));
    QCOMPARE(text("AdvancedFilters"), QStringLiteral("3|4>Fiction"));
    QCOMPARE(number("CatID"), 4);
    // These two come from different places: SearchLimit is the limit set in init(), 200, while
    // SearchResultsCount is the number of rows in the lines table, 3.
    QCOMPARE(number("SearchLimit"), 200);
    QCOMPARE(number("SearchResultsCount"), 3);
    QCOMPARE(number("UserRanking"), 0);
    // The side's limit was 100 before the build, yet the record gets 20: a new search starts again
    // at the lower limit instead of carrying over an earlier extension. The window's own value is
    // checked further down.
    QCOMPARE(number("MWULimit"), 20);
    QCOMPARE(number("ConfirmedFreq"), left ? 37 : 41);
    QVERIFY(!h.fieldByName(QStringLiteral("HistoryID")).isNull());
    // The margin of one millisecond either way allows for a stored time that does not hold the
    // clock reading exactly. LastViewDateTime must equal the creation time without any margin,
    // since both belong to the same write.
    const QDateTime made = h.fieldByName(QStringLiteral("SearchDateTime")).asDateTime();
    QVERIFY(made >= before.addMSecs(-1) && made <= after.addMSecs(1));
    QCOMPARE(h.fieldByName(QStringLiteral("LastViewDateTime")).asDateTime(), made);

    // For side A's "new" tables this expects "new SearchResults/3" for the lines, "new
    // SearchTagsBlob/2" and the like for the others, and an empty blob for the closed clusters.
    for (const SideTable &t : resulttables()) {
        const QString expected = t.field == QStringLiteral("SearchClustersBlob") ? QString() // closed: left empty
                                 : t.field == QStringLiteral("SearchResults")    ? QStringLiteral("new SearchResults/3")
                                                                              : QStringLiteral("new %1/2").arg(t.field);
        QCOMPARE(blob(h, t.field), expected);
    }
    const bool main = corpus == QLatin1String("main");
    QCOMPARE(blob(h, QStringLiteral("CorpusPrimingFreqsBlob")),
             QString(main ? QStringLiteral("main freqs/3") : QStringLiteral("compare freqs/5")));
    QCOMPARE(blob(h, QStringLiteral("CorpusCategoriesBlob")),
             QString(main ? QStringLiteral("main categories/4") : QStringLiteral("compare categories/6")));
    QCOMPARE(h.fieldByName(QStringLiteral("CorpusImageBlob")).asBytes(),
             QByteArray(main ? "main icon" : "compare icon"));
    QCOMPARE(text("CorpusInfoText"),
             QString(main ? QStringLiteral("The main corpus") : QStringLiteral("The compare corpus")));

    // The side's copies of the corpus tables, ready for the side's views.
    DataSet &freqs = left ? hub().LeftCorpusPrimingFreqsClientDataSet1 : hub().RightCorpusPrimingFreqsClientDataSet2;
    DataSet &cats = left ? hub().LeftCorpusCategoriesClientDataSet1 : hub().RightCorpusCategoriesClientDataSet2;
    QCOMPARE(tagof(freqs), corpus + QStringLiteral(" freqs"));
    QCOMPARE(tagof(cats), corpus + QStringLiteral(" categories"));
    QVERIFY(!freqs.logChanges() && !cats.logChanges());
    // The categories copy is kept in order of this field. errorInAStepRunsTheErrorStep() relies on
    // that order to make a build fail.
    QCOMPARE(cats.indexFieldNames(), QStringLiteral("idcb_text_categories"));
    QVERIFY(
        !(left ? hub().RightCorpusPrimingFreqsClientDataSet2 : hub().LeftCorpusPrimingFreqsClientDataSet1).isOpen());

    QCOMPARE(left ? w().leftmwulimit : w().rightmwulimit, quint8(20));
    QCOMPARE(int(w().lastsearchbutton), shown);
    // The three texts come from thedisplay, thedisplaycorpus and thenodestring of the builder, in
    // that order.
    QCOMPARE(left ? w().leftsidesearchdisplaying : w().rightsidesearchdisplaying, QStringLiteral("big house"));
    QCOMPARE(left ? w().leftsidecorpusdisplay : w().rightsidecorpusdisplay, QStringLiteral("Test Corpus"));
    QCOMPARE(left ? w().leftsidemicoldisplay : w().rightsidemicoldisplay, QStringLiteral("house"));
    QVERIFY(!lines.controlsDisabled());
    if (w().LoadMoreAssociatesAdvGlowButton10)
        QVERIFY(w().LoadMoreAssociatesAdvGlowButton10->isEnabled());
    QVERIFY(m_reported.isEmpty());
}

// The rewritten column lists the history fields an extension must replace; every other blob has to
// stay as the first search wrote it. The mwulimit column is 100 only for collocations, as the
// other extensions leave it at 20.
void TestCardViewBuilder::extensionsRewriteTheirTables_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<TGetMoreCommand>("getmore");
    QTest::addColumn<int>("building");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("rewritten");
    QTest::addColumn<int>("mwulimit");

    const QStringList lines{QStringLiteral("SearchResults")};
    const QStringList collocations{QStringLiteral("SearchMWUListBlob"), QStringLiteral("SearchMICollocationsBlob"),
                                   QStringLiteral("SearchClustersBlob"),
                                   QStringLiteral("SearchDeltaPCollocationsBlob")};
    const QStringList associates{QStringLiteral("SearchAssociatesBlob")};
    // The extensions start from the same building states as a new search; the getmore value alone
    // tells the builder to rewrite a record and to end in one of the load-more states.
    const int buildingA = lsmMainSearchTabLeftStep6BuildingCardDisplay11;
    const int buildingB = lsmMainSearchTabRightStep6BuildingCardDisplay12;
    const int doneA = lsmResultsTabLoadMoreLeftStep2ConcDataRetrieved17;
    const int doneB = lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18;
    QTest::addRow("more lines, side A") << 1 << gmcGetMoreConc << buildingA << doneA << lines << 20;
    QTest::addRow("more lines, side B") << 2 << gmcGetMoreConc << buildingB << doneB << lines << 20;
    // Side A's collocations come after side B's: the flow ends once both limits are 100.
    QTest::addRow("more collocations, side A")
        << 1 << gmcGetMoreCollocations << buildingA << doneB << collocations << 100;
    QTest::addRow("more collocations, side B")
        << 2 << gmcGetMoreCollocations << buildingB << doneB << collocations << 100;
    QTest::addRow("more associates, side A") << 1 << gmcGetMoreAssociates << buildingA << doneA << associates << 20;
    QTest::addRow("more associates, side B") << 2 << gmcGetMoreAssociates << buildingB << doneB << associates << 20;
}

// A first build writes the record, then a second one extends it. Tables of the second round carry
// the tag "more" and other row counts than the first, so each blob shows which build wrote it.
void TestCardViewBuilder::extensionsRewriteTheirTables()
{
    QFETCH(int, side);
    QFETCH(TGetMoreCommand, getmore);
    QFETCH(int, building);
    QFETCH(int, answer);
    QFETCH(QStringList, rewritten);
    QFETCH(int, mwulimit);
    const bool left = side == 1;
    fillside(side, QStringLiteral("first"), 3);
    w().lastsearchbutton = TLastSearchMode(building);
    QVERIFY(build(side, gmcNotGetMore, false));
    // The record just written is the current one, which the edit below depends on.
    QCOMPARE(history().fieldByName(QStringLiteral("SearchCommand")).asString(), QStringLiteral("r:5\n\rc:big house"));
    // Set back an hour, so that the refresh shows without waiting for the clock to move on.
    const QDateTime firstview = history().fieldByName(QStringLiteral("LastViewDateTime")).asDateTime().addSecs(-3600);
    history().edit();
    history().fieldByName(QStringLiteral("LastViewDateTime")).setDateTime(firstview);
    history().post();
    // A text that no build supplies is put on both sides, so any write to the display texts by the
    // extension would show.
    w().leftsidesearchdisplaying = w().rightsidesearchdisplaying = QStringLiteral("as shown");

    // The extension's request has replaced the side's tables; the clusters arrive this time.
    for (const SideTable &t : resulttables())
        sidetable(t, side).setData(
            packet(QStringLiteral("more ") + t.field, t.field == QStringLiteral("SearchResults") ? 5 : 4));
    // The button starts enabled here, unlike in the new-search test, because the point is to see
    // that only the associates extension leaves it disabled.
    if (w().LoadMoreAssociatesAdvGlowButton10)
        w().LoadMoreAssociatesAdvGlowButton10->setEnabled(true);
    // The first build moved the state on, so it has to be set back before the second can run as
    // part of a flow.
    w().lastsearchbutton = TLastSearchMode(building);
    QVERIFY(build(side, getmore, false));

    DataSet &h = history();
    QCOMPARE(h.recordCount(), 1);
    QCOMPARE(h.state(), DataSetState::Browse);
    h.first();
    // With more collocations on side A, SearchMWUListBlob must read "more SearchMWUListBlob/4"
    // while SearchResults stays "first SearchResults/3". Clusters that are not rewritten stay
    // empty, since they were closed in the first round.
    for (const SideTable &t : resulttables()) {
        QString expected;
        if (rewritten.contains(t.field))
            expected =
                QStringLiteral("more %1/%2").arg(t.field).arg(t.field == QStringLiteral("SearchResults") ? 5 : 4);
        else if (t.field != QStringLiteral("SearchClustersBlob"))
            expected =
                QStringLiteral("first %1/%2").arg(t.field).arg(t.field == QStringLiteral("SearchResults") ? 3 : 2);
        QCOMPARE(blob(h, t.field), expected);
    }
    // The count follows the lines table, so it goes from 3 to 5 only when the lines are among the
    // rewritten fields.
    QCOMPARE(h.fieldByName(QStringLiteral("SearchResultsCount")).asInteger(),
             rewritten == QStringList{QStringLiteral("SearchResults")} ? 5 : 3);
    // Loading more lines raises the record's limit by another 200; the other extensions leave it
    // alone.
    QCOMPARE(h.fieldByName(QStringLiteral("SearchLimit")).asInteger(), getmore == gmcGetMoreConc ? 400 : 200);
    QCOMPARE(h.fieldByName(QStringLiteral("MWULimit")).asInteger(), mwulimit);
    QCOMPARE(left ? w().leftmwulimit : w().rightmwulimit, quint8(mwulimit));
    QVERIFY(h.fieldByName(QStringLiteral("LastViewDateTime")).asDateTime() > firstview);
    QCOMPARE(int(w().lastsearchbutton), answer);
    // An extension shows no other search: the side's display texts stay.
    QCOMPARE(left ? w().leftsidesearchdisplaying : w().rightsidesearchdisplaying, QStringLiteral("as shown"));
    if (w().LoadMoreAssociatesAdvGlowButton10)
        QCOMPARE(w().LoadMoreAssociatesAdvGlowButton10->isEnabled(), getmore != gmcGetMoreAssociates);
    QVERIFY(m_reported.isEmpty());
}

// Extends the same record twice to see that the limit is added to the record's own value each
// time, 200 to 400 to 600, and that the hold on the line table's display does not pile up.
void TestCardViewBuilder::loadMoreTwiceAddsUpTheLimit()
{
    fillside(1, QStringLiteral("first"), 200);
    DataSet &lines = hub().LeftLinesClientDataSet1;
    w().lastsearchbutton = lsmMainSearchTabLeftStep6BuildingCardDisplay11;
    QVERIFY(build(1, gmcNotGetMore, false));
    for (int total : {400, 600}) {
        lines.setData(packet(QStringLiteral("lines"), total));
        // The table receives the full total, not just the added lines, and its display is held off
        // anew, so every round needs its own release by the build.
        lines.disableControls();
        w().lastsearchbutton = lsmMainSearchTabLeftStep6BuildingCardDisplay11;
        QVERIFY(build(1, gmcGetMoreConc, false));
        QVERIFY(!lines.controlsDisabled());
    }
    DataSet &h = history();
    QCOMPARE(h.recordCount(), 1);
    h.first();
    QCOMPARE(h.fieldByName(QStringLiteral("SearchLimit")).asInteger(), 600);
    QCOMPARE(h.fieldByName(QStringLiteral("SearchResultsCount")).asInteger(), 600);
    QCOMPARE(blob(h, QStringLiteral("SearchResults")), QStringLiteral("lines/600"));
    // Held off twice by someone else, the display is let go once: the count stays balanced.
    lines.disableControls();
    lines.disableControls();
    w().lastsearchbutton = lsmMainSearchTabLeftStep6BuildingCardDisplay11;
    QVERIFY(build(1, gmcGetMoreConc, false));
    // Two holds less the one released by the build leave one, so the display is still off. The
    // test's own enableControls() then takes the count to zero.
    QVERIFY(lines.controlsDisabled());
    lines.enableControls();
    QVERIFY(!lines.controlsDisabled());
}

// The side that is read back is the one dropped from the source: starting at rsBothDIY, side A
// leaves rsRightDIY and side B leaves rsLeftDIY.
void TestCardViewBuilder::answeredFromTheHistory_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("building");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("source"); // ResultSource afterwards, from rsBothDIY
    QTest::addRow("side A") << 1 << int(lsmMainSearchTabLeftStep6BuildingCardDisplay11)
                            << int(lsmMainSearchTabLeftStep7CardDisplayCompleted13) << int(rsRightDIY);
    QTest::addRow("sent to side B") << 2 << int(lsmHistoryTabMainSearchSendToRightStep2Build222)
                                    << int(lsmHistoryTabMainSearchSendtoRightStep3Completed224) << int(rsLeftDIY);
    QTest::addRow("sent to side A") << 1 << int(lsmHistoryTabMainSearchSendtoLeftStep1Go22)
                                    << int(lsmHistoryTabMainSearchSendtoLeftStep2Completed24) << int(rsRightDIY);
    QTest::addRow("word list sent to side B")
        << 2 << int(lsmHistoryTabWordListSearchSendToRightStep2Collect78)
        << int(lsmHistoryTabWordListSearchSendToRightStep3Collected79) << int(rsLeftDIY);
}

// The record is always written from side A but is read back to either side, which shows that a
// history record is not tied to the side that made it.
void TestCardViewBuilder::answeredFromTheHistory()
{
    QFETCH(int, side);
    QFETCH(int, building);
    QFETCH(int, shown);
    QFETCH(int, source);
    const bool left = side == 1;
    // A record written by a search on side A, counted against the main corpus.
    fillside(1, QStringLiteral("kept"), 3);
    w().lastsearchbutton = lsmMainSearchTabLeftStep6BuildingCardDisplay11;
    QVERIFY(build(1, gmcNotGetMore, false));
    DataSet &h = history();
    const QDateTime longago = QDateTime::currentDateTime().addDays(-3);
    // The record is given values the builder did not write, 100 in place of 20 and 55 in place of
    // 37, so the window can have got them only from the record.
    h.edit();
    h.fieldByName(QStringLiteral("MWULimit")).setInteger(100);
    h.fieldByName(QStringLiteral("ConfirmedFreq")).setInteger(55);
    h.fieldByName(QStringLiteral("LastViewDateTime")).setDateTime(longago);
    h.post();

    // Whatever the side shows now is replaced; the clusters, not in the record, end up closed.
    fillside(side, QStringLiteral("other"), 9);
    // fillside() has just closed the clusters. They are opened again so that finding them closed
    // afterwards proves the build closed them.
    sidetable(resulttables().last(), side).setData(packet(QStringLiteral("other clusters")));
    DataSet &freqs = left ? hub().LeftCorpusPrimingFreqsClientDataSet1 : hub().RightCorpusPrimingFreqsClientDataSet2;
    DataSet &cats = left ? hub().LeftCorpusCategoriesClientDataSet1 : hub().RightCorpusCategoriesClientDataSet2;
    // One corpus copy starts open with other contents and the other starts closed, so both
    // starting points are covered.
    freqs.setData(packet(QStringLiteral("other freqs")));
    cats.close();
    w().ResultSource = rsBothDIY;
    (left ? w().leftmwulimit : w().rightmwulimit) = 20;
    w().lastsearchbutton = TLastSearchMode(building);
    const QDateTime before = QDateTime::currentDateTime();
    // The request's display text differs from the "big house" in the record. The check below
    // expects the request's text, so the builder must not take it from the history here.
    QVERIFY(build(side, gmcNotGetMore, true,
                  [](KovarenClientCardViewBuilder &b) { b.thedisplay = QStringLiteral("from the history"); }));

    QCOMPARE(h.recordCount(), 1);
    QCOMPARE(h.state(), DataSetState::Browse);
    h.first();
    QVERIFY(h.fieldByName(QStringLiteral("LastViewDateTime")).asDateTime() >= before.addMSecs(-1));
    QCOMPARE(h.fieldByName(QStringLiteral("SearchLimit")).asInteger(), 200); // nothing else is written
    // Every table must hold the record's packet in full, with the tag "kept" and the original row
    // counts, in place of the nine lines and the "other" tags loaded above.
    for (const SideTable &t : resulttables()) {
        DataSet &table = sidetable(t, side);
        if (t.field == QStringLiteral("SearchClustersBlob")) {
            QVERIFY(!table.isOpen());
            continue;
        }
        QCOMPARE(tagof(table), QStringLiteral("kept ") + t.field);
        QCOMPARE(table.recordCount(), t.field == QStringLiteral("SearchResults") ? 3 : 2);
        QVERIFY(!table.logChanges());
    }
    QCOMPARE(tagof(freqs), QStringLiteral("main freqs"));
    QCOMPARE(tagof(cats), QStringLiteral("main categories"));
    QCOMPARE(cats.indexFieldNames(), QStringLiteral("idcb_text_categories"));
    QCOMPARE(int(w().ResultSource), source);
    QCOMPARE(left ? w().leftmwulimit : w().rightmwulimit, quint8(100));
    QCOMPARE(left ? w().theconfirmedleftfrequency : w().theconfirmedrightfrequency, 55);
    QCOMPARE(int(w().lastsearchbutton), shown);
    QCOMPARE(left ? w().leftsidesearchdisplaying : w().rightsidesearchdisplaying, QStringLiteral("from the history"));
    QVERIFY(m_reported.isEmpty());
}

// Three rows fail because the history is closed, one for each way of using it: write, extend and
// read back. The last keeps it open and fails while the corpus tables are copied instead.
void TestCardViewBuilder::errorInAStepRunsTheErrorStep_data()
{
    QTest::addColumn<TGetMoreCommand>("getmore");
    QTest::addColumn<bool>("fromcache");
    QTest::addColumn<bool>("historyopen");
    QTest::addRow("new search, history closed") << gmcNotGetMore << false << false;
    QTest::addRow("more lines, history closed") << gmcGetMoreConc << false << false;
    QTest::addRow("read back, history closed") << gmcNotGetMore << true << false;
    QTest::addRow("new search, corpus categories unusable") << gmcNotGetMore << false << true;
}

// Puts the window into the state of a running request, lets a step of the build raise, and checks
// that the error step undoes that state piece by piece and reports once.
void TestCardViewBuilder::errorInAStepRunsTheErrorStep()
{
    QFETCH(TGetMoreCommand, getmore);
    QFETCH(bool, fromcache);
    QFETCH(bool, historyopen);
    TForm5 &win = w();
    fillside(1, QStringLiteral("new"), 3);
    if (historyopen) {
        // The side's categories copy keeps its order on a field this table lacks.
        DataSet t;
        t.fieldDefs() << FieldDef(QStringLiteral("tag"), FieldType::String, 40);
        t.createDataSet();
        // Any order on the main table is cleared first, because the replacement has only a tag
        // field. Loading it here then works, and the trouble is left for the builder's copy, which
        // is ordered by idcb_text_categories.
        hub().CategoriesClientDataSet.setIndexFieldNames({});
        hub().CategoriesClientDataSet.setData(t.data());
    } else {
        history().close();
    }
    DataSet &lines = hub().LeftLinesClientDataSet1;
    lines.disableControls();
    // Page changes are allowed just long enough to bring up the wait page and are then blocked.
    // The error step has to lift that block as well as return to the search page.
    win.allowmaintabchanges = true;
    QVERIFY(win.MainOfficePager->setActivePage(win.PleaseWaitTab));
    win.allowmaintabchanges = false;
    for (QLabel *label : {win.JustaMomentAdvSmoothLabel1, win.SystemWorkingAdvSmoothLabel2})
        if (label)
            label->show();
    win.performinglookup = true; // keeps the request machine's tick out of the way
    // Both timers are started so that finding them stopped afterwards means the error step stopped
    // them.
    win.SearchrequestTimer1->setEnabled(true);
    win.TipupdateTimer1->setEnabled(true);
    win.lastsearchbutton = lsmMainSearchTabLeftStep6BuildingCardDisplay11;
    QVERIFY(build(1, getmore, fromcache));

    QCOMPARE(win.lastsearchbutton, lsmDoingNothing0);
    QVERIFY(!win.performinglookup);
    QVERIFY(win.allowmaintabchanges);
    QCOMPARE(win.MainOfficePager->activePage(), win.SearchTab);
    QVERIFY(!win.SearchrequestTimer1->enabled());
    QVERIFY(!win.TipupdateTimer1->enabled());
    // isHidden() is used rather than a test on isVisible(), which would also be false for a label
    // whose page is merely not showing.
    for (QLabel *label : {win.JustaMomentAdvSmoothLabel1, win.SystemWorkingAdvSmoothLabel2})
        if (label)
            QVERIFY(label->isHidden());
    QVERIFY(win.leftsidesearchdisplaying.isEmpty()); // the display step did not run
    // The display held off before the build has to be released on failure too, or the lines would
    // stay frozen for later searches.
    QVERIFY(!lines.controlsDisabled());
    if (historyopen)
        QCOMPARE(history().recordCount(), 0); // nothing is written after the failing step
    // One failure gives exactly one message, and it begins with the name of the class that raised
    // it.
    QCOMPARE(m_reported.size(), 1);
    QVERIFY(m_reported[0].startsWith(QLatin1String("KovarenClientCardViewBuilder")));
}

// Covers a pending insert and a pending edit, each followed by a build that writes and by one that
// reads back.
void TestCardViewBuilder::halfWrittenRecordIsDropped_data()
{
    QTest::addColumn<bool>("inserting"); // else editing
    QTest::addColumn<bool>("fromcache");
    QTest::addRow("insert left, new search") << true << false;
    QTest::addRow("edit left, new search") << false << false;
    QTest::addRow("insert left, read back") << true << true;
    QTest::addRow("edit left, read back") << false << true;
}

// The history is left in the middle of a change, as an interrupted write would leave it. The next
// build has to discard that change, not post it, and then do its own work normally.
void TestCardViewBuilder::halfWrittenRecordIsDropped()
{
    QFETCH(bool, inserting);
    QFETCH(bool, fromcache);
    fillside(1, QStringLiteral("new"), 3);
    w().lastsearchbutton = lsmMainSearchTabLeftStep6BuildingCardDisplay11;
    QVERIFY(build(1, gmcNotGetMore, false));
    DataSet &h = history();
    // insert() opens a second, unposted record, while edit() opens the good record itself. The
    // command set below is therefore either a stray row or damage to the existing one.
    if (inserting)
        h.insert();
    else
        h.edit();
    h.fieldByName(QStringLiteral("SearchCommand")).setString(QStringLiteral("half written"));

    w().lastsearchbutton = lsmMainSearchTabLeftStep6BuildingCardDisplay11;
    QVERIFY(build(1, gmcNotGetMore, fromcache));
    QCOMPARE(int(w().lastsearchbutton), int(lsmMainSearchTabLeftStep7CardDisplayCompleted13));
    QCOMPARE(h.state(), DataSetState::Browse);
    // A new search adds its own record to the first, giving 2, whereas a read-back uses the
    // existing one, giving 1. In neither case may the dropped insert be counted.
    QCOMPARE(h.recordCount(), fromcache ? 1 : 2);
    // Every record must still have the original command, so neither the inserted row nor the
    // edited value was posted.
    for (h.first(); !h.eof(); h.next())
        QCOMPARE(h.fieldByName(QStringLiteral("SearchCommand")).asString(), QStringLiteral("r:5\n\rc:big house"));
    QVERIFY(m_reported.isEmpty());
}

// Each row lays out a small history and the question put to it. The command and the corpus must
// match exactly; the type and the limit can be ignored through their flags, and among several
// matches the one viewed last wins.
void TestCardViewBuilder::searchcachehit_data()
{
    QTest::addColumn<QList<Record>>("records");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("ignoretype");
    QTest::addColumn<bool>("ignorelimit");
    QTest::addColumn<int>("limitnow");
    QTest::addColumn<QString>("found"); // the record's name, "" for none

    const QString c = QStringLiteral("r:5\n\rc:house");
    const QString db = QStringLiteral("db:testcorpus");
    // The record that does not match was viewed later and inserted first, so neither recency nor
    // position may outweigh the command.
    QTest::addRow("exact command and corpus")
        << QList<Record>{{QStringLiteral("other"), QStringLiteral("r:5\n\rc:home"), db, QStringLiteral("1")},
                         {QStringLiteral("it"), c, db, QStringLiteral("1"), 200, true, 5}}
        << c << "1" << false << false << 200 << "it";
    QTest::addRow("command differs in case")
        << QList<Record>{{QStringLiteral("it"), QStringLiteral("r:5\n\rc:House"), db, QStringLiteral("1")}} << c << "1"
        << false << false << 200 << "";
    QTest::addRow("corpus differs") << QList<Record>{{QStringLiteral("it"), c, QStringLiteral("db:othercorpus"),
                                                      QStringLiteral("1")}}
                                    << c << "1" << false << false << 200 << "";
    QTest::addRow("corpus differs in case")
        << QList<Record>{{QStringLiteral("it"), c, QStringLiteral("db:TestCorpus"), QStringLiteral("1")}} << c << "1"
        << false << false << 200 << "";
    // Type 2 was viewed 1 minute ago and type 1 10 minutes ago. Asking for type 1 must therefore
    // pass over the newer record, and ignoring the type must choose it.
    const QList<Record> twotypes{{QStringLiteral("type 1"), c, db, QStringLiteral("1"), 200, true, 10},
                                 {QStringLiteral("type 2"), c, db, QStringLiteral("2"), 200, true, 1}};
    QTest::addRow("the type asked for") << twotypes << c << "1" << false << false << 200 << "type 1";
    QTest::addRow("type ignored: newest viewed") << twotypes << c << "1" << true << false << 200 << "type 2";
    QTest::addRow("no record of the type") << twotypes << c << "3" << false << false << 200 << "";
    QTest::addRow("fewer lines than the limit now")
        << QList<Record>{{QStringLiteral("it"), c, db, QStringLiteral("1"), 200}} << c << "1" << false << false << 500
        << "";
    QTest::addRow("fewer lines, limit ignored")
        << QList<Record>{{QStringLiteral("it"), c, db, QStringLiteral("1"), 200}} << c << "1" << false << true << 500
        << "it";
    // The boundary case: a record made with limit 500 still answers a request at limit 500. Only a
    // smaller one, such as the 200 above, is refused.
    QTest::addRow("as many lines as the limit")
        << QList<Record>{{QStringLiteral("it"), c, db, QStringLiteral("1"), 500}} << c << "1" << false << false << 500
        << "it";
    QTest::addRow("more lines than the limit") << QList<Record>{{QStringLiteral("it"), c, db, QStringLiteral("1"), 600}}
                                               << c << "1" << false << false << 500 << "it";
    // The record without lines is the newer one, 1 minute against 9, so it would be chosen if the
    // lookup did not check for kept lines.
    QTest::addRow("no lines kept: skipped")
        << QList<Record>{{QStringLiteral("no lines"), c, db, QStringLiteral("1"), 200, false, 1},
                         {QStringLiteral("lines"), c, db, QStringLiteral("1"), 200, true, 9}}
        << c << "1" << false << false << 200 << "lines";
    // The newest record stands in the middle, so taking simply the first or the last one inserted
    // would give the wrong answer.
    QTest::addRow("newest viewed first, whatever the insertion order")
        << QList<Record>{{QStringLiteral("old"), c, db, QStringLiteral("1"), 200, true, 30},
                         {QStringLiteral("newest"), c, db, QStringLiteral("1"), 200, true, 2},
                         {QStringLiteral("older"), c, db, QStringLiteral("1"), 200, true, 8}}
        << c << "1" << false << false << 200 << "newest";
    QTest::addRow("empty history") << QList<Record>{} << c << "1" << false << false << 200 << "";
}

// Writes the records straight into the history, without a builder, so each row controls exactly
// the fields that the lookup compares.
void TestCardViewBuilder::searchcachehit()
{
    QFETCH(QList<Record>, records);
    QFETCH(QString, command);
    QFETCH(QString, type);
    QFETCH(bool, ignoretype);
    QFETCH(bool, ignorelimit);
    QFETCH(int, limitnow);
    QFETCH(QString, found);
    DataSet &h = history();
    // One time serves all records, so the gaps between their view times are exactly the minutes
    // given.
    const QDateTime now = QDateTime::currentDateTime();
    for (const Record &r : records) {
        h.append();
        h.fieldByName(QStringLiteral("SearchDisplay")).setString(r.name);
        h.fieldByName(QStringLiteral("SearchCommand")).setString(r.command);
        h.fieldByName(QStringLiteral("SearchDb")).setString(r.db);
        h.fieldByName(QStringLiteral("SearchType")).setString(r.type);
        h.fieldByName(QStringLiteral("SearchLimit")).setInteger(r.limit);
        h.fieldByName(QStringLiteral("LastViewDateTime")).setDateTime(now.addSecs(-60 * r.minutesago));
        if (r.results)
            h.fieldByName(QStringLiteral("SearchResults")).setBytes(packet(QStringLiteral("lines")));
        h.post();
    }
    w().LimitSetting->setValue(limitnow);
    // Confirms that the control took the value; otherwise the limit rows would be testing some
    // other limit than the one they name.
    QCOMPARE(w().limitsetting(), limitnow);

    const bool hit = w().searchcachehit(command, QStringLiteral("db:testcorpus"), type, ignoretype, ignorelimit);
    QCOMPARE(hit, !found.isEmpty());
    // On a hit the history is left on the record found, which is how the caller gets at its
    // fields. After a miss there is no such record and the position is past the end.
    if (hit)
        QCOMPARE(h.fieldByName(QStringLiteral("SearchDisplay")).asString(), found);
    else
        QVERIFY(h.eof()); // past the last record
    // The lookup only moves through the history; it must not add or drop posted records.
    QCOMPARE(h.recordCount(), records.size());
}

// The pending record would match in every respect: same command and corpus, lines present, type
// and limit ignored. That it was never posted is the only reason for a miss.
void TestCardViewBuilder::searchcachehitHalfWrittenOrClosed()
{
    DataSet &h = history();
    h.append();
    h.fieldByName(QStringLiteral("SearchCommand")).setString(QStringLiteral("c"));
    h.fieldByName(QStringLiteral("SearchDb")).setString(QStringLiteral("db:x"));
    h.fieldByName(QStringLiteral("SearchLimit")).setInteger(1000);
    h.fieldByName(QStringLiteral("SearchResults")).setBytes(packet(QStringLiteral("lines")));
    // A record left half-written is no result: the lookup drops it rather than posting it.
    QVERIFY(!w().searchcachehit(QStringLiteral("c"), QStringLiteral("db:x"), {}, true, true));
    QCOMPARE(h.state(), DataSetState::Browse);
    QCOMPARE(h.recordCount(), 0);

    // With the history closed the lookup answers false without raising, and it must not open the
    // table on its own.
    h.close();
    QVERIFY(!w().searchcachehit(QStringLiteral("c"), QStringLiteral("db:x"), {}, true, true));
    QVERIFY(!h.isOpen());
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file, so
// its generated code has to be compiled together with it.
KV_WINDOW_TEST_MAIN(TestCardViewBuilder)
#include "tst_cardviewbuilder.moc"
