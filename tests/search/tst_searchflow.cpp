// A search from the button to the results page, through the real main window against the
// loopback server: the request state machine, the concordance request and the history record.

#include "checks.h"
#include "onlinewindow.h"
#include "tempdir.h"
#include "unexpectedreports.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenClient_Get_All_Conc_Data_Thread.h"
#include "KovarenThreadConnectionErrorHandler.h"
#include "Tsearchboxwords2.h"
#include "requestthread.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QPoint>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

namespace {

// Server method names, used both to set a behaviour for a method and to count its calls, so they
// must match the names the client requests.
const QString kCheck = QStringLiteral("checklexiconforseveralwords4");
const QString kConc = QStringLiteral("getallconcordancedata2");
// Line feed first, then carriage return: the reverse of the usual pair. The instruction strings
// are compared exactly, so the order matters.
const QString kLFCR = QStringLiteral("\n\r");

// A category summary of "water" with only the search-term mark and the frequency of each row
// (x: issearchterm, y: cb_freq): no category shares.
QByteArray summarypacket(const QList<QPoint> &rows)
{
    using kv::dataset::FieldDef;
    kv::dataset::DataSet t;
    // The field definitions have to be complete before createDataSet builds the table from them,
    // and appendRecord gives its values in this same order.
    t.fieldDefs() << FieldDef(QStringLiteral("issearchterm"), kv::dataset::FieldType::Int32)
                  << FieldDef(QStringLiteral("themwu"), kv::dataset::FieldType::String, 255)
                  << FieldDef(QStringLiteral("cb_freq"), kv::dataset::FieldType::Int32);
    t.createDataSet();
    for (const QPoint &r : rows)
        t.appendRecord({r.x(), QStringLiteral("water"), r.y()});
    return t.data();
}

// A category summary as a damaged server or history file could hold it: the search-term row
// without the twelve category shares.
QByteArray summarywithoutcategories()
{
    // One row marked as the search term with a frequency of 3. The row itself can be found, but
    // reading category1 from it fails, which is what stepErrorEndsTheRequest relies on.
    return summarypacket({QPoint(1, 3)});
}

} // namespace

// Lets the behaviour be a column type in corpusBoxAfterReconnecting_data. The macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(kvtest::MethodBehaviour)

class TestSearchFlow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once, and init and cleanup around each data row, so no row sees
    // the window or the history of the row before it.
    void initTestCase();
    void init();
    void cleanup();

    void searchShowsWaitPageThenResults();
    void instructionRules_data();
    void instructionRules();
    void orQueryFetchesSideBFirst();
    void compareCorpusSearch();
    void historyAnswersTheSameSearch();
    void loadMoreAppends();
    void loadMoreCopiesSharedFields_data();
    void loadMoreCopiesSharedFields();
    void moreAssociatesKeepsTheOtherTables();
    void confirmedFrequency_data();
    void confirmedFrequency();
    void zeroLinesAndBusyCorpus_data();
    void zeroLinesAndBusyCorpus();
    void serverErrorMidSearch();
    void corpusBoxAfterReconnecting_data();
    void corpusBoxAfterReconnecting();
    void stepErrorEndsTheRequest_data();
    void stepErrorEndsTheRequest();
    void lateAnswerOfAnEarlierSearch();
    void ticks();

private:
    // Owned here and rebuilt by init for each row. The special corpus row of instructionRules
    // replaces it with a fixture of its own.
    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestSearchFlow::initTestCase()
{
    loopbackserver();
}

void TestSearchFlow::init()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    // A failed check in init makes Qt Test skip the test function, so no test body runs with a
    // window that is not online.
    QVERIFY(OnlineWindowFixture::online());
}

void TestSearchFlow::cleanup()
{
    // stepErrorEndsTheRequest installs a reporter that refers to a local list. Cleanup also runs
    // after a check has ended the test early, so removing the reporter here keeps it from
    // outliving that list while the window is being destroyed.
    kv::system::setErrorReporter({});
    m_f.reset();
}

// Follows one plain search through the wait page to the results, then checks what was sent to the
// server and that one history record was made.
void TestSearchFlow::searchShowsWaitPageThenResults()
{
    TForm5 &w = m_f->window();
    kvtest::MethodBehaviour slow;
    // The delay keeps the concordance request pending long enough to look at the wait page and to
    // try a tab change.
    slow.delayMs = 3000;
    m_f->server().setBehaviour(kConc, slow);
    m_f->search(QStringLiteral("water"));
    KV_TRY_COMPARE(w.MainOfficePager->activePage(), w.PleaseWaitTab);
    QVERIFY(w.JustaMomentAdvSmoothLabel1->isVisible());
    QCOMPARE(w.JustaMomentAdvSmoothLabel1->text(), QStringLiteral("Just a moment..."));
    QVERIFY(w.SystemWorkingAdvSmoothLabel2->isVisible());
    QVERIFY(w.TipupdateTimer1->enabled());
    QVERIFY(!w.MainOfficePager->setActivePage(w.KWICTab)); // tab clicks are refused meanwhile
    QCOMPARE(w.MainOfficePager->activePage(), w.PleaseWaitTab);
    // Pictures are saved only when the variable is set; the checks are the same either way.
    const QString shots = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        w.grab().save(shots + QStringLiteral("/searchflow_wait.png"));
    OnlineWindowFixture::waitatrest();
    if (!shots.isEmpty()) {
        w.MainOfficePager->setActivePage(w.AssociatesTab);
        w.grab().save(shots + QStringLiteral("/searchflow_associates.png"));
        // The picture needed another page in front. The page the search ended on is put back,
        // because the next check compares the active page index.
        w.MainOfficePager->setActivePageIndex(w.defaultresultstab);
    }

    QCOMPARE(w.MainOfficePager->activePageIndex(), w.defaultresultstab);
    QVERIFY(!w.JustaMomentAdvSmoothLabel1->isVisible());
    QVERIFY(!w.TipupdateTimer1->enabled());
    QVERIFY(w.LeftLinesHTMLabel3->html().contains(QLatin1String("<b>water</b>")));
    QVERIFY(m_f->hub().LeftLinesClientDataSet1.recordCount() > 0);
    // The term list is looked up by the current term number, so this checks both that the term was
    // stored and that the number points to it.
    QCOMPARE(w.leftsearchtermlist.value(w.leftcurrentsearchterm), QStringLiteral("water"));
    QVERIFY(w.LeftAssociates.TopCategoryBar->value() > 0);

    QCOMPARE(m_f->server().callCount(kCheck), 1);
    const QList<ConcCall> calls = conccalls(m_f->server());
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].getwhat, 383);
    QCOMPARE(calls[0].limitforothers, 20);
    // The whole instruction text in order: r:5, the command found by the term check, then
    // incdup:y, with kLFCR between them and none at the end.
    QCOMPARE(calls[0].instructions,
             QStringLiteral("r:5") + kLFCR + w.leftsearchrequest->searchcommand + kLFCR + QStringLiteral("incdup:y"));
    QCOMPARE(m_f->window().SearchCacheClientDataSet->recordCount(), 1);
}

