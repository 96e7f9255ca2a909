// The Text Info tab's two requests through the real main window against the loopback server:
// "Show details" of the corpus text list (the text's opening, then its details), the details
// and metadata of a card's text, the card's wider context, and the failures.

#include "checks.h"
#include "linefeatures.h"
#include "onlinewindow.h"
#include "screenchecks.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenClient_Get_Info_For_Sentence_Thread.h"
#include "KovarenClient_Get_More_Text_Thread.h"
#include "requestthread.h"
#include "researchtoolthreads.h"
#include "waitscope.h"

#include "dataset/dataset.h"
#include "ui/dialogs.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <memory>
#include <mutex>

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace {

// Runs the requests for a text's opening and for its details in a real window and checks both
// ends: which calls the server got, with which inputs, and what the card fields, grids, bars and
// tabs hold afterwards. Each case gets a new window fixture and an empty call record from init(),
// sets the card or the text list, starts a request and then spins the event loop in waitdone()
// until no request runs and the busy flag is clear. Fixed packets replace the server's own answers
// where exact cell values matter, and a gate can hold an answer back on the server's thread so
// that a half-finished chain can be looked at. Cases that expect nothing to change first plant
// marker values and look for them at the end.
QList<kvtest::ServerCall> callsof(const kvtest::CorpusServer &server, const QString &method)
{
    QList<kvtest::ServerCall> found;
    for (const kvtest::ServerCall &c : server.calls())
        if (c.method == method)
            found << c;
    return found;
}

kvtest::MethodBehaviour answer(const QVariantList &outputs)
{
    // Just the outputs are set, so the server sends these values in place of the ones it would
    // work out from its corpus.
    kvtest::MethodBehaviour b;
    b.answer = outputs;
    return b;
}

// The details of one text as the server sends them, with the fields a case sets.
struct Details {
    QDateTime added = QDateTime(QDate(2009, 3, 1), QTime(21, 7, 9));
    // With sentence 1 the default of ten gives a bar position of 100 - 1 * 100 / 10 = 90.
    int sentences = 10;
    QString url;
    // Keep six entries: the packet has one column for each, and informationPage() reads indexes 0
    // to 5. An empty string stands for a dimension without a value.
    QStringList dimensions{QStringLiteral("1.5"), QStringLiteral("-2.25"), QStringLiteral("3"),
                           QStringLiteral("4"),   QStringLiteral("5"),     QStringLiteral("6")};
};

// Builds the details as a one-row table. Values are matched to fields by position, so the row must
// follow the order of the definitions: eight plain fields, six dimensions, then the header,
// fifteen in all.
QByteArray detailspacket(const Details &d)
{
    DataSet t;
    t.fieldDefs() = {{QStringLiteral("cb_text_name"), FieldType::String, 255},
                     {QStringLiteral("cb_datetime_added"), FieldType::DateTime},
                     {QStringLiteral("cb_text_length"), FieldType::Int32},
                     {QStringLiteral("cb_sentence_count"), FieldType::Int32},
                     {QStringLiteral("cb_paragraph_count"), FieldType::Int32},
                     {QStringLiteral("cb_sampling"), FieldType::String, 45},
                     {QStringLiteral("cb_text_url"), FieldType::String, 255},
                     {QStringLiteral("closest_text_type"), FieldType::String, 100}};
    // Adds dimension1 to dimension6 between the closest text type and the header; the row below
    // appends its values in the same place.
    for (int i = 1; i <= 6; ++i)
        t.fieldDefs().append({QStringLiteral("dimension%1").arg(i), FieldType::String, 20});
    t.fieldDefs().append({QStringLiteral("cb_header"), FieldType::Memo});
    t.createDataSet();
    QVariantList row{
        QStringLiteral("ferry.txt"),        d.added, 312, d.sentences, 4, QStringLiteral("Whole text"), d.url,
        QStringLiteral("General narrative")};
    for (const QString &v : d.dimensions)
        row << v;
    // The header carries markup and two letters outside ASCII, so the check of the header label
    // also shows that both get through the packet unchanged.
    row << QStringLiteral("<I>The ferry</I> \u00e9t\u00e9");
    t.appendRecord(row);
    return t.data();
}

// Two rows, which is the row count informationPage() expects in the metadata grid.
QByteArray metadatapacket()
{
    DataSet t;
    t.fieldDefs() = {{QStringLiteral("metadata_field"), FieldType::String, 45},
                     {QStringLiteral("metadata_value"), FieldType::String, 255}};
    t.createDataSet();
    t.appendRecord({QStringLiteral("Title"), QStringLiteral("The ferry")});
    t.appendRecord({QStringLiteral("Year"), QStringLiteral("1961")});
    return t.data();
}

// Watches the busy flag on every turn of the event loop until the requests are done: how
// often it went from set to clear.
class BusyWatch : public QObject {
public:
    BusyWatch()
    {
        // A zero interval fires once per turn of the event loop, when the pending events are done.
        // A flag that is cleared and set again within one handler is therefore not counted; a gap
        // that lasts until the next turn is.
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const bool busy = Form5 && Form5->performinglookup;
            // Counts falling edges: the readings false, true, true, false, false add one. A flag
            // that dropped between two chained requests and rose again would make it two.
            if (m_was && !busy)
                ++clears;
            m_was = busy;
        });
        // The first reading is taken here, so that a flag already set when the watch begins still
        // counts when it clears.
        m_was = Form5 && Form5->performinglookup;
        m_timer.start();
    }
    int clears = 0;

