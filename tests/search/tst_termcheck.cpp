// The term check through the real main window against the loopback server: what the search
// boxes send, and every outcome's text, marker, buttons, focus and state.

#include "checks.h"
#include "onlinewindow.h"
#include "unexpectedreports.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenClientLexiconSeveralLookupThreadUnit4.h"
#include "Tsearchboxwords2.h"
#include "dataset/dataset.h"
#include "requestthread.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;
using kv::search::Tsearchboxwords2;

// The two server methods the tests watch. The first is the check itself, whose answer a test can
// replace; the second asks for the concordance lines, and a count of 0 for it shows that a failed
// check went no further.
const QString kMethod = QStringLiteral("checklexiconforseveralwords4");
const QString kConcordance = QStringLiteral("getallconcordancedata2");

// Qt's complaints about objects used from the wrong thread (timers started or parents set
// from another thread, pixmaps or widgets outside the GUI thread) end the test run at once;
// any other warning that speaks of threads fails the test that caused it.
QStringList threadwarnings;
// The handler that was installed before ours. Messages are passed on to it, otherwise they would
// vanish from the test's output.
QtMessageHandler previoushandler = nullptr;

// Matches on fragments because Qt words these complaints differently from class to class: "Timers
// cannot be started from another thread" is caught by the first fragment, "a parent that is in a
// different thread" by the second.
bool isaffinitywarning(const QString &message)
{
    for (const char *s : {"another thread", "different thread", "GUI thread", "main thread"})
        if (message.contains(QLatin1String(s), Qt::CaseInsensitive))
            return true;
    return false;
}

void catchthreadwarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Passed on before anything else, so that the full text is already out when the abort below
    // ends the process.
    if (previoushandler)
        previoushandler(type, context, message);
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return;
    // Tested before the general search for "thread" below, which these messages would match as
    // well and which only records them.
    if (isaffinitywarning(message)) {
        // Written straight to stderr, because a message sent through Qt's logging would come back
        // to this very handler.
        std::fprintf(stderr, "FATAL: an object was used from the wrong thread\n");
        std::abort();
    }
    // Kept for cleanup(), which fails the test that was running. A failure cannot be raised
    // usefully from here, as the message may come from the middle of library code.
    if (message.contains(QLatin1String("thread"), Qt::CaseInsensitive))
        threadwarnings << message;
}

QByteArray suggestionspacket()
{
    // A real packet with one row, made by the same DataSet class that the program's data sets use.
    // What counts for the outcome is that it is not empty: an answer without match and error means
    // "no summary" with it and "not found" without it.
    DataSet t;
    t.fieldDefs() << FieldDef(QStringLiteral("suggestion"), FieldType::String, 60);
    t.createDataSet();
    t.appendRecord({QStringLiteral("the big house")});
    return t.data();
}

// The eight outputs of the term check.
struct Answer {
    // The rows below fill this struct by position, and list() sends the members in the same order.
    // Since six neighbours are all strings, swapping two of them would still compile and quietly
    // give the rows another meaning.
    QString leftnode, rightnode, leftmatch, rightmatch, lefterror, righterror;
    QByteArray leftsuggestions, rightsuggestions;
    QVariantList list() const
    {
        // The order is that of the method's output parameters; the client tells them apart by
        // position.
        return {leftnode, rightnode, leftmatch, rightmatch, lefterror, righterror, leftsuggestions, rightsuggestions};
    }
};

} // namespace

// Makes Answer usable as a column type in the data tables. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace, and before the first addColumn or QFETCH that
// uses the type.
Q_DECLARE_METATYPE(Answer)

class TestTermCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void dividerErrorsSendNothing_data();
    void dividerErrorsSendNothing();
    void wildcardTipOnEverySecondStarError();
    void tokensSent_data();
    void tokensSent();
    void unknownWordIsMarked();
    void phraseFoundInTheCorpus();
    void oneBoxOutcomes_data();
    void oneBoxOutcomes();
    void twoBoxOutcomes_data();
    void twoBoxOutcomes();
    void garbledMatchFailsTheRequest_data();
    void garbledMatchFailsTheRequest();
    void compareCorpusMissingWord();
    void compareCorpusOutcomes_data();
    void compareCorpusOutcomes();
    void damagedSuggestionsEndTheCheck();
    void diyComparisonCheck_data();
    void diyComparisonCheck();
    void serverErrorShowsOnlyTheDialog();
    void connectionFailureStopsTheCheck();

private:
    void search(const QString &left, const QString &right = {}, bool stopafter = true);
    void waitidle();
    void noconcordancefollows();
    void screenshot(const QString &name);
    void freshsearchpage();
    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestTermCheck::initTestCase()
{
    loopbackserver();
    // Installed once for the whole run, after the server call above. The returned handler is kept
    // for passing messages on.
    previoushandler = qInstallMessageHandler(catchthreadwarnings);
}

// One window serves the tests while it stays online and idle; a test that took it offline or
// failed gets the next one a new window.
void TestTermCheck::init()
{
    // Warnings of the test before were already reported by its cleanup(), so the new test starts
    // without them.
    threadwarnings.clear();
    // The window is reused only if nothing can still arrive from the test before: connected, no
    // lookup marked as running and no request thread alive. A late outcome would otherwise write
    // its panel text and state into the next test.
    if (m_f && OnlineWindowFixture::online() && !Form5->performinglookup && RequestThread::count() == 0) {
        freshsearchpage();
    } else {
        // The old fixture goes first. Assigning the new one directly would build the second window
        // while the first still exists, and the tests reach the window through the global Form5 as
        // well.
        m_f.reset();
        m_f = std::make_unique<OnlineWindowFixture>();
    }
    QVERIFY(OnlineWindowFixture::online());
    // Connecting may already have called the server. The tests expect exact totals of 0 or 1
    // calls, so the record starts empty after the setup.
    m_f->server().clearCalls();
}

void TestTermCheck::cleanup()
{
    // A prepared answer or exception would otherwise stay in force for the next test, which may
    // count on the server's own answers.
    if (m_f)
        m_f->server().clearBehaviours();
    // After a failure the state of the window is unknown, so init() has to build a new one. This
    // comes before the warning check so that warnings from taking the window down are counted too.
    if (QTest::currentTestFailed())
        m_f.reset();
    // Stays last: a failing QVERIFY2 returns from the function at once and would skip any tidying
    // placed after it.
    QVERIFY2(threadwarnings.isEmpty(), qPrintable(threadwarnings.join(u'\n')));
}

void TestTermCheck::cleanupTestCase()
{
    // Takes the window down within the test run instead of leaving it to the destructor of the
    // test object.
    m_f.reset();
}

