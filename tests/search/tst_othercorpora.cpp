// Sounds-like lookups, the check of other corpora and word families through the real main window
// against the loopback server (Brown as the main corpus, the small sample corpora as the others).

#include "checks.h"
#include "onlinewindow.h"
#include "suggestionmodel.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenClientIcons.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "requestthread.h"

#include "dataset/dataset.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"
#include "ui/stickypopupmenu.h"
#include "ui/timer.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString kSoundsLike = QStringLiteral("getsoundslikesuggestionsandotherdb");
const QString kCheck = QStringLiteral("checkformwuindbs");
const QString kFamilies = QStringLiteral("getwordfamilysuggestions");

// Finds a method under its plain name or with one L or l after it, so asking for checkformwuindbs
// also counts a call to checkformwuindbsL. The calls keep the order in which the server lists
// them.
QList<kvtest::ServerCall> callsof(const kvtest::CorpusServer &server, const QString &method)
{
    QList<kvtest::ServerCall> found;
    for (const kvtest::ServerCall &c : server.calls())
        if (c.method == method || c.method == method + u'L' || c.method == method + u'l')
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

// A point over the box where the cursor would go before character c.
QPoint pointbefore(QLineEdit *box, int c)
{
    // Walks along the middle of the box pixel by pixel from the left, so the answer is the
    // leftmost point that maps to c. If no point does, the result is QPoint(0, 0), which is itself
    // a point in the box.
    for (int x = 0; x < box->width(); ++x)
        if (box->cursorPositionAt(QPoint(x, box->height() / 2)) == c)
            return QPoint(x, box->height() / 2);
    return {};
}

// A mouse press sent by hand does not bring a context menu event with it, so both are sent, in the
// order a real click gives them. sendEvent delivers directly: the box has handled both by the time
// this returns.
void rightclick(QLineEdit *box, const QPoint &at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &menu);
}

} // namespace

// Each test builds its own window and server fixture with start(), acts on the window and then
// reads what the server recorded. Nearly all of them go through waitidle() before looking at
// results, because the lookups run on request threads.
class TestOtherCorpora : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rightClickOnTheMarkedWord();
    void otherCorporaListAndDoubleClick();
    void compareBoxMarkedWord();
    void compareHidesTheOtherCorporaList();
    void doubleClickTakesTheWholeName();
    void checkOtherCorpora();
    void checkWaitsForARunningSearch();
    void menuButtonOnTheSelection();
    void familiesInTheSecondBox();

private:
    TForm5 &w() const { return m_f->window(); }
    kvtest::CorpusServer &server() const { return m_f->server(); }
    void start(const std::function<void(kvtest::CorpusServer &)> &prepare = {});
    void waitidle() const;
    // Other corpora as the window lists them, schema by schema, CR LF after each.
    QString otherschemas() const;

    std::unique_ptr<OnlineWindowFixture> m_f;
    QString m_brown;
};

void TestOtherCorpora::initTestCase()
{
    loopbackserver(true);
}

// Runs before each test. A QSKIP here skips the test that was about to run, and the name kept in
// m_brown is what start() later looks for in the corpus box.
void TestOtherCorpora::init()
{
    if (!loopbackserver(true).brownCorpus())
        QSKIP("The Brown corpus is not installed");
    m_brown = browndisplayname(loopbackserver(true));
}