private:
    QTimer m_timer;
    bool m_was = false;
};

// Holds a server answer on the server's thread until the test lets it go; let go at the latest
// when the test leaves the scope of its Opener, so that a failing test leaves no answer held.
class AnswerGate {
public:
    // Called on the server's thread, which sleeps here until open(). The predicate guards against
    // spurious wake-ups and lets the call return at once if the gate was opened earlier.
    void hold()
    {
        std::unique_lock lock(m_mutex);
        m_reached = true;
        m_opened.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        // Notifying after the inner block has released the mutex lets the woken thread take it
        // without waiting for this one.
        m_opened.notify_all();
    }
    // True from the moment an answer has arrived until open(). The gate cannot be closed again, so
    // each case that needs one makes its own.
    bool holding()
    {
        const std::lock_guard lock(m_mutex);
        return m_reached && !m_open;
    }

    struct Opener {
        std::shared_ptr<AnswerGate> gate;
        // Opening a gate twice does no harm, so this can run after the case has called open()
        // itself.
        ~Opener() { gate->open(); }
    };

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_reached = false, m_open = false;
};

} // namespace

// Lets a test table have a column of Details. The macro specialises a Qt template and so has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Details)

class TestTextInfo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showDetailsChainsBothRequests();
    void openingPassesItsWaitToTheDetails();
    void showDetailsWithoutACardAsksNothingMore_data();
    void showDetailsWithoutACardAsksNothingMore();
    void informationPage_data();
    void informationPage();
    void widerContextKeepsTheCardsSentenceHighlighted();
    void offSiteMakesNoCall();
    void failedInformationKeepsThePage();

private:
    void waitdone();
    QString db() const;
    // The server's text list for the main corpus, as "Get Text List" loads it.
    void loadtextlist();
    // The fields "Show info..." sets from a line of the given sentence.
    void setcardfromsentence(int sentenceid);
    void launchinfo(int sentenceid, int bondlevel);
    void launchmoretext(int sentenceid);
    // Made in init() and destroyed in cleanup(), so no window state passes from one case to the
    // next.
    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestTextInfo::initTestCase()
{
    loopbackserver();
}

void TestTextInfo::init()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    m_f->server().clearBehaviours();
    // The cases compare call counts from zero and look at calls by index, so anything recorded
    // before this point has to go.
    m_f->server().clearCalls();
    m_f->window().allowmaintabchanges = true;
    // The wider context is the home network's: the L methods are served on every port.
    m_f->window().islanport = true;
}

void TestTextInfo::cleanup()
{
    // The behaviours set by a case are taken off while the fixture, through which the server is
    // reached, still exists.
    m_f->server().clearBehaviours();
    m_f.reset();
}

// Uses the last entry of the server's corpus listing, so the listing must not be empty.
QString TestTextInfo::db() const
{
    return QStringLiteral("db:") + m_f->server().listings().last().schema;
}

// Both conditions are needed. Between two chained requests the flag is still set although a thread
// may have gone, and a cleared flag alone would not show that the thread has ended.
void TestTextInfo::waitdone()
{
    KV_TRY_VERIFY(RequestThread::count() == 0 && !Form5->performinglookup);
}

