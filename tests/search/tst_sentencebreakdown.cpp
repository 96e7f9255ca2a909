// The "String Break down" page through the real main window against the loopback server's
// Brown corpus: what is sent, the words and combinations shown, the pick rule and "Highlight".

#include "checks.h"
#include "onlinewindow.h"
#include "suggestionmodel.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "requestthread.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"
#include "ui/timer.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using kv::dataset::DataSet;

namespace {

// Follows a string through the break-down page: the text of AdvEdit2 is split into items and sent
// in one call, the words found fill DBAdvSmoothListBox8, the chosen word fills DBAdvSmoothListBox6
// with combinations, and a chosen combination fetches suggestions for searching or comparing. The
// tests compare the calls recorded by the loopback server, the captions shown and the data sets on
// Form2 with counts taken from the corpus itself. init() selects the corpus, opens the page and
// empties the call record. Much of the work runs on timers and request threads, so waitidle() has
// to come before results are read.
const QString kFreqs = QStringLiteral("getfreqsofwords3");

// Keeps the calls in the order they were recorded. A name with an "L" added counts as the same
// method, so "getfreqsofwords3L" is found too, while other longer names are not.
QList<kvtest::ServerCall> callsof(const kvtest::CorpusServer &server, const QString &method)
{
    QList<kvtest::ServerCall> found;
    for (const kvtest::ServerCall &c : server.calls())
        if (c.method == method || c.method == method + u'L')
            found << c;
    return found;
}

// Captions in row order, so comparing the result checks number, order and wording together.
QStringList captions(const kv::ui::SmoothListBox *list)
{
    QStringList c;
    for (int i = 0; i < list->itemCount(); ++i)
        c << list->itemCaption(i);
    return c;
}

// Emits the click signal without a mouse event, so Qt does not change the check state itself and a
// toggle can come only from the page's handler. The index must exist, since item() returns null
// outside the list.
void clickitem(kv::ui::SmoothListBox *list, int index)
{
    QListWidget *l = list->listWidget();
    emit l->itemClicked(l->item(index));
}

} // namespace

class TestSentenceBreakdown : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void breakDownSendsTheItems();
    void longStringSendsAtMost199Items();
    void fifteenCombinationsWithTheServersCounts();
    void combinationsUseOnlyTheFourPlacesAfter();
    void suggestionsThePickRuleAndSearch();
    void sideButtonBreaksTheBoxDown();
    void highlightPreparesItsRequest();

private:
    // This and server() dereference m_f, so they can be used only between init() and cleanup().
    TForm5 &w() const { return m_f->window(); }
    kvtest::CorpusServer &server() const { return m_f->server(); }
    void breakdown(const QString &text);
    void waitidle() const;

    std::unique_ptr<OnlineWindowFixture> m_f;
    // The name as the corpus combo box shows it, used to select the corpus and to build the title
    // expected by the highlight test.
    QString m_brown;
};

void TestSentenceBreakdown::initTestCase()
{
    loopbackserver(true);
}

void TestSentenceBreakdown::init()
{
    // init() runs before each test function, so a skip here passes over that function and leaves
    // the window unbuilt.
    if (!loopbackserver(true).brownCorpus())
        QSKIP("The Brown corpus is not installed");
    m_brown = browndisplayname(loopbackserver(true));
    // Destroys an old window before the new one is built. The assignment alone would create the
    // second while the first still exists.
    m_f.reset();
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    w().resize(1400, 900);
    const int item = w().DBAdvSmoothComboBox1->findText(m_brown, Qt::MatchExactly);
    // findText() gives -1 when the name is missing, and selecting that index would leave no corpus
    // chosen.
    QVERIFY(item >= 0);
    w().DBAdvSmoothComboBox1->setCurrentIndex(item);
    w().DBAdvSmoothComboBox1CloseUp();
    KV_TRY_VERIFY(!w().performingthirdlookup);
    OnlineWindowFixture::waitatrest();
    QVERIFY(w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().SentenceBreakdownTab));
    QVERIFY(w().SearchWordsorTagsAdvOfficePager1->isTabVisible(
        w().SearchWordsorTagsAdvOfficePager1->indexOf(w().SentenceBreakdownTab)));
    // Drops the calls made while the window opened and the corpus was chosen, so the tests can
    // count from zero.
    server().clearCalls();
}

