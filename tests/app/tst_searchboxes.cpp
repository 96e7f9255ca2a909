// The search boxes of the main window: the unknown-word marker, what typing, Enter, focus and
// clicks do, and "Clear text".

#include "mainwindowfixture.h"
#include "windowtestmain.h"

#include "querysyntax.h"

#include "ui/advedit.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

using kv::search::checkquerydividers;
using kv::search::dividererrormessage;
using kv::ui::AdvEdit;

namespace {

// Data rows name a box instead of holding a widget pointer; box() turns the name into the edit of
// the current window.
enum class Box { Left, Right, Compare };

// A panel without a message holds one space, not an empty string. The comparisons are exact, so an
// empty panel would fail them.
const QString kBlank = QStringLiteral(" ");

} // namespace

// Lets Box be used as a QTest data column and in QFETCH. The macro specializes a Qt template, so
// it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Box)

class TestSearchBoxes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void markunknownwords_data();
    void markunknownwords();
    void changeCountsOnlyOnTheSearchPage();
    void typingRearmsTheSearch_data();
    void typingRearmsTheSearch();
    void emptyingBothBoxesOnlyRearmsTheButtons();
    void clickingABoxRearmsItsButton_data();
    void clickingABoxRearmsItsButton();
    void typingInTheCompareBox();
    void enterRunsTheBoxesButton_data();
    void enterRunsTheBoxesButton();
    void enterDoesNothingWhileTheButtonIsDisabled();
    void clearText_data();
    void clearText();
    void focusAndMouseRememberTheSide_data();
    void focusAndMouseRememberTheSide();

private:
    // Usable only between initTestCase and cleanupTestCase, while the fixture exists.
    TForm5 &w() const { return m_fixture->window(); }
    AdvEdit *box(Box b) const
    {
        return b == Box::Left ? w().LeftSideSearchBoxAdvEdit
                              : (b == Box::Right ? w().RightSideSearchBoxAdvEdit : w().CompareCorpusAdvEdit2);
    }
    // The order is search left, search right, compare left, compare right. The panel lists
    // expected by the Enter test are written in this order, so changing it here means changing
    // those rows too.
    QList<QLabel *> panels() const
    {
        return {w().SearchWordsLeftPanelText, w().SearchWordsRightPanelText, w().CompareWordsLeftPanelText,
                w().CompareWordsRightPanelText};
    }
    QStringList paneltexts() const
    {
        QStringList texts;
        for (QLabel *p : panels())
            texts << p->text();
        return texts;
    }
    // Two buttons for each of the three boxes.
    QList<QPushButton *> helperbuttons() const
    {
        return {w().CheckothercorporaLeftbutton,
                w().BreakDownStringButton,
                w().CheckOtherCorporaRightButton,
                w().RightBreakDownStringButton,
                w().CompareCorpusCheckOtherAdvGlowButton16,
                w().CompareBreakDownStringButton};
    }
    // The state a finished search with a failed term check leaves behind.
    void leaveafailedsearch() const
    {
        // Together these steps set the opposite of what init() leaves: buttons off, messages
        // shown, helpers visible, markers set. Whatever a test then finds changed was changed by
        // the action under test.
        for (QPushButton *b : {w().LeftSideSearchBoxAdvGlowButton1, w().RightSideSearchBoxAdvGlowButton1,
                               w().CompareCorpusAdvGlowButton16})
            b->setEnabled(false);
        for (QLabel *p : panels())
            p->setText(QStringLiteral("This combination not found"));
        for (QPushButton *b : helperbuttons())
            b->show();
        // The length of 1 serves as a tell-tale: tests that still read 1 know that the marker was
        // left alone, while 0 means that it was removed.
        for (AdvEdit *e : {w().LeftSideSearchBoxAdvEdit, w().RightSideSearchBoxAdvEdit, w().CompareCorpusAdvEdit2})
            e->setErrorMarker(0, 1);
        // Tests that fill a box beforehand may have started the timer through the change handler.
        // It is stopped here so that a running timer later proves a fresh start.
        w().KeyPressTimer1->setEnabled(false);
    }
    // Delivers one mouse event straight to the widget and returns once it is handled. Press,
    // release and double click are separate calls, so a test can build the exact sequence it
    // needs.
    static void press(QWidget *target, QEvent::Type type, Qt::MouseButton button)
    {
        const QPointF at(5, 5);
        // The button that caused the event is passed in each case, but the set of buttons still
        // held is empty on release, as Qt reports it.
        QMouseEvent event(type, at, target->mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // One window serves all tests and data rows of this class, so whatever a test changes stays
    // until init() puts it back.
    std::unique_ptr<MainWindowFixture> m_fixture;
};

void TestSearchBoxes::initTestCase()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    // Qt Test skips the test functions when initTestCase fails, so a window that did not come up
    // gives one failure instead of many.
    QVERIFY(w().isVisible());
}

