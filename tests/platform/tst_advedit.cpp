/*
 * Tests the AdvEdit widget from outside, through its calls, its signals and the pixels it paints.
 * The plain tests set a marker or send an event and read the result back. The drawing test grabs
 * the edit as a picture, collects the columns holding red, asks the edit itself where each
 * character lies, and demands red under the marked characters and nowhere else. The _data
 * functions supply the rows that QtTest feeds one at a time to the test of the same name.
 */
#include "ui/advedit.h"
#include "waits.h"

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using kv::ui::AdvEdit;

namespace {

// Loose limits rather than one exact colour, so a line blended with the background still counts:
// (200, 80, 80) passes, while white fails on green and blue and black fails on red.
bool isRed(QRgb p)
{
    return qRed(p) >= 160 && qGreen(p) <= 120 && qBlue(p) <= 120;
}

// The columns of the picture that hold at least one red pixel.
QList<int> redColumns(const QImage &image)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (isRed(image.pixel(x, y))) {
                // One red pixel settles the column. Stopping here lists each column once, in
                // rising order, and the check for an unbroken line depends on both.
                columns.append(x);
                break;
            }
    return columns;
}

// The middle of the character at a UTF-16 offset, as the edit itself places it: the column
// where a click stops landing before the character and lands after it.
int middleX(AdvEdit &edit, int offset)
{
    const int y = edit.height() / 2;
    // For offset 4 this finds the first x where the edit answers 5 or more. A character scrolled
    // off to the left gives 0, since the answer is already past it at the left edge; one beyond
    // the right edge is never passed and gives -1.
    for (int x = 0; x < edit.width(); ++x)
        if (edit.cursorPositionAt(QPoint(x, y)) > offset)
            return x;
    return -1;
}

// Allows one pixel either way, as the middle found by middleX() may fall just beside the painted
// column.
bool hasRedNear(const QList<int> &red, int x)
{
    return red.contains(x) || red.contains(x - 1) || red.contains(x + 1);
}

} // namespace

class TestAdvEdit : public QObject {
    Q_OBJECT

private slots:
    void markerIsKeptAndCleared();
    void keyDownComesBeforeTheTextChanges_data();
    void keyDownComesBeforeTheTextChanges();
    void enteredOnFocus();
    void markerIsDrawnUnderTheMarkedCharacters_data();
    void markerIsDrawnUnderTheMarkedCharacters();
};

void TestAdvEdit::markerIsKeptAndCleared()
{
    AdvEdit edit;
    edit.setText(QStringLiteral("the cat sat"));
    QCOMPARE(edit.errorMarkerLength(), 0);
    // The marker covers characters 4 to 6, the word "cat". After the text becomes "a" the same
    // numbers lie past its end, so a stored marker need not fit the text.
    edit.setErrorMarker(4, 3);
    QCOMPARE(edit.errorMarkerPosition(), 4);
    QCOMPARE(edit.errorMarkerLength(), 3);
    // A new text does not move or drop the marker: the window's handlers decide that.
    edit.setText(QStringLiteral("a"));
    QCOMPARE(edit.errorMarkerPosition(), 4);
    QCOMPARE(edit.errorMarkerLength(), 3);
    edit.clearErrorMarker();
    QCOMPARE(edit.errorMarkerPosition(), 0);
    QCOMPARE(edit.errorMarkerLength(), 0);
}

// Both Enter keys have Qt codes of their own but must be reported as 13. A letter is reported by
// its key code, so typing "x" gives the code of capital X, 88.
void TestAdvEdit::keyDownComesBeforeTheTextChanges_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("reported");
    QTest::addRow("Return") << int(Qt::Key_Return) << QString() << 13;
    QTest::addRow("Enter on the keypad") << int(Qt::Key_Enter) << QString() << 13;
    QTest::addRow("a letter") << int(Qt::Key_X) << QStringLiteral("x") << int(Qt::Key_X);
}

void TestAdvEdit::keyDownComesBeforeTheTextChanges()
{
    QFETCH(int, qtKey);
    QFETCH(QString, typed);
    QFETCH(int, reported);
    AdvEdit edit;
    edit.setText(QStringLiteral("cat"));
    QList<int> keys;
    QStringList textsSeen;
    // Copies the text at the moment of the signal. Seeing "cat" here and "catx" after the event
    // proves the order; for the Enter keys the typed part is empty and the text stays "cat".
    connect(&edit, &AdvEdit::keyDown, &edit, [&](int key) {
        keys.append(key);
        textsSeen.append(edit.text());
    });
    const Qt::KeyboardModifiers modifiers = qtKey == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, typed);
    // sendEvent delivers the key before it returns, so the results can be compared at once and the
    // edit needs neither a visible window nor the focus.
    QApplication::sendEvent(&edit, &press);
    QCOMPARE(keys, QList<int>{reported});
    QCOMPARE(textsSeen, QStringList{QStringLiteral("cat")});
    QCOMPARE(edit.text(), QStringLiteral("cat") + typed);
}