void TestSentenceBreakdown::cleanup()
{
    // Clears the error reporter, so one set during a test is not carried into the next.
    kv::system::setErrorReporter({});
    m_f.reset();
}

// Idle means both lookup flags down, no request thread left and both timers stopped. The timers
// matter because a request that is still waiting for its timer shows in neither the flags nor the
// thread count.
void TestSentenceBreakdown::waitidle() const
{
    KV_TRY_VERIFY(!w().performinglookup && !w().performingsecondarylookup && RequestThread::count() == 0 &&
                  !w().SelectfirststringbreakdownitemTimer1->enabled() && !w().KeyPressTimer1->enabled());
}

// Uses a real mouse click, which has no effect on a disabled button, so the last check also makes
// sure that the next break-down can start.
void TestSentenceBreakdown::breakdown(const QString &text)
{
    w().AdvEdit2->setText(text);
    QTest::mouseClick(w().BreakDownButton, Qt::LeftButton);
    KV_CALL(waitidle());
    QVERIFY(w().BreakDownButton->isEnabled());
}

void TestSentenceBreakdown::breakDownSendsTheItems()
{
    KV_CALL(breakdown(QStringLiteral("Is it? The jury, said he. qqzx")));
    const QList<kvtest::ServerCall> calls = callsof(server(), kFreqs);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].inputs.at(1).toString(), QStringLiteral("db:brown"));
    // The items are in lower case, the comma is an item of its own, and the question mark and full
    // stop are left out. Every item ends with a line break, the last one too.
    QCOMPARE(calls[0].inputs.at(2).toString(),
             QStringLiteral("is\r\nit\r\nthe\r\njury\r\n,\r\nsaid\r\nhe\r\nqqzx\r\n"));
    // The words the corpus has, with its counts; the first is chosen at once.
    const kvtest::Corpus &brown = *server().brownCorpus();
    // Neither the comma nor "qqzx" is expected here, so eight items sent give six rows. The counts
    // come from the corpus object and not from the server's answer.
    QStringList expected;
    for (const char *word : {"is", "it", "the", "jury", "said", "he"})
        expected << QStringLiteral("%1  (%2)").arg(QLatin1String(word)).arg(brown.frequency(QLatin1String(word)));
    QCOMPARE(captions(w().DBAdvSmoothListBox8), expected);
    QCOMPARE(w().DBAdvSmoothListBox8->listWidget()->currentRow(), 0);
    QVERIFY(w().DBAdvSmoothListBox6->itemCount() > 1);
    QCOMPARE(w().DBAdvSmoothListBox6->itemCaption(0), QStringLiteral("is"));
    // The unknown word carries the box's marker.
    QCOMPARE(w().AdvEdit2->errorMarkerPosition(), 26);
    QCOMPARE(w().AdvEdit2->errorMarkerLength(), 4);
    // An empty box sends nothing.
    w().AdvEdit2->clear();
    // Calls the handler directly. The total of calls must stay at the one made above.
    w().BreakDownButtonClick(w().BreakDownButton);
    QVERIFY(!w().performinglookup);
    QCOMPARE(callsof(server(), kFreqs).size(), 1);
}

void TestSentenceBreakdown::longStringSendsAtMost199Items()
{
    QStringList words;
    for (int i = 0; i < 250; ++i)
        words << QStringLiteral("the");
    KV_CALL(breakdown(words.join(u' ')));
    // value() gives an empty default when no call was recorded, so the count below then fails as 0
    // instead of reading past the list.
    const QString sent = callsof(server(), kFreqs).value(0).inputs.value(2).toString();
    // Each item brings one line break, so counting them counts the items: 199 of the 250 words.
    QCOMPARE(sent.count(QStringLiteral("\r\n")), 199);
}