// The search page as a new window shows it: empty boxes, no messages, markers or helper
// buttons, no checked request, no suggestions, the "*" tip count at 0.
void TestTermCheck::freshsearchpage()
{
    TForm5 &w = m_f->window();
    // Stopped first, so that no tick of the request machine can act on a page that is half reset.
    w.SearchrequestTimer1->setEnabled(false);
    w.lastsearchbutton = lsmDoingNothing0;
    // Set before the two page changes, which must succeed: a refused change would leave the test
    // on the wrong page, hence the QVERIFY around them.
    w.allowmaintabchanges = true;
    QVERIFY(w.MainOfficePager->setActivePage(w.SearchTab));
    QVERIFY(w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.SearchWordsOfficePage));
    for (kv::ui::AdvEdit *e : {w.LeftSideSearchBoxAdvEdit, w.RightSideSearchBoxAdvEdit, w.CompareCorpusAdvEdit2}) {
        e->clear();
        e->clearErrorMarker();
    }
    // An empty panel holds one blank, not an empty string. The tests compare with " " to show that
    // a check wrote no message.
    for (QLabel *p : {w.SearchWordsLeftPanelText, w.SearchWordsRightPanelText, w.CompareWordsLeftPanelText,
                      w.CompareWordsRightPanelText})
        p->setText(QStringLiteral(" "));
    w.hidesearchhelperbuttons();
    w.enablesearchbuttons();
    // Comes after the boxes were cleared, so that a timer started by that change cannot tick into
    // the test.
    w.KeyPressTimer1->setEnabled(false);
    // The tests read the fields of both requests as the outcome of the check, so values left by an
    // earlier match would pass for a result.
    w.leftsearchrequest->clearsearchrequest();
    w.rightsearchrequest->clearsearchrequest();
    // Closed because the tests take an open suggestions set as proof that this check delivered
    // suggestions.
    m_f->hub().AutoMWUClientDataSet.close();
    m_f->hub().AutoCompleteClientDataSet2.close();
    // The tip is due on every second star error. With a count of 1 left over, the first star
    // message of dividerErrorsSendNothing would bring up the tip, and that test expects no dialog.
    w.LeftSideSearchBoxAdvEditTag = 0;
}

// Types into the boxes and presses Search (one box) or Compare (two). The click's own tick
// starts the term check; stopafter stops the flow after it, so that the state the check leaves
// can be seen.
void TestTermCheck::search(const QString &left, const QString &right, bool stopafter)
{
    TForm5 &w = m_f->window();
    w.MainOfficePager->setActivePage(w.SearchTab);
    // Both boxes are set each time, so a search with one word also empties the right box of
    // whatever stood there.
    w.LeftSideSearchBoxAdvEdit->setText(left);
    w.RightSideSearchBoxAdvEdit->setText(right);
    // An empty right text means a search with one box; anything in it makes this a comparison and
    // presses the other button.
    QPushButton *button = right.isEmpty() ? w.LeftSideSearchBoxAdvGlowButton1 : w.RightSideSearchBoxAdvGlowButton1;
    // A failure here returns from this helper only, not from the test that called it. The test
    // goes on and may report further failures that all stem from the disabled button.
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // The timer would otherwise go on to request the lines and change the state after a successful
    // check. Tests of failed checks pass false instead: the machine keeps running, so a wrongly
    // started next step has the chance to show itself.
    if (stopafter)
        w.SearchrequestTimer1->setEnabled(false);
}