void TestSearchBoxes::cleanupTestCase()
{
    // Destroys the window as the last step of the run and does not leave it to the destructor of
    // the test object.
    m_fixture.reset();
}

// Qt Test calls this before each data row, not just before each test function. The order counts:
// the boxes are emptied first because a text change can itself touch panels, buttons and timer,
// which are therefore reset afterwards.
void TestSearchBoxes::init()
{
    // A test may have ended on another page, and text changes are treated as edits only while the
    // search page is shown.
    QVERIFY(w().MainOfficePager->setActivePage(w().SearchTab));
    for (Box b : {Box::Left, Box::Right, Box::Compare}) {
        box(b)->clear();
        // Needed besides clear(), since clearing an already empty box changes no text and so
        // leaves an old marker where it was.
        box(b)->clearErrorMarker();
    }
    for (QLabel *p : panels())
        p->setText(kBlank);
    for (QPushButton *b : helperbuttons())
        b->hide();
    for (QPushButton *b :
         {w().LeftSideSearchBoxAdvGlowButton1, w().RightSideSearchBoxAdvGlowButton1, w().CompareCorpusAdvGlowButton16})
        b->setEnabled(true);
    // Comes last because emptying the boxes above may have started the timer.
    w().KeyPressTimer1->setEnabled(false);
}

void TestSearchBoxes::markunknownwords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("words");
    QTest::addColumn<int>("oldPosition"); // a marker already in the box
    QTest::addColumn<int>("oldLength");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");

    QTest::addRow("a word inside") << "the cat sat"
                                   << "cat" << 0 << 0 << 4 << 3;
    QTest::addRow("the whole text") << "cat"
                                    << "cat" << 0 << 0 << 0 << 3;
    QTest::addRow("case differs") << "Cat sat"
                                  << "cat" << 0 << 0 << 0 << 0;
    // The order of the list decides, not the order in the text: "cat" is first in the list, so
    // position 8 is marked although "dog" stands at 0.
    QTest::addRow("first of the list, not of the text") << "dog and cat"
                                                        << "cat\ndog" << 0 << 0 << 8 << 3;
    // "dog" is not in the text, so the next entry is tried and "sat" is marked at 8. The list may
    // also use CR LF line ends.
    QTest::addRow("a word not in the box is skipped") << "the cat sat"
                                                      << "dog\r\nsat" << 0 << 0 << 8 << 3;
    // The old marker at 5 is dropped too: a list without a whole-word match counts as nothing
    // found.
    QTest::addRow("part of a longer word is no match") << "cats sat"
                                                       << "cat" << 5 << 3 << 0 << 0;
    // An entry is a whole line and may contain spaces, so the marker spans 7 characters, from 7 up
    // to the end of the text.
    QTest::addRow("a phrase of the list") << "on the big cat"
                                          << "big cat" << 0 << 0 << 7 << 7;
    QTest::addRow("no word found drops the old marker") << "the cat"
                                                        << "dog" << 4 << 3 << 0 << 0;
    // Differs from the row above: a list with no match removes the marker, while an empty list
    // leaves 4 and 3 untouched.
    QTest::addRow("an empty list keeps the marker") << "the cat"
                                                    << "" << 4 << 3 << 4 << 3;
    QTest::addRow("an empty box keeps the marker") << ""
                                                   << "cat" << 1 << 2 << 1 << 2;
    // U+1D400 is one character in two UTF-16 units.
    QTest::addRow("positions count characters") << "\U0001D400 cat"
                                                << "cat" << 0 << 0 << 2 << 3;
}

