// Typing-time suggestions through the real main window against the loopback server's Brown
// corpus: when a lookup is asked, what it sends, what the lists show and which word is marked.

#include "checks.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "requestthread.h"

#include "dataset/dataset.h"

using kv::dataset::DataSet;
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/dblistbox.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"
#include "ui/timer.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

const QString kSuggest = QStringLiteral("getallsuggestionsV3");

QList<kvtest::ServerCall> suggestioncalls(const kvtest::CorpusServer &server)
{
    QList<kvtest::ServerCall> found;
    for (const kvtest::ServerCall &c : server.calls())
        if (c.method == kSuggest || c.method == kSuggest + u'L')
            found << c;
    return found;
}

QStringList captions(const kv::ui::SmoothListBox *list)
{
    QStringList c;
    for (int i = 0; i < list->itemCount(); ++i)
        c << list->itemCaption(i);
    return c;
}

} // namespace

class TestSuggestions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneLookupAfterTypingPauses();
    void keysPostponeTheLookup();
    void nothingToAsk_data();
    void nothingToAsk();
    void f3AsksAtOnceForMore();
    void unknownWordsAreMarked();
    void answerAfterASearchStartedIsDropped();
    void clicksPutTheSuggestionIntoItsBox();
    void labelSuggestions();

private:
    TForm5 &w() const { return m_f->window(); }
    kvtest::CorpusServer &server() const { return m_f->server(); }
    // Types text into the box as keys, with the box focused, on the page it belongs to.
    void type(kv::ui::AdvEdit *box, const QString &text);
    void waitforlookup();

    std::unique_ptr<OnlineWindowFixture> m_f;
    QString m_brown;
};

void TestSuggestions::initTestCase()
{
    loopbackserver(true);
}

void TestSuggestions::init()
{
    if (!loopbackserver(true).brownCorpus())
        QSKIP("The Brown corpus is not installed");
    m_brown = browndisplayname(loopbackserver(true));
    m_f.reset(); // a failed start leaves no window behind for the next test to meet
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    w().resize(1400, 900);
    const int item = w().DBAdvSmoothComboBox1->findText(m_brown, Qt::MatchExactly);
    QVERIFY(item >= 0);
    w().DBAdvSmoothComboBox1->setCurrentIndex(item);
    w().DBAdvSmoothComboBox1CloseUp();
    KV_TRY_VERIFY(!w().performingthirdlookup);
    OnlineWindowFixture::waitatrest();
    w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().SearchWordsOfficePage);
    w().activateWindow();
    server().clearCalls();
}

void TestSuggestions::cleanup()
{
    kv::system::setErrorReporter({});
    m_f.reset();
}

void TestSuggestions::type(kv::ui::AdvEdit *box, const QString &text)
{
    box->setFocus();
    KV_TRY_COMPARE(QApplication::focusWidget(), box);
    QTest::keyClicks(box, text);
}

void TestSuggestions::waitforlookup()
{
    KV_TRY_VERIFY(!w().KeyPressTimer1->enabled() && !w().performingsecondarylookup);
}