void TestTextInfo::loadtextlist()
{
    // The busy flag is raised by hand here, as no button handler runs to do it.
    Form5->performinglookup = true;
    GetTextListThread &t = createsuspended(thegettextlistthread);
    t.thedb = db();
    startfromholder(thegettextlistthread);
    waitdone();
    // With two or more rows, moving to the last one selects another row than the first.
    QVERIFY(m_f->hub().CorpusTextListClientDataSet.recordCount() > 1);
    // Drops the list's own request, so that the callers count just what they start afterwards.
    m_f->server().clearCalls();
}

// Sentence and text ids count from 1 while the corpus lists are indexed from 0, hence the two
// subtractions. The id must exist in the corpus, as nothing checks the range.
void TestTextInfo::setcardfromsentence(int sentenceid)
{
    const kvtest::CorpusSentence &s = m_f->server().corpus().sentences()[sentenceid - 1];
    TForm5 &w = m_f->window();
    w.CurrentCardDb = db();
    // The original sentence is the card's own and the other one is where the reader has scrolled
    // to; a new card has both on the same sentence.
    w.CurrentCardOriginalSentenceID = w.CurrentCardSentenceID = sentenceid;
    w.CurrentCardOriginalSentenceNumber = w.CurrentCardSentenceNumber = s.number;
    w.CurrentCardTextID = s.text;
    w.CurrentCardTotalSentences = m_f->server().corpus().texts()[s.text - 1].sentenceCount;
}

// The thread is created suspended, given its inputs and then started, in that order, because it
// reads them once it runs.
void TestTextInfo::launchinfo(int sentenceid, int bondlevel)
{
    Form5->performinglookup = true;
    InfoforSentenceThread &t = createsuspended(theinfoforsentencethread);
    t.thedb = db();
    // The ids travel as text, so sentence 5 reaches the server as the string "5".
    t.thesentenceids = QString::number(sentenceid);
    t.thebondlevel = bondlevel;
    startfromholder(theinfoforsentencethread);
}

// Takes the corpus and the text from the card fields, so these must be set before the call; the
// sentence asked for becomes the middle line when the answer comes.
void TestTextInfo::launchmoretext(int sentenceid)
{
    TForm5 &w = m_f->window();
    w.performinglookup = true;
    GetMoreTextThread &t = createsuspended(thegetmoretextthread);
    t.thedb = w.CurrentCardDb;
    t.thesentenceid = sentenceid;
    t.thetextid = w.CurrentCardTextID;
    startfromholder(thegetmoretextthread);
}