// Each row gives the settings of one search and the request expected from it: the getwhat value
// and the instruction lines that follow the command.
void TestSearchFlow::instructionRules_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("special");
    QTest::addColumn<bool>("hideduplicates");
    QTest::addColumn<int>("getwhat");
    QTest::addColumn<QString>("tail"); // the instruction lines after the command
    QTest::addRow("200 lines: no limit") << "water" << 200 << false << false << 383 << "incdup:y";
    // A limit of 500 adds l:500 after incdup:y, while the 200 of the row above adds no line at
    // all.
    QTest::addRow("500 lines") << "water" << 500 << false << false << 383 << "incdup:y\n\rl:500";
    // The slider stands at 500 as in the row before, yet no l: line is sent; the user gets a
    // message about the 200 lines instead.
    QTest::addRow("special corpus takes no limit") << "water" << 500 << true << false << 383 << "incdup:y";
    // Hiding duplicates removes incdup:y and puts nothing in its place, so the instructions end
    // with the command.
    QTest::addRow("hide duplicates") << "water" << 200 << false << true << 383 << "";
    // The divider changes what is asked for: getwhat is 1 instead of 383, and the tables of an
    // earlier full search must be closed.
    QTest::addRow("divided query: lines only") << "water | sleep" << 200 << false << false << 1 << "incdup:y";
}

void TestSearchFlow::instructionRules()
{
    QFETCH(QString, query);
    QFETCH(int, limit);
    QFETCH(bool, special);
    QFETCH(bool, hideduplicates);
    QFETCH(int, getwhat);
    QFETCH(QString, tail);
    // Created before any search so that it is in place when a message comes up. Rows that expect
    // no message leave it empty.
    kv::ui::DialogScript script;
    if (special) {
        // The main corpus (the last listed) is one whose schema starts with "s".
        m_f.reset();
        // The first fixture is released before this one is made, so the two never exist together.
        // The callback extends the server's listings for the new fixture, keeping those already
        // there.
        m_f = std::make_unique<OnlineWindowFixture>([](kvtest::CorpusServer &server) {
            kvtest::CorpusListing l;
            l.schema = QStringLiteral("skvo");
            l.displayName = QStringLiteral("Spoken sample");
            l.category = QStringLiteral("Test");
            server.setListings(server.listings() << l);
        });
        script.expectMessage(QStringLiteral("Only 200 concordance lines can be retrieved at one time for this corpus."),
                             kv::ui::Ok);
    }
    TForm5 &win = m_f->window();
    if (getwhat == 1) {
        // Results of a full search first, to see a lines-only request close them.
        m_f->search(QStringLiteral("water"));
        OnlineWindowFixture::waitatrest();
        QVERIFY(m_f->hub().CategorySummaryClientDataSet1.isOpen());
        // Forgets the preparing search, so that the count of one below covers only the request
        // under test.
        m_f->server().clearCalls();
    }
    win.LimitSetting->setValue(limit);
    win.ScreenoutduplicatesCheckItem2->setChecked(hideduplicates);
    m_f->search(query);
    OnlineWindowFixture::waitatrest();
    const QList<ConcCall> calls = conccalls(m_f->server());
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].getwhat, getwhat);
    // The command is taken from the request object after the search, since it is the result of the
    // term check. For the 500 lines row the text becomes r:5, the command, incdup:y and l:500.
    QString expected = QStringLiteral("r:5") + kLFCR + win.leftsearchrequest->searchcommand;
    // The separator belongs to the tail: with an empty tail the text must not end in one.
    if (!tail.isEmpty())
        expected += kLFCR + tail;
    QCOMPARE(calls[0].instructions, expected);
    // The schema skvo gives the database name db:skvo. This proves that the search really went to
    // the added corpus, without which the missing limit would show nothing.
    if (special)
        QVERIFY(calls[0].db.startsWith(QLatin1String("db:s")));
    // The preparing search had opened this table, so it can be closed here only through the
    // lines-only request.
    if (getwhat == 1)
        QVERIFY(!m_f->hub().CategorySummaryClientDataSet1.isOpen());
    // Finds a message that was expected but not shown; the text lists what is still outstanding.
    QVERIFY2(script.unmetExpectations().isEmpty(), qPrintable(script.unmetExpectations().join(u'|')));
}