void TestSuggestions::oneLookupAfterTypingPauses()
{
    type(w().LeftSideSearchBoxAdvEdit, QStringLiteral("jur"));
    QVERIFY(w().KeyPressTimer1->enabled());
    QVERIFY(w().KeyPressTimer1->remainingTime() > 500); // counted from the last key
    QVERIFY(suggestioncalls(server()).isEmpty());
    KV_CALL(waitforlookup());
    const QList<kvtest::ServerCall> calls = suggestioncalls(server());
    QCOMPARE(calls.size(), 1);
    const QVariantList &in = calls.first().inputs;
    QCOMPARE(in.at(1).toString(), QStringLiteral("db:brown"));
    QCOMPARE(in.at(2).toString(), QStringLiteral("jur")); // partword
    QCOMPARE(in.at(3).toString(), QStringLiteral("jur")); // thewholestring
    QCOMPARE(in.at(4).toInt(), 1);                        // dataset: the left box
    QCOMPARE(in.at(5).toInt(), w().languagefilter);
    QCOMPARE(in.at(6).toInt(), 5);
    QCOMPARE(in.at(7).toInt(), 3);
    QCOMPARE(in.at(8).toInt(), 3);
    for (int i = 9; i <= 15; ++i)
        QCOMPARE(in.at(i).toInt(), 0);

    // The completions by a count over the corpus: most frequent first, five at most.
    QMap<QString, int> counts;
    for (const kvtest::CorpusSentence &s : server().brownCorpus()->sentences())
        for (const QString &word : s.words)
            if (word.startsWith(u"jur"))
                ++counts[word];
    QList<std::pair<QString, int>> expected(counts.keyValueBegin(), counts.keyValueEnd());
    std::stable_sort(expected.begin(), expected.end(), [](auto &a, auto &b) { return a.second > b.second; });
    QStringList shown;
    for (const auto &[word, n] : expected.first(std::min<qsizetype>(5, expected.size())))
        shown << QStringLiteral("%1 (%2)").arg(word).arg(n);
    QCOMPARE(captions(w().DBAdvSmoothListBox2), shown);
    QVERIFY(shown.first().startsWith(QStringLiteral("jury (")));

    // The same text once more: nothing changed, nothing asked.
    w().LeftSideSearchBoxAdvEdit->clear();
    w().LeftSideSearchBoxAdvEdit->setText(QStringLiteral("jur"));
    QVERIFY(w().KeyPressTimer1->enabled());
    KV_CALL(waitforlookup());
    QCOMPARE(suggestioncalls(server()).size(), 1);
    // Another similar-meaning option asks again.
    w().languagefilter = 4;
    w().LeftSideSearchBoxAdvEdit->clear();
    w().LeftSideSearchBoxAdvEdit->setText(QStringLiteral("jur"));
    KV_CALL(waitforlookup());
    QCOMPARE(suggestioncalls(server()).size(), 2);
    QCOMPARE(suggestioncalls(server()).last().inputs.at(5).toInt(), 4);
}

void TestSuggestions::keysPostponeTheLookup()
{
    type(w().LeftSideSearchBoxAdvEdit, QStringLiteral("ju"));
    // Every key, an arrow too, starts the count again while the lookup waits.
    for (int key = 0; key < 6; ++key) {
        KV_TRY_VERIFY(w().KeyPressTimer1->remainingTime() < 700);
        QTest::keyClick(w().LeftSideSearchBoxAdvEdit, key % 2 ? Qt::Key_Left : Qt::Key_Right);
        QVERIFY(w().KeyPressTimer1->remainingTime() > 700);
        QVERIFY(suggestioncalls(server()).isEmpty());
    }
    KV_CALL(waitforlookup());
    QCOMPARE(suggestioncalls(server()).size(), 1);
}

void TestSuggestions::nothingToAsk_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("breakdown");
    QTest::addRow("cursor after a blank") << "the jury " << false << false;
    QTest::addRow("a lone star") << "the *" << false << false;
    QTest::addRow("a lone bar") << "the |" << false << false;
    QTest::addRow("a lookup is busy") << "the jury" << true << false;
    QTest::addRow("six plain words") << "he said the jury was right" << false << true;
}

void TestSuggestions::nothingToAsk()
{
    QFETCH(QString, text);
    QFETCH(bool, busy);
    QFETCH(bool, breakdown);
    w().performingsecondarylookup = busy;
    w().LeftSideSearchBoxAdvEdit->setText(text);
    w().LeftSideSearchBoxAdvEdit->end(false);
    KV_TRY_VERIFY(!w().KeyPressTimer1->enabled());
    // A lookup started wrongly would call the server only later: none may be left to do so.
    KV_TRY_COMPARE(RequestThread::count(), 0);
    w().performingsecondarylookup = false;
    QCOMPARE(suggestioncalls(server()).size(), 0);
    QCOMPARE(w().BreakDownStringButton->property("offered").toBool() || w().BreakDownStringButton->isVisible(),
             breakdown);
    if (breakdown)
        QVERIFY(!Form2->AutoCompleteClientDataSet.isOpen());
}