void TestTextInfo::showDetailsChainsBothRequests()
{
    TForm5 &w = m_f->window();
    KV_CALL(loadtextlist());
    DataSet &texts = m_f->hub().CorpusTextListClientDataSet;
    // The button works on the current row of the text list, so moving the cursor picks the text
    // that is asked for.
    texts.last();
    const int textid = texts.fieldByName(QStringLiteral("idcb_corpus_texts")).asInteger();
    const kvtest::CorpusText &text = m_f->server().corpus().texts()[textid - 1];
    // firstSentence is an index from 0, while the ids sent to the server start at 1: index 10 is
    // sentence id 11.
    const kvtest::CorpusSentence &first = m_f->server().corpus().sentences()[text.firstSentence];

    // Made before the click, so that the whole busy period falls under the watch.
    BusyWatch busy;
    w.ShowTextDetailsButtonClick();
    // The flag must be up as soon as the click returns, before the event loop turns, or a second
    // click could get in.
    QVERIFY(w.performinglookup);
    waitdone();
    QCOMPARE(busy.clears, 1); // held from the first request's start to the second's end

    const QList<kvtest::ServerCall> calls = m_f->server().calls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].method, QStringLiteral("getmoresourcetextL"));
    // The -1 in place of a sentence id asks for the opening of the text, since no sentence is
    // known yet.
    QCOMPARE(calls[0].inputs, (QVariantList{3301, db(), textid, -1}));
    QCOMPARE(calls[1].method, QStringLiteral("getinfofromsentenceidL"));
    // The sentence id comes from the answer to the first call, which is why the two requests
    // cannot run side by side. It goes out as a string, with -1 as the bond level.
    QCOMPARE(calls[1].inputs, (QVariantList{3301, db(), QString::number(text.firstSentence + 1), -1}));

    QCOMPARE(w.CurrentCardDb, db());
    QCOMPARE(w.CurrentCardTextID, textid);
    QCOMPARE(w.CurrentCardSentenceID, text.firstSentence + 1);
    QCOMPARE(w.CurrentCardSentenceNumber, 1);
    QCOMPARE(w.CurrentCardMiddleLine, first.string);
    QVERIFY(w.CurrentCardHeader.contains(texts.fieldByName(QStringLiteral("cb_citation")).asString()));
    QCOMPARE(w.CurrentCardTopLinePositionSet, -1); // the opening has nothing above it
    // The same sum means two things here: as an id, firstSentence + 1 is the opening sentence, but
    // as an index into the corpus it is the second one, the line below.
    QCOMPARE(w.CurrentCardBottomLine, kvtest::sentenceStringAsSent(m_f->server().corpus(), text.firstSentence + 1));
    QCOMPARE(w.CurrentCardTotalSentences, text.sentenceCount);

    QCOMPARE(w.MainOfficePager->activePage(), w.TextInfoTab);
    QVERIFY(w.MainOfficePager->isTabVisible(w.MainOfficePager->indexOf(w.TextInfoTab)));
    QCOMPARE(w.TextInfoTabAdvOfficePager1->activePage(), w.TextInformationTab);
    // Cells are addressed by column, then row: column 0 has the headings and column 1 the values.
    QCOMPARE(w.TextInfoAdvStringGrid1->cellText(0, 3), QStringLiteral("Sentence Count"));
    QCOMPARE(w.TextInfoAdvStringGrid1->cellText(1, 3), QString::number(text.sentenceCount));
    QCOMPARE(w.TextInfoAdvStringGrid1->cellText(1, 2), QString::number(text.tokenCount));
    // Just the start is compared, because the header goes on after the title.
    QVERIFY(w.CorpusTextHeaderHTMLabel->html().startsWith(QStringLiteral("<B>Text header:</B><BR><I>") + text.title));
    // The metadata page shows the text's own table.
    QVERIFY(m_f->hub().GeneralPurposeClientDataSet.isOpen());
    QCOMPARE(w.DBAdvGrid4->model()->rowCount(), m_f->hub().GeneralPurposeClientDataSet.recordCount());
    QVERIFY(w.DBAdvGrid4->model()->rowCount() > 0);
    QVERIFY(!m_f->hub().TextConcClientDataSet1.isOpen());
    // Both pages as a reader sees them: every control has its room; pictures kept when asked for.
    const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    for (QWidget *page : {w.TextInformationTab, w.MetadataTab}) {
        // The page is brought to the front before it is measured, since the layout of a hidden
        // page may not be up to date.
        w.TextInfoTabAdvOfficePager1->setActivePage(page);
        // The helper's answer is compared with an empty string instead of tested for being empty,
        // so a failure prints what it returned.
        QCOMPARE(kvtest::squeezedcontrol(page), QString());
        if (!dir.isEmpty())
            QVERIFY(w.grab().save(dir + QStringLiteral("/textinfo_") + page->objectName() + QStringLiteral(".png")));
    }

    // Busy: nothing more is asked.
    w.performinglookup = true;
    w.ShowTextDetailsButtonClick();
    // Lowered before the check, because a failing QCOMPARE leaves the function and would otherwise
    // leave the window busy.
    w.performinglookup = false;
    QCOMPARE(RequestThread::count(), 0);
}