// Brings up a fresh window with Brown chosen, the words page open and an empty call record.
// QVERIFY returns only from this function, so a failure here does not by itself end the calling
// test.
void TestOtherCorpora::start(const std::function<void(kvtest::CorpusServer &)> &prepare)
{
    // The old fixture must be gone before the new one is built. Assigning alone would construct
    // the second while the first still exists.
    m_f.reset();
    m_f = std::make_unique<OnlineWindowFixture>(prepare);
    QVERIFY(OnlineWindowFixture::online());
    w().resize(1400, 900);
    // The match is exact because corpus names can begin alike. findText gives -1 when the name is
    // missing.
    const int item = w().DBAdvSmoothComboBox1->findText(m_brown, Qt::MatchExactly);
    QVERIFY(item >= 0);
    w().DBAdvSmoothComboBox1->setCurrentIndex(item);
    // Setting the index in code closes no drop-down, so the handler for that is called by hand.
    w().DBAdvSmoothComboBox1CloseUp();
    KV_TRY_VERIFY(!w().performingthirdlookup);
    OnlineWindowFixture::waitatrest();
    w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().SearchWordsOfficePage);
    // Comes last, so that the requests made while the window loads and changes corpus do not enter
    // the counts the tests compare.
    server().clearCalls();
}

// Runs after a failed test too, so no error reporter or window is carried over into the next one.
void TestOtherCorpora::cleanup()
{
    kv::system::setErrorReporter({});
    m_f.reset();
}

void TestOtherCorpora::waitidle() const
{
    KV_TRY_VERIFY(!w().performinglookup);
    // The flag is tested again together with the thread count, so that both hold at the same
    // moment. The first wait alone could pass while a request thread is still there.
    KV_TRY_VERIFY(!w().performinglookup && RequestThread::count() == 0);
}

// Builds the expected server input from the server's own listings, leaving out Brown and each
// corpus with an access code. With kvofiction and kvosample left, in that order, it gives
// "kvofiction\r\nkvosample\r\n", with the line end after the last one as well.
QString TestOtherCorpora::otherschemas() const
{
    QString s;
    for (const kvtest::CorpusListing &l : server().listings())
        if (l.source != u"brown" && l.accessCode.isEmpty())
            s += l.schema + QStringLiteral("\r\n");
    return s;
}

void TestOtherCorpora::rightClickOnTheMarkedWord()
{
    KV_CALL(start());
    kv::ui::AdvEdit *box = w().LeftSideSearchBoxAdvEdit;
    box->setText(QStringLiteral("the jurry was"));
    w().markunknownwords(QStringLiteral("jurry"), box);
    // "the " is four characters long, so the marked word covers characters 4 to 8. Cursor position
    // 8 stands before its final y, while 11 already lies inside "was".
    QCOMPARE(box->errorMarkerPosition(), 4);
    // One character past the word's end: the copy menu, no lookup.
    rightclick(box, pointbefore(box, 11));
    QVERIFY(w().AdvStickyPopupMenu1->isVisible());
    // The image on the first button tells which menu was opened: 23 here, 27 in
    // familiesInTheSecondBox.
    QCOMPARE(w().AdvStickyPopupMenu1->buttonImage(0), 23);
    // Without this the visibility check after the second click would see the menu left over from
    // the first.
    w().AdvStickyPopupMenu1->hide();
    QVERIFY(callsof(server(), kSoundsLike).isEmpty());
    // On its last character: the sounds-like lookup, with the other corpora.
    rightclick(box, pointbefore(box, 8) + QPoint(1, 0));
    QVERIFY(!w().AdvStickyPopupMenu1->isVisible());
    KV_CALL(waitidle());
    const QList<kvtest::ServerCall> calls = callsof(server(), kSoundsLike);
    QCOMPARE(calls.size(), 1);
    // The inputs checked are the current corpus at 1, the word at 2 and the other schemas at 3.
    // The check of other corpora orders its inputs differently: schemas at 1, phrase at 2.
    QCOMPARE(calls[0].inputs.at(1).toString(), QStringLiteral("db:brown"));
    QCOMPARE(calls[0].inputs.at(2).toString(), QStringLiteral("jurry"));
    QCOMPARE(calls[0].inputs.at(3).toString(), otherschemas());
    QVERIFY(captions(w().DBAdvSmoothListBox2).first().startsWith(QStringLiteral("jury (")));
    QVERIFY(w().DBAdvSmoothListBox2->isVisible());
    // "jurry" is nowhere: no other-corpora list.
    QVERIFY(w().DBAdvSmoothListBox1->isHidden());
    // A second lookup while one runs does nothing.
    w().performinglookup = true;
    rightclick(box, pointbefore(box, 6));
    QCOMPARE(RequestThread::count(), 0); // no lookup that could call later
    w().performinglookup = false;
    QCOMPARE(callsof(server(), kSoundsLike).size(), 1);
}