// First checks how a query with OR is split into the two boxes, then the order in which the two
// sides are fetched and shown.
void TestSearchFlow::orQueryFetchesSideBFirst()
{
    TForm5 &w = m_f->window();
    // The boxes as the Search button fills them (the words need not exist for this part).
    kvtest::MethodBehaviour notfound;
    // An answer with the eight values of a term check, six texts and two packets, all empty. Only
    // the text placed in the boxes matters in this part.
    notfound.answer =
        QVariantList{QString(), QString(), QString(), QString(), QString(), QString(), QByteArray(), QByteArray()};
    m_f->server().setBehaviour(kCheck, notfound);
    m_f->search(QStringLiteral("the big OR large house"));
    OnlineWindowFixture::waitatrest();
    // OR joins only the words next to it: "big" goes to side A and "large" to side B, while "the"
    // and "house" are kept on both sides.
    QCOMPARE(w.LeftSideSearchBoxAdvEdit->text(), QStringLiteral("the big house"));
    QCOMPARE(w.RightSideSearchBoxAdvEdit->text(), QStringLiteral("the large house"));
    m_f->server().clearBehaviour(kCheck);
    // The calls are cleared as well as the behaviour, so that the first call read below is the
    // term check of the second search.
    m_f->server().clearCalls();

    QList<TLastSearchMode> states;
    // The observer keeps a reference to the local list, so it is taken off again before this
    // function ends.
    w.searchtickobserver = [&states](TLastSearchMode s, bool) { states << s; };
    m_f->search(QStringLiteral("water OR sleep"));
    OnlineWindowFixture::waitatrest();
    w.searchtickobserver = nullptr;
    QCOMPARE(m_f->server().callCount(kCheck), 1);
    const kvtest::ServerCall check = m_f->server().calls().first();
    // A single term check carries both words: inputs 3 and 4 hold the terms of side A and side B.
    QCOMPARE(check.inputs.value(3).toString(), QStringLiteral("water"));
    QCOMPARE(check.inputs.value(4).toString(), QStringLiteral("sleep"));
    const QList<ConcCall> calls = conccalls(m_f->server());
    QCOMPARE(calls.size(), 2);
    // The calls are told apart by the command each request object holds, not by the words, which
    // do not have to appear in the instructions.
    QVERIFY(calls[0].instructions.contains(w.rightsearchrequest->searchcommand)); // side B first
    QVERIFY(calls[1].instructions.contains(w.leftsearchrequest->searchcommand));
    QVERIFY(states.indexOf(lsmMainSearchTabRightStep7CardDisplayCompleted14) <
            states.indexOf(lsmMainSearchTabLeftStep7CardDisplayCompleted13));
    QVERIFY(w.RightLinesHTMLabel4->html().contains(QLatin1String("<b>sleep</b>")));
    QVERIFY(w.LeftLinesHTMLabel3->html().contains(QLatin1String("<b>water</b>")));
    QVERIFY(m_f->hub().RightLinesClientDataSet1.recordCount() > 0);
    QCOMPARE(w.MainOfficePager->activePageIndex(), w.defaultresultstab);
}

// Searches the same word in two corpora at once. The side that a request belongs to is recognised
// by its database name, so the two corpora must differ.
void TestSearchFlow::compareCorpusSearch()
{
    TForm5 &w = m_f->window();
    TForm2 &h = m_f->hub();
    // Reads from the row the table currently stands on, which in both corpus lists is the chosen
    // corpus.
    auto field = [](kv::dataset::DataSet &t, const char *name) {
        return t.fieldByName(QString::fromLatin1(name)).asString();
    };
    const QString maindb = QStringLiteral("db:") + field(h.CorporaAvailableClientDataSet, "corpus_schema");
    const QString otherdb = QStringLiteral("db:") + field(h.CorporaAvailableCloneClientDataSet2, "corpus_schema");
    // With the same corpus on both sides the order checks below could not tell side A from side B.
    QVERIFY(maindb != otherdb);
    QVERIFY(w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.SearchCompareCorpusOfficePage));
    w.CompareCorpusAdvEdit2->setText(QStringLiteral("water"));
    QTest::mouseClick(w.CompareCorpusAdvGlowButton16, Qt::LeftButton);
    OnlineWindowFixture::waitatrest();

    // One term check in both corpora, then side B in the compare corpus, then side A.
    QCOMPARE(m_f->server().callCount(kCheck), 1);
    const kvtest::ServerCall check = m_f->server().calls().first();
    QCOMPARE(check.inputs.value(1).toString(), maindb);
    QCOMPARE(check.inputs.value(2).toString(), otherdb);
    const QList<ConcCall> calls = conccalls(m_f->server());
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].db, otherdb);
    QCOMPARE(calls[1].db, maindb);
    QVERIFY(h.LeftLinesClientDataSet1.recordCount() > 0 && h.RightLinesClientDataSet1.recordCount() > 0);
    const QString othername = field(h.CorporaAvailableCloneClientDataSet2, "corpus_display_name");
    // In a comparison the heading starts with the corpus name, because the word alone is the same
    // on both sides.
    QVERIFY2(w.RightLinesHTMLabel4->html().contains(othername + QStringLiteral(": <b>water</b>")),
             qPrintable(w.RightLinesHTMLabel4->html()));
    QVERIFY(w.LeftLinesHTMLabel3->html().contains(field(h.CorporaAvailableClientDataSet, "corpus_display_name") +
                                                  QStringLiteral(": <b>water</b>")));
    // The history records side B with the compare corpus.
    QCOMPARE(w.SearchCacheClientDataSet->recordCount(), 2);
    QCOMPARE(w.MainOfficePager->activePageIndex(), w.defaultresultstab);
}

// Repeats a search in three ways and uses the number of concordance calls to tell whether the
// history or the server answered.
void TestSearchFlow::historyAnswersTheSameSearch()
{
    TForm5 &w = m_f->window();
    m_f->search(QStringLiteral("water"));
    OnlineWindowFixture::waitatrest();
    // Kept to show that the answer from the history has as many lines as the one from the server.
    const int lines = m_f->hub().LeftLinesClientDataSet1.recordCount();
    QCOMPARE(conccalls(m_f->server()).size(), 1);
    // Another search in between, then the first again: the history answers it.
    m_f->search(QStringLiteral("sleep"));
    OnlineWindowFixture::waitatrest();
    m_f->search(QStringLiteral("water"));
    OnlineWindowFixture::waitatrest();
    // Three searches but two calls: one for "water", one for "sleep", and none for the second
    // "water".
    QCOMPARE(conccalls(m_f->server()).size(), 2);
    QCOMPARE(m_f->hub().LeftLinesClientDataSet1.recordCount(), lines);
    QVERIFY(w.LeftLinesHTMLabel3->html().contains(QLatin1String("<b>water</b>")));
    // A larger limit than the record was fetched with asks the server again.
    w.LimitSetting->setValue(500);
    m_f->search(QStringLiteral("water"));
    OnlineWindowFixture::waitatrest();
    // The record was fetched with the limit at its earlier value, so 500 is more than it can
    // answer and a third call is made.
    QCOMPARE(conccalls(m_f->server()).size(), 3);
    QVERIFY(conccalls(m_f->server()).last().instructions.endsWith(QLatin1String("l:500")));
}

