// The text and layout rules of the line grids: thin spaces, the hidden node, "Sentence only",
// the citation balloon's note, the mark count and the column arithmetic.

#include "linedisplay.h"

#include <QTest>

using namespace kv::concordance;

namespace {

// The escapes keep these characters visible in the source, where they would look like an ordinary
// blank or like nothing at all. The rows below expect the thin one beside parentheses, quotation
// marks and asterisks, and the narrower hair one beside hyphens and apostrophes.
const QString thin = QStringLiteral("\u2009");
const QString hair = QStringLiteral("\u200A");
// Has no width on screen. In the rows below it marks the join between the node's sentence and the
// sentence next to it, so the functions can find that place without the reader seeing it.
const QString zwsp = QStringLiteral("\u200B");

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs it once for every row
// added there, so a new case needs only a new row. The slots share no state and can run in any
// order.
class TestLineDisplay : public QObject {
    Q_OBJECT

private slots:
    void thinSpaces_data();
    void thinSpaces();
    void hiddenNode_data();
    void hiddenNode();
    void sentenceOnly_data();
    void sentenceOnly();
    void readerText_data();
    void readerText();
    void exactMatches_data();
    void exactMatches();
    void columnWidths_data();
    void columnWidths();
    void cardPanelWidth_data();
    void cardPanelWidth();
    void countText_data();
    void countText();
};

// The rule behind the rows: a mark gets a space on each side where its neighbour is a character
// other than a blank. A blank or the edge of the text on one side suppresses the space on that
// side only, as "a (b" shows, where only the right side gets one.
void TestLineDisplay::thinSpaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addRow("none of the five marks") << "plain words, no marks."
                                            << "plain words, no marks.";
    QTest::addRow("empty") << ""
                           << "";
    QTest::addRow("parenthesis after a blank, before a letter")
        << "a (b" << QStringLiteral("a (") + thin + QStringLiteral("b");
    QTest::addRow("parenthesis after a letter")
        << "a(b" << QStringLiteral("a") + thin + QStringLiteral("(") + thin + QStringLiteral("b");
    QTest::addRow("hyphen between letters")
        << "well-known" << QStringLiteral("well") + hair + QStringLiteral("-") + hair + QStringLiteral("known");
    QTest::addRow("apostrophe between letters")
        << "don't" << QStringLiteral("don") + hair + QStringLiteral("'") + hair + QStringLiteral("t");
    QTest::addRow("hyphen between blanks") << "a - b"
                                           << "a - b";
    // The opening mark has a blank before it and the closing one a blank after it, so only the two
    // inner sides get a thin space.
    QTest::addRow("quotation marks round a word")
        << "say \"hi\" now" << QStringLiteral("say \"") + thin + QStringLiteral("hi") + thin + QStringLiteral("\" now");
    // The start of the text counts like a blank: nothing goes before the mark, but the letter
    // after it still brings a space.
    QTest::addRow("asterisk at the start") << "*x" << QStringLiteral("*") + thin + QStringLiteral("x");
    QTest::addRow("one character") << "("
                                   << "(";
    QTest::addRow("last character gets nothing after it") << "ab(" << QStringLiteral("ab") + thin + QStringLiteral("(");
    // The quotation marks round an attribute's value must stay as they are, since a space put
    // inside them would change the value. The parenthesis row below shows that being inside a tag
    // does not by itself protect a mark.
    QTest::addRow("quotation mark inside a tag") << "<FONT color=\"#000080\">x</FONT>"
                                                 << "<FONT color=\"#000080\">x</FONT>";
    QTest::addRow("parenthesis inside a tag")
        << "<A(b>" << QStringLiteral("<A") + thin + QStringLiteral("(") + thin + QStringLiteral("b>");
    // The angle brackets of the tags are neighbours like letters, so each quotation mark gets a
    // space on both sides, four in all.
    QTest::addRow("tag then quoted word")
        << "<B>\"x\"</B>"
        << QStringLiteral("<B>") + thin + QStringLiteral("\"") + thin + QStringLiteral("x") + thin +
               QStringLiteral("\"") + thin + QStringLiteral("</B>");
}

void TestLineDisplay::thinSpaces()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(addthinspaces(text), expected);
}