void TestSentenceBreakdown::fifteenCombinationsWithTheServersCounts()
{
    KV_CALL(breakdown(QStringLiteral("he said the jury was right")));
    w().DBAdvSmoothListBox8->listWidget()->setCurrentRow(1); // "said", four words after it
    const DataSet &combinations = Form2->BrokenDownSentenceSuggestionsClientDataSet1;
    QCOMPARE(combinations.recordCount(), 15);
    const QStringList shown = captions(w().DBAdvSmoothListBox6);
    QCOMPARE(shown.size(), 15);
    QCOMPARE(shown.first(), QStringLiteral("said"));
    QCOMPARE(shown.last(), QStringLiteral("said the jury was right"));
    DataSet &c = Form2->BrokenDownSentenceSuggestionsClientDataSet1;
    const kvtest::Corpus &brown = *server().brownCorpus();
    // One true for each text of the corpus, so phrases are counted over the whole of it.
    const QList<bool> all(brown.texts().size(), true);
    int sevens = 0;
    for (c.first(); !c.eof(); c.next()) {
        const QString text = c.fieldByName(QStringLiteral("TheWordorMWU")).asString();
        sevens += c.fieldByName(QStringLiteral("TheOrder")).asInteger() == 7 ? 1 : 0;
        // A record with a single word is expected to hold 1, not the word's corpus frequency.
        // Phrases hold their real count.
        const int n = c.fieldByName(QStringLiteral("ISMWU")).asBoolean() ? kvtest::phraseCount(brown, all, text) : 1;
        if (n > 0)
            QCOMPARE(c.fieldByName(QStringLiteral("cb_freq")).asInteger(), n);
        else
            QVERIFY2(c.fieldByName(QStringLiteral("cb_freq")).isNull(), qPrintable(text)); // not found: no count
    }
    // Two records share the order value 7, so TheOrder cannot serve as a unique key.
    QCOMPARE(sevens, 2);
    // The last word: only itself, counted once.
    w().DBAdvSmoothListBox8->listWidget()->setCurrentRow(5);
    QCOMPARE(captions(w().DBAdvSmoothListBox6), QStringList{QStringLiteral("right")});
    // c refers to the data set itself, which the new selection has refilled, so it has to be put
    // on its first record before reading.
    c.first();
    QCOMPARE(c.fieldByName(QStringLiteral("cb_freq")).asInteger(), 1);
}

void TestSentenceBreakdown::combinationsUseOnlyTheFourPlacesAfter()
{
    // A words packet out of order, with a place twice and one far away.
    DataSet words;
    // The field order must match the values passed to appendRecord() below: place, word, count.
    words.fieldDefs() << kv::dataset::FieldDef(QStringLiteral("word_order"), kv::dataset::FieldType::Int32)
                      << kv::dataset::FieldDef(QStringLiteral("themwu"), kv::dataset::FieldType::String, 255)
                      << kv::dataset::FieldDef(QStringLiteral("cb_freq"), kv::dataset::FieldType::Int32);
    words.createDataSet();
    for (const auto &[order, word] : std::initializer_list<std::pair<int, const char *>>{
             {5, "a"}, {5, "again"}, {1, "before"}, {7, "c"}, {6, "b"}, {20, "far"}, {8, "d"}})
        words.appendRecord({order, QString::fromLatin1(word), 1});
    DataSet &table = Form2->SentenceBreakdownClientDataSet1;
    // Loads the packet straight into the table behind the word list, without a request to the
    // server.
    table.setData(words.data());
    // QListWidget reports a change only when the row differs. Going through -1 makes the choice of
    // row 0 a change even if it was current already.
    w().DBAdvSmoothListBox8->listWidget()->setCurrentRow(-1);
    w().DBAdvSmoothListBox8->listWidget()->setCurrentRow(0);
    // Only b (6) and c (7) join a (5): "again" has the same place, "before" an earlier one, and
    // "far" is fifteen places on. "d" has place 8 but was appended six rows after "a". Two dots
    // stand for a word left out, here b between a and c.
    QCOMPARE(captions(w().DBAdvSmoothListBox6), (QStringList{QStringLiteral("a"), QStringLiteral("a b"),
                                                             QStringLiteral("a .. c"), QStringLiteral("a b c")}));
}