void TestOtherCorpora::otherCorporaListAndDoubleClick()
{
    KV_CALL(start());
    // A word of the small corpora that Brown does not have.
    const QString word = QStringLiteral("robotics");
    // The test rests on its data: the word must be absent from Brown and present in the sample
    // corpus, whose frequency is then the number expected in the caption.
    QCOMPARE(server().brownCorpus()->frequency(word), 0);
    const int elsewhere = server().corpus().frequency(word);
    QVERIFY(elsewhere > 0);
    kv::ui::AdvEdit *box = w().LeftSideSearchBoxAdvEdit;
    box->setText(word);
    w().markunknownwords(word, box);
    rightclick(box, pointbefore(box, 3));
    KV_CALL(waitidle());
    QCOMPARE(callsof(server(), kSoundsLike).size(), 1);
    QVERIFY(w().DBAdvSmoothListBox1->isVisible());
    QStringList shown = captions(w().DBAdvSmoothListBox1);
    QVERIFY2(!shown.isEmpty(), qPrintable(shown.join(u'|')));
    for (const QString &c : shown)
        QVERIFY2(!c.endsWith(QStringLiteral(" (0)")), qPrintable(c)); // a count of 0 is left out
    // If the word occurred 5 times, the caption would be "Kvo Sample Corpus (5)".
    const QString sample = QStringLiteral("Kvo Sample Corpus (%1)").arg(elsewhere);
    QVERIFY2(shown.contains(sample), qPrintable(shown.join(u'|')));

    QListWidget *list = w().DBAdvSmoothListBox1->listWidget();
    QListWidgetItem *item = list->item(int(shown.indexOf(sample)));
    // Emitting the signal reaches the window's handler without having to hit the item's rectangle
    // with the mouse.
    emit list->itemDoubleClicked(item);
    KV_TRY_COMPARE(w().CurrentCorpusNameLabel->text(), QStringLiteral("Kvo Sample Corpus"));
    QCOMPARE(w().DBAdvSmoothComboBox1->currentText(), QStringLiteral("Kvo Sample Corpus"));
    QVERIFY(w().DBAdvSmoothListBox1->isHidden());
    // Changing the corpus starts a further lookup, which has to end before cleanup() destroys the
    // window.
    KV_TRY_VERIFY(!w().performingthirdlookup);
}

// Takes the same path as the marked word on the words page, but from the compare page, whose
// suggestions go to a list of their own.
void TestOtherCorpora::compareBoxMarkedWord()
{
    KV_CALL(start());
    QVERIFY(w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().SearchCompareCorpusOfficePage));
    kv::ui::AdvEdit *box = w().CompareCorpusAdvEdit2;
    box->setText(QStringLiteral("the jurry"));
    w().markunknownwords(QStringLiteral("jurry"), box);
    rightclick(box, pointbefore(box, 5));
    QVERIFY(!w().AdvStickyPopupMenu1->isVisible());
    KV_CALL(waitidle());
    QCOMPARE(callsof(server(), kSoundsLike).size(), 1);
    QCOMPARE(callsof(server(), kSoundsLike)[0].inputs.at(2).toString(), QStringLiteral("jurry"));
    // This list puts two blanks between word and bracket, where DBAdvSmoothListBox2 has one, so
    // the two expected prefixes are not interchangeable.
    QVERIFY(captions(w().DBAdvSmoothListBox10).first().startsWith(QStringLiteral("jury  (")));
    // The click also selects the marked word in the box, without "the" before it.
    QCOMPARE(box->selectedText(), QStringLiteral("jurry"));
}