// The text's opening hands the wait it was given to the details request it starts: the wait (the
// connection held, the busy flag) goes on while the details are out and ends once they came.
void TestTextInfo::openingPassesItsWaitToTheDetails()
{
    TForm5 &w = m_f->window();
    KV_CALL(loadtextlist());
    DataSet &texts = m_f->hub().CorpusTextListClientDataSet;
    texts.last();
    // Shared ownership, as the behaviour stored in the server keeps its own reference to the gate
    // and may outlive this function.
    const auto gate = std::make_shared<AnswerGate>();
    const AnswerGate::Opener opener{gate};
    kvtest::MethodBehaviour held;
    // The held answer's outputs are left as they are, so the details arrive in full once the gate
    // opens.
    held.alter = [gate](QVariantList &) { gate->hold(); };
    m_f->server().setBehaviour(QStringLiteral("getinfofromsentenceidL"), held);

    int ends = 0;
    {
        // The scope ends with this block, right after the start. From then on the wait belongs to
        // the running thread, so leaving the block must not count as its end.
        WaitScope wait(w);
        wait.busy();
        wait.onend([&ends] { ++ends; });
        w.CurrentCardDb = db();
        w.CurrentCardTextID = texts.fieldByName(QStringLiteral("idcb_corpus_texts")).asInteger();
        GetMoreTextThread &t = wait.thread(thegetmoretextthread);
        t.thedb = w.CurrentCardDb;
        // As with the button, -1 asks for the opening, and that is what makes the details request
        // follow.
        t.thesentenceid = -1;
        t.thetextid = w.CurrentCardTextID;
        wait.start(thegetmoretextthread);
    }
    // The opening's request has ended; the details' is held at the server.
    KV_TRY_VERIFY(gate->holding() && RequestThread::count() == 1);
    QCOMPARE(ends, 0);
    QVERIFY(w.performinglookup);

    gate->open();
    waitdone();
    // Exactly one: zero would leave the window waiting, two would mean that both requests had
    // ended the same wait.
    QCOMPARE(ends, 1);
    QCOMPARE(w.MainOfficePager->activePage(), w.TextInfoTab);
}

void TestTextInfo::showDetailsWithoutACardAsksNothingMore_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addRow("empty answer") << false;
    QTest::addRow("server error") << true;
}

// The details need the sentence id from the opening's answer, so when no card comes the chain has
// to stop after the first request and leave the earlier card in place.
void TestTextInfo::showDetailsWithoutACardAsksNothingMore()
{
    QFETCH(bool, fails);
    TForm5 &w = m_f->window();
    KV_CALL(loadtextlist());
    kvtest::MethodBehaviour b;
    if (fails)
        b.exceptionText = QStringLiteral("no such text");
    else
        b.answer = QVariantList{QByteArray()};
    m_f->server().setBehaviour(QStringLiteral("getmoresourcetextL"), b);
    // Marker values of an earlier card; they are looked for again at the end.
    w.CurrentCardMiddleLine = QStringLiteral("the card before");
    w.CurrentCardSentenceID = 3;

    kv::ui::DialogScript script;
    if (fails)
        script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
    w.ShowTextDetailsButtonClick();
    // The failing row alone waits for the connection status, after the dialog has been answered;
    // the empty answer is an ordinary success and expects no dialog.
    if (fails)
        KV_TRY_COMPARE(w.ConnectionStatus, quint8(2));
    OnlineWindowFixture::waitatrest();
    waitdone();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(m_f->server().callCount(QStringLiteral("getinfofromsentenceidL")), 0);
    QCOMPARE(w.CurrentCardMiddleLine, QStringLiteral("the card before"));
    QVERIFY(w.MainOfficePager->activePage() != w.TextInfoTab);
}

void TestTextInfo::informationPage_data()
{
    QTest::addColumn<Details>("details");
    QTest::addColumn<int>("sentencenumber");
    QTest::addColumn<int>("bar");   // -1: left as it was
    QTest::addColumn<int>("track"); // -1: left as it was
    QTest::addColumn<bool>("website");

    // One object is changed from row to row. Each row stores a copy, and assigning Details() in
    // between keeps the URL and the count of 8 out of the later rows.
    Details d;
    QTest::addRow("first of ten, no URL") << d << 1 << 90 << 90 << false;
    d.sentences = 8;
    d.url = QStringLiteral("https://example.org/ferry");
    // 100 - 3 * 100 / 8 = 62.5, which goes to the even neighbour 62 and not up to 63.
    QTest::addRow("3 of 8 halves to even, with a URL") << d << 3 << 62 << 62 << true;
    d = Details();
    d.dimensions[2] = QString();
    QTest::addRow("empty third dimension") << d << 1 << 90 << 90 << false;
    d = Details();
    d.sentences = 0;
    // Without a count there is nothing to divide by, so both bars must keep the value they had.
    QTest::addRow("no sentence count: the bars stay") << d << 1 << -1 << -1 << false;
}