// Extends the lines on show by a second request, then checks that the extended lines satisfy the
// same search when it is made again.
void TestSearchFlow::loadMoreAppends()
{
    TForm5 &w = m_f->window();
    // The minimum has to be lowered before the value is set, or the slider would hold the value at
    // its old minimum.
    w.LimitSetting->setMinimum(50); // the loopback corpus holds few lines of a word
    w.LimitSetting->setValue(50);
    m_f->search(QStringLiteral("the"));
    OnlineWindowFixture::waitatrest();
    const int first = m_f->hub().LeftLinesClientDataSet1.recordCount();
    // Exactly as many lines as the limit, so the result was cut off and there is something left to
    // load.
    QCOMPARE(first, 50);
    // The extension must use the ids of the search already made and leave them as they are; they
    // are compared again after it.
    const QString ids = w.thelastleftids;
    // The load-more launcher: state 20 and one tick.
    w.lastsearchbutton = lsmResultsTabLoadMoreLeftStep1RequestingConcData15;
    // The timer is switched on for the later steps, while the direct call makes the first tick at
    // once. The state has to be set before that, since the tick acts on it.
    w.SearchrequestTimer1->setEnabled(true);
    w.SearchrequestTimer1Timer();
    OnlineWindowFixture::waitatrest();
    const QList<ConcCall> calls = conccalls(m_f->server());
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[1].getwhat, 128);
    // The second request starts from the number of lines already held and asks for 50 again: s:50
    // and l:50, which makes 50 + 50 = 100 lines.
    QVERIFY(calls[1].instructions.endsWith(QStringLiteral("s:50") + kLFCR + QStringLiteral("l:50")));
    QCOMPARE(m_f->hub().LeftLinesClientDataSet1.recordCount(), 100);
    QCOMPARE(w.thelastleftids, ids);
    QCOMPARE(w.MainOfficePager->activePageIndex(), w.defaultresultstab);

    // The same search again is already satisfied by the lines on show: nothing is fetched, and
    // it ends on the results page even when the last extension was of another kind.
    w.isgetmorecommand = gmcGetMoreCollocations;
    m_f->search(QStringLiteral("the"));
    OnlineWindowFixture::waitatrest();
    // Still the two calls from before: the 100 lines held cover the limit of 50.
    QCOMPARE(conccalls(m_f->server()).size(), 2);
    // The kind of extension set by hand above must be reset by the new search, or it would decide
    // which page is shown at the end.
    QCOMPARE(w.isgetmorecommand, gmcNotGetMore);
    QCOMPARE(w.MainOfficePager->activePageIndex(), w.defaultresultstab);
    QCOMPARE(m_f->hub().LeftLinesClientDataSet1.recordCount(), 100);
}

void TestSearchFlow::loadMoreCopiesSharedFields_data()
{
    QTest::addColumn<QString>("missing"); // a field of the line layout the further lines lack
    QTest::addColumn<int>("appended");
    QTest::addColumn<QStringList>("reports");
    // The two lines are still added, with this field left null.
    QTest::addRow("a field nothing reads missing") << "cb_lexical_item" << 2 << QStringList{};
    // Lines without a field the window reads are a damaged answer: none is added.
    QTest::addRow("a field the window reads missing")
        << "idcb_corpus_words" << 0
        << QStringList{QStringLiteral("GetAllConcDataThread: The lines: Field 'idcb_corpus_words' not found")};
}

// Sends further lines in a table laid out differently from the one on show. Values must be matched
// by field name, and a table without a needed field must be refused as a whole.
void TestSearchFlow::loadMoreCopiesSharedFields()
{
    QFETCH(QString, missing);
    QFETCH(int, appended);
    QFETCH(QStringList, reports);
    TForm5 &w = m_f->window();
    w.LimitSetting->setMinimum(50); // the loopback corpus holds few lines of a word
    w.LimitSetting->setValue(50);
    m_f->search(QStringLiteral("the"));
    OnlineWindowFixture::waitatrest();
    QCOMPARE(m_f->hub().LeftLinesClientDataSet1.recordCount(), 50);

    // Further lines whose table differs from the side's: fields in another order, one field
    // missing, one the line table does not have.
    using kv::dataset::FieldDef;
    // The table is built from the packaged line layout, so it differs from the real one only in
    // the ways made below.
    kv::dataset::DataSet layout, more;
    kv::dataset::loadBuiltinPacket(94, layout);
    // Prepending reverses the order of the fields. Copying by position would therefore put values
    // into the wrong fields and fail the comparison at the end.
    for (const FieldDef &d : std::as_const(layout).fieldDefs())
        if (d.name != missing)
            more.fieldDefs().prepend(d);
    more.fieldDefs() << FieldDef(QStringLiteral("server_only"), kv::dataset::FieldType::String, 20);
    more.createDataSet();
    for (int i = 1; i <= 2; ++i) {
        more.append();
        // Required fields are filled with 0 first, so that the records can be posted. The values
        // that matter are set after this loop, which could otherwise overwrite them.
        for (int f = 0; f < more.fieldCount(); ++f)
            if (more.field(f).def().required)
                more.field(f).setValue(0);
        more.fieldByName(QStringLiteral("cb_rank")).setValue(900 + i);
        more.fieldByName(QStringLiteral("cb_sentence_string")).setValue(QStringLiteral("appended line %1").arg(i));
        // The line table has no such field; its value must be passed over without stopping the
        // copy.
        more.fieldByName(QStringLiteral("server_only")).setValue(QStringLiteral("x"));
        more.post();
    }
    kvtest::MethodBehaviour answer;
    // Twelve outputs in all: an empty text, the lines, and ten empty packets for the tables that
    // this request does not bring.
    QVariantList packets{QString(), more.data()};
    for (int i = 0; i < 10; ++i)
        packets << QByteArray();
    answer.answer = packets;
    m_f->server().setBehaviour(kConc, answer);

    // Placed before the request is launched, so that the reports made while it runs are collected
    // and can be compared with the expected list.
    kvtest::ExpectedReports reported;
    kv::ui::DialogScript script;
    if (!reports.isEmpty())
        script.expectMessage(QStringLiteral("The request could not be completed."), kv::ui::Ok);
    w.lastsearchbutton = lsmResultsTabLoadMoreLeftStep1RequestingConcData15;
    w.SearchrequestTimer1->setEnabled(true);
    w.SearchrequestTimer1Timer();
    OnlineWindowFixture::waitatrest();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(reported.messages(), reports);
    // A line that cannot be stored is dropped whole; the lines held before stay as they were.
    kv::dataset::DataSet &lines = m_f->hub().LeftLinesClientDataSet1;
    // Browse state shows that no half-filled record was left open in the table after the copy,
    // including when the lines were refused.
    QCOMPARE(lines.state(), kv::dataset::DataSetState::Browse);
    // 52 lines when both were added, and the 50 held before when the answer was refused.
    QCOMPARE(lines.recordCount(), 50 + appended);
    // Keyed by sentence, so the comparison does not depend on where in the table the added lines
    // stand.
    QMap<QString, int> found; // sentence -> cb_rank
    for (lines.first(); !lines.eof(); lines.next()) {
        const QString sentence = lines.fieldByName(QStringLiteral("cb_sentence_string")).asString();
        if (sentence.startsWith(QLatin1String("appended line"))) {
            found.insert(sentence, lines.fieldByName(QStringLiteral("cb_rank")).asInteger());
            // A missing field has to end up null, not filled with a value from a neighbouring
            // field or the previous record.
            QVERIFY(lines.fieldByName(missing).isNull());
        }
    }
    QMap<QString, int> expected;
    // With two lines added this gives ranks 901 and 902; with none the map is empty, which also
    // proves that no part of a refused line was stored.
    for (int i = 1; i <= appended; ++i)
        expected.insert(QStringLiteral("appended line %1").arg(i), 900 + i);
    QCOMPARE(found, expected);
    // A failed request ends on the Search page.
    if (reports.isEmpty())
        QCOMPARE(w.MainOfficePager->activePageIndex(), w.defaultresultstab);
    else
        QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
}