void TestSuggestions::f3AsksAtOnceForMore()
{
    type(w().RightSideSearchBoxAdvEdit, QStringLiteral("jury"));
    KV_CALL(waitforlookup());
    QCOMPARE(suggestioncalls(server()).size(), 1);
    QCOMPARE(suggestioncalls(server()).last().inputs.at(4).toInt(), 2); // the right box
    // F3: at once, though nothing changed, for up to 50.
    QTest::keyClick(w().RightSideSearchBoxAdvEdit, Qt::Key_F3);
    QVERIFY(w().performingsecondarylookup); // launched by the key itself, not by the timer
    KV_CALL(waitforlookup());
    QCOMPARE(suggestioncalls(server()).size(), 2);
    QCOMPARE(suggestioncalls(server()).last().inputs.at(6).toInt(), 50);
    // Elsewhere the key reaches its own widget and asks nothing.
    w().MoreSuggestionsAdvGlowButton23->setFocusPolicy(Qt::StrongFocus);
    w().SwapButton->setFocus();
    KV_TRY_COMPARE(QApplication::focusWidget(), w().SwapButton);
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QApplication::sendEvent(w().SwapButton, &f3);
    QCOMPARE(suggestioncalls(server()).size(), 2);
    // "More Suggestions" with the focus outside the boxes does nothing either.
    w().MoreSuggestionsAdvGlowButton23->click();
    QCOMPARE(suggestioncalls(server()).size(), 2);
    QVERIFY(!w().performingsecondarylookup);
}

void TestSuggestions::unknownWordsAreMarked()
{
    // The right box: no completion record marks the word.
    type(w().RightSideSearchBoxAdvEdit, QStringLiteral("the jurry"));
    KV_CALL(waitforlookup());
    QCOMPARE(w().RightSideSearchBoxAdvEdit->errorMarkerPosition(), 4);
    QCOMPARE(w().RightSideSearchBoxAdvEdit->errorMarkerLength(), 5);
    // The left box: marked when the server says the part word does not exist.
    type(w().LeftSideSearchBoxAdvEdit, QStringLiteral("jurry"));
    KV_CALL(waitforlookup());
    QCOMPARE(w().LeftSideSearchBoxAdvEdit->errorMarkerLength(), 5);
    // A known word is not.
    w().LeftSideSearchBoxAdvEdit->setText(QStringLiteral("jury"));
    KV_CALL(waitforlookup());
    QCOMPARE(w().LeftSideSearchBoxAdvEdit->errorMarkerLength(), 0);
}

void TestSuggestions::answerAfterASearchStartedIsDropped()
{
    kvtest::MethodBehaviour slow;
    slow.delayMs = 1500;
    server().setBehaviour(kSuggest, slow);
    type(w().LeftSideSearchBoxAdvEdit, QStringLiteral("jur"));
    KV_TRY_VERIFY(w().performingsecondarylookup);
    w().performinglookup = true; // a search has started meanwhile
    KV_TRY_VERIFY(!w().performingsecondarylookup);
    w().performinglookup = false;
    QVERIFY(!Form2->AutoCompleteClientDataSet.isOpen());
    QCOMPARE(w().DBAdvSmoothListBox2->itemCount(), 0);
}

void TestSuggestions::clicksPutTheSuggestionIntoItsBox()
{
    type(w().LeftSideSearchBoxAdvEdit, QStringLiteral("the jur"));
    KV_CALL(waitforlookup());
    kv::ui::SmoothListBox *words = w().DBAdvSmoothListBox2;
    QVERIFY(words->itemCount() > 0);
    // With part of the text selected, only the selection is replaced.
    w().LeftSideSearchBoxAdvEdit->setSelection(4, 3);
    QListWidget *list = words->listWidget();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QCOMPARE(w().LeftSideSearchBoxAdvEdit->text(), QStringLiteral("the jury"));
    // Without a selection the whole text.
    w().LeftSideSearchBoxAdvEdit->deselect();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QCOMPARE(w().LeftSideSearchBoxAdvEdit->text(), QStringLiteral("jury"));
    // A collocation replaces the text; one without a count reads "(>0)".
    KV_CALL(waitforlookup());
    kv::ui::SmoothListBox *units = w().DBAdvSmoothListBox3;
    KV_TRY_VERIFY(units->itemCount() > 0);
    const QString caption = units->itemCaption(0);
    QVERIFY(caption.contains(QStringLiteral("jury")));
    QListWidget *ul = units->listWidget();
    QTest::mouseClick(ul->viewport(), Qt::LeftButton, {}, ul->visualItemRect(ul->item(0)).center());
    QCOMPARE(w().LeftSideSearchBoxAdvEdit->text(), caption.left(caption.lastIndexOf(u'(')).trimmed());
}