void TestTextInfo::informationPage()
{
    QFETCH(Details, details);
    QFETCH(int, sentencenumber);
    QFETCH(int, bar);
    QFETCH(int, track);
    QFETCH(bool, website);
    TForm5 &w = m_f->window();
    // The answer has two outputs in a fixed order: the details table, then the metadata table.
    m_f->server().setBehaviour(QStringLiteral("getinfofromsentenceidL"),
                               answer({detailspacket(details), metadatapacket()}));
    // Both bars are expected to follow from this number and the sentence count in the packet.
    w.CurrentCardOriginalSentenceNumber = sentencenumber;
    // No row expects 17 as a computed position, so a bar still at 17 was left alone.
    w.TextInfoStartingPositionAdvSmoothProgressBar->setValue(17);
    w.TextInfoCurrentPositionAdvTrackBar->setValue(17);
    // The button starts in the opposite state to the expected one, so the check cannot pass unless
    // the answer changes it.
    w.OpenTextWebsiteAdvGlowButton->setEnabled(!website);

    launchinfo(5, 3);
    waitdone();

    QCOMPARE(callsof(m_f->server(), QStringLiteral("getinfofromsentenceidL"))[0].inputs,
             (QVariantList{3301, db(), QStringLiteral("5"), 3}));
    kv::ui::StringGrid *g = w.TextInfoAdvStringGrid1;
    // Eight plain fields and six dimensions make 14 rows; the header goes to its label instead.
    QCOMPARE(g->rowCount(), 14);
    QCOMPARE(g->cellText(1, 0), QStringLiteral("ferry.txt"));
    QCOMPARE(g->cellText(1, 1), details.added.toString(QStringLiteral("hh:mm:ss dd/MM/yyyy")));
    QCOMPARE(g->cellText(1, 3), QString::number(details.sentences));
    QCOMPARE(g->cellText(1, 6), details.url);
    QCOMPARE(g->cellText(1, 7), QStringLiteral("General narrative"));
    // The dimensions fill rows 8 to 13. They are compared as numbers, so the way a value is
    // written does not matter, while an empty one must leave an empty cell and not a zero.
    for (int d = 0; d < 6; ++d) {
        if (details.dimensions[d].isEmpty())
            QCOMPARE(g->cellText(1, 8 + d), QString());
        else
            QCOMPARE(g->cellValue(1, 8 + d).toDouble(), details.dimensions[d].toDouble());
    }
    QCOMPARE(w.CurrentCardTotalSentences, details.sentences);
    QCOMPARE(w.TextInfoStartingPositionAdvSmoothProgressBar->value(), bar < 0 ? 17 : bar);
    QCOMPARE(w.TextInfoCurrentPositionAdvTrackBar->value(), track < 0 ? 17 : track);
    QCOMPARE(w.OpenTextWebsiteAdvGlowButton->isEnabled(), website);
    if (!website) {
        // An address that is no web page is never handed to the desktop.
        g->setCellText(1, 6, QStringLiteral("file:///etc/passwd"));
        kv::ui::DialogScript script;
        script.expectMessage(QStringLiteral("Unable to open URL."), kv::ui::Ok);
        // The button is disabled in these rows, so its handler is called directly.
        w.OpenTextWebsiteAdvGlowButtonClick();
        KV_CALL(kvtest::verifyprompts(script));
    }
    QCOMPARE(w.CorpusTextHeaderHTMLabel->html(),
             QStringLiteral("<B>Text header:</B><BR><I>The ferry</I> \u00e9t\u00e9"));
    QCOMPARE(w.DBAdvGrid4->model()->rowCount(), 2);
    QCOMPARE(w.MainOfficePager->activePage(), w.TextInfoTab);
}