// Until the term check's thread has ended: its outcome clears the busy flag before its last steps.
void TestTermCheck::screenshot(const QString &name)
{
    // Does nothing unless the variable names a directory. The result of save() is not looked at,
    // so a picture that cannot be written fails no test.
    if (const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR"); !dir.isEmpty())
        m_f->window().grab().save(dir + QStringLiteral("/termcheck_") + name + QStringLiteral(".png"));
}

void TestTermCheck::waitidle()
{
    // Both conditions are needed. The flag turns false while the outcome is still being worked
    // through; a test that went by the flag alone could read the panels, buttons or focus too
    // early.
    KV_TRY_VERIFY(!Form5->performinglookup && RequestThread::count() == 0);
}

// After a failed check the next ticks of the request machine start nothing: no worker, no
// busy flag, and no line request reaches the server.
void TestTermCheck::noconcordancefollows()
{
    TForm5 &w = m_f->window();
    // The tick is called directly rather than waited for. Two rounds are made because one tick may
    // do no more than move the state on, and the work would then start with the next.
    for (int i = 0; i < 2; ++i)
        w.SearchrequestTimer1Timer();
    QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
    QVERIFY(!w.performinglookup);
    QCOMPARE(RequestThread::count(), 0);
    // Counts from the last clearCalls(), normally the one in init(), so this covers the whole test
    // and not just the two ticks above.
    QCOMPARE(m_f->server().callCount(kConcordance), 0);
}

void TestTermCheck::dividerErrorsSendNothing_data()
{
    // breakdown tells whether the button for breaking the string down is offered with the message.
    // Among these rows that is so for too many plain words alone; the other queries have to be
    // corrected by the user.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("breakdown");
    QTest::addRow("bar touching") << "cat|dog"
                                  << "Divider (|) cannot be used in this way" << false;
    QTest::addRow("underscore at start") << "_ cat"
                                         << "Divider (_) cannot be used in this way" << false;
    // The single row with the lone star message, which is also the one that raises the tip count.
    // The rows that mix the star with another divider get a message of their own.
    QTest::addRow("star touching") << "cat*"
                                   << "Divider (*) cannot be used in this way" << false;
    QTest::addRow("bar and underscore") << "a | b _ c"
                                        << "Dividers (| and _) cannot be used together" << false;
    QTest::addRow("bar and star") << "a | b * c"
                                  << "Dividers (| and *) cannot be used together" << false;
    QTest::addRow("underscore and star") << "a _ b * c"
                                         << "Dividers (_ and *) cannot be used together" << false;
    QTest::addRow("all three") << "a | b _ c * d"
                               << "Dividers (|, _ and *) cannot be used together" << false;
    QTest::addRow("two dots touching") << "a..b"
                                       << "Two dots (..) cannot be used in this way" << false;
    QTest::addRow("six plain words") << "one two three four five six"
                                     << "Only queries with _ can have > 5 words" << true;
    // Counts the words without the underscore: a to i are nine, one too many. The eight words a to
    // h in tokensSent_data are the longest cluster that passes.
    QTest::addRow("nine words in a cluster") << "a _ b c d e f g h i"
                                             << "Clusters must have <9 words" << false;
    // Blanks alone count as no input, although the box is not empty.
    QTest::addRow("only blanks") << "   "
                                 << "You need to enter at least one word" << false;
}

void TestTermCheck::dividerErrorsSendNothing()
{
    QFETCH(QString, query);
    QFETCH(QString, message);
    QFETCH(bool, breakdown);
    kv::ui::DialogScript script; // the "*" tip is not due on the first "*" message
    search(query);
    TForm5 &w = m_f->window();
    QCOMPARE(w.SearchWordsLeftPanelText->text(), message);
    // The property records that the button is offered, and isVisibleTo asks whether it would show
    // if the window did. Checking both catches a button that is marked as offered but hidden, or
    // the reverse.
    QCOMPARE(w.BreakDownStringButton->property("offered").toBool(), breakdown);
    QCOMPARE(w.BreakDownStringButton->isVisibleTo(&w), breakdown);
    QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
    // Read right after the click, without waitidle(): the query is refused within the click
    // itself, so no thread may have been started.
    QVERIFY(!w.performinglookup);
    QCOMPARE(m_f->server().calls().size(), 0);
    QVERIFY(script.prompts().isEmpty());
}

void TestTermCheck::wildcardTipOnEverySecondStarError()
{
    kv::ui::DialogScript script;
    // Has to be in place before the click that triggers the tip, as the dialog opens during that
    // click.
    script.expectMessage(QStringLiteral("On this search tab, * represents one or more complete words"), kv::ui::Ok);
    // The first star error: the count starts at 0 in init(), so this one shows its message in the
    // panel but no tip.
    search(QStringLiteral("cat*"));
    QCOMPARE(script.prompts().size(), 0);
    // Compare makes the right box's message twice: that counts as the second.
    m_f->window().RightSideSearchBoxAdvEdit->setText(QStringLiteral("dog*"));
    QTest::mouseClick(m_f->window().RightSideSearchBoxAdvGlowButton1, Qt::LeftButton);
    // Still a single tip, although both boxes now hold a wrong star and both panels show the
    // message.
    QCOMPARE(script.prompts().size(), 1);
    QCOMPARE(script.prompts()[0].caption, QStringLiteral("Tip: Use of the * symbol on this tab"));
    QCOMPARE(m_f->window().SearchWordsLeftPanelText->text(), QStringLiteral("Divider (*) cannot be used in this way"));
    QCOMPARE(m_f->window().SearchWordsRightPanelText->text(), QStringLiteral("Divider (*) cannot be used in this way"));
    QCOMPARE(m_f->server().calls().size(), 0);
}

void TestTermCheck::tokensSent_data()
{
    // words holds the tokens as they go out, parted by \r\n with none after the last. The divider
    // values seen here are 0 for a single token, 1 for several plain ones and 3 for a cluster.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("words");
    QTest::addColumn<int>("divider");
    QTest::addRow("eight words in a cluster") << "a _ b c d e f g h"
                                              << "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh" << 3;
    // The hyphen becomes a token of its own, so one typed word is sent as three and gets the
    // divider value of a phrase.
    QTest::addRow("hyphenated word") << "well-known"
                                     << "well\r\n-\r\nknown" << 1;
    QTest::addRow("upper case folded") << "NATO"
                                       << "nato" << 0;
    // Folding covers A to Z and no more: C, O, L and E turn small while the accented capital is
    // sent as typed.
    QTest::addRow("non-ASCII letters kept") << "ÉCOLE"
                                            << "École" << 0;
}

void TestTermCheck::tokensSent()
{
    QFETCH(QString, query);
    QFETCH(QString, words);
    QFETCH(int, divider);
    search(query);
    waitidle();
    const QList<kvtest::ServerCall> calls = m_f->server().calls();
    // Exactly one call: the line request that would follow a match must not be among them, which
    // is why search() stops the timer.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].method, kMethod);
    // The inputs are read by position: 1 and 2 are the corpora of the left and right half, 3 and 4
    // the texts of the two halves, 5 the tokens of the left one and 7 its divider. With one box
    // the second corpus stays empty.
    const QVariantList &in = calls[0].inputs;
    QCOMPARE(in.value(0).toInt(), 3301);
    QVERIFY(in.value(1).toString().startsWith(QLatin1String("db:")));
    QCOMPARE(in.value(2).toString(), QString());
    // The text travels as typed next to its tokens: for "NATO" input 3 keeps the capitals and
    // input 5 holds "nato".
    QCOMPARE(in.value(3).toString(), query);
    QCOMPARE(in.value(5).toString(), words);
    QCOMPARE(in.value(7).toInt(), divider);
}

void TestTermCheck::unknownWordIsMarked()
{
    TForm5 &w = m_f->window();
    // No answer is prepared, so the server's own lookup has to find out that the middle word is
    // missing. The flow is not stopped, so that a wrong next step could show.
    search(QStringLiteral("the zzqxv sat"), {}, false);
    waitidle();
    QCOMPARE(w.SearchWordsLeftPanelText->text(), QStringLiteral("Check spelling or other corpora"));
    // "the " takes up positions 0 to 3, so the marker starts at 4 and covers the 5 letters of the
    // unknown word, not the whole text.
    QCOMPARE(w.LeftSideSearchBoxAdvEdit->errorMarkerPosition(), 4);
    QCOMPARE(w.LeftSideSearchBoxAdvEdit->errorMarkerLength(), 5);
    QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
    QVERIFY(w.LeftSideSearchBoxAdvGlowButton1->isEnabled());
    QVERIFY(w.RightSideSearchBoxAdvGlowButton1->isEnabled());
    // The focus goes back to the box, so the user can correct the word by typing straight away.
    QCOMPARE(QApplication::focusWidget(), w.LeftSideSearchBoxAdvEdit);
    screenshot(QStringLiteral("unknownword"));
    noconcordancefollows();
    // Checked after the extra ticks: they must not have repeated the check either.
    QCOMPARE(m_f->server().callCount(kMethod), 1);
}

void TestTermCheck::phraseFoundInTheCorpus()
{
    // The server numbers word forms by first appearance: learn 3, a 4, second 5, language 6.
    TForm5 &w = m_f->window();
    search(QStringLiteral("Learn a second language "));
    waitidle();
    // The check leaves this state for the next tick, which would ask for the lines. It can be seen
    // here because search() stopped the timer.
    QCOMPARE(w.lastsearchbutton, lsmMainSearchTabLeftStep3SearchTermChecked5);
    const Tsearchboxwords2 &r = *w.leftsearchrequest;
    // The command is taken apart into the fields below: the first number is the table, 4, the
    // second the type, 0, and the rest are the word ids 3, 4, 5 and 6.
    QCOMPARE(r.searchcommand, QStringLiteral("allinone:4,0,3,4,5,6"));
    QCOMPARE(r.searchtable, 4);
    QCOMPARE(r.searchtype, 0);
    QCOMPARE(r.searchdivider, 1);
    // There are five id slots, and an unused one holds 0. Copied into a QList so that all five are
    // compared at once.
    QCOMPARE(QList<int>(r.searchboxwordids.begin(), r.searchboxwordids.end()), (QList<int>{3, 4, 5, 6, 0}));
    // The node is the server's form in small letters, whereas searchstring keeps the capital the
    // user typed and loses only the blank at the end.
    QCOMPARE(r.searchnode, QStringLiteral("learn a second language"));
    QCOMPARE(r.searchstring, QStringLiteral("Learn a second language"));
    // The request remembers the corpus that the check was sent to, so the lines are later asked
    // from the same one.
    QCOMPARE(r.searchboxdb, m_f->server().calls().value(0).inputs.value(1).toString());
    // The empty fifth slot is left out of the list, and each id is followed by a line break, the
    // last one too.
    QCOMPARE(r.givelistofids(), QStringLiteral("3\r\n4\r\n5\r\n6\r\n"));
}

void TestTermCheck::oneBoxOutcomes_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("breakdown");
    QTest::addColumn<bool>("other");
    // The state as an int, since the enumeration is compared by value; 0 stands for a check that
    // ended without a match.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("command"); // of the left request
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("divider");
    QTest::addColumn<QList<int>>("ids");

    // This text stays in the panel after a match, because the step that would replace it is the
    // line request, and the test stops before that.
    const QString looking = QStringLiteral("Looking up words in the selected corpus...");
    const QString notfound = QStringLiteral("This combination not found");
    // What a request holds when no match was taken over: five empty slots, with table 0, type -1
    // and divider 0 in the rows below.
    const QList<int> none{0, 0, 0, 0, 0};
    Answer idn{QStringLiteral("cat"),
               QStringLiteral(""),
               QStringLiteral("idn:42"),
               QStringLiteral(""),
               QStringLiteral(""),
               QStringLiteral(""),
               {},
               {}};
    // A single word: the number after "idn:" goes into the first slot. This form names neither
    // table nor type, and the request ends up with table 1 and type -1.
    QTest::addRow("idn match") << idn << looking << false << false << int(lsmMainSearchTabLeftStep3SearchTermChecked5)
                               << "idn:42" << 1 << -1 << 0 << QList<int>{42, 0, 0, 0, 0};
    Answer all{QStringLiteral("the big cat"),
               QStringLiteral(""),
               QStringLiteral("allinone:3,7,11,12,13"),
               QStringLiteral(""),
               QStringLiteral(""),
               QStringLiteral(""),
               {},
               {}};
    // The table is 3, the type 7, and three ids follow. Both match rows type the same text, so the
    // divider 1 here against 0 above follows from the answer and not from the box.
    QTest::addRow("allinone match") << all << looking << false << false
                                    << int(lsmMainSearchTabLeftStep3SearchTermChecked5) << "allinone:3,7,11,12,13" << 3
                                    << 7 << 1 << QList<int>{11, 12, 13, 0, 0};
    // All texts are empty and there is a suggestions packet: the words are known, so breaking the
    // string down is offered but not the look into other corpora.
    Answer summary{QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),  QStringLiteral(""),
                   QStringLiteral(""), QStringLiteral(""), suggestionspacket(), {}};
    QTest::addRow("no summary") << summary << "No priming summary available.  Try with |, _ or *" << true << false << 0
                                << "" << 0 << -1 << 0 << none;
    // The same without the packet: the combination itself is missing, and both ways out are
    // offered.
    Answer nothing{};
    QTest::addRow("not found") << nothing << notfound << true << true << 0 << "" << 0 << -1 << 0 << none;
}