void TestOtherCorpora::compareHidesTheOtherCorporaList()
{
    KV_CALL(start());
    QVERIFY(w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().SearchCompareCorpusOfficePage));
    const QString phrase = QStringLiteral("the garden wall");
    w().CompareCorpusAdvEdit2->setText(phrase);
    // The last argument decides where the result appears: 3 fills DBAdvSmoothListBox12 on the
    // compare page, 1 fills DBAdvSmoothListBox1 on the words page.
    w().checkmwuinothercorpora(phrase, 3);
    KV_CALL(waitidle());
    QVERIFY(w().DBAdvSmoothListBox12->isVisible());
    // The counts belong to the check, not to the search that follows.
    QTest::mouseClick(w().CompareCorpusAdvGlowButton16, Qt::LeftButton);
    // Checked straight after the click and again once the window is at rest, so the list must go
    // at once and must not come back when the search's replies arrive.
    QVERIFY(w().DBAdvSmoothListBox12->isHidden());
    OnlineWindowFixture::waitatrest();
    QVERIFY(w().DBAdvSmoothListBox12->isHidden());
}

void TestOtherCorpora::doubleClickTakesTheWholeName()
{
    // Two corpora whose names begin alike: the count's brackets are the last ones of the caption.
    KV_CALL(start([](kvtest::CorpusServer &s) {
        // The hook goes to the fixture's constructor. It changes a copy of the listings, which
        // takes effect only through setListings().
        QList<kvtest::CorpusListing> l = s.listings();
        for (kvtest::CorpusListing &c : l) {
            if (c.schema == u"kvofiction")
                c.displayName = QStringLiteral("Kvo Sample");
            if (c.schema == u"kvosample")
                c.displayName = QStringLiteral("Kvo Sample (full) Corpus");
        }
        s.setListings(l);
    }));
    w().checkmwuinothercorpora(QStringLiteral("the garden"), 1);
    KV_CALL(waitidle());
    const QStringList shown = captions(w().DBAdvSmoothListBox1);
    // A caption such as "Kvo Sample (full) Corpus (12)" cut at its first bracket would leave "Kvo
    // Sample", the name given to kvofiction, and the double click would then open the wrong
    // corpus.
    const qsizetype at = shown.indexOf(QRegularExpression(QStringLiteral("^Kvo Sample \\(full\\) Corpus \\(\\d+\\)$")));
    QVERIFY2(at >= 0, qPrintable(shown.join(u'|')));
    w().othercorporalistdblclick(w().DBAdvSmoothListBox1, int(at));
    QCOMPARE(w().CurrentCorpusNameLabel->text(), QStringLiteral("Kvo Sample (full) Corpus"));
    KV_TRY_VERIFY(!w().performingthirdlookup);
    // A caption whose name is not listed does nothing.
    const QString before = w().CurrentCorpusNameLabel->text();
    // "Kvo" is the beginning of listed names but not a whole one, so a lookup by prefix would
    // wrongly change the corpus here.
    w().DBAdvSmoothListBox1->addItem(QStringLiteral("Kvo (3)"));
    w().othercorporalistdblclick(w().DBAdvSmoothListBox1, w().DBAdvSmoothListBox1->itemCount() - 1);
    QCOMPARE(w().CurrentCorpusNameLabel->text(), before);
}