// Asks for more associates of side B alone and checks that only that one table changes, even
// though the answer carries empty packets for the others as well.
void TestSearchFlow::moreAssociatesKeepsTheOtherTables()
{
    TForm5 &w = m_f->window();
    TForm2 &h = m_f->hub();
    m_f->search(QStringLiteral("water OR sleep"));
    OnlineWindowFixture::waitatrest();
    // The tables of side B other than its associates, and two of side A. KeyAssocClientDataSet2 is
    // left out because it is the one that must change.
    const QList<kv::dataset::DataSet *> kept{
        &h.RightLinesClientDataSet1, &h.PrimingsClientDataSet2,       &h.PrimingSummaryClientDataSet2,
        &h.MWUListClientDataSet2,    &h.MiCollocationsClientDataSet2, &h.DeltapCollocationsClientDataSet2,
        &h.KeyTagClientDataSet2,     &h.SemanticTagsClientDataSet2,   &h.CategorySummaryClientDataSet2,
        &h.ClustersClientDataSet2,   &h.KeyAssocClientDataSet1,       &h.LeftLinesClientDataSet1};
    // A closed table counts as -1, so that one being closed is not mistaken for one that is open
    // but empty.
    auto counts = [&kept] {
        QList<int> c;
        for (kv::dataset::DataSet *t : kept)
            c << (t->isOpen() ? t->recordCount() : -1);
        return c;
    };
    const QList<int> before = counts();
    // Has to be open beforehand, or finding it closed after the empty answer would prove nothing.
    QVERIFY(h.KeyAssocClientDataSet2.isOpen());
    QVERIFY(h.RightLinesClientDataSet1.isOpen() && h.CategorySummaryClientDataSet2.isOpen());

    // More associates of side B, as the request machine sends it, answered with nothing.
    kvtest::MethodBehaviour empty;
    QVariantList answer{QString()};
    for (int i = 0; i < 11; ++i)
        answer << QByteArray();
    empty.answer = answer;
    m_f->server().setBehaviour(kConc, empty);
    // These three values put the window in the state of a running request, and must be set before
    // the thread starts. While performinglookup is set the ticks change nothing, and its return to
    // false is what the wait below looks for.
    w.isgetmorecommand = gmcGetMoreAssociates;
    w.performinglookup = true;
    w.lastsearchbutton = lsmMainSearchTabRightStep4RequestingConcData8;
    // The thread is created without running, so its inputs can be filled in here without a race.
    // It is not touched again through this reference once it has been started.
    GetAllConcDataThread &t = createsuspended(thegetallconcdatathread);
    t.getwhat = 64;
    // Selects side B; the database, command, ids and type below are likewise those of the last
    // right search.
    t.thedataset = 2;
    t.thedb = w.thelastrightdb;
    t.concinstructions = w.thelastrightcommand;
    t.thenodeandcolids = w.thelastrightids;
    t.thecoltype = w.thelastrighttype;
    t.thelimitforothers = 200;
    startfromholder(thegetallconcdatathread);
    // Waits for both the end of the lookup and the end of the thread, so that no thread is still
    // at work on the tables when they are counted.
    KV_TRY_VERIFY(!w.performinglookup && RequestThread::count() == 0);

    QCOMPARE(conccalls(m_f->server()).last().getwhat, 64);
    // The requested table is closed by the empty packet, while empty packets for tables that were
    // not requested leave those as they were.
    QVERIFY(!h.KeyAssocClientDataSet2.isOpen());
    QCOMPARE(counts(), before);
    QCOMPARE(w.lastsearchbutton, lsmMainSearchTabRightStep5AllConcDataRetrieved10);
    // The request was started by hand in the middle of the flow, so the window is put back to rest
    // by hand too, before the fixture is destroyed.
    w.lastsearchbutton = lsmDoingNothing0;
    w.isgetmorecommand = gmcNotGetMore;
}

// The confirmed frequency is taken from the category summary, and the rows cover a found, a
// missing and an absent summary row.
void TestSearchFlow::confirmedFrequency_data()
{
    QTest::addColumn<QList<QPoint>>("rows"); // issearchterm, cb_freq; no rows: an empty packet
    QTest::addColumn<int>("confirmed");
    // The row with 5 is not marked as the search term, the first marked row gives 42, and the
    // later 7 is ignored.
    QTest::addRow("first search-term row") << QList<QPoint>{{0, 5}, {1, 42}, {1, 7}} << 42;
    // A summary that has rows but no marked one gives -1, unlike an empty packet, which leaves the
    // old value alone.
    QTest::addRow("no search-term row") << QList<QPoint>{{0, 5}} << -1;
    QTest::addRow("no summary: unchanged") << QList<QPoint>{} << 123;
}

void TestSearchFlow::confirmedFrequency()
{
    QFETCH(QList<QPoint>, rows);
    QFETCH(int, confirmed);
    TForm5 &w = m_f->window();
    const QByteArray summary = rows.isEmpty() ? QByteArray() : summarypacket(rows);
    QVariantList answer{QString()};
    // The text comes first in the list, so the packet with index 6 here becomes output 7, the
    // place of the side A summary.
    for (int i = 0; i < 11; ++i)
        answer << (i == 6 ? summary : QByteArray());
    kvtest::MethodBehaviour b;
    b.answer = answer;
    m_f->server().setBehaviour(kConc, b);
    // A value that none of the summaries contain, so an unchanged frequency can be told from one
    // that was set.
    w.theconfirmedleftfrequency = 123;
    kv::ui::DialogScript script;
    script.expectMessage(QStringLiteral("Zero hits."), kv::ui::Ok); // no lines in this answer
    m_f->search(QStringLiteral("water"));
    OnlineWindowFixture::waitatrest();
    QCOMPARE(w.theconfirmedleftfrequency, confirmed);
}