void TestTermCheck::oneBoxOutcomes()
{
    QFETCH(Answer, answer);
    QFETCH(QString, panel);
    QFETCH(bool, breakdown);
    QFETCH(bool, other);
    QFETCH(int, state);
    QFETCH(QString, command);
    QFETCH(int, table);
    QFETCH(int, type);
    QFETCH(int, divider);
    QFETCH(QList<int>, ids);
    kvtest::MethodBehaviour b;
    b.answer = answer.list();
    // Replaces the server's own lookup, so the outcome depends on the row alone and not on the
    // words typed.
    m_f->server().setBehaviour(kMethod, b);

    TForm5 &w = m_f->window();
    // The blanks around the word have to be gone from searchstring below. The flow is stopped for
    // the match rows only; after a failure it has to come to rest by itself.
    search(QStringLiteral("  cat "), {}, !command.isEmpty());
    waitidle();
    screenshot(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    QCOMPARE(w.SearchWordsLeftPanelText->text(), panel);
    QCOMPARE(w.BreakDownStringButton->property("offered").toBool(), breakdown);
    QCOMPARE(w.BreakDownStringButton->isVisibleTo(&w), breakdown);
    QCOMPARE(w.CheckothercorporaLeftbutton->property("offered").toBool(), other);
    QCOMPARE(w.CheckothercorporaLeftbutton->isVisibleTo(&w), other);
    QCOMPARE(int(w.lastsearchbutton), state);
    const Tsearchboxwords2 &r = *w.leftsearchrequest;
    QCOMPARE(r.searchcommand, command);
    QCOMPARE(r.searchtable, table);
    QCOMPARE(r.searchtype, type);
    QCOMPARE(r.searchdivider, divider);
    QCOMPARE(QList<int>(r.searchboxwordids.begin(), r.searchboxwordids.end()), ids);
    if (!command.isEmpty()) {
        QCOMPARE(r.searchstring, QStringLiteral("cat"));
        QVERIFY(r.searchboxdb.startsWith(QLatin1String("db:")));
        // The node comes from the answer, not from the box: in the allinone row it is "the big
        // cat" although "cat" was typed.
        QCOMPARE(r.searchnode, answer.leftnode);
    } else {
        // A failed check gives the buttons back and the box the focus, and never asks for lines.
        QVERIFY(w.LeftSideSearchBoxAdvGlowButton1->isEnabled());
        QVERIFY(w.RightSideSearchBoxAdvGlowButton1->isEnabled());
        QCOMPARE(QApplication::focusWidget(), w.LeftSideSearchBoxAdvEdit);
        // A failed check leaves no corpus in the request, so nothing later can take it for a
        // checked one.
        QCOMPARE(r.searchboxdb, QString());
        noconcordancefollows();
    }
    // The suggestions set may be open only if this answer brought a packet; a set left open would
    // show suggestions for another search.
    const bool suggestions = !answer.leftsuggestions.isEmpty();
    QCOMPARE(m_f->hub().AutoMWUClientDataSet.isOpen(), suggestions);
}

void TestTermCheck::twoBoxOutcomes_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("leftpanel");
    QTest::addColumn<QString>("rightpanel");
    // One column for both right buttons, breaking down and other corpora, as these rows offer them
    // together or not at all.
    QTest::addColumn<bool>("rightbuttons");
    QTest::addColumn<int>("leftmarker"); // marker length in the left box
    QTest::addColumn<int>("rightmarker");
    // Whether the right request still holds a command after the check as a whole has failed.
    QTest::addColumn<bool>("rightfilled");
    QTest::addColumn<QString>("right"); // the right box's text
    QTest::addColumn<bool>("focusleft");

    const QString check = QStringLiteral("Check spelling or other corpora");
    const QString notfound = QStringLiteral("This combination not found");
    // The right half matched as a word, so its command is kept although the left half ends the
    // check. Its own panel stays blank, and the marker and the focus go to the left box.
    QTest::addRow("left unknown, right found") << Answer{QStringLiteral(""),
                                                         QStringLiteral("dog"),
                                                         QStringLiteral(""),
                                                         QStringLiteral("idn:5"),
                                                         QStringLiteral("zzqxv"),
                                                         QStringLiteral(""),
                                                         {},
                                                         {}}
                                               << check << " " << false << 5 << 0 << true << "the big dog" << true;
    // The reported word is the whole right text, so the spelling is in question: no buttons, and
    // the marker covers all 5 letters.
    QTest::addRow("right word unknown") << Answer{QStringLiteral("cat"),
                                                  QStringLiteral(""),
                                                  QStringLiteral("idn:4"),
                                                  QStringLiteral(""),
                                                  QStringLiteral(""),
                                                  QStringLiteral("zzqxv"),
                                                  {},
                                                  {}}
                                        << " " << check << false << 0 << 5 << false << "zzqxv" << false;
    // Here the reported word is one of three. The message speaks of the combination and both
    // buttons are offered, while the marker still covers just the 3 letters of "big".
    QTest::addRow("right combination unknown") << Answer{QStringLiteral("cat"),
                                                         QStringLiteral(""),
                                                         QStringLiteral("idn:4"),
                                                         QStringLiteral(""),
                                                         QStringLiteral(""),
                                                         QStringLiteral("big"),
                                                         {},
                                                         {}}
                                               << " " << notfound << true << 0 << 3 << false << "the big dog" << false;
    // Differs from the left box, where the same outcome offers no look into other corpora: on the
    // right both buttons appear.
    QTest::addRow("right no summary") << Answer{QStringLiteral("cat"),
                                                QStringLiteral(""),
                                                QStringLiteral("idn:4"),
                                                QStringLiteral(""),
                                                QStringLiteral(""),
                                                QStringLiteral(""),
                                                {},
                                                suggestionspacket()}
                                      << " "
                                      << "No priming summary available.  Try with |, _ or *" << true << 0 << 0 << false
                                      << "the big dog" << false;
    QTest::addRow("right not found") << Answer{QStringLiteral("cat"),
                                               QStringLiteral(""),
                                               QStringLiteral("idn:4"),
                                               QStringLiteral(""),
                                               QStringLiteral(""),
                                               QStringLiteral(""),
                                               {},
                                               {}}
                                     << " " << notfound << true << 0 << 0 << false << "the big dog" << false;
    // A phrase match is dropped when the other half failed; a word match is kept.
    QTest::addRow("left unknown, right phrase found") << Answer{QStringLiteral(""),
                                                                QStringLiteral("big dog"),
                                                                QStringLiteral(""),
                                                                QStringLiteral("allinone:2,0,8,9"),
                                                                QStringLiteral("zzqxv"),
                                                                QStringLiteral(""),
                                                                {},
                                                                {}}
                                                      << check << " " << false << 5 << 0 << false << "big dog" << true;
}