// Covers the three outcomes of a check: nothing found for the left box, nothing found for the
// right box, and a phrase with counts.
void TestOtherCorpora::checkOtherCorpora()
{
    KV_CALL(start());
    w().LeftSideSearchBoxAdvEdit->setText(QStringLiteral("zzq qqz"));
    // The button is offered directly, without first running a search that finds nothing.
    w().offersearchhelperbutton(w().CheckothercorporaLeftbutton);
    QVERIFY(w().CheckothercorporaLeftbutton->isVisible());
    QTest::mouseClick(w().CheckothercorporaLeftbutton, Qt::LeftButton);
    QVERIFY(w().CheckothercorporaLeftbutton->isHidden());
    KV_CALL(waitidle());
    QCOMPARE(callsof(server(), kCheck).size(), 1);
    QCOMPARE(callsof(server(), kCheck)[0].inputs.at(1).toString(), otherschemas());
    QCOMPARE(callsof(server(), kCheck)[0].inputs.at(2).toString(), QStringLiteral("zzq qqz"));
    QCOMPARE(w().SearchWordsLeftPanelText->text(), QStringLiteral("No priming summaries in the other corpora"));
    // The left check leaves a single blank in the right panel, not an empty text.
    QCOMPARE(w().SearchWordsRightPanelText->text(), QStringLiteral(" "));
    QVERIFY(w().DBAdvSmoothListBox1->isHidden());

    // The right box's check writes above the right box.
    w().RightSideSearchBoxAdvEdit->setText(QStringLiteral("zzq qqz"));
    w().CheckOtherCorporaRightButtonClick();
    KV_CALL(waitidle());
    QCOMPARE(w().SearchWordsRightPanelText->text(), QStringLiteral("No priming summaries in the other corpora"));

    // A phrase the sample corpora hold: their counts, by the server's own count.
    const QString phrase = QStringLiteral("the garden wall");
    w().checkmwuinothercorpora(phrase, 1);
    KV_CALL(waitidle());
    // One true per text includes the whole sample corpus in the count, which is what the caption
    // should show.
    const int n = kvtest::phraseCount(server().corpus(), QList<bool>(server().corpus().texts().size(), true), phrase);
    QVERIFY(n > 0);
    QVERIFY(w().DBAdvSmoothListBox1->isVisible());
    QVERIFY(captions(w().DBAdvSmoothListBox1).contains(QStringLiteral("Kvo Sample Corpus (%1)").arg(n)));
    // Typing in a box hides the list again.
    w().LeftSideSearchBoxAdvEdit->setText(QStringLiteral("the garden w"));
    QVERIFY(w().DBAdvSmoothListBox1->isHidden());
}

void TestOtherCorpora::checkWaitsForARunningSearch()
{
    KV_CALL(start());
    kvtest::MethodBehaviour slow;
    // The delay is long enough to tell a check that waited from one sent at once.
    slow.delayMs = 3000;
    server().setBehaviour(QStringLiteral("getallconcordancedata2"), slow);
    m_f->search(QStringLiteral("jury"));
    // The concordance request holds the main connection for 3 s.
    KV_TRY_COMPARE(server().callCount(QStringLiteral("getallconcordancedata2")), 1);
    QElapsedTimer held;
    // The clock starts only when the slow request is seen to have arrived, a little into its 3000
    // ms. The limit of 2500 ms leaves 500 ms for that. A check sent without waiting would show up
    // after almost no time.
    held.start();
    QVERIFY(w().performinglookup);
    w().checkmwuinothercorpora(QStringLiteral("zzq qqz"), 1);
    KV_TRY_COMPARE(server().callCount(kCheck), 1);
    QVERIFY2(held.elapsed() >= 2500, qPrintable(QString::number(held.elapsed())));
    KV_CALL(waitidle());
    QCOMPARE(w().SearchWordsLeftPanelText->text(), QStringLiteral("No priming summaries in the other corpora"));
}