// Both rows answer without lines; they differ only in the text that comes first, and in the
// message that must follow from it.
void TestSearchFlow::zeroLinesAndBusyCorpus_data()
{
    QTest::addColumn<QString>("sleep");
    QTest::addColumn<QString>("message");
    QTest::addRow("zero hits") << ""
                               << "Zero hits.";
    QTest::addRow("busy corpus") << "sleeping"
                                 << "receiving a high volume of queries";
}

void TestSearchFlow::zeroLinesAndBusyCorpus()
{
    QFETCH(QString, sleep);
    QFETCH(QString, message);
    TForm5 &w = m_f->window();
    kvtest::MethodBehaviour empty;
    // An empty first text means a search without hits, and "sleeping" a busy corpus. The eleven
    // packets are empty in both cases, so this text alone decides.
    QVariantList answer{sleep};
    for (int i = 0; i < 11; ++i)
        answer << QByteArray();
    empty.answer = answer;
    m_f->server().setBehaviour(kConc, empty);
    kv::ui::DialogScript script;
    script.expectMessage(message, kv::ui::Ok);
    m_f->search(QStringLiteral("water"));
    OnlineWindowFixture::waitatrest();
    KV_CALL(kvtest::verifyprompts(script));
    // One message only: the busy corpus must not also be reported as a search with zero hits.
    QCOMPARE(script.prompts().size(), 1);
    QCOMPARE(script.prompts()[0].type, sleep.isEmpty() ? kv::ui::MsgType::Information : kv::ui::MsgType::Error);
    QVERIFY(!w.justhadasleepingcorpus); // shown once
    // The wait page had blocked the tabs; ending without results has to release them too.
    QVERIFY(w.allowmaintabchanges);
}

// A request fails while the lines of an earlier search are on show. The window must reconnect, and
// must not treat those old lines as the answer to the failed search.
void TestSearchFlow::serverErrorMidSearch()
{
    TForm5 &w = m_f->window();
    // Another search on show, with more lines than the limit asks for.
    w.LimitSetting->setMinimum(50); // the loopback corpus holds few lines of a word
    w.LimitSetting->setValue(50);
    m_f->search(QStringLiteral("the"));
    OnlineWindowFixture::waitatrest();
    // Loads 50 further lines, so that the 100 on show exceed the limit and would satisfy a request
    // if only their number counted.
    w.lastsearchbutton = lsmResultsTabLoadMoreLeftStep1RequestingConcData15;
    w.SearchrequestTimer1->setEnabled(true);
    w.SearchrequestTimer1Timer();
    OnlineWindowFixture::waitatrest();
    QCOMPARE(m_f->hub().LeftLinesClientDataSet1.recordCount(), 100);
    // Counted here because the first search and its extension have already made calls.
    const int before = int(conccalls(m_f->server()).size());
    auto schema = [this] {
        return m_f->hub().CorporaAvailableClientDataSet.fieldByName(QStringLiteral("corpus_schema")).asString();
    };
    const QString corpus = schema();

    // Set only now, after the earlier search and its extension have been answered normally.
    kvtest::MethodBehaviour fail;
    fail.exceptionText = QStringLiteral("query failed");
    m_f->server().setBehaviour(kConc, fail);
    {
        kv::ui::DialogScript script;
        // Scripted before the search, since the connection dialog opens in the course of it; the
        // script answers by connecting to the loopback server again.
        script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
        m_f->search(QStringLiteral("water"));
        KV_TRY_VERIFY(script.unmetExpectations().isEmpty());
        KV_TRY_COMPARE(w.ConnectionStatus, quint8(2));
        // The connection dialog is the only prompt: the server error must not bring up a message
        // of its own besides.
        QCOMPARE(script.prompts().size(), 1);
    }
    QVERIFY(w.allowmaintabchanges);
    QVERIFY(w.MainOfficePager->activePage() != w.PleaseWaitTab);
    KV_TRY_COMPARE(schema(), corpus); // online again with the corpus searched last
    m_f->server().clearBehaviour(kConc);
    // The failed search was never shown: asking again fetches it, it is not taken as satisfied
    // by the lines still on show.
    m_f->search(QStringLiteral("water"));
    OnlineWindowFixture::waitatrest();
    // One call for the search that failed and one for the repeated search.
    QCOMPARE(conccalls(m_f->server()).size(), before + 2);
    kv::dataset::DataSet &lines = m_f->hub().LeftLinesClientDataSet1;
    QVERIFY(lines.recordCount() > 0);
    // The last check on the data itself: lines left over from the search for "the" would be found
    // here by the missing word.
    for (lines.first(); !lines.eof(); lines.next())
        QVERIFY(lines.fieldByName(QStringLiteral("cb_sentence_string"))
                    .asString()
                    .contains(QLatin1String("water"), Qt::CaseInsensitive));
    QVERIFY(w.LeftLinesHTMLabel3->html().contains(QLatin1String("<b>water</b>")));
}

// After the reconnection that follows a server error, the top of the Search page is as after
// the first connection: the corpus box shows the corpus in use, the buttons beside it in place.
void TestSearchFlow::corpusBoxAfterReconnecting_data()
{
    QTest::addColumn<kvtest::MethodBehaviour>("failure");
    // The same recovery is expected in both cases, whether the server answers with an error or
    // closes the connection without an answer.
    kvtest::MethodBehaviour error, dropped;
    error.exceptionText = QStringLiteral("query failed");
    dropped.dropConnection = true;
    QTest::addRow("server error") << error;
    QTest::addRow("closed connection") << dropped;
}