// Only the node's own background colour, #80DFFF, is exchanged for white text, and every
// occurrence in the line is. The node's word and the closing tag stay in the markup.
void TestLineDisplay::hiddenNode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addRow("node highlight") << "a <FONT bgcolor=\"#80DFFF\">node</FONT> b"
                                    << "a <FONT\" color=\"#FFFFFF\">node</FONT> b";
    QTest::addRow("two highlights") << "<FONT bgcolor=\"#80DFFF\">x</FONT><FONT bgcolor=\"#80DFFF\">y</FONT>"
                                    << "<FONT\" color=\"#FFFFFF\">x</FONT><FONT\" color=\"#FFFFFF\">y</FONT>";
    QTest::addRow("other colours stay") << "<FONT bgcolor=\"#FFFFFF\">x</FONT>"
                                        << "<FONT bgcolor=\"#FFFFFF\">x</FONT>";
    // The blank before bgcolor is part of what is looked for, so without it the text comes back
    // unchanged.
    QTest::addRow("no blank before it") << "<FONTbgcolor=\"#80DFFF\">"
                                        << "<FONTbgcolor=\"#80DFFF\">";
}

void TestLineDisplay::hiddenNode()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(hidenodehighlight(text), expected);
}

// Left of the node, the text before the join is dropped and one blank is added at the end, so "We
// had " comes back with two. Right of it, the text after the join is dropped and a second
// zero-width space is added. The join itself stays in both parts.
void TestLineDisplay::sentenceOnly_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("expectedLeft");
    QTest::addColumn<QString>("expectedRight");
    QTest::addRow("both joined") << QStringLiteral("It rained.") + zwsp + QStringLiteral("We had ")
                                 << QStringLiteral(" for hours.") + zwsp + QStringLiteral("Then we left.")
                                 << zwsp + QStringLiteral("We had  ") << QStringLiteral(" for hours.") + zwsp + zwsp;
    QTest::addRow("paragraph marks stay next to the join")
        << QStringLiteral("Heading") + zwsp + QStringLiteral("/We had ")
        << QStringLiteral(" for hours./") + zwsp + QStringLiteral("Next") << zwsp + QStringLiteral("/We had  ")
        << QStringLiteral(" for hours./") + zwsp + zwsp;
    // Without a join nothing is cut, and neither the extra blank nor the extra zero-width space is
    // added.
    QTest::addRow("no join: unchanged") << "We had "
                                        << " for hours."
                                        << "We had "
                                        << " for hours.";
    // Here there is nothing to cut, yet the additions are still made: they depend on the join
    // being there, not on text having been removed.
    QTest::addRow("join at the very start and end")
        << zwsp + QStringLiteral("We had ") << QStringLiteral(" for hours.") + zwsp << zwsp + QStringLiteral("We had  ")
        << QStringLiteral(" for hours.") + zwsp + zwsp;
}

void TestLineDisplay::sentenceOnly()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, expectedLeft);
    QFETCH(QString, expectedRight);
    QCOMPARE(sentenceonlyleft(left), expectedLeft);
    QCOMPARE(sentenceonlyright(right), expectedRight);
}

// Only the zero-width spaces go. Slashes, doubled blanks, thin spaces and no-break spaces stay, so
// the text is not otherwise tidied.
void TestLineDisplay::readerText_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("read");
    QTest::addRow("wider context, new paragraph")
        << QStringLiteral("Heading") + zwsp + QStringLiteral("/We had ") << "Heading/We had ";
    QTest::addRow("sentence only, left") << zwsp + QStringLiteral("/We had  ") << "/We had  ";
    QTest::addRow("sentence only, right") << QStringLiteral(" for hours./") + zwsp + zwsp << " for hours./";
    QTest::addRow("no marks") << "We had "
                              << "We had ";
    const QString nbsp(QChar(0x00A0));
    QTest::addRow("thin and no-break spaces are seen")
        << thin + QStringLiteral("(a)") + nbsp << thin + QStringLiteral("(a)") + nbsp;
}

void TestLineDisplay::readerText()
{
    QFETCH(QString, shown);
    QFETCH(QString, read);
    QCOMPARE(readertext(shown), read);
}

// The sign of n is ignored: -5 gives the note for 5. Magnitudes 0 and 1 give no note, 2 to 100
// give the number, and from 101 on the fixed wording stands in its place. A note starts with a
// carriage return, which is part of the compared text.
void TestLineDisplay::exactMatches_data()
{
    const QString another = QStringLiteral("\rThere are another %1 sentences exactly like this one in the corpus.");
    const QString more =
        QStringLiteral("\rThere are more than 100 other sentences exactly like this one in the corpus.");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::addRow("0") << 0 << QString();
    QTest::addRow("1") << 1 << QString();
    QTest::addRow("-1") << -1 << QString();
    QTest::addRow("2") << 2 << another.arg(2);
    QTest::addRow("-5 by its magnitude") << -5 << another.arg(5);
    QTest::addRow("100") << 100 << another.arg(100);
    QTest::addRow("101") << 101 << more;
    QTest::addRow("-128") << -128 << more;
}