void TestSentenceBreakdown::suggestionsThePickRuleAndSearch()
{
    KV_CALL(breakdown(QStringLiteral("the jury said")));
    // Removes the break-down's own calls, so the suggestions request is counted alone.
    server().clearCalls();
    // The combination "the jury": its suggestions, asked for by the timer.
    w().DBAdvSmoothListBox6->listWidget()->setCurrentRow(1);
    QCOMPARE(w().DBAdvSmoothListBox6->itemCaption(1), QStringLiteral("the jury"));
    // Choosing a row starts only the timer. Seeing it run proves that the wait below covers a
    // request still to be sent.
    QVERIFY(w().KeyPressTimer1->enabled());
    KV_CALL(waitidle());
    const QList<kvtest::ServerCall> calls = callsof(server(), QStringLiteral("getallsuggestionsV3"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].inputs.at(2).toString(), QStringLiteral("jury"));     // the last word
    QCOMPARE(calls[0].inputs.at(3).toString(), QStringLiteral("the jury")); // the caption
    QCOMPARE(calls[0].inputs.at(4).toInt(), 4);
    QCOMPARE(calls[0].inputs.at(8).toInt(), 8);
    kv::ui::SmoothListBox *stems = w().DBAdvSmoothListBox13;
    kv::ui::SmoothListBox *others = w().DBAdvSmoothListBox9;
    QCOMPARE(stems->itemCount(), 1);
    QVERIFY(stems->itemCaption(0).startsWith(QStringLiteral("the jury (")));
    QVERIFY(others->itemCount() >= 2);
    QVERIFY(w().NoSentenceBreakdownSuggestionsLabel->isHidden());

    // Three checks in turn keep the last two: Compare.
    clickitem(stems, 0);
    QVERIFY(w().SentenceBreakdownOneSearchAdvGlowButton->isEnabled());
    clickitem(others, 0);
    clickitem(others, 1);
    // The oldest pick goes although it is in the other list, so the rule counts both lists
    // together.
    QVERIFY(!stems->itemChecked(0));
    QVERIFY(others->itemChecked(0) && others->itemChecked(1));
    QVERIFY(w().SentenceBreakdownCompareButtonAdvGlowButton->isEnabled());
    QVERIFY(!w().SentenceBreakdownOneSearchAdvGlowButton->isEnabled());
    // Unchecking one leaves one: Search; the next check then clears every other.
    clickitem(others, 0);
    QVERIFY(w().SentenceBreakdownOneSearchAdvGlowButton->isEnabled());
    // One pick is left, as after the very first click, yet this second check does not make a pair:
    // having just come down from two, the page starts over with the new pick.
    clickitem(stems, 0);
    QVERIFY(stems->itemChecked(0));
    QVERIFY(!others->itemChecked(1));
    QVERIFY(w().SentenceBreakdownOneSearchAdvGlowButton->isEnabled());

    // A click on the check box itself toggles once: it is a click on the item too.
    QListWidgetItem *first = stems->listWidget()->item(0);
    // On a real click the widget changes the state before it reports the click. A handler that
    // simply toggled would check the item again.
    first->setCheckState(Qt::Unchecked); // the check box's own toggle
    emit stems->listWidget()->itemClicked(first);
    QVERIFY(!stems->itemChecked(0));
    QVERIFY(!w().SentenceBreakdownOneSearchAdvGlowButton->isEnabled());
    clickitem(stems, 0);
    QVERIFY(stems->itemChecked(0));

    // Search: the pick goes to the left box and the words page searches it.
    QTest::mouseClick(w().SentenceBreakdownOneSearchAdvGlowButton, Qt::LeftButton);
    // The box gets the bare phrase, without the count in brackets that follows it in the caption.
    QCOMPARE(w().LeftSideSearchBoxAdvEdit->text(), QStringLiteral("the jury"));
    QCOMPARE(w().SearchWordsorTagsAdvOfficePager1->activePage(), w().SearchWordsOfficePage);
    KV_TRY_VERIFY(server().callCount(QStringLiteral("checklexiconforseveralwords4")) > 0);
    OnlineWindowFixture::waitatrest();
}