void TestSearchFlow::corpusBoxAfterReconnecting()
{
    QFETCH(kvtest::MethodBehaviour, failure);
    TForm5 &w = m_f->window();
    // A fixed size, set before the places are recorded, so that the comparison does not depend on
    // the size the window opens with.
    w.resize(1400, 900);
    m_f->search(QStringLiteral("water"));
    OnlineWindowFixture::waitatrest();
    const QList<QWidget *> top{w.DBAdvSmoothComboBox1, w.CorpusInfoAdvGlowButton11, w.ConnectionSettingsAdvGlowButton};
    // Positions after the first connection, to be compared one by one with those after the
    // reconnection.
    QList<QRect> places;
    for (QWidget *c : top)
        places << c->geometry();
    const QString corpus = w.DBAdvSmoothComboBox1->currentText();
    const int corpora = w.DBAdvSmoothComboBox1->count();
    // Recorded because the button depends on the corpus. It would show if the window had taken its
    // settings from a different row of the reloaded list.
    const bool textlist = w.GetCorpusTextListAdvGlowButton->isEnabled();
    QVERIFY(!corpus.isEmpty());
    QCOMPARE(w.CurrentCorpusNameLabel->text(), corpus);

    m_f->server().setBehaviour(kConc, failure);
    {
        kv::ui::DialogScript script;
        script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
        m_f->search(QStringLiteral("sleep"));
        KV_TRY_VERIFY(script.unmetExpectations().isEmpty());
        OnlineWindowFixture::waitatrest();
        QCOMPARE(w.ConnectionStatus, quint8(2));
        KV_CALL(kvtest::verifyprompts(script));
    }
    // The controls are visible and laid out only on the page in front, so the Search page is
    // brought there before they are checked.
    w.MainOfficePager->setActivePage(w.SearchTab);
    // Delivers the pending layout requests now, so that the positions read below are the final
    // ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The list is loaded again on reconnecting; the same count shows that it was replaced and not
    // added to.
    QCOMPARE(w.DBAdvSmoothComboBox1->count(), corpora);
    QCOMPARE(w.DBAdvSmoothComboBox1->currentText(), corpus);
    QCOMPARE(w.CurrentCorpusNameLabel->text(), corpus);
    // What the corpus allows follows the corpus in use, not the first row of the reloaded list.
    QCOMPARE(w.GetCorpusTextListAdvGlowButton->isEnabled(), textlist);
    for (qsizetype i = 0; i < top.size(); ++i) {
        QVERIFY2(top[i]->isVisible(), qPrintable(top[i]->objectName()));
        QCOMPARE(top[i]->geometry(), places[i]);
    }
}

void TestSearchFlow::stepErrorEndsTheRequest_data()
{
    QTest::addColumn<bool>("fromfile"); // the damaged summary comes from a history file
    QTest::addRow("summary from the server") << false;
    QTest::addRow("summary from a history file, Send to the Left") << true;
}

// A summary without category shares stops the display step. The test checks that the request then
// ends once and cleanly, whether the summary came from the server or from a history file.
void TestSearchFlow::stepErrorEndsTheRequest()
{
    QFETCH(bool, fromfile);
    TForm5 &w = m_f->window();
    const kvtest::TempDir dir;
    if (fromfile) {
        m_f->search(QStringLiteral("water"));
        OnlineWindowFixture::waitatrest();
        kv::dataset::DataSet &h = *w.SearchCacheClientDataSet;
        QCOMPARE(h.recordCount(), 1);
        // Damages only the summary of a record made by a real search, so the other stored tables
        // can still be read.
        h.edit();
        h.fieldByName(QStringLiteral("SearchCategoriesBlob")).setBytes(summarywithoutcategories());
        h.post();
        const QString file = dir.filePath(QStringLiteral("damaged.KvoList"));
        h.saveToFile(file);
        // Emptied after saving, so that the one record counted below can only have come from the
        // file.
        h.emptyDataSet();
        QVERIFY(w.openhistoryfile(file, false));
        QCOMPARE(h.recordCount(), 1);
    } else {
        kvtest::MethodBehaviour damaged;
        // Alters the real answer instead of replacing it: the lines and the other tables stay
        // sound, and the failure can come only from the summary in output 7.
        damaged.alter = [](QVariantList &outputs) { outputs[7] = summarywithoutcategories(); };
        m_f->server().setBehaviour(kConc, damaged);
    }
    QStringList reports;
    // Collects the reports in a local list; cleanup takes the reporter off again.
    kv::system::setErrorReporter([&reports](const QString &m) { reports << m; });
    // The size before the request, to see how many terms the failing display adds.
    const qsizetype terms = w.leftsearchtermlist.size();
    // Held by pointer so that it can be dropped before the last search, which needs no scripted
    // message.
    auto script = std::make_unique<kv::ui::DialogScript>();
    script->expectMessage(QStringLiteral("The request could not be completed."), kv::ui::Ok);

    if (fromfile)
        w.HistorySendtoLeftAdvGlowButton->click();
    else
        m_f->search(QStringLiteral("water"));
    // The display of side A cannot read the category shares: the request ends on its error
    // path instead of trying again at every tick.
    KV_TRY_VERIFY(w.lastsearchbutton == lsmDoingNothing0 && !w.SearchrequestTimer1->enabled());
    OnlineWindowFixture::waitatrest();
    QVERIFY(!w.TipupdateTimer1->enabled());
    QVERIFY(w.allowmaintabchanges);
    QVERIFY(w.MainOfficePager->activePage() != w.PleaseWaitTab);
    QVERIFY(!w.JustaMomentAdvSmoothLabel1->isVisible());
    // Both search buttons are locked while a request runs, so the error path has to unlock them
    // for the user to go on.
    QVERIFY(w.LeftSideSearchBoxAdvGlowButton1->isEnabled());
    QVERIFY(w.RightSideSearchBoxAdvGlowButton1->isEnabled());
    // At most one term may be added. A display step repeated at each tick would add one each time.
    QVERIFY(w.leftsearchtermlist.size() <= terms + 1);
    QCOMPARE(reports.size(), 1);
    // The report has to name the missing field, category1, so that the cause can be found from it.
    QVERIFY2(reports[0].contains(QLatin1String("category1")), qPrintable(reports[0]));
    KV_CALL(kvtest::verifyprompts(*script));
    QCOMPARE(script->prompts().size(), 1); // the user hears of it once
    QVERIFY2(script->prompts()[0].text.contains(QLatin1String("category1")), qPrintable(script->prompts()[0].text));
    script.reset();

    // The window is usable again: a sound search goes through.
    m_f->server().clearBehaviour(kConc);
    // The history file row set no behaviour on the server, so for both rows this search gets an
    // ordinary answer.
    m_f->search(QStringLiteral("sleep"));
    OnlineWindowFixture::waitatrest();
    QVERIFY(w.LeftLinesHTMLabel3->html().contains(QLatin1String("<b>sleep</b>")));
    QCOMPARE(w.MainOfficePager->activePageIndex(), w.defaultresultstab);
}