void TestTermCheck::twoBoxOutcomes()
{
    QFETCH(Answer, answer);
    QFETCH(QString, leftpanel);
    QFETCH(QString, rightpanel);
    QFETCH(bool, rightbuttons);
    QFETCH(int, leftmarker);
    QFETCH(int, rightmarker);
    QFETCH(bool, rightfilled);
    QFETCH(QString, right);
    QFETCH(bool, focusleft);
    kvtest::MethodBehaviour b;
    b.answer = answer.list();
    m_f->server().setBehaviour(kMethod, b);

    TForm5 &w = m_f->window();
    // The left text follows from the row: with a left marker it must contain the word the answer
    // reports, or there would be nothing to mark.
    const QString left = leftmarker ? QStringLiteral("the zzqxv") : QStringLiteral("cat");
    // The flow keeps running. Since all rows fail, it has to stop by itself, which the last line
    // of the test confirms.
    search(left, right, false);
    waitidle();
    const QList<kvtest::ServerCall> calls = m_f->server().calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].inputs.value(2).toString(), calls[0].inputs.value(1).toString()); // one corpus
    QCOMPARE(calls[0].inputs.value(4).toString(), right);

    QCOMPARE(w.SearchWordsLeftPanelText->text(), leftpanel);
    QCOMPARE(w.SearchWordsRightPanelText->text(), rightpanel);
    QCOMPARE(w.RightBreakDownStringButton->property("offered").toBool(), rightbuttons);
    QCOMPARE(w.RightBreakDownStringButton->isVisibleTo(&w), rightbuttons);
    QCOMPARE(w.CheckOtherCorporaRightButton->property("offered").toBool(), rightbuttons);
    QCOMPARE(w.CheckOtherCorporaRightButton->isVisibleTo(&w), rightbuttons);
    QCOMPARE(w.LeftSideSearchBoxAdvEdit->errorMarkerLength(), leftmarker);
    QCOMPARE(w.RightSideSearchBoxAdvEdit->errorMarkerLength(), rightmarker);
    QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
    // Looks at the command alone; the row's right match is either kept there or dropped as a
    // whole.
    QCOMPARE(!w.rightsearchrequest->searchcommand.isEmpty(), rightfilled);
    QVERIFY(w.LeftSideSearchBoxAdvGlowButton1->isEnabled());
    QVERIFY(w.RightSideSearchBoxAdvGlowButton1->isEnabled());
    QCOMPARE(QApplication::focusWidget(),
             focusleft ? w.LeftSideSearchBoxAdvEdit : static_cast<QWidget *>(w.RightSideSearchBoxAdvEdit));
    noconcordancefollows();
}