void TestAdvEdit::enteredOnFocus()
{
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *edit = new AdvEdit(&window);
    edit->move(0, 40);
    window.show();
    window.activateWindow();
    // Focus only really moves inside an active window, so the focus calls below have to wait for
    // this.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    // The spy starts once the other field has the focus, so anything emitted while the window
    // opened is not counted.
    QSignalSpy entered(edit, &AdvEdit::entered);
    QVERIFY(entered.isEmpty());
    edit->setFocus();
    KV_TRY_COMPARE(entered.size(), 1);
    // Leaving and coming back must emit again: the signal belongs to each gain of focus, not just
    // the first.
    other->setFocus();
    edit->setFocus();
    KV_TRY_COMPARE(entered.size(), 2);
}

// Position and length go to the marker and count characters, while from and to count UTF-16 units.
// In the wide character row "cat" is characters 2 to 4 but units 3 to 5, hence 3 and 6 with the
// end left out.
void TestAdvEdit::markerIsDrawnUnderTheMarkedCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("scrolled");
    // The marked characters as UTF-16 offsets; an empty range when nothing may be red.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    QTest::addRow("a word inside") << QStringLiteral("the cat sat") << 4 << 3 << false << 4 << 7;
    QTest::addRow("the first word") << QStringLiteral("cat sat") << 0 << 3 << false << 0 << 3;
    QTest::addRow("partly past the end") << QStringLiteral("the cat") << 4 << 10 << false << 4 << 7;
    QTest::addRow("wholly past the end") << QStringLiteral("the cat") << 20 << 3 << false << 0 << 0;
    QTest::addRow("no marker") << QStringLiteral("the cat sat") << 4 << 0 << false << 0 << 0;
    // U+1D400 takes two UTF-16 units but is one character.
    QTest::addRow("after a wide character") << QStringLiteral("\U0001D400 cat sat") << 2 << 3 << false << 3 << 6;
    QString longText;
    for (int i = 0; i < 12; ++i)
        longText += QStringLiteral("word%1 ").arg(i);
    longText += QStringLiteral("last");
    // The twelve words with their blanks take 10 x 6 + 2 x 7 = 74 units, so "last" covers units 74
    // to 77.
    const int lastWord = int(longText.size()) - 4;
    QTest::addRow("scrolled to the end") << longText << lastWord << 4 << true << lastWord << lastWord + 4;
}

void TestAdvEdit::markerIsDrawnUnderTheMarkedCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, length);
    QFETCH(bool, scrolled);
    QFETCH(int, from);
    QFETCH(int, to);

    AdvEdit edit;
    edit.setFixedSize(220, 28);
    edit.setText(text);
    // The edit scrolls to keep its cursor in view, so the cursor's place decides which end of a
    // long text is painted.
    edit.setCursorPosition(scrolled ? int(text.size()) : 0);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setErrorMarker(position, length);
    if (scrolled) // the start of the text is out of view
        QVERIFY(edit.cursorPositionAt(QPoint(2, edit.height() / 2)) > 10);

    const QList<int> red = redColumns(edit.grab().toImage());
    QString letters; // the visible characters other than blanks
    for (int i = 0; i < text.size(); ++i) {
        // The second half of a surrogate pair has no place of its own; the first half has already
        // stood for the whole character.
        if (text.at(i).isSpace() || text.at(i).isLowSurrogate())
            continue;
        const int x = middleX(edit, i);
        // Catches both answers of middleX() for a hidden character, 0 on the left and -1 on the
        // right, and leaves out the outermost pixels.
        if (x < 2 || x >= edit.width() - 2)
            continue; // scrolled out of view
        const bool marked = i >= from && i < to;
        QVERIFY2(hasRedNear(red, x) == marked,
                 qPrintable(QStringLiteral("character %1 ('%2') at x = %3 is %4 but %5")
                                .arg(i)
                                .arg(text.at(i))
                                .arg(x)
                                .arg(marked ? QStringLiteral("marked") : QStringLiteral("not marked"))
                                .arg(hasRedNear(red, x) ? QStringLiteral("underlined") : QStringLiteral("bare"))));
        letters += text.at(i);
    }
    // Without this a run in which every character was skipped would pass with nothing compared.
    QVERIFY(!letters.isEmpty());
    // With distinct rising columns, a line from 30 to 49 must have 49 - 30 + 1 = 20 entries; a gap
    // makes the list shorter than the span.
    if (from == to)
        QVERIFY2(red.isEmpty(), qPrintable(QStringLiteral("red at x = %1").arg(red.value(0))));
    else // one unbroken line
        QCOMPARE(red.last() - red.first() + 1, red.size());
}

// The test class is declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(TestAdvEdit)
#include "tst_advedit.moc"