void TestSearchBoxes::markunknownwords()
{
    QFETCH(QString, text);
    QFETCH(QString, words);
    QFETCH(int, oldPosition);
    QFETCH(int, oldLength);
    QFETCH(int, position);
    QFETCH(int, length);
    AdvEdit *edit = w().LeftSideSearchBoxAdvEdit;
    edit->setText(text);
    // Set after the text, because on the search page a text change removes the marker.
    edit->setErrorMarker(oldPosition, oldLength);
    w().markunknownwords(words, edit);
    QCOMPARE(edit->errorMarkerLength(), length);
    // A length of 0 means that there is no marker, and the position then has no meaning.
    if (length > 0)
        QCOMPARE(edit->errorMarkerPosition(), position);
}

// A text the program puts into a box while another page is shown is no edit by the user.
void TestSearchBoxes::changeCountsOnlyOnTheSearchPage()
{
    leaveafailedsearch();
    QVERIFY(w().MainOfficePager->setActivePage(w().OptionsTab));
    // setText() emits the same change signal as typing does, so the handler has to tell the two
    // apart by the page being shown.
    w().LeftSideSearchBoxAdvEdit->setText(QStringLiteral("the cat"));
    QVERIFY(!w().LeftSideSearchBoxAdvGlowButton1->isEnabled());
    QVERIFY(!w().RightSideSearchBoxAdvGlowButton1->isEnabled());
    QVERIFY(!w().KeyPressTimer1->enabled());
    // Still the marker of length 1 from the failed search, so the handler did not touch it.
    QCOMPARE(w().LeftSideSearchBoxAdvEdit->errorMarkerLength(), 1);
    QCOMPARE(w().SearchWordsLeftPanelText->text(), QStringLiteral("This combination not found"));
    QVERIFY(!w().CheckothercorporaLeftbutton->isHidden());

    QVERIFY(w().MainOfficePager->setActivePage(w().SearchTab));
    // The contrast to the first half: the same kind of call now counts as an edit. The text has to
    // differ from "the cat", as setting an equal text signals no change.
    w().LeftSideSearchBoxAdvEdit->setText(QStringLiteral("the dog"));
    QVERIFY(w().LeftSideSearchBoxAdvGlowButton1->isEnabled());
    QVERIFY(w().KeyPressTimer1->enabled());
}

void TestSearchBoxes::typingRearmsTheSearch_data()
{
    QTest::addColumn<Box>("typedInto");
    QTest::addRow("left box") << Box::Left;
    QTest::addRow("right box") << Box::Right;
}

void TestSearchBoxes::typingRearmsTheSearch()
{
    QFETCH(Box, typedInto);
    leaveafailedsearch();
    // The boxes start empty, so one key gives the text "a" and exactly one change.
    QTest::keyClick(box(typedInto), Qt::Key_A);
    QCOMPARE(box(typedInto)->text(), QStringLiteral("a"));
    // Typing into either box enables both buttons and clears both markers, so the row's box makes
    // no difference to these checks.
    QVERIFY(w().LeftSideSearchBoxAdvGlowButton1->isEnabled());
    QVERIFY(w().RightSideSearchBoxAdvGlowButton1->isEnabled());
    QCOMPARE(w().LeftSideSearchBoxAdvEdit->errorMarkerLength(), 0);
    QCOMPARE(w().RightSideSearchBoxAdvEdit->errorMarkerLength(), 0);
    // All four panels are blanked, those of the compare box included.
    QCOMPARE(paneltexts(), QStringList(4, kBlank));
    for (QPushButton *b : helperbuttons())
        QVERIFY2(b->isHidden(), qPrintable(b->objectName()));
    QVERIFY(w().KeyPressTimer1->enabled());
    // The timer is running but has not fired yet, so the key press only scheduled its work.
    QVERIFY(w().KeyPressTimer1->remainingTime() > 0);
}

// With both boxes empty there is nothing to suggest and the messages stay.
void TestSearchBoxes::emptyingBothBoxesOnlyRearmsTheButtons()
{
    // Gives clear() below something to remove. It comes before the failed state, since this change
    // would otherwise undo that state again.
    w().LeftSideSearchBoxAdvEdit->setText(QStringLiteral("cat"));
    leaveafailedsearch();
    w().LeftSideSearchBoxAdvEdit->clear();
    QVERIFY(w().LeftSideSearchBoxAdvGlowButton1->isEnabled());
    QVERIFY(w().RightSideSearchBoxAdvGlowButton1->isEnabled());
    // The right box was not touched, yet its marker goes as well.
    QCOMPARE(w().RightSideSearchBoxAdvEdit->errorMarkerLength(), 0);
    QVERIFY(!w().KeyPressTimer1->enabled());
    QCOMPARE(w().SearchWordsLeftPanelText->text(), QStringLiteral("This combination not found"));
    QVERIFY(!w().CheckothercorporaLeftbutton->isHidden());
}