void TestOtherCorpora::menuButtonOnTheSelection()
{
    KV_CALL(start());
    // Opens the copy menu over the left box. The marker is cleared first because a click on a
    // marked word starts a lookup and opens no menu, and the text is selected because the button
    // works on the selection in CopyTextMemo1.
    auto openmenu = [this](const QString &text) {
        kv::ui::AdvEdit *box = w().LeftSideSearchBoxAdvEdit;
        box->setText(text);
        box->clearErrorMarker();
        rightclick(box, pointbefore(box, 1));
        QVERIFY(w().AdvStickyPopupMenu1->isVisible());
        Form7->CopyTextMemo1->selectAll();
    };
    // One word: sounds-like, its suggestions for the right box's words list.
    KV_CALL(openmenu(QStringLiteral("jurry")));
    w().AdvStickyPopupMenu1ButtonBar0Click();
    KV_CALL(waitidle());
    QCOMPARE(callsof(server(), kSoundsLike).size(), 1);
    // Called from the menu, the suggestions go to DBAdvSmoothListBox4, not to the
    // DBAdvSmoothListBox2 that a click on a marked word fills.
    QVERIFY(captions(w().DBAdvSmoothListBox4).first().startsWith(QStringLiteral("jury (")));
    // With a blank: the check of other corpora.
    w().lastmouseclickwasleftside = false;
    KV_CALL(openmenu(QStringLiteral(" zzq qqz ")));
    // Set again after the menu is open, since the click that opens it lands in the left box. The
    // message is then expected above the right box.
    w().lastmouseclickwasleftside = false; // as if the right box had the last click
    w().AdvStickyPopupMenu1ButtonBar0Click();
    KV_CALL(waitidle());
    QCOMPARE(callsof(server(), kCheck).size(), 1);
    // The blanks around the phrase are gone by the time it reaches the server.
    QCOMPARE(callsof(server(), kCheck)[0].inputs.at(2).toString(), QStringLiteral("zzq qqz"));
    QCOMPARE(w().SearchWordsRightPanelText->text(), QStringLiteral("No priming summaries in the other corpora"));
    // Nothing selected: nothing.
    KV_CALL(openmenu(QStringLiteral("jury")));
    // textCursor() returns a copy, so the cleared selection counts only after setTextCursor().
    QTextCursor c = Form7->CopyTextMemo1->textCursor();
    c.clearSelection();
    Form7->CopyTextMemo1->setTextCursor(c);
    w().AdvStickyPopupMenu1ButtonBar0Click();
    QVERIFY(!w().performinglookup);
    // Still the one call from the first part, so the button sent nothing.
    QCOMPARE(callsof(server(), kSoundsLike).size(), 1);
}

void TestOtherCorpora::familiesInTheSecondBox()
{
    KV_CALL(start());
    kv::ui::AdvEdit *box = w().DIYMultiSearchAdvEdit2;
    box->setText(QStringLiteral("run walk"));
    bool handled = false;
    // The handler is called directly with a global position, and the second box is passed as the
    // sender although the handler carries the first box's name.
    w().DIYMultiSearchAdvEdit1ContextPopup(box, box->mapToGlobal(QPoint(2, 2)), handled);
    QVERIFY(handled);
    QCOMPARE(w().AdvStickyPopupMenu1->buttonImage(0), 27);
    Form7->CopyTextMemo1->selectAll();
    w().AdvStickyPopupMenu1ButtonBar0Click();
    KV_CALL(waitidle());
    const QList<kvtest::ServerCall> calls = callsof(server(), kFamilies);
    QCOMPARE(calls.size(), 1);
    // The words are separated by CR LF with none after the last, unlike the list of schemas.
    QCOMPARE(calls[0].inputs.at(2).toString(), QStringLiteral("run\r\nwalk"));
    const QStringList words = box->text().split(u' ');
    // The typed words stay in front in their order, and the family members follow.
    QCOMPARE(words.mid(0, 2), (QStringList{QStringLiteral("run"), QStringLiteral("walk")}));
    QVERIFY(words.contains(QStringLiteral("runs")));
    QVERIFY(words.contains(QStringLiteral("walked")));
    // Comparing in lower case also catches a word that was added again with other capitals.
    QSet<QString> seen;
    for (const QString &word : words) {
        QVERIFY2(!seen.contains(word.toLower()), qPrintable(word));
        seen.insert(word.toLower());
    }
    // The result belongs in the box that opened the menu, so the first box must stay empty.
    QCOMPARE(w().DIYMultiSearchAdvEdit1->text(), QString());
}

KV_WINDOW_TEST_MAIN(TestOtherCorpora)
#include "tst_othercorpora.moc"