// Starts a search, loses the connection, and completes another search while the first answer is
// still outstanding. The late answer must be dropped without touching the lines, the history or
// the state.
void TestSearchFlow::lateAnswerOfAnEarlierSearch()
{
    TForm5 &w = m_f->window();
    kvtest::MethodBehaviour slow;
    // Long enough for the reset, the dialog and the new search to take place before the first
    // answer arrives.
    slow.delayMs = 2500;
    m_f->server().setBehaviour(kConc, slow);
    m_f->search(QStringLiteral("water"));
    // Waits until the concordance request is under way. A reset during the term check would leave
    // no late answer to test.
    KV_TRY_COMPARE(w.lastsearchbutton, lsmMainSearchTabLeftStep4RequestingConcData7);
    {
        // Another request fails meanwhile: the reset, the dialog, a new connection.
        kv::ui::DialogScript script;
        script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
        // Breaks the connection directly, standing in for the failure of some other request while
        // the search is waiting.
        resetserverconnection(1);
        KV_TRY_COMPARE(w.ConnectionStatus, quint8(2));
        // Online again with the corpus searched last.
        KV_TRY_COMPARE(m_f->hub().CorporaAvailableClientDataSet.fieldByName(QStringLiteral("corpus_schema")).asString(),
                       QStringLiteral("kvosample"));
    }
    m_f->server().clearBehaviour(kConc);
    // A new search, answered while the first one's lines are still on their way.
    m_f->search(QStringLiteral("sleep"));
    OnlineWindowFixture::waitatrest(); // also waits for the first request's thread to end
    // Both searches did reach the server, so the first answer was discarded by the client and not
    // simply never asked for.
    QCOMPARE(conccalls(m_f->server()).size(), 2);
    QVERIFY(w.LeftLinesHTMLabel3->html().contains(QLatin1String("<b>sleep</b>")));
    kv::dataset::DataSet &lines = m_f->hub().LeftLinesClientDataSet1;
    QVERIFY(lines.recordCount() > 0);
    // One line without "sleep" would mean that the late lines had replaced or joined those of the
    // new search.
    for (lines.first(); !lines.eof(); lines.next())
        QVERIFY(lines.fieldByName(QStringLiteral("cb_sentence_string"))
                    .asString()
                    .contains(QLatin1String("sleep"), Qt::CaseInsensitive));
    QCOMPARE(w.SearchCacheClientDataSet->recordCount(), 1); // only the new search made a record
    QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
}

// Records every tick of one search and checks it against the expected transitions: one step per
// tick, and no movement while a lookup runs.
void TestSearchFlow::ticks()
{
    TForm5 &w = m_f->window();
    // The state before the tick is passed to the observer, and the state after it is read from the
    // window at that moment, so the observer has to be called once the tick has done its work.
    struct Tick {
        TLastSearchMode before, after;
        bool busy;
    };
    QList<Tick> log;
    bool inclick = false;
    int duringclick = 0;
    // Captures the log and the counters by reference, so it is removed before the checks, and
    // before those locals go out of scope.
    w.searchtickobserver = [&](TLastSearchMode s, bool busy) {
        log << Tick{s, w.lastsearchbutton, busy};
        if (inclick)
            ++duringclick;
    };
    kvtest::MethodBehaviour slow; // a term check that outlasts a few ticks
    slow.delayMs = 300;
    m_f->server().setBehaviour(kCheck, slow);
    // Marks the ticks made inside the search call itself. The later ones, made while waiting, come
    // from the timer.
    inclick = true;
    m_f->search(QStringLiteral("water"));
    inclick = false;
    OnlineWindowFixture::waitatrest();
    w.searchtickobserver = nullptr;
    // The launcher makes the first step at once without waiting for the timer, but must not go on
    // to a second one.
    QCOMPARE(duringclick, 1); // the launcher's own tick
    QCOMPARE(log.first().before, lsmMainSearchTabLeftStep1Go1);
    // One step per tick: each step state leads to its waiting state (or the end) and no
    // further; waiting states and ticks while a lookup runs change nothing.
    const QMap<TLastSearchMode, TLastSearchMode> step{
        {lsmMainSearchTabLeftStep1Go1, lsmMainSearchTabLeftStep2CheckSearchTerm3},
        {lsmMainSearchTabLeftStep3SearchTermChecked5, lsmMainSearchTabLeftStep4RequestingConcData7},
        {lsmMainSearchTabLeftStep5AllConcDataRetrieved9, lsmMainSearchTabLeftStep6BuildingCardDisplay11},
        {lsmMainSearchTabLeftStep7CardDisplayCompleted13, lsmDoingNothing0}};
    int busy = 0;
    QList<TLastSearchMode> steps;
    for (const Tick &t : log) {
        // The flag adds 0 or 1, so this counts the ticks that came while a lookup was running.
        busy += t.busy;
        // A state that is not in the map is expected to stay as it is. For instance, a tick in the
        // term check state leaves it there, and so does a busy tick in any state.
        const TLastSearchMode expected = t.busy ? t.before : step.value(t.before, t.before);
        QVERIFY2(t.after == expected, qPrintable(QStringLiteral("%1 -> %2").arg(int(t.before)).arg(int(t.after))));
        // Only ticks that could act are collected; waiting states and busy ticks would otherwise
        // appear between the steps.
        if (!t.busy && step.contains(t.before))
            steps << t.before;
    }
    // Without at least one such tick the rule for busy ticks would have passed untested; the 300
    // ms delay of the term check is there to provide them.
    QVERIFY(busy > 0); // the lookups were awaited tick by tick
    // Each step ran once, in the flow's order.
    const QList<TLastSearchMode> flow{lsmMainSearchTabLeftStep1Go1, lsmMainSearchTabLeftStep3SearchTermChecked5,
                                      lsmMainSearchTabLeftStep5AllConcDataRetrieved9,
                                      lsmMainSearchTabLeftStep7CardDisplayCompleted13};
    // Comparing the full lists finds a step that was repeated or left out as well as one in the
    // wrong place.
    QCOMPARE(steps, flow);
}

KV_WINDOW_TEST_MAIN(TestSearchFlow)
#include "tst_searchflow.moc"