void TestSearchBoxes::clickingABoxRearmsItsButton_data()
{
    QTest::addColumn<Box>("clicked");
    QTest::addColumn<bool>("twice");
    QTest::addRow("left box") << Box::Left << false;
    QTest::addRow("right box, double click") << Box::Right << true;
    QTest::addRow("compare box") << Box::Compare << false;
}

void TestSearchBoxes::clickingABoxRearmsItsButton()
{
    QFETCH(Box, clicked);
    QFETCH(bool, twice);
    // Filled before the failed state is set up, because a later text change would enable the
    // buttons by itself and hide what the click does.
    for (Box b : {Box::Left, Box::Right, Box::Compare})
        box(b)->setText(QStringLiteral("cat"));
    leaveafailedsearch();
    QWidget *target = box(clicked);
    press(target, QEvent::MouseButtonPress, Qt::LeftButton);
    press(target, QEvent::MouseButtonRelease, Qt::LeftButton);
    // A double click reaches a widget as press, release, double click, release. The checks run
    // after the last event, so the second half must not undo the first.
    if (twice) {
        press(target, QEvent::MouseButtonDblClick, Qt::LeftButton);
        press(target, QEvent::MouseButtonRelease, Qt::LeftButton);
    }
    QPushButton *button = clicked == Box::Left    ? w().LeftSideSearchBoxAdvGlowButton1
                          : clicked == Box::Right ? w().RightSideSearchBoxAdvGlowButton1
                                                  : w().CompareCorpusAdvGlowButton16;
    QVERIFY(button->isEnabled());
    QCOMPARE(box(clicked)->errorMarkerLength(), 0);
}

void TestSearchBoxes::typingInTheCompareBox()
{
    leaveafailedsearch();
    QTest::keyClick(w().CompareCorpusAdvEdit2, Qt::Key_A);
    QVERIFY(w().CompareCorpusAdvGlowButton16->isEnabled());
    QCOMPARE(w().CompareCorpusAdvEdit2->errorMarkerLength(), 0);
    // Typing here blanks the panels of the search boxes too, although their buttons and markers
    // stay as they were.
    QCOMPARE(paneltexts(), QStringList(4, kBlank));
    QVERIFY(w().CompareCorpusCheckOtherAdvGlowButton16->isHidden());
    QVERIFY(w().KeyPressTimer1->enabled());
    // The search boxes are not the compare box's business.
    QVERIFY(!w().LeftSideSearchBoxAdvGlowButton1->isEnabled());
    QCOMPARE(w().LeftSideSearchBoxAdvEdit->errorMarkerLength(), 1);
}

void TestSearchBoxes::enterRunsTheBoxesButton_data()
{
    // Every box holds a query whose dividers are wrong, so no button sends anything; each
    // button writes the divider message into panels of its own.
    const QString wrong = dividererrormessage(1);
    QTest::addColumn<Box>("pressedIn");
    QTest::addColumn<QStringList>("panelTexts");
    // The lists follow the order of panels(). Search reports in the first panel only, the right
    // box's Compare in the first two, and the compare box's Compare in the third.
    QTest::addRow("left box: Search") << Box::Left << QStringList{wrong, kBlank, kBlank, kBlank};
    QTest::addRow("right box: Compare") << Box::Right << QStringList{wrong, wrong, kBlank, kBlank};
    QTest::addRow("compare box: Compare") << Box::Compare << QStringList{kBlank, kBlank, wrong, kBlank};
}