void TestSentenceBreakdown::sideButtonBreaksTheBoxDown()
{
    w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().SearchWordsOfficePage);
    w().LeftSideSearchBoxAdvEdit->setText(QStringLiteral("he said _ the * jury | was right"));
    // Brings the button up first, since the check and the mouse click below need it visible.
    w().offersearchhelperbutton(w().BreakDownStringButton);
    QVERIFY(w().BreakDownStringButton->isVisible());
    QTest::mouseClick(w().BreakDownStringButton, Qt::LeftButton);
    QCOMPARE(w().SearchWordsorTagsAdvOfficePager1->activePage(), w().SentenceBreakdownTab);
    // The signs "_", "*" and "|" are dropped together with their extra spaces, leaving the six
    // words separated by single ones.
    QCOMPARE(w().AdvEdit2->text(), QStringLiteral("he said the jury was right"));
    KV_CALL(waitidle());
    // The one click has copied the text, changed the page and sent the request, with no press of
    // BreakDownButton.
    QCOMPARE(callsof(server(), kFreqs).size(), 1);
    // Enter in the box breaks it down too.
    QTest::keyClick(w().AdvEdit2, Qt::Key_Return);
    KV_CALL(waitidle());
    // The text has not changed since the first request, yet a second is sent: Enter does not reuse
    // the earlier answer.
    QCOMPARE(callsof(server(), kFreqs).size(), 2);
}

void TestSentenceBreakdown::highlightPreparesItsRequest()
{
    w().AdvEdit2->setText(QStringLiteral("Is it? The jury, said he."));
    // With no sender the same handler takes the highlight path: it fills highlightrequest and
    // opens the progress page, and getfreqsofwords3 is not called, as the end of the test
    // confirms.
    w().BreakDownButtonClick(nullptr);
    const auto &r = w().highlightrequest;
    QCOMPARE(r.diyrequesttype, 11);
    QCOMPARE(r.thetooltype, 99);
    QCOMPARE(r.thetooldisplay, QStringLiteral("MWUs in string compared against ") + m_brown);
    QCOMPARE(r.thedb, QStringLiteral("db:brown"));
    QCOMPARE(w().MainOfficePager->activePage(), w().ProgressTabAdvOfficePage);
    QCOMPARE(w().ProgressTabLabel->text(), QStringLiteral("Getting MWU Scores for String Break Down"));
    QVERIFY(w().CancelWordlistButton->isEnabled());
    DataSet items;
    // The item list travels as a data packet, so it is loaded into a local data set to be read.
    items.setData(r.theitemlist);
    QStringList forms;
    int n = 0;
    for (items.first(); !items.eof(); items.next()) {
        // Everything counts as sentence 1, although the string holds two, and the words are
        // numbered from 1 without gaps across both.
        QCOMPARE(items.fieldByName(QStringLiteral("sentencenum")).asInteger(), 1);
        QCOMPARE(items.fieldByName(QStringLiteral("wordnum")).asInteger(), ++n);
        forms << items.fieldByName(QStringLiteral("lex_form")).asString();
    }
    QCOMPARE(forms,
             (QStringList{QStringLiteral("is"), QStringLiteral("it"), QStringLiteral("the"), QStringLiteral("jury"),
                          QStringLiteral(","), QStringLiteral("said"), QStringLiteral("he")}));
    QVERIFY(!Form2->DIYCorpusWordsClientDataSet2.isOpen());
    // The batch request scores those items against the corpus and ends on its result page.
    KV_TRY_VERIFY(RequestThread::count() == 0 && !w().performinglookup);
    const QList<kvtest::ServerCall> batches = callsof(server(), QStringLiteral("getmwuforasentence"));
    QCOMPARE(batches.size(), 1);
    QCOMPARE(batches.first().inputs[1].toString(), QStringLiteral("db:brown"));
    QVERIFY(callsof(server(), kFreqs).isEmpty());
    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().SearchTab);
}

KV_WINDOW_TEST_MAIN(TestSentenceBreakdown)
#include "tst_sentencebreakdown.moc"