void TestTextInfo::widerContextKeepsTheCardsSentenceHighlighted()
{
    TForm5 &w = m_f->window();
    const kvtest::Corpus &corpus = m_f->server().corpus();
    // A sentence with one above and two below it in its text.
    int id = 0;
    // firstSentence is an index, so its id is one higher and adding 2 gives the second sentence.
    // With index 10 and four sentences the ids are 11 to 14 and the card is on 12, with 11 above
    // and 13 and 14 below.
    for (const kvtest::CorpusText &t : corpus.texts())
        if (t.sentenceCount >= 4) {
            id = t.firstSentence + 2;
            break;
        }
    QVERIFY(id > 0);
    KV_CALL(setcardfromsentence(id));
    // A round total in place of the text's own count, so that the expected bar position does not
    // depend on the corpus.
    w.CurrentCardTotalSentences = 8;
    const QString highlighted = QStringLiteral("<FONT bgcolor=\"#80DFFF\">") +
                                kvtest::sentenceStringAsSent(corpus, id - 1) + QStringLiteral("</FONT>");

    // Down one: the card's own sentence is now the top line.
    launchmoretext(id + 1);
    waitdone();
    QCOMPARE(callsof(m_f->server(), QStringLiteral("getmoresourcetextL"))[0].inputs,
             (QVariantList{3301, db(), w.CurrentCardTextID, id + 1}));
    QCOMPARE(w.CurrentCardTopLine, highlighted);
    // sentenceStringAsSent() takes an index from 0, so the index id names the sentence with the id
    // id + 1.
    QCOMPARE(w.CurrentCardMiddleLine, kvtest::sentenceStringAsSent(corpus, id));
    QCOMPARE(w.CurrentCardSentenceID, id + 1);
    QCOMPARE(w.CurrentCardSentenceNumber, corpus.sentences()[id].number);
    // Scrolling moves the current sentence but not the original one; the highlight depends on that
    // difference.
    QCOMPARE(w.CurrentCardOriginalSentenceID, id);
    // The card's second sentence has been left for the third: 3 * 100 / 8 = 37.5, qRound gives 38,
    // and the bar stands at 62.
    QCOMPARE(w.TextInfoCurrentPositionAdvTrackBar->value(), 100 - qRound(w.CurrentCardSentenceNumber * 100.0 / 8));
    QCOMPARE(m_f->server().callCount(QStringLiteral("getinfofromsentenceidL")), 0); // a scroll asks no details

    // Back: in the middle again.
    launchmoretext(id);
    waitdone();
    QCOMPARE(w.CurrentCardMiddleLine, highlighted);
    // One line above the card is index id - 2, and it comes without the highlight, which has moved
    // back to the middle.
    QCOMPARE(w.CurrentCardTopLine, kvtest::sentenceStringAsSent(corpus, id - 2));
}

void TestTextInfo::offSiteMakesNoCall()
{
    TForm5 &w = m_f->window();
    // Cleared before the list is loaded: the list itself must still arrive, and loadtextlist()
    // checks that it does.
    w.islanport = false;
    KV_CALL(loadtextlist());
    w.CurrentCardMiddleLine = QStringLiteral("kept");
    w.CurrentCardSentenceID = 7;
    w.ShowTextDetailsButtonClick();
    waitdone();
    // Starts the request past the button too, so the refusal is tested for the thread as well as
    // for the click.
    launchmoretext(8);
    waitdone();
    QCOMPARE(m_f->server().calls().size(), 0);
    QCOMPARE(w.CurrentCardMiddleLine, QStringLiteral("kept"));
    QCOMPARE(w.CurrentCardSentenceID, 7);
}

void TestTextInfo::failedInformationKeepsThePage()
{
    TForm5 &w = m_f->window();
    // A marker in the first value cell, which a successful answer would overwrite with the text's
    // name.
    w.TextInfoAdvStringGrid1->setCellText(1, 0, QStringLiteral("earlier.txt"));
    kvtest::MethodBehaviour b;
    b.exceptionText = QStringLiteral("no such sentence");
    m_f->server().setBehaviour(QStringLiteral("getinfofromsentenceidL"), b);
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
    launchinfo(5, 3);
    // The dialog is waited for first. The status might still show its value from before the
    // failure, and a check of it alone could pass too early.
    KV_TRY_VERIFY(script.unmetExpectations().isEmpty());
    KV_TRY_COMPARE(w.ConnectionStatus, quint8(2));
    OnlineWindowFixture::waitatrest();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(script.prompts().size(), 1); // the dialog alone
    QVERIFY(!w.performinglookup);
    QCOMPARE(w.TextInfoAdvStringGrid1->cellText(1, 0), QStringLiteral("earlier.txt"));
    QVERIFY(w.MainOfficePager->activePage() != w.TextInfoTab);
}

KV_WINDOW_TEST_MAIN(TestTextInfo)
#include "tst_textinfo.moc"