void TestLineDisplay::exactMatches()
{
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(exactmatchesnote(n), expected);
}

// A card column takes what the other columns leave: 500 - (30 + 40) = 430. The context columns
// share the rest in two equal halves: (702 - 30 - 61 - 40) / 2 = 285, the half pixel dropped.
void TestLineDisplay::columnWidths_data()
{
    QTest::addColumn<bool>("cards");
    QTest::addColumn<int>("gridwidth");
    QTest::addColumn<int>("w8");
    QTest::addColumn<int>("w2");
    QTest::addColumn<int>("w0");
    QTest::addColumn<int>("expected");
    QTest::addRow("card in a grid of 500") << true << 500 << 30 << 0 << 40 << 430;
    // One pixel past 500 the rule changes: the expected width is 500 itself, not 501 - 70 = 431.
    QTest::addRow("card in a grid of 501") << true << 501 << 30 << 0 << 40 << 500;
    QTest::addRow("card without check boxes") << true << 300 << 0 << 0 << 40 << 260;
    // 20 - 40 would be negative, and so would 100 - 131 in the last row; both widths stop at 0.
    QTest::addRow("card in a grid narrower than its columns") << true << 20 << 0 << 0 << 40 << 0;
    QTest::addRow("odd remainder dropped") << false << 702 << 0 << 61 << 40 << 300;
    QTest::addRow("with check boxes") << false << 702 << 30 << 61 << 40 << 285;
    QTest::addRow("no room") << false << 100 << 30 << 61 << 40 << 0;
}

void TestLineDisplay::columnWidths()
{
    QFETCH(bool, cards);
    QFETCH(int, gridwidth);
    QFETCH(int, w8);
    QFETCH(int, w2);
    QFETCH(int, w0);
    QFETCH(int, expected);
    // The w2 column counts only for the context width, so the card rows leave it at 0.
    QCOMPARE(cards ? cardcolumnwidth(gridwidth, w8 + w0) : kwiccontextwidth(gridwidth, w8, w2, w0), expected);
}

// The panel has an upper limit set by the window: 256 from a width of 950, 200 below it. One side
// gets the limit itself; with two sides the panel gets two fifths of its side, up to that limit.
void TestLineDisplay::cardPanelWidth_data()
{
    QTest::addColumn<int>("windowwidth");
    QTest::addColumn<int>("sidewidth");
    QTest::addColumn<bool>("twosides");
    QTest::addColumn<int>("expected");
    QTest::addRow("one side, 950 wide") << 950 << 950 << false << 256;
    QTest::addRow("one side, 949 wide") << 949 << 949 << false << 200;
    QTest::addRow("two sides at 1280: two fifths of 640") << 1280 << 640 << true << 256;
    // Two fifths of 798 would be 319, so the limit of 256 applies.
    QTest::addRow("two sides at 1600: the designed 256") << 1600 << 798 << true << 256;
    QTest::addRow("two sides at 984: two fifths of 489") << 984 << 489 << true << 195;
    // Two fifths of 520 is 208, but the window is narrower than 950 and the limit is 200.
    QTest::addRow("two sides at 900: two fifths of 520") << 900 << 520 << true << 200;
    QTest::addRow("two sides, no room") << 984 << 0 << true << 0;
}

void TestLineDisplay::cardPanelWidth()
{
    QFETCH(int, windowwidth);
    QFETCH(int, sidewidth);
    QFETCH(bool, twosides);
    QFETCH(int, expected);
    QCOMPARE(cardpanelwidth(windowwidth, sidewidth, twosides), expected);
}

// A closed table gives an empty text, while an open one without rows gives "0/0". Without check
// boxes the marked count is left out, even when it is not zero.
void TestLineDisplay::countText_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("marked");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("checkboxes");
    QTest::addColumn<QString>("expected");
    QTest::addRow("three of 200") << true << 3 << 200 << true << "3/200";
    QTest::addRow("no check boxes") << true << 3 << 200 << false << "200";
    QTest::addRow("closed") << false << 0 << 0 << true << "";
    QTest::addRow("empty table") << true << 0 << 0 << true << "0/0";
}

void TestLineDisplay::countText()
{
    QFETCH(bool, open);
    QFETCH(int, marked);
    QFETCH(int, total);
    QFETCH(bool, checkboxes);
    QFETCH(QString, expected);
    QCOMPARE(linecounttext(open, marked, total, checkboxes), expected);
}

// No application object is created, which is enough here because the tested functions take and
// return only texts and numbers.
QTEST_APPLESS_MAIN(TestLineDisplay)
#include "tst_linedisplay.moc"