// A match the server garbled is no word missing from the corpus: the check fails as a request
// does, told once, and nothing is offered or asked for.
void TestTermCheck::garbledMatchFailsTheRequest_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("right"); // the right box's text; empty: one box
    // The right node is filled only if there is a right match, and both error texts stay empty.
    // Apart from the garbled part the answer thus looks like a success, so the failure can come
    // from nothing else.
    auto answer = [](const QString &leftmatch, const QString &rightmatch) {
        return Answer{QStringLiteral("x"),
                      rightmatch.isEmpty() ? QString() : QStringLiteral("dog"),
                      leftmatch,
                      rightmatch,
                      QString(),
                      QString(),
                      {},
                      {}};
    };
    // Table and type are there but just one id. A phrase needs at least two, as in
    // "allinone:2,0,8,9", which twoBoxOutcomes_data uses as a readable answer.
    QTest::addRow("allinone too short") << answer(QStringLiteral("allinone:3,7,11"), {}) << "";
    QTest::addRow("allinone not a number") << answer(QStringLiteral("allinone:3,seven,11,12"), {}) << "";
    QTest::addRow("idn not a number") << answer(QStringLiteral("idn:cat"), {}) << "";
    QTest::addRow("right phrase answer too short")
        << answer(QStringLiteral("idn:4"), QStringLiteral("allinone:2,0,8")) << "big dog";
    // A readable right half does not rescue the check: the left half alone is enough to fail the
    // request.
    QTest::addRow("left phrase answer not a number, right found")
        << answer(QStringLiteral("allinone:2,0,x,9"), QStringLiteral("idn:5")) << "dog";
}

void TestTermCheck::garbledMatchFailsTheRequest()
{
    QFETCH(Answer, answer);
    QFETCH(QString, right);
    kvtest::MethodBehaviour b;
    b.answer = answer.list();
    m_f->server().setBehaviour(kMethod, b);
    TForm5 &w = m_f->window();
    // Set up before the search so that the report of the failure is collected here and can be
    // compared below.
    kvtest::ExpectedReports reports;
    {
        kv::ui::DialogScript script;
        // The dialog opens while waitidle() is waiting, so its answer has to be ready beforehand;
        // nobody else would close it.
        script.expectMessage(QStringLiteral("The request could not be completed."), kv::ui::Ok);
        search(QStringLiteral("cat"), right, false);
        waitidle();
        KV_CALL(kvtest::verifyprompts(script));
        // One dialog even when two halves were sent, and one report below: the failure is told
        // once in each place.
        QCOMPARE(script.prompts().size(), 1);
        QVERIFY2(script.prompts()[0].text.contains(QLatin1String("could not be read")),
                 qPrintable(script.prompts()[0].text));
    }
    const QStringList told = reports.messages();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].contains(QLatin1String("could not be read")), qPrintable(told[0]));
    // Blank panels show that the failure was not taken for a missing word, which would have put a
    // message there.
    for (QLabel *panel : {w.SearchWordsLeftPanelText, w.SearchWordsRightPanelText})
        QCOMPARE(panel->text(), QStringLiteral(" "));
    for (QPushButton *offered : {w.BreakDownStringButton, w.CheckothercorporaLeftbutton, w.RightBreakDownStringButton,
                                 w.CheckOtherCorporaRightButton})
        QVERIFY2(!offered->isVisibleTo(&w), qPrintable(offered->objectName()));
    QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
    QVERIFY(w.LeftSideSearchBoxAdvGlowButton1->isEnabled());
    QVERIFY(w.RightSideSearchBoxAdvGlowButton1->isEnabled());
    // The window must not stay on the waiting page, from which the user could not correct or
    // repeat the search.
    QVERIFY(w.MainOfficePager->activePage() != w.PleaseWaitTab);
    noconcordancefollows();
}

void TestTermCheck::compareCorpusMissingWord()
{
    TForm5 &w = m_f->window();
    kvtest::MethodBehaviour b;
    // The left half matches, and the right half reports two missing words, parted by \r\n. The
    // panel below names the first of them only.
    b.answer = Answer{
        QStringLiteral("cat"),
        QStringLiteral(""),
        QStringLiteral("idn:4"),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("cat\r\nsat"),
        {},
        {}}.list();
    m_f->server().setBehaviour(kMethod, b);
    w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.SearchCompareCorpusOfficePage);
    w.CompareCorpusAdvEdit2->setText(QStringLiteral("cat sat"));
    QTest::mouseClick(w.CompareCorpusAdvGlowButton16, Qt::LeftButton);
    waitidle();
    const QList<kvtest::ServerCall> calls = m_f->server().calls();
    QCOMPARE(calls.size(), 1);
    // One box serves both halves here, so the same text goes out twice, once for each corpus.
    QCOMPARE(calls[0].inputs.value(3).toString(), QStringLiteral("cat sat"));
    QCOMPARE(calls[0].inputs.value(4).toString(), QStringLiteral("cat sat"));
    QCOMPARE(w.CompareWordsRightPanelText->text(), QStringLiteral("cat not found in this corpus"));
    QCOMPARE(w.CompareWordsLeftPanelText->text(), QStringLiteral(" "));
    QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
}

void TestTermCheck::compareCorpusOutcomes_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("leftpanel");
    QTest::addColumn<QString>("rightpanel");
    QTest::addColumn<bool>("breakdown");
    QTest::addColumn<bool>("other");
    QTest::addColumn<int>("marker"); // position and length, -1 for none
    // True asks for the focus in the box; false means that the test does not look at the focus,
    // not that it must be elsewhere.
    QTest::addColumn<bool>("focusbox");

    const QString nosummary = QStringLiteral("No priming summary available.  Try with |, _ or *");
    const QString notfound = QStringLiteral("This combination not found");
    // The marker starts at 4, behind "the ". As in the search with one box, an unknown word offers
    // neither button.
    QTest::addRow("left unknown") << Answer{QStringLiteral(""),
                                            QStringLiteral(""),
                                            QStringLiteral(""),
                                            QStringLiteral(""),
                                            QStringLiteral("zzqxv"),
                                            QStringLiteral(""),
                                            {},
                                            {}}
                                  << "the zzqxv"
                                  << "Check spelling or other corpora"
                                  << " " << false << false << 4 << true;
    QTest::addRow("left no summary") << Answer{QStringLiteral(""),  QStringLiteral(""),
                                               QStringLiteral(""),  QStringLiteral(""),
                                               QStringLiteral(""),  QStringLiteral(""),
                                               suggestionspacket(), {}}
                                     << "the cat" << nosummary << " " << true << false << -1 << true;
    // An answer with nothing in it: no match, no reported word and no suggestions, which reads as
    // a combination not found.
    QTest::addRow("left not found") << Answer{} << "the cat" << notfound << " " << true << true << -1 << true;
    // Not let through to a request without a command: the check ends with its reason.
    QTest::addRow("right no summary") << Answer{QStringLiteral("cat"),
                                                QStringLiteral(""),
                                                QStringLiteral("idn:4"),
                                                QStringLiteral(""),
                                                QStringLiteral(""),
                                                QStringLiteral(""),
                                                {},
                                                suggestionspacket()}
                                      << "the cat"
                                      << " " << nosummary << false << false << -1 << false;
    // When the right corpus is the one that lacks the combination, the message moves to the right
    // panel and no button is offered, unlike the row above for the left corpus.
    QTest::addRow("right not found") << Answer{QStringLiteral("cat"),
                                               QStringLiteral(""),
                                               QStringLiteral("idn:4"),
                                               QStringLiteral(""),
                                               QStringLiteral(""),
                                               QStringLiteral(""),
                                               {},
                                               {}}
                                     << "the cat"
                                     << " " << notfound << false << false << -1 << false;
}