void TestSuggestions::labelSuggestions()
{
    const QString method = QStringLiteral("gettagsuggestions2");
    w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().ResearchToolsOfficePage);
    w().ResearchToolsAdvOfficePager1->setActivePage(w().KeyWordToolsAdvOfficePage2);
    w().KeyWordToolsAdvOfficePager->setActivePage(w().LabelKeyWordsAdvOfficePager11);
    type(w().AdvEdit1, QStringLiteral("press"));
    QVERIFY(w().KeyPressTimer1->enabled());
    KV_CALL(waitforlookup());
    QCOMPARE(server().callCount(method), 1);
    const QVariantList in = server().calls().last().inputs;
    QCOMPARE(in.at(1).toString(), QStringLiteral("db:brown"));
    QCOMPARE(in.at(2).toString(), QStringLiteral("press"));
    QCOMPARE(in.at(3).toInt(), 2); // the links a label needs
    DataSet &labels = Form2->AutoTagClientDataSet;
    QCOMPARE(labels.recordCount(), 3); // the three "Press" categories
    QPushButton *keywords = w().AdvGlowButton14;
    QVERIFY(keywords->isEnabled());
    QCOMPARE(keywords->property("Tag").toInt(), 0); // no label is exactly "press"
    QVERIFY(w().tagsearchtermlist.isEmpty() || !w().tagsearchtermlist.contains(QStringLiteral("press")) ||
            w().tagsearchtermlist.count(QStringLiteral("press")) == 1);

    // A label typed exactly, in another case: "Get Keywords" takes its id, recorded once.
    const kvtest::Corpus &brown = *server().brownCorpus();
    const int id = brown.categoryId(QStringLiteral("Press: editorial"));
    QVERIFY(id > 0);
    w().AdvEdit1->setText(QStringLiteral("PRESS: EDITORIAL"));
    KV_CALL(waitforlookup());
    QCOMPARE(server().callCount(method), 2);
    QCOMPARE(keywords->property("Tag").toInt(), id);
    QCOMPARE(w().tagsearchtermlist.count(QStringLiteral("PRESS: EDITORIAL")), 1);
    QCOMPARE(w().tagsearchtermlist.at(w().tagcurrentsearchterm), QStringLiteral("PRESS: EDITORIAL"));
    // "Add to filter" with the chosen label, twice: one ticked label filter.
    QCOMPARE(w().DBAdvSmoothListBox7->itemCount(), 1);
    w().DBAdvSmoothListBox7->setSelectedItem(0);
    QVERIFY(w().AdvGlowButton17->isEnabled());
    QTest::mouseClick(w().AdvGlowButton17, Qt::LeftButton);
    w().ResearchToolsAdvOfficePager1->setActivePage(w().KeyWordToolsAdvOfficePage2);
    w().DBAdvSmoothListBox7->setSelectedItem(0);
    QTest::mouseClick(w().AdvGlowButton17, Qt::LeftButton);
    kv::ui::SmoothListBox *filters = w().MultiSearchMetadataFilterAdvSmoothListBox1;
    QCOMPARE(filters->itemCount(), 1);
    QCOMPARE(filters->itemCaption(0), QStringLiteral("Press: editorial"));
    QCOMPARE(filters->itemCategory(0), 0);
    QCOMPARE(filters->itemTag(0), id);
    QVERIFY(filters->itemChecked(0));
    QCOMPARE(w().AdvGlowButton19->property("Tag").toInt(), 1);
    QCOMPARE(w().ResearchToolsAdvOfficePager1->activePage(), w().MetaDataFiltersAdvOfficePage1);
    w().ResearchToolsAdvOfficePager1->setActivePage(w().KeyWordToolsAdvOfficePage2);

    // The same label again asks nothing; a label nobody has disables the buttons.
    w().AdvEdit1->clear();
    w().AdvEdit1->setText(QStringLiteral("PRESS: EDITORIAL"));
    KV_CALL(waitforlookup());
    QCOMPARE(server().callCount(method), 2);
    w().AdvEdit1->setText(QStringLiteral("qqzx"));
    KV_CALL(waitforlookup());
    QVERIFY(!keywords->isEnabled());
    QVERIFY(!w().AdvGlowButton17->isEnabled());
}

KV_WINDOW_TEST_MAIN(TestSuggestions)
#include "tst_suggestions.moc"