void TestSearchBoxes::enterRunsTheBoxesButton()
{
    QFETCH(Box, pressedIn);
    QFETCH(QStringList, panelTexts);
    const QString dots = QStringLiteral("cat .. dog .. fish");
    // Makes sure the query really is refused with code 1. If the divider rules accepted it, the
    // buttons below would go on to a real search.
    QCOMPARE(checkquerydividers(dots, false, false, false), 1);
    for (Box b : {Box::Left, Box::Right, Box::Compare})
        box(b)->setText(dots);
    // Old messages are put in after the texts, as setting a text blanks the panels. The blanks
    // expected in the rows thus prove that Enter wiped them.
    for (QLabel *p : panels())
        p->setText(QStringLiteral("an old message"));
    QTest::keyClick(box(pressedIn), Qt::Key_Return);
    QCOMPARE(paneltexts(), panelTexts);
    // No search was recorded as started; the launcher stopped at the divider check.
    QCOMPARE(w().lastsearchbutton, lsmDoingNothing0);
    QCOMPARE(box(pressedIn)->text(), dots);
}

void TestSearchBoxes::enterDoesNothingWhileTheButtonIsDisabled()
{
    const QString dots = QStringLiteral("cat .. dog .. fish");
    w().LeftSideSearchBoxAdvEdit->setText(dots);
    // Must follow setText(), which enables the button again. A launcher that ran all the same
    // would write the divider message into the first panel.
    w().LeftSideSearchBoxAdvGlowButton1->setEnabled(false);
    QTest::keyClick(w().LeftSideSearchBoxAdvEdit, Qt::Key_Return);
    QCOMPARE(paneltexts(), QStringList(4, kBlank)); // the key's own effect only, no launcher
}

void TestSearchBoxes::clearText_data()
{
    QTest::addColumn<Box>("cleared");
    QTest::addColumn<bool>("clearsPanels");
    QTest::addRow("left") << Box::Left << true;
    QTest::addRow("right") << Box::Right << true;
    // The compare box's button empties its box but leaves the messages of the search boxes alone.
    QTest::addRow("compare") << Box::Compare << false;
}

void TestSearchBoxes::clearText()
{
    QFETCH(Box, cleared);
    QFETCH(bool, clearsPanels);
    box(cleared)->setText(QStringLiteral("the cat"));
    // Written after the box is filled, because that change blanks the panels.
    for (QLabel *p : panels())
        p->setText(QStringLiteral("an old message"));
    QPushButton *button = cleared == Box::Left    ? w().LeftClearTextGlowButton
                          : cleared == Box::Right ? w().RightClearTextGlowButton
                                                  : w().CompareCorpusAdvGlowButton17;
    button->click();
    QVERIFY(box(cleared)->text().isEmpty());
    // Both search boxes are empty now: the change itself leaves the messages alone.
    const QString searchPanels = clearsPanels ? kBlank : QStringLiteral("an old message");
    QCOMPARE(w().SearchWordsLeftPanelText->text(), searchPanels);
    QCOMPARE(w().SearchWordsRightPanelText->text(), searchPanels);
    // Holds in all three rows, so even the compare box's own clear button keeps this message.
    QCOMPARE(w().CompareWordsLeftPanelText->text(), QStringLiteral("an old message"));
}

void TestSearchBoxes::focusAndMouseRememberTheSide_data()
{
    QTest::addColumn<Box>("target");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("leftSide");
    QTest::addRow("left box") << Box::Left << Qt::LeftButton << true;
    QTest::addRow("right box") << Box::Right << Qt::LeftButton << false;
    QTest::addRow("right box, right button") << Box::Right << Qt::RightButton << false;
    // The side has two values for three boxes, and the compare box shares the left one.
    QTest::addRow("compare box counts as left") << Box::Compare << Qt::RightButton << true;
}

void TestSearchBoxes::focusAndMouseRememberTheSide()
{
    QFETCH(Box, target);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, leftSide);
    // Both flags start as the opposite of the expected side, so a handler that does nothing fails
    // the test.
    w().leftsidelastchanged = !leftSide;
    w().lastmouseclickwasleftside = !leftSide;

    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    // Sent directly instead of calling setFocus(), which gives no event to a box that already has
    // the focus and depends on the window being active.
    QApplication::sendEvent(box(target), &focus);
    QCOMPARE(w().leftsidelastchanged, leftSide);
    // Focus alone moves only the first flag; the mouse flag has to wait for the press below,
    // whichever button it uses.
    QCOMPARE(w().lastmouseclickwasleftside, !leftSide);

    press(box(target), QEvent::MouseButtonPress, button);
    press(box(target), QEvent::MouseButtonRelease, button);
    QCOMPARE(w().lastmouseclickwasleftside, leftSide);
}

KV_WINDOW_TEST_MAIN(TestSearchBoxes)
#include "tst_searchboxes.moc"