void TestTermCheck::compareCorpusOutcomes()
{
    QFETCH(Answer, answer);
    QFETCH(QString, query);
    QFETCH(QString, leftpanel);
    QFETCH(QString, rightpanel);
    QFETCH(bool, breakdown);
    QFETCH(bool, other);
    QFETCH(int, marker);
    QFETCH(bool, focusbox);
    kvtest::MethodBehaviour b;
    b.answer = answer.list();
    m_f->server().setBehaviour(kMethod, b);

    TForm5 &w = m_f->window();
    w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.SearchCompareCorpusOfficePage);
    w.CompareCorpusAdvEdit2->setText(query);
    QTest::mouseClick(w.CompareCorpusAdvGlowButton16, Qt::LeftButton);
    waitidle();
    const QList<kvtest::ServerCall> calls = m_f->server().calls();
    QCOMPARE(calls.size(), 1);
    // This is what sets the page apart from the two search boxes, where both halves go to one
    // corpus, as twoBoxOutcomes checks.
    QVERIFY(calls[0].inputs.value(2).toString() != calls[0].inputs.value(1).toString()); // two corpora

    screenshot(QStringLiteral("compare_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    QCOMPARE(w.CompareWordsLeftPanelText->text(), leftpanel);
    QCOMPARE(w.CompareWordsRightPanelText->text(), rightpanel);
    QCOMPARE(w.CompareBreakDownStringButton->property("offered").toBool(), breakdown);
    QCOMPARE(w.CompareBreakDownStringButton->isVisibleTo(&w), breakdown);
    QCOMPARE(w.CompareCorpusCheckOtherAdvGlowButton16->property("offered").toBool(), other);
    QCOMPARE(w.CompareCorpusCheckOtherAdvGlowButton16->isVisibleTo(&w), other);
    // The 5 is the length of "zzqxv", the one word marked in these rows. Without a marker the
    // length is 0, and the position is then not compared.
    QCOMPARE(w.CompareCorpusAdvEdit2->errorMarkerLength(), marker < 0 ? 0 : 5);
    if (marker >= 0)
        QCOMPARE(w.CompareCorpusAdvEdit2->errorMarkerPosition(), marker);
    if (focusbox)
        QCOMPARE(QApplication::focusWidget(), w.CompareCorpusAdvEdit2);
    // Only suggestions for the left half open the set. In the "right no summary" row a packet
    // arrives too, but it belongs to the right half and the set stays closed.
    QCOMPARE(m_f->hub().AutoMWUClientDataSet.isOpen(), !answer.leftsuggestions.isEmpty());
    QVERIFY(w.CompareCorpusAdvGlowButton16->isEnabled());
    // All rows fail, so the right request must not be left with a command that a later step could
    // send.
    QVERIFY(w.rightsearchrequest->searchcommand.isEmpty());
    noconcordancefollows();
}

// A suggestions table that is no data packet ends the check quietly: nothing half loaded,
// nothing asked for, the buttons back.
void TestTermCheck::damagedSuggestionsEndTheCheck()
{
    TForm5 &w = m_f->window();
    kvtest::MethodBehaviour b;
    // The bytes stand where the left suggestions belong. With no match and no reported word, the
    // answer would otherwise read as "no summary", so the client does try to load them.
    b.answer = Answer{
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral(""),
        QByteArray("not a data packet"),
        {}}.list();
    m_f->server().setBehaviour(kMethod, b);
    kv::ui::DialogScript script;
    script.expectMessage(QStringLiteral("The request could not be completed."), kv::ui::Ok);
    kvtest::ExpectedReports reports;
    search(QStringLiteral("the cat"), {}, false);
    waitidle();
    // Waits for the message box itself, so the count below does not depend on whether the box or
    // the end of the thread comes first.
    KV_TRY_VERIFY(script.unmetExpectations().isEmpty());
    QCOMPARE(script.prompts().size(), 1);
    // The report names the thread and the part of the answer that failed. The text is 17 bytes
    // long, shorter than the header, so the loader gives up before reading any field.
    QCOMPARE(reports.messages(),
             QStringList{QStringLiteral("LexiconSeveralLookup4: The word check's suggestions: Damaged data packet: 17 "
                                        "bytes are too few for the 24-byte header")});
    QVERIFY(!m_f->hub().AutoMWUClientDataSet.isOpen());
    // Neither "no summary" nor "not found" may appear, as an unreadable answer says nothing about
    // the words.
    QCOMPARE(w.SearchWordsLeftPanelText->text(), QStringLiteral(" "));
    QVERIFY(w.LeftSideSearchBoxAdvGlowButton1->isEnabled());
    QVERIFY(w.RightSideSearchBoxAdvGlowButton1->isEnabled());
    noconcordancefollows();
    QCOMPARE(w.ConnectionStatus, quint8(2)); // no connection failure: no dialog
}

void TestTermCheck::diyComparisonCheck_data()
{
    // state is where the request machine stands afterwards: at the DIY request step after a match,
    // at 0 after either kind of failure.
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("state");
    QTest::addRow("found") << Answer{QStringLiteral("cat"),
                                     QStringLiteral(""),
                                     QStringLiteral("idn:4"),
                                     QStringLiteral(""),
                                     QStringLiteral(""),
                                     QStringLiteral(""),
                                     {},
                                     {}}
                           << int(lsmDIYCompareWithOnlineCorpusStep3Request);
    QTest::addRow("no summary") << Answer{QStringLiteral(""),  QStringLiteral(""),
                                          QStringLiteral(""),  QStringLiteral(""),
                                          QStringLiteral(""),  QStringLiteral(""),
                                          suggestionspacket(), {}}
                                << 0;
    QTest::addRow("unknown word") << Answer{QStringLiteral(""),
                                            QStringLiteral(""),
                                            QStringLiteral(""),
                                            QStringLiteral(""),
                                            QStringLiteral("cat"),
                                            QStringLiteral(""),
                                            {},
                                            {}}
                                  << 0;
}

// The DIY corpus compared with an online corpus checks its word the same way, started by the
// request machine's DIY step; its outcomes belong to the DIY page, not to the search boxes.
void TestTermCheck::diyComparisonCheck()
{
    QFETCH(Answer, answer);
    QFETCH(int, state);
    kvtest::MethodBehaviour b;
    b.answer = answer.list();
    m_f->server().setBehaviour(kMethod, b);

    TForm5 &w = m_f->window();
    // The search box gets the same word and its button is disabled on purpose: a marker wrongly
    // set in the box, or the button being enabled again, can then be seen.
    w.LeftSideSearchBoxAdvEdit->setText(QStringLiteral("cat"));
    w.LeftSideSearchBoxAdvGlowButton1->setEnabled(false);
    // The test puts the machine where its DIY step would have left it, because the outcome is
    // handled according to this state. The busy flag is set by hand too, as no click does it here.
    w.lastsearchbutton = lsmDIYCompareWithOnlineCorpusStep2Lookup;
    w.performinglookup = true;
    // The thread is created but not yet running, so its inputs can be filled in without a race.
    // They have to be complete before startfromholder() lets it go.
    LexiconSeveralLookup4 &t = createsuspended(thelexiconseverallookup4);
    t.theleftdb = QStringLiteral("db:diycompare");
    t.theleftstring = t.theleftwords = QStringLiteral("cat");
    startfromholder(thelexiconseverallookup4);
    waitidle();

    QCOMPARE(int(w.lastsearchbutton), state);
    // The corpus name is carried over into the request after a match and must not be found there
    // after a failure.
    QCOMPARE(w.leftsearchrequest->searchboxdb, state == 0 ? QString() : QStringLiteral("db:diycompare"));
    QCOMPARE(w.SearchWordsLeftPanelText->text(), QStringLiteral(" "));
    QCOMPARE(w.LeftSideSearchBoxAdvEdit->errorMarkerLength(), 0);
    QVERIFY(!m_f->hub().AutoMWUClientDataSet.isOpen()); // no suggestions for the DIY box
    // After a match the flow goes on, so the button stays disabled; after a failure it is given
    // back.
    QCOMPARE(w.LeftSideSearchBoxAdvGlowButton1->isEnabled(), state == 0);
}

void TestTermCheck::serverErrorShowsOnlyTheDialog()
{
    TForm5 &w = m_f->window();
    kvtest::MethodBehaviour b;
    // The server answers the call with an error instead of values, so no outcome of the check
    // exists to be shown.
    b.exceptionText = QStringLiteral("lexicon table locked");
    m_f->server().setBehaviour(kMethod, b);
    {
        kv::ui::DialogScript script;
        // Prepared before the search: the dialog opens as soon as the error arrives, and the
        // script answers it by connecting to the loopback server again.
        script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
        search(QStringLiteral("house"));
        KV_TRY_VERIFY(script.unmetExpectations().isEmpty());
        // The connection comes back only after the dialog has been answered, so the state is
        // waited for and not read at once.
        KV_TRY_COMPARE(w.ConnectionStatus, quint8(2));
        KV_CALL(kvtest::verifyprompts(script));
        QCOMPARE(script.prompts().size(), 1); // the dialog, and no message of the term check's own
    }
    // Without this reset the user would be connected again but stuck, with the window still taking
    // the check for running.
    QVERIFY(!w.performinglookup);
    QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
    QCOMPARE(w.SearchWordsLeftPanelText->text(), QStringLiteral(" "));
    // The reset does not give the buttons back; the term check's error path does.
    QVERIFY(w.LeftSideSearchBoxAdvGlowButton1->isEnabled());
    QVERIFY(w.RightSideSearchBoxAdvGlowButton1->isEnabled());

    // Reconnected: the same search, untouched in its box, goes out again with a click.
    m_f->server().clearBehaviour(kMethod);
    // Starts the count again, so that the single call found below is the repeated search and not
    // the failed one.
    m_f->server().clearCalls();
    QCOMPARE(w.LeftSideSearchBoxAdvEdit->text(), QStringLiteral("house"));
    // Clicked here and not through search(), which would type the text anew and hide it if the box
    // had lost it.
    QTest::mouseClick(w.LeftSideSearchBoxAdvGlowButton1, Qt::LeftButton);
    // Keeps the flow at the checked state, as search() does by default, so that it can be compared
    // below.
    w.SearchrequestTimer1->setEnabled(false);
    waitidle();
    QCOMPARE(m_f->server().callCount(kMethod), 1);
    QCOMPARE(m_f->server().calls().value(0).inputs.value(3).toString(), QStringLiteral("house"));
    QCOMPARE(w.lastsearchbutton, lsmMainSearchTabLeftStep3SearchTermChecked5);
    QCOMPARE(w.leftsearchrequest->searchstring, QStringLiteral("house"));
}

void TestTermCheck::connectionFailureStopsTheCheck()
{
    TForm5 &w = m_f->window();
    // The connection now points at a port nobody listens on: it cannot be opened for the check.
    m_f->hub().SQLConnection1.setParam(QStringLiteral("Port"), QString::number(closedPort()));
    kv::ui::DialogScript script;
    // The answer for the failure dialog has to be ready before the search. Working offline leaves
    // this window unfit for reuse, and the next init() sees that and builds a new one.
    answerworkoffline(script);
    search(QStringLiteral("cat"));
    // The dialog is waited for first and the end of the thread after it, so the checks below see
    // the state after the user's choice.
    KV_TRY_VERIFY(script.unmetExpectations().isEmpty());
    waitidle();
    // The request never reached the server, which sets this case apart from an error that the
    // server itself raised.
    QCOMPARE(m_f->server().callCount(kMethod), 0);
    QCOMPARE(w.SearchWordsLeftPanelText->text(), QStringLiteral(" ")); // no "not found" for a check never made
    // The machine has to be at rest and the button usable again, even though no answer arrived to
    // end the check in the usual way.
    QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
    QVERIFY(w.LeftSideSearchBoxAdvGlowButton1->isEnabled());
    KV_CALL(kvtest::verifyprompts(script));
}

KV_WINDOW_TEST_MAIN(TestTermCheck)
#include "tst_termcheck.moc"
