// The display fields of concordance lines: context parts cut to the window, sort keys,
// caption, card lines, and what a second preparation leaves alone.

#include "linefields.h"
#include "lineorders.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "dataset/packettext.h"

#include <QtTest/QtTest>

using kv::dataset::DataSet;

namespace {

// The dash stands where the window cut a text. The two ellipses below it are the opposite sign:
// they go at the outer ends of a card whose text was not cut there.
const QString kDash = QStringLiteral("\u2014");
const QString kZwsp = QStringLiteral("\u200B");
const QString kNbsp = QStringLiteral("\u00A0");
const QString kLeadOn = QStringLiteral("\u2026 ");
const QString kTailOn = QStringLiteral(" \u2026");
const QString kInd = QStringLiteral("<IND x=\"15\">");

// "abcd abcd ab...": n characters with a blank at every fifth place (5, 10, 15, ...).
QString filler(int n)
{
    // The loop overshoots in steps of five and the last line trims the rest, so filler(7) is "abcd
    // ab". Places are counted from 1, as in the positions of a line. The window cases depend on
    // knowing exactly where these blanks fall.
    QString t;
    while (t.size() < n)
        t += QStringLiteral("abcd ");
    return t.left(n);
}

// " abcd abcd...": n characters with a blank at places 1, 6, 11, ...
QString rfiller(int n)
{
    // The mirror image for text right of the node: rfiller(7) is " abcd a". The blank comes first
    // because the text follows the node directly, and rfiller(276) ends in a blank, since 276 = 1
    // + 5 * 55.
    QString t;
    while (t.size() < n)
        t += QStringLiteral(" abcd");
    return t.left(n);
}

// The markup expected around the node in LineContainingNode. The left and right texts go in as
// they are, with whatever blanks they hold next to the node.
QString highlighted(const QString &left, const QString &node, const QString &right)
{
    return left + QStringLiteral("<FONT bgcolor=\"#80DFFF\">") + node + QStringLiteral("</FONT>") + right;
}

// One line as the server sends it. A neighbour's fields are empty when its text is null.
struct Line {
    QString sentence;
    // Places in the sentence counted from 1, with both ends included. In "The cat sat on the mat."
    // the node "sat" is 9 to 11, and the whole sentence is 1 to 23.
    int wordStart = 0, wordEnd = 0, kwicStart = 0, kwicEnd = 0;
    // Null and empty differ here: addLine tests for null, so an empty but non-null text would
    // still write the neighbour's fields.
    QString previous, next;
    int paragraph = 0, previousParagraph = 0, nextParagraph = 0;
    // Bit flags. The values used below combine 0x02 for a heading, 0x10 for the first and 0x20 for
    // the last sentence of a paragraph, and 0x40 for a sentence that follows a heading.
    int position = 0, previousPosition = 0, nextPosition = 0;
    QString speaker, previousSpeaker, nextSpeaker;
    double leftRight = 0;
    int categoryId = 1;
};

// Used in two ways: loadLayout narrows these fields to make the server's layout, and
// positionsPast16Bits checks that the program's own layout has each of them in 32 bits. A field
// added here is covered by both.
const char *const kServer16BitFields[] = {"cb_word_start",      "cb_word_end",         "cb_kwic_start",
                                          "cb_kwic_end",        "cb_paragraph_number", "m1_paragraph_number",
                                          "p1_paragraph_number"};

// The program's own line layout, read from the readable source of its built-in packet; or the
// server's, which has the positions and paragraph numbers in 16 bits.
void loadLayout(DataSet &lines, bool server16Bit = false)
{
    // Static, so the file is read once for the whole run, however many data sets are loaded.
    // Without the layout no test could mean anything, so a missing file ends the program instead
    // of failing one test.
    static const QString source = [] {
        QFile file(QFINDTESTDATA("../../resources/packets/94_line_layout.kvp"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("the line layout 94_line_layout.kvp was not found");
        return QString::fromUtf8(file.readAll());
    }();
    static const QByteArray own = kv::dataset::textToPacket(source);
    // The server's packet is derived from the program's own source, so the two layouts differ in
    // these field types and in nothing else. This too is built once.
    static const QByteArray server = [] {
        QString text = source;
        for (const char *name : kServer16BitFields) {
            const QString column = QStringLiteral("column %1 ").arg(QLatin1String(name));
            // A replacement that finds nothing would pass silently and leave the field at 32 bits,
            // and the 16-bit test would then compare two equal layouts. Stopping here prevents
            // that when a field is renamed or its type changes.
            if (!text.contains(column + QStringLiteral("int32\n")))
                qFatal("%s is not a 32-bit field of the line layout", name);
            // The column's name with the blank after it and the line break after the type limit
            // the replacement to that one whole entry, so a longer name with the same beginning is
            // not touched.
            text.replace(column + QStringLiteral("int32\n"), column + QStringLiteral("int16\n"));
        }
        return kv::dataset::textToPacket(text);
    }();
    lines.setData(server16Bit ? server : own);
    lines.setLogChanges(false);
}

// Adds one record with the fields the server fills and posts it. The display fields are not set,
// because preparelinefields is to make them. The id goes into three fields, and the new record is
// the current one afterwards.
void addLine(DataSet &lines, const Line &l, int id)
{
    lines.append();
    auto set = [&lines](const char *name, const QVariant &v) {
        lines.fieldByName(QString::fromLatin1(name)).setValue(v);
    };
    set("node_sent", id);
    set("cb_rank", id);
    set("idcb_corpus_words", id);
    set("user_rating", 0);
    // Five columns with five fields each, so 25 fields get -1.
    for (int c = 1; c <= 5; ++c)
        for (const char *part : {"word_feature_set", "context_feature_set", "bracket_quote_levels",
                                 "additional_feature_set", "word_position_set"})
            lines.fieldByName(QStringLiteral("col%1_%2").arg(c).arg(QString::fromLatin1(part))).setInteger(-1);
    set("cb_sentence_string", l.sentence);
    set("cb_word_start", l.wordStart);
    set("cb_word_end", l.wordEnd);
    set("cb_kwic_start", l.kwicStart);
    set("cb_kwic_end", l.kwicEnd);
    set("cb_left_right", l.leftRight);
    set("cb_categoryid", l.categoryId);
    set("cb_paragraph_number", l.paragraph);
    set("cb_sentence_position_set", l.position);
    // Without a speaker the field is not written at all, which leaves it as append() made it.
    if (!l.speaker.isNull())
        set("cb_speaker", l.speaker);
    // A neighbour's fields are written as a group that depends on its text. A paragraph number,
    // position or speaker given in the Line without a text is therefore ignored.
    if (!l.previous.isNull()) {
        set("m1_sentence_string", l.previous);
        set("m1_paragraph_number", l.previousParagraph);
        set("m1_sentence_position_set", l.previousPosition);
        if (!l.previousSpeaker.isNull())
            set("m1_speaker", l.previousSpeaker);
    }
    if (!l.next.isNull()) {
        set("p1_sentence_string", l.next);
        set("p1_paragraph_number", l.nextParagraph);
        set("p1_sentence_position_set", l.nextPosition);
        if (!l.nextSpeaker.isNull())
            set("p1_speaker", l.nextSpeaker);
    }
    lines.post();
}

// The lookup handed to preparelinefields in place of a category table. Only id 2 gives "Fiction",
// so everyFieldOfOneLine can tell a looked-up name from the default of the other lines.
QString categoryOf(int id)
{
    return id == 2 ? QStringLiteral("Fiction") : QStringLiteral("General");
}

// Reads from the current record, so a test with several lines has to move the cursor first.
QString text(DataSet &lines, const char *field)
{
    return lines.fieldByName(QString::fromLatin1(field)).asString();
}

// The card lines in the order the card shows them, the speaker labels and the full contexts.
const char *const kCardFields[] = {"TopLine",
                                   "LineContainingNodeLeft",
                                   "LineContainingNode",
                                   "LineContainingNodeRight",
                                   "BottomLine",
                                   "TopLineSpeaker",
                                   "NodeSpeaker",
                                   "NodeAloneSpeaker",
                                   "BottomLineSpeaker",
                                   "LeftFull",
                                   "RightFull"};

// "The cat sat on the mat." with "sat" as node, between two neighbours.
Line cardLine()
{
    Line l;
    l.sentence = QStringLiteral("The cat sat on the mat.");
    // "The cat " takes places 1 to 8, so the node starts at 9. The context range from 1 to 23
    // covers the whole sentence with its full stop.
    l.wordStart = 9;
    l.wordEnd = 11;
    l.kwicStart = 1;
    l.kwicEnd = 23;
    l.previous = QStringLiteral("It was late.");
    l.next = QStringLiteral("Then it slept.");
    return l;
}

// One line for the server's side and the four pieces expected after the cut. A piece that a row
// does not set is expected to be empty, which is how a dropped neighbour is written.
struct WindowCase {
    Line line;
    QString previous, left, right, next; // the parts the window keeps
    // Says at which end a dash stands. contextWindow expects the ellipsis at an end only when its
    // flag is false, so an end carries one of the two marks and not both.
    bool cutBefore = false, cutAfter = false;
};

struct CardCase {
    Line line;
    QStringList expected; // in the order of kCardFields
    // When set, cardLayouts writes it into BottomLineSpeaker before the preparation, to show that
    // the layout leaves that field alone.
    QString keptBottomSpeaker;
};

} // namespace

// Lets the two structs travel through the columns of the test data, which are looked up by type.
// It has to stand outside the unnamed namespace and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(WindowCase)
Q_DECLARE_METATYPE(CardCase)

class TestLineFields : public QObject {
    Q_OBJECT

private slots:
    void nextwordboundary_data();
    void nextwordboundary();
    void isnotspeakerline_data();
    void isnotspeakerline();
    void splitnodecontext_data();
    void splitnodecontext();
    void keyRotations();
    void contextWindow_data();
    void contextWindow();
    void cardLayouts_data();
    void cardLayouts();
    void everyFieldOfOneLine();
    void preparedTwiceGivesSameFields();
    void preparedLineIsLeftAlone();
    void preparedInNaturalOrder();
    void cutAtCharacterBoundary_data();
    void cutAtCharacterBoundary();
    void positionsPast16Bits();
    void server16BitPacket();
    void categoryname();
};

// Places are counted from 1 and the step gives the direction. The result is the nearest blank that
// way, the place itself if it is one, or the last place reached when no blank comes. The window
// cases below rest on these edges.
void TestLineFields::nextwordboundary_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("expected");

    // "ab cd ef": blanks at 3 and 6.
    QTest::addRow("leftwards to a blank") << "ab cd ef" << 5 << -1 << 3;
    QTest::addRow("rightwards to a blank") << "ab cd ef" << 4 << 1 << 6;
    QTest::addRow("already on a blank") << "ab cd ef" << 3 << -1 << 3;
    QTest::addRow("leftwards stops at 1") << "abcdef" << 4 << -1 << 1;
    QTest::addRow("rightwards stops at the end") << "abcdef" << 2 << 1 << 6;
    // 8 is the length of the text. From there the search does not start at all; otherwise step -1
    // would end at the blank at 6.
    QTest::addRow("at the end: unchanged") << "ab cd ef" << 8 << -1 << 8;
    QTest::addRow("past the end: unchanged") << "ab cd ef" << 12 << -1 << 12;
    // 0 means there is no room. Walking on from it would reach the blank at 3 and let a word in.
    QTest::addRow("0 rightwards stays 0") << "ab cd ef" << 0 << 1 << 0;
}

void TestLineFields::nextwordboundary()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, step);
    QFETCH(int, expected);
    QCOMPARE(kv::concordance::nextwordboundary(text, position, step), expected);
}

// A marker needs all of it: the leading blank, "#Speaker:" and the closing "#". The name may be
// empty, which gives the shortest marker: 1 + 9 + 1 = 11 characters. The result is the negative,
// so false means that the text is a marker.
void TestLineFields::isnotspeakerline_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::addRow("marker") << " #Speaker:Ann#" << false;
    QTest::addRow("shortest marker, 11 characters") << " #Speaker:#" << false;
    QTest::addRow("no closing #") << " #Speaker:Ann" << true;
    QTest::addRow("no leading blank") << "#Speaker:Ann#" << true;
    QTest::addRow("plain sentence") << "It was late." << true;
    QTest::addRow("empty") << "" << true;
}

void TestLineFields::isnotspeakerline()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(kv::concordance::isnotspeakerline(text), expected);
}

// The bits choose the caption's words in reading order: 0x01 to 0x08 are L4, L3, L2 and L1, and
// 0x10 to 0x80 are R1 to R4. The keys do not depend on the bits. They hold the four words nearest
// the node, counted outwards from it, so the left key runs backwards.
void TestLineFields::splitnodecontext_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("leftKey");  // L1 L2 L3 L4
    QTest::addColumn<QString>("rightKey"); // R1 R2 R3 R4
    const QString n = kNbsp;

    QTest::addRow("four words each side, all chosen")
        << "the cat sat on"
        << "the"
        << "mat and then slept" << 0xFF << "the cat sat on the mat and then slept"
        << "on sat cat the"
        << "mat and then slept";
    // Left of the node the words are Well , ( said he ) and the last four are taken: ")" is L1 and
    // "(" is L4. On the right the four places are used up before "she".
    QTest::addRow("punctuation is a word, blanks are not") << "Well, (said he)"
                                                           << "x"
                                                           << ". \"Yes,\" she" << 0xFF << "( said he ) x . \" Yes ,"
                                                           << ") he said ("
                                                           << ". \" Yes ,";
    QTest::addRow("curly quotes and hyphen") << "\u201Cwell-known"
                                             << "x"
                                             << "\u2019s end" << 0x18 << "known x \u2019"
                                             << "known - well \u201C" << QStringLiteral("\u2019 s end ") + n;
    // L4, L1, R2 and R4 are chosen. Each gap gets one "..", whether one word is left out or two,
    // as between "one" and "four", and a gap next to the node is marked too.
    QTest::addRow("gaps between chosen words")
        << "one two three four"
        << "NODE"
        << "five six seven eight" << (0x01 | 0x08 | 0x20 | 0x80) << "one .. four NODE .. six .. eight"
        << "four three two one"
        << "five six seven eight";
    // The caption shrinks to the node but the keys stay complete. A slot without a word gets a
    // no-break space, so a key has four slots however short the context is.
    QTest::addRow("no bits: the node alone")
        << "one two"
        << "NODE"
        << "three" << 0 << "NODE" << QStringLiteral("two one ") + n + QStringLiteral(" ") + n
        << QStringLiteral("three ") + n + QStringLiteral(" ") + n + QStringLiteral(" ") + n;
    QTest::addRow("empty right text: fillers, no right words")
        << "x y"
        << "NODE"
        << "" << 0xFF << "x y NODE" << QStringLiteral("y x ") + n + QStringLiteral(" ") + n
        << n + QStringLiteral(" ") + n + QStringLiteral(" ") + n + QStringLiteral(" ") + n;
    // L2 and R2 are chosen but have no word. They are skipped, and no ".." is put where nothing
    // was left out.
    QTest::addRow("bit of a slot without a word")
        << "x"
        << "NODE"
        << "z" << (0x04 | 0x20) << "NODE"
        << QStringLiteral("x ") + n + QStringLiteral(" ") + n + QStringLiteral(" ") + n
        << QStringLiteral("z ") + n + QStringLiteral(" ") + n + QStringLiteral(" ") + n;
    // Blanks only separate words. Leading, trailing and doubled ones make no empty word, which
    // would otherwise take up one of the four slots.
    QTest::addRow("outer blanks and double blanks")
        << "  a  b "
        << "NODE"
        << " c  d  " << (0x0C | 0x30) << "a b NODE c d" << QStringLiteral("b a ") + n + QStringLiteral(" ") + n
        << QStringLiteral("c d ") + n + QStringLiteral(" ") + n;
}

void TestLineFields::splitnodecontext()
{
    QFETCH(QString, left);
    QFETCH(QString, node);
    QFETCH(QString, right);
    QFETCH(int, bits);
    QFETCH(QString, caption);
    QFETCH(QString, leftKey);
    QFETCH(QString, rightKey);
    // Only the caption and the two basic keys are compared here; their rotations have a test of
    // their own.
    const kv::concordance::NodeContextSplit s = kv::concordance::splitnodecontext(left, node, right, bits);
    QCOMPARE(s.caption, caption);
    QCOMPARE(s.reversedLeftContext, leftKey);
    QCOMPARE(s.rightKwic, rightKey);
}

// With two words on the left and three on the right, both sides have filler slots, so it shows
// that these turn with the words instead of collecting at the end.
void TestLineFields::keyRotations()
{
    const QString n = kNbsp;
    const kv::concordance::NodeContextSplit s = kv::concordance::splitnodecontext(
        QStringLiteral("The cat"), QStringLiteral("sat"), QStringLiteral("on it."), 0);
    QCOMPARE(s.reversedLeftContext, QStringLiteral("cat The ") + n + QStringLiteral(" ") + n);
    // Each rotation moves the first slot to the end: "cat The _ _" becomes "The _ _ cat", with _
    // for the no-break space. A comparison then starts at the second word from the node and comes
    // to the nearest word last.
    QCOMPARE(s.revL2, QStringLiteral("The ") + n + QStringLiteral(" ") + n + QStringLiteral(" cat"));
    QCOMPARE(s.revL3, n + QStringLiteral(" ") + n + QStringLiteral(" cat The"));
    QCOMPARE(s.revL4, n + QStringLiteral(" cat The ") + n);
    QCOMPARE(s.rightKwic, QStringLiteral("on it . ") + n);
    // The same turning on the right: "on it . _" becomes "it . _ on". The full stop is a word here
    // and holds a slot of its own.
    QCOMPARE(s.r2, QStringLiteral("it . ") + n + QStringLiteral(" on"));
    QCOMPARE(s.r3, QStringLiteral(". ") + n + QStringLiteral(" on it"));
    QCOMPARE(s.r4, n + QStringLiteral(" on it ."));
}

// The window holds 275 characters on each side, measured from the node. A part that is too long is
// cut at a blank found from that limit away from the node, so a little more than 275 can stay. The
// rows go one by one across the limits, where an error of one would show.
void TestLineFields::contextWindow_data()
{
    QTest::addColumn<WindowCase>("c");
    const QString node = QStringLiteral("NODE");

    // Left of the node, no neighbours: S = text + "NODE.".
    auto leftOnly = [&](const QString &before) {
        // The captured text lies directly before the node, so its length gives the positions: 274
        // characters put the node at 275 to 278. The context range is the node alone, which shows
        // that these parts come from the window and not from that range.
        WindowCase c;
        c.line.sentence = before + node + QStringLiteral(".");
        c.line.wordStart = int(before.size()) + 1;
        c.line.wordEnd = int(before.size()) + 4;
        c.line.kwicStart = c.line.wordStart;
        c.line.kwicEnd = c.line.wordEnd;
        c.right = QStringLiteral(".");
        return c;
    };
    WindowCase c = leftOnly(filler(274));
    c.left = filler(274);
    QTest::addRow("node at 275: left whole") << c;
    c = leftOnly(filler(275));
    c.left = filler(275);
    QTest::addRow("node at 276: left whole") << c;
    // 277 - 275 = 2, and place 2 of the filler is a letter. The search leftwards ends at place 1
    // without a blank, so there is nothing to cut off. The next case has a blank at that very
    // place.
    c = leftOnly(filler(276));
    c.left = filler(276);
    QTest::addRow("node at 277, no blank at 2: left whole") << c;
    c = leftOnly(QStringLiteral("a ") + filler(274));
    c.left = kDash + QStringLiteral(" ") + filler(274);
    c.cutBefore = true;
    QTest::addRow("node at 277, blank at 2: cut there") << c;
    c = leftOnly(filler(282));
    c.left = kDash + filler(282).mid(4); // from the blank at 5, found leftwards from 8
    c.cutBefore = true;
    QTest::addRow("node at 283: cut at the blank before 8") << c;
    c = leftOnly(filler(274));
    c.line.previous = QStringLiteral("It was late.");
    c.left = filler(274);
    c.previous = kDash + QStringLiteral(" late."); // searched leftwards from 274 + 12 - 275 = 11
    c.cutBefore = true;
    QTest::addRow("node at 275: the previous sentence's end kept") << c;
    // 275 characters on the left use up the window. The previous sentence is dropped whole and
    // leaves no dash, so the card still shows its ellipsis.
    c = leftOnly(filler(275));
    c.line.previous = QStringLiteral("It was late.");
    c.left = filler(275);
    QTest::addRow("node at 276: the previous sentence dropped") << c;

    // Right of the node, no neighbours: S = "Start NODE" + text.
    auto rightOnly = [&](const QString &after) {
        // "Start " is 6 characters, so the node is at 7 to 10 and the window on the right ends at
        // 10 + 275 = 285 of the sentence.
        WindowCase made;
        made.line.sentence = QStringLiteral("Start ") + node + after;
        made.line.wordStart = 7;
        made.line.wordEnd = 10;
        made.line.kwicStart = 7;
        made.line.kwicEnd = 10;
        made.left = QStringLiteral("Start ");
        return made;
    };
    c = rightOnly(rfiller(274));
    c.right = rfiller(274);
    QTest::addRow("right part 274: whole") << c;
    c = rightOnly(rfiller(275));
    c.right = rfiller(275);
    QTest::addRow("right part 275: whole") << c;
    c = rightOnly(rfiller(276));
    c.right = rfiller(276);
    QTest::addRow("right part 276: no blank before the end, whole") << c;
    // The blank at 276 of the right part is found, but only one character follows it. Such a rest
    // is kept and not exchanged for a dash. In the next case two characters follow, and the cut is
    // made.
    c = rightOnly(rfiller(277));
    c.right = rfiller(277);
    QTest::addRow("right part 277: blank second to last, whole") << c;
    c = rightOnly(rfiller(278));
    c.right = rfiller(276) + kDash; // the blank at 276 stays before the dash
    c.cutAfter = true;
    QTest::addRow("right part 278: cut") << c;
    // The right part is already longer than the window. The neighbour vanishes without a dash,
    // unlike the case further down where the right part is exactly 275.
    c = rightOnly(rfiller(276));
    c.line.next = QStringLiteral("Next one.");
    c.right = rfiller(276);
    QTest::addRow("right part 276: the next sentence dropped") << c;

    // The previous sentence beside a left part of 10 characters.
    auto withPrevious = [&](const QString &previous) {
        // With 10 characters on the left, 265 of the window remain for the previous sentence. The
        // search for a blank starts at 10 + length - 275 of that sentence, which is 2 for a length
        // of 267 and 15 for 280.
        WindowCase made = leftOnly(filler(10));
        made.line.previous = previous;
        made.left = filler(10);
        return made;
    };
    c = withPrevious(filler(265));
    c.previous = filler(265);
    QTest::addRow("previous: 10 + 265, whole") << c;
    c = withPrevious(filler(266));
    c.previous = filler(266);
    QTest::addRow("previous: 10 + 266, whole") << c;
    c = withPrevious(filler(267));
    c.previous = filler(267);
    QTest::addRow("previous: 10 + 267, no blank at 2, whole") << c;
    c = withPrevious(QStringLiteral("a ") + filler(265));
    c.previous = kDash + QStringLiteral(" ") + filler(265);
    c.cutBefore = true;
    QTest::addRow("previous: 10 + 267, blank at 2, cut") << c;
    c = withPrevious(filler(280));
    c.previous = kDash + filler(280).mid(14); // the blank at 15
    c.cutBefore = true;
    QTest::addRow("previous: 10 + 280, cut at 15") << c;

    // The next sentence after the node at the start of its sentence.
    auto withNext = [&](const QString &after, const QString &next) {
        // The node opens its sentence, so the left part is empty. The room left for the next
        // sentence is 275 less the length of the right part.
        WindowCase made;
        made.line.sentence = node + after;
        made.line.wordStart = 1;
        made.line.wordEnd = 4;
        made.line.kwicStart = 1;
        made.line.kwicEnd = 4;
        made.line.next = next;
        made.right = after;
        return made;
    };
    c = withNext(rfiller(10), filler(265));
    c.next = filler(265);
    QTest::addRow("next: 10 + 265, whole") << c;
    c = withNext(rfiller(10), filler(270));
    c.next = filler(265) + kDash; // the blank at 265 stays before the dash
    c.cutAfter = true;
    QTest::addRow("next: 10 + 270, cut at 265") << c;
    // The room of 265 ends at a blank with one character after it, so the rule for a rest of one
    // character holds for a neighbour too.
    c = withNext(rfiller(10), filler(266));
    c.next = filler(266);
    QTest::addRow("next: 10 + 266, blank second to last, whole") << c;
    // 275 - 275 leaves a room of 0. The place stays 0 as in the table for nextwordboundary, so no
    // word comes in, but the dash still shows that a sentence follows.
    c = withNext(rfiller(275), QStringLiteral("Next one."));
    c.next = kDash;
    c.cutAfter = true;
    QTest::addRow("next after a right part of 275: only the dash") << c;
    // The room is 1, and a single character stays. It is not extended to the blank at 5, as "Next
    // " would be.
    c = withNext(rfiller(274), QStringLiteral("Next one."));
    c.next = QStringLiteral("N") + kDash;
    c.cutAfter = true;
    QTest::addRow("next after a right part of 274: one character and the dash") << c;
}

// Every neighbour shares the node sentence's paragraph (0) and has no flags, so the card is
// A1 with "…" marks wherever the text was not cut.
void TestLineFields::contextWindow()
{
    QFETCH(WindowCase, c);
    DataSet lines;
    loadLayout(lines);
    addLine(lines, c.line, 1);
    // The result is the number of lines, and the only line is still the current record for the
    // checks that follow.
    QCOMPARE(kv::concordance::preparelinefields(lines, categoryOf), 1);

    QCOMPARE(text(lines, "NodeString"), QStringLiteral("NODE"));
    // The join is there even when a neighbour is empty, so the node's own sentence can be told
    // from its neighbours in either text.
    QCOMPARE(text(lines, "LeftFull"), c.previous + kZwsp + c.left);
    QCOMPARE(text(lines, "RightFull"), c.right + kZwsp + c.next);
    QCOMPARE(text(lines, "TopLine"), QString());
    QCOMPARE(text(lines, "LineContainingNodeLeft"), (c.cutBefore ? QString() : kLeadOn) + c.previous);
    QCOMPARE(text(lines, "LineContainingNode"), highlighted(c.left, QStringLiteral("NODE"), c.right));
    QCOMPARE(text(lines, "LineContainingNodeRight"), c.next + (c.cutAfter ? QString() : kTailOn));
    QCOMPARE(text(lines, "BottomLine"), QString());
}

// Each expected list follows kCardFields. The layout turns on two questions: whether the previous
// sentence is set apart from the node's (B) or not (A), and whether the next one is (2) or not
// (1). A sentence set apart goes to TopLine or BottomLine; one that is not shares the node's line.
void TestLineFields::cardLayouts_data()
{
    QTest::addColumn<CardCase>("c");
    const QString h = highlighted(QStringLiteral("The cat "), QStringLiteral("sat"), QStringLiteral(" on the mat."));
    const QString leftFull = QStringLiteral("It was late.") + kZwsp + QStringLiteral("The cat ");
    const QString rightFull = QStringLiteral(" on the mat.") + kZwsp + QStringLiteral("Then it slept.");
    // The slash stands before the join on the right and after it on the left, so it is on the node
    // sentence's side in both texts.
    const QString newParagraphRight = QStringLiteral(" on the mat./") + kZwsp + QStringLiteral("Then it slept.");

    CardCase c;
    c.line = cardLine();
    c.line.paragraph = c.line.previousParagraph = c.line.nextParagraph = 4;
    // The sentence opens its paragraph, so an indent replaces the ellipsis, with a line break
    // before it. The next sentence has no flag for the end of a paragraph and keeps its ellipsis.
    c.line.previousPosition = 0x14; // first sentence of the text's first paragraph
    c.line.speaker = QStringLiteral("Ann");
    c.expected = {QStringLiteral(""),
                  QStringLiteral("<BR>") + kInd + QStringLiteral("It was late."),
                  h,
                  QStringLiteral("Then it slept.") + kTailOn,
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral("Ann:<BR>"),
                  QStringLiteral("Ann:<BR>"),
                  QStringLiteral(""),
                  leftFull,
                  rightFull};
    QTest::addRow("A1: one paragraph") << c;

    // addRow has copied the case, so the variable can be used again. Starting from an empty one
    // keeps the flags and speakers of the last row out of this one.
    c = CardCase();
    c.line = cardLine();
    c.line.paragraph = c.line.previousParagraph = c.line.nextParagraph = 4;
    c.line.previousPosition = 0x10;
    // All three sentences are in the heading's paragraph, so all three turn bold. The 0x20 of the
    // next sentence ends the paragraph, which is why no ellipsis follows it.
    c.line.position = 0x02;
    c.line.nextPosition = 0x20;
    c.expected = {QStringLiteral(""),
                  QStringLiteral("<B>") + kInd + QStringLiteral("It was late.</B>"),
                  QStringLiteral("<B>") + h + QStringLiteral("</B>"),
                  QStringLiteral("<B>Then it slept.</B>"),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  leftFull,
                  rightFull};
    QTest::addRow("A1: the node sentence is a heading") << c;

    c = CardCase();
    c.line = cardLine();
    c.line.paragraph = c.line.previousParagraph = 4;
    // A different paragraph number moves the next sentence to BottomLine, with its speaker in the
    // field for that line, and puts the slash into RightFull.
    c.line.nextParagraph = 5;
    c.line.nextPosition = 0x10;
    c.line.nextSpeaker = QStringLiteral("Bob");
    c.expected = {QStringLiteral(""),
                  kLeadOn + QStringLiteral("It was late."),
                  h,
                  QStringLiteral(""),
                  kInd + QStringLiteral("Then it slept.") + kTailOn,
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral("Bob:<BR>"),
                  leftFull,
                  newParagraphRight};
    QTest::addRow("A2: the next sentence starts a paragraph") << c;

    c = CardCase();
    c.line = cardLine();
    // The marker is set apart although the paragraph is the same. RightFull has no slash here,
    // because no paragraph ends between the two.
    c.line.next = QStringLiteral(" #Speaker:Bob#");
    c.line.paragraph = c.line.previousParagraph = c.line.nextParagraph = 4;
    c.line.nextPosition = 0x20;
    c.expected = {QStringLiteral(""),
                  kLeadOn + QStringLiteral("It was late."),
                  h,
                  QStringLiteral(""),
                  QStringLiteral("<BR><FONT color=\"clNavy\"><B> #Speaker:Bob#</B></FONT>"),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  leftFull,
                  QStringLiteral(" on the mat.") + kZwsp + QStringLiteral(" #Speaker:Bob#")};
    QTest::addRow("A2: the next sentence is a speaker marker") << c;

    c = CardCase();
    c.line = cardLine();
    c.line.previousParagraph = 3;
    c.line.paragraph = c.line.nextParagraph = 4;
    c.line.previousPosition = 0x14;
    c.line.position = 0x10;
    c.line.previousSpeaker = QStringLiteral("Ann");
    // With the next sentence beside the node, BottomLineSpeaker has no part in this layout. The
    // value put there beforehand must come through unchanged.
    c.keptBottomSpeaker = QStringLiteral("kept");
    c.expected = {QStringLiteral("<BR>") + kInd + QStringLiteral("It was late."),
                  QStringLiteral(""),
                  kInd + h,
                  QStringLiteral("Then it slept.") + kTailOn,
                  QStringLiteral(""),
                  QStringLiteral("Ann:<BR>"),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral("kept"),
                  QStringLiteral("It was late.") + kZwsp + QStringLiteral("/The cat "),
                  rightFull};
    QTest::addRow("B1: the node sentence starts a paragraph") << c;

    c = CardCase();
    c.line = cardLine();
    // The marker goes to TopLine and the node sentence is indented as at the start of a paragraph,
    // although its flags are 0 and the paragraph number is the same. LeftFull gets no slash.
    c.line.previous = QStringLiteral(" #Speaker:Ann#");
    c.line.paragraph = c.line.previousParagraph = c.line.nextParagraph = 4;
    c.line.nextPosition = 0x20;
    c.expected = {QStringLiteral("<FONT color=\"clNavy\"><B> #Speaker:Ann#</B></FONT>"),
                  QStringLiteral(""),
                  kInd + h,
                  QStringLiteral("Then it slept."),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(" #Speaker:Ann#") + kZwsp + QStringLiteral("The cat "),
                  rightFull};
    QTest::addRow("B1: the previous sentence is a speaker marker") << c;

    const QString afterHeading = QStringLiteral("Chapter One") + kZwsp + QStringLiteral("/The cat ");
    c = CardCase();
    c.line = cardLine();
    c.line.previous = QStringLiteral("Chapter One");
    c.line.previousParagraph = 1;
    c.line.paragraph = 2;
    c.line.nextParagraph = 3;
    c.line.previousPosition = 0x12; // a heading, first in its paragraph
    c.line.position = 0x50;         // follows the heading
    c.line.nextPosition = 0x30;
    c.expected = {QStringLiteral("<B>") + kInd + QStringLiteral("Chapter One</B>"),
                  QStringLiteral(""),
                  kInd + h,
                  QStringLiteral(""),
                  kInd + QStringLiteral("Then it slept."),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  afterHeading,
                  newParagraphRight};
    QTest::addRow("B2: between a heading and a new paragraph") << c;

    // Continues from the case before on purpose: only the next sentence changes. As a heading it
    // is bold, and without 0x20 it has an ellipsis, which falls inside the bold tags.
    c.line.nextParagraph = 3;
    c.line.nextPosition = 0x02; // a heading
    c.line.nextSpeaker = QStringLiteral("Cy");
    c.expected = {QStringLiteral("<B>") + kInd + QStringLiteral("Chapter One</B>"),
                  QStringLiteral(""),
                  kInd + h,
                  QStringLiteral(""),
                  QStringLiteral("<B>") + kInd + QStringLiteral("Then it slept.") + kTailOn + QStringLiteral("</B>"),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral("Cy:<BR>"),
                  afterHeading,
                  newParagraphRight};
    QTest::addRow("B2: the next sentence is a heading") << c;

    c = CardCase();
    c.line = cardLine();
    c.line.previous = QStringLiteral("Chapter One");
    // A null text makes addLine leave out the next sentence's fields. BottomLine is empty, yet
    // RightFull still ends with the slash and the join.
    c.line.next = QString();
    c.line.previousParagraph = 1;
    c.line.paragraph = 2;
    c.line.previousPosition = 0x12;
    c.line.position = 0x60; // follows a heading, last in its paragraph
    c.expected = {QStringLiteral("<B>") + kInd + QStringLiteral("Chapter One</B>"),
                  QStringLiteral(""),
                  kInd + h,
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  afterHeading,
                  QStringLiteral(" on the mat./") + kZwsp};
    QTest::addRow("B2: no next sentence") << c;

    c = CardCase();
    c.line = cardLine();
    c.line.previous = QStringLiteral("Chapter One");
    // The paragraph numbers are all equal here, so only the flags separate the sentences: the
    // previous one is a heading, and the other two follow one. Both full texts get their slash as
    // if the paragraphs differed.
    c.line.paragraph = c.line.previousParagraph = c.line.nextParagraph = 2;
    c.line.previousPosition = 0x12;
    c.line.position = 0x40;     // follows a heading
    c.line.nextPosition = 0x60; // follows a heading, last in its paragraph
    c.expected = {QStringLiteral("<B>") + kInd + QStringLiteral("Chapter One</B>"),
                  QStringLiteral(""),
                  kInd + h,
                  QStringLiteral(""),
                  kInd + QStringLiteral("Then it slept."),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  QStringLiteral(""),
                  afterHeading,
                  newParagraphRight};
    QTest::addRow("B2: sentences after headings in one paragraph") << c;
}

void TestLineFields::cardLayouts()
{
    QFETCH(CardCase, c);
    DataSet lines;
    loadLayout(lines);
    addLine(lines, c.line, 1);
    // The value has to be in the record before the preparation runs; written afterwards it would
    // prove nothing.
    if (!c.keptBottomSpeaker.isEmpty()) {
        lines.edit();
        lines.fieldByName(QStringLiteral("BottomLineSpeaker")).setString(c.keptBottomSpeaker);
        lines.post();
    }
    kv::concordance::preparelinefields(lines, categoryOf);
    lines.first();
    // Stops a row with too few or too many entries here, before the loop reads the list by index.
    QCOMPARE(c.expected.size(), qsizetype(std::size(kCardFields)));
    for (std::size_t i = 0; i < std::size(kCardFields); ++i)
        QVERIFY2(text(lines, kCardFields[i]) == c.expected.at(qsizetype(i)),
                 qPrintable(QStringLiteral("%1: \"%2\", expected \"%3\"")
                                .arg(QString::fromLatin1(kCardFields[i]), text(lines, kCardFields[i]),
                                     c.expected.at(qsizetype(i)))));
}

void TestLineFields::everyFieldOfOneLine()
{
    const QString n = kNbsp;
    DataSet lines;
    loadLayout(lines);
    Line l = cardLine();
    l.categoryId = 2;
    // 0x08 + 0x10 + 0x20, so "cat" before the node and "on the" after it. The caption has a
    // no-break space at each end besides.
    l.leftRight = 0x38; // L1, R1, R2
    addLine(lines, l, 7);
    addLine(lines, l, 8);
    QCOMPARE(kv::concordance::preparelinefields(lines, categoryOf), 2);

    // The preparation goes through all the lines and leaves the cursor on the first one.
    QCOMPARE(lines.recNo(), 1);
    // The rowid is the line's place, 1 and then 2, and has nothing to do with the ids 7 and 8
    // given to addLine.
    QCOMPARE(lines.fieldByName(QStringLiteral("rowid")).asLargeInt(), qint64(1));
    QCOMPARE(text(lines, "Category"), QStringLiteral("Fiction"));
    QCOMPARE(text(lines, "NodeString"), QStringLiteral("sat"));
    // The two sides differ in kind. The left one is the sentence's own text with its blank, while
    // the right one is made of separated words, with a blank before the full stop.
    QCOMPARE(text(lines, "LeftKWIC"), QStringLiteral("The cat "));
    QCOMPARE(text(lines, "RightKWIC"), QStringLiteral("on the mat ."));
    QCOMPARE(text(lines, "CardCaption"), n + QStringLiteral("cat sat on the") + n);
    QCOMPARE(text(lines, "ReversedLeftContext"), QStringLiteral("cat The ") + n + QStringLiteral(" ") + n);
    QCOMPARE(text(lines, "RevL2"), QStringLiteral("The ") + n + QStringLiteral(" ") + n + QStringLiteral(" cat"));
    QCOMPARE(text(lines, "RevL3"), n + QStringLiteral(" ") + n + QStringLiteral(" cat The"));
    QCOMPARE(text(lines, "RevL4"), n + QStringLiteral(" cat The ") + n);
    QCOMPARE(text(lines, "R2"), QStringLiteral("the mat . on"));
    QCOMPARE(text(lines, "R3"), QStringLiteral("mat . on the"));
    QCOMPARE(text(lines, "R4"), QStringLiteral(". on the mat"));
    // The server's fields are not touched.
    QCOMPARE(lines.fieldByName(QStringLiteral("cb_rank")).asInteger(), 7);
    QVERIFY(lines.fieldByName(QStringLiteral("filteredout")).isNull());
    lines.next();
    QCOMPARE(lines.fieldByName(QStringLiteral("rowid")).asLargeInt(), qint64(2));
}

void TestLineFields::preparedTwiceGivesSameFields()
{
    DataSet lines;
    loadLayout(lines);
    int id = 0;
    Line l = cardLine();
    l.leftRight = 0xFF;
    addLine(lines, l, ++id);
    // The changes add up from line to line: first all in one paragraph, then the next sentence set
    // apart, then the previous one as well. With the cut line at the end, a second run would show
    // a mark that is added twice, such as a slash, a dash or an ellipsis.
    l.nextParagraph = 5;
    l.speaker = QStringLiteral("Ann");
    addLine(lines, l, ++id);
    l.previousParagraph = 3;
    addLine(lines, l, ++id);
    Line cut;
    cut.sentence = QStringLiteral("a ") + filler(300) + QStringLiteral("NODE") + rfiller(300);
    // 2 + 300 characters come before the node, so it is at 303 to 306. Both sides are longer than
    // 275 and both are cut.
    cut.wordStart = 303;
    cut.wordEnd = 306;
    cut.kwicStart = 280;
    cut.kwicEnd = 330;
    cut.previous = QStringLiteral("Before.");
    cut.next = QStringLiteral("After.");
    addLine(lines, cut, ++id);

    kv::concordance::preparelinefields(lines, categoryOf);
    // Copies the values of every field by row number, without moving the cursor. The copy is
    // independent of the data set, so the second run cannot change the first result.
    auto snapshot = [&lines] {
        QList<QVariantList> rows;
        for (int r = 0; r < lines.recordCount(); ++r) {
            QVariantList values;
            for (int f = 0; f < lines.fieldCount(); ++f)
                values << lines.valueAt(r, f);
            rows << values;
        }
        return rows;
    };
    const QList<QVariantList> once = snapshot();
    kv::concordance::preparelinefields(lines, categoryOf);
    const QList<QVariantList> twice = snapshot();
    for (int r = 0; r < once.size(); ++r)
        for (int f = 0; f < lines.fieldCount(); ++f)
            QVERIFY2(once[r][f] == twice[r][f], qPrintable(QStringLiteral("line %1, %2: \"%3\" became \"%4\"")
                                                               .arg(r + 1)
                                                               .arg(lines.fieldNames().at(f))
                                                               .arg(once[r][f].toString(), twice[r][f].toString())));
}

void TestLineFields::preparedLineIsLeftAlone()
{
    DataSet lines;
    loadLayout(lines);
    const Line l = cardLine();
    for (int id = 1; id <= 3; ++id)
        addLine(lines, l, id);
    // All three look prepared; the first has its own place as rowid, the second another, the
    // third none.
    const QList<QVariant> rowids = {1, 5, QVariant()};
    // Fills each line with a text that the preparation would not make itself, so an "x" that is
    // still there proves the field was not written again.
    int row = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        lines.edit();
        for (const char *f : {"Category", "NodeString", "CardCaption", "ReversedLeftContext", "LeftKWIC", "RightKWIC",
                              "LeftFull", "RightFull", "TopLine", "LineContainingNodeLeft", "LineContainingNode",
                              "LineContainingNodeRight", "BottomLine"})
            lines.fieldByName(QString::fromLatin1(f)).setString(QStringLiteral("x"));
        lines.fieldByName(QStringLiteral("rowid")).setValue(rowids.at(row++));
        lines.post();
    }
    // The count includes lines that needed nothing.
    QCOMPARE(kv::concordance::preparelinefields(lines, categoryOf), 3);

    // A rowid that is there is kept, even 5 in the second place. Only the empty one is filled,
    // with the line's place, 3.
    const QList<qint64> expectedRowids = {1, 5, 3};
    row = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        QCOMPARE(lines.fieldByName(QStringLiteral("rowid")).asLargeInt(), expectedRowids.at(row++));
        QCOMPARE(text(lines, "NodeString"), QStringLiteral("x"));
        QCOMPARE(text(lines, "RightKWIC"), QStringLiteral("x"));
        QCOMPARE(text(lines, "RevL2"), QString()); // the keys are made only with the caption
        QCOMPARE(text(lines, "NodeSpeaker"), QString());
    }
}

// Lines left under an alphabetical order are prepared in their natural order: writing the
// sort keys must not move the rows under the cursor.
void TestLineFields::preparedInNaturalOrder()
{
    DataSet lines;
    loadLayout(lines);
    // The named order has to exist before it can be chosen further down.
    kv::concordance::addlineorderindexes(lines);
    int id = 0;
    for (const char *right : {"zebra", "mango", "apple", "kiwi"}) {
        Line l;
        // "A " puts the node at 3 to 6, and the word to sort by is the first one after it.
        l.sentence = QStringLiteral("A NODE ") + QLatin1String(right);
        l.wordStart = 3;
        l.wordEnd = 6;
        l.kwicStart = 1;
        l.kwicEnd = int(l.sentence.size());
        addLine(lines, l, 10 - ++id); // node_sent falls, so the order is the reverse until keys exist
    }
    // Under this order, a line whose key is written could move while the loop stands on it, and
    // the loop would then skip lines or meet them twice.
    lines.setIndexName(QStringLiteral("Alphabetical R1"));
    QCOMPARE(kv::concordance::preparelinefields(lines, categoryOf), 4);

    // The order is switched off by the preparation and is not put back, so a caller has to choose
    // it again.
    QCOMPARE(lines.indexName(), QString());
    QStringList rights;
    QList<qint64> rowids;
    for (lines.first(); !lines.eof(); lines.next()) {
        rights << text(lines, "RightKWIC").section(u' ', 0, 0);
        rowids << lines.fieldByName(QStringLiteral("rowid")).asLargeInt();
        QVERIFY(!text(lines, "LeftFull").isEmpty() && !text(lines, "LineContainingNode").isEmpty());
    }
    // The words come in the order in which the lines were added, neither alphabetical nor by
    // node_sent, and the rowids follow that order.
    QCOMPARE(rights, (QStringList{QStringLiteral("zebra"), QStringLiteral("mango"), QStringLiteral("apple"),
                                  QStringLiteral("kiwi")}));
    QCOMPARE(rowids, (QList<qint64>{1, 2, 3, 4}));
}

// The limits are in bytes of UTF-8: 185 for a context field and 45 for the node. The kept counts
// are whole divisions: 185 / 3 = 61 characters in 183 bytes, and the two bytes left over stay
// unused.
void TestLineFields::cutAtCharacterBoundary_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("keptOf185"); // whole characters in 185 bytes
    QTest::addColumn<int>("keptOf45");

    QTest::addRow("2-byte letter") << "\u00E9" << 92 << 22;    // 184 and 44 bytes
    QTest::addRow("3-byte sign") << "\u20AC" << 61 << 15;      // 183 and 45 bytes
    QTest::addRow("4-byte emoji") << "\U0001F600" << 46 << 11; // 184 and 44 bytes; a surrogate pair in the text
}

void TestLineFields::cutAtCharacterBoundary()
{
    QFETCH(QString, character);
    QFETCH(int, keptOf185);
    QFETCH(int, keptOf45);
    Line l;
    // Long enough to be cut in each row: 100 characters of at least 2 bytes pass 185, and 30 of
    // them pass 45.
    const QString word = character.repeated(100), node = character.repeated(30);
    l.sentence = word + QStringLiteral(" ") + node + QStringLiteral(" ") + word;
    // size() counts UTF-16 units, so the emoji counts as two. The positions are in the same units,
    // while the field limits are in bytes. The 2 is for the blank and for counting from 1.
    l.wordStart = int(word.size()) + 2;
    l.wordEnd = l.wordStart + int(node.size()) - 1;
    l.kwicStart = 1;
    l.kwicEnd = int(l.sentence.size());
    l.leftRight = 0xFF;
    DataSet lines;
    loadLayout(lines);
    addLine(lines, l, 1);
    kv::concordance::preparelinefields(lines, categoryOf);

    QCOMPARE(text(lines, "NodeString"), character.repeated(keptOf45));
    QCOMPARE(text(lines, "LeftKWIC"), character.repeated(keptOf185));
    for (const char *f : {"ReversedLeftContext", "RevL2", "RevL3", "RevL4", "RightKWIC", "R2", "R3", "R4",
                          "CardCaption", "LineContainingNode"}) {
        // Half a character at the end would be decoded to a replacement character, and encoding
        // that gives other bytes. Equal bytes therefore mean that the cut fell between characters.
        const QByteArray stored = lines.fieldByName(QString::fromLatin1(f)).asBytes();
        QVERIFY2(!stored.isEmpty(), f);
        QVERIFY2(QString::fromUtf8(stored).toUtf8() == stored, f); // whole characters only
    }
    // L1 is the cut word; one blank still fits after it, the next no-break space does not.
    QCOMPARE(text(lines, "ReversedLeftContext"), character.repeated(keptOf185) + QStringLiteral(" "));
}

// A very long sentence: node, positions and paragraph numbers past 32767 are kept whole.
void TestLineFields::positionsPast16Bits()
{
    Line l;
    l.sentence = filler(40000) + QStringLiteral("NODE") + rfiller(300);
    // In 16 signed bits 40001 would turn into -25535, and the node and both contexts would be
    // taken from the wrong place.
    l.wordStart = 40001;
    l.wordEnd = 40004;
    l.kwicStart = 39980;
    l.kwicEnd = 40030;
    l.paragraph = l.previousParagraph = 40000;
    l.nextParagraph = 40001;
    l.previous = QStringLiteral("Before.");
    l.next = QStringLiteral("After.");
    DataSet lines;
    loadLayout(lines);
    addLine(lines, l, 1);
    kv::concordance::preparelinefields(lines, categoryOf);

    // Checks the layout first, so a failure here points to the field types and not to the
    // preparation.
    for (const char *f : kServer16BitFields)
        QCOMPARE(lines.fieldByName(QString::fromLatin1(f)).def().type, kv::dataset::FieldType::Int32);
    QCOMPARE(lines.fieldByName(QStringLiteral("cb_word_start")).asInteger(), 40001);
    QCOMPARE(lines.fieldByName(QStringLiteral("cb_paragraph_number")).asInteger(), 40000);
    QCOMPARE(text(lines, "NodeString"), QStringLiteral("NODE"));
    // The context range starts at 39980, which is index 39979 counted from 0. It gives the last 21
    // characters before the node, far fewer than the window keeps.
    QCOMPARE(text(lines, "LeftKWIC"), filler(40000).mid(39979));
    // Cut leftwards from 40001 - 275 = 39726 at the blank at 39725, rightwards from
    // 40004 + 275 = 40279 at the blank at 40280; the neighbours have no room.
    const QString left = kDash + filler(40000).mid(39724);
    // The blank at 40280 is place 276 of the right part and stays before the dash.
    const QString right = rfiller(276) + kDash;
    QCOMPARE(text(lines, "LeftFull"), kZwsp + left);
    QCOMPARE(text(lines, "RightFull"), right + QStringLiteral("/") + kZwsp); // the next paragraph is another
    QCOMPARE(text(lines, "LineContainingNode"), highlighted(left, QStringLiteral("NODE"), right));
}

// The server's packets carry positions and paragraph numbers in 16 bits; they load and give
// the same fields as the program's own layout.
void TestLineFields::server16BitPacket()
{
    Line l = cardLine();
    l.paragraph = l.previousParagraph = 7;
    l.nextParagraph = 8;
    l.leftRight = 0xFF;
    DataSet own, server;
    loadLayout(own);
    loadLayout(server, true);
    // Shows that the narrowed layout is really in use. Without this, the comparison at the end
    // could pass with two equal layouts.
    QCOMPARE(server.fieldByName(QStringLiteral("cb_word_start")).def().type, kv::dataset::FieldType::Int16);
    addLine(own, l, 1);
    // Through a packet, as a worker loads it.
    {
        // A separate data set plays the sender. Its records and field types reach the other one
        // only through the packet, and it is gone when the preparation runs.
        DataSet sent;
        loadLayout(sent, true);
        addLine(sent, l, 1);
        server.setData(sent.data());
        server.setLogChanges(false);
    }
    // Asked again after the load, because the packet brings its own field types with it and
    // replaces the layout loaded before.
    QCOMPARE(server.fieldByName(QStringLiteral("cb_word_end")).def().type, kv::dataset::FieldType::Int16);
    QCOMPARE(kv::concordance::preparelinefields(own, categoryOf), 1);
    QCOMPARE(kv::concordance::preparelinefields(server, categoryOf), 1);
    QCOMPARE(text(server, "NodeString"), QStringLiteral("sat"));
    QCOMPARE(text(server, "RightFull"), QStringLiteral(" on the mat./") + kZwsp + QStringLiteral("Then it slept."));
    // Compares as text, so 7 in 16 bits equals 7 in 32. All the fields are compared, the server's
    // as well as the prepared ones.
    for (int f = 0; f < own.fieldCount(); ++f)
        QVERIFY2(own.field(f).asString() == server.field(f).asString(), qPrintable(own.field(f).def().name));
}

void TestLineFields::categoryname()
{
    DataSet categories;
    // The fields are only described here. Until createDataSet() the table is closed, and the
    // lookup has to give the default name instead of failing.
    categories.fieldDefs() = {{QStringLiteral("idcb_text_categories"), kv::dataset::FieldType::Int32},
                              {QStringLiteral("cb_category"), kv::dataset::FieldType::String, 32}};
    QCOMPARE(kv::concordance::categoryname(categories, 1), QStringLiteral("General")); // closed
    categories.createDataSet();
    // Added with the higher id first. The index then sorts by id, so first() stands on 1, and
    // finding 3 requires a move.
    categories.appendRecord({3, QStringLiteral("News")});
    categories.appendRecord({1, QStringLiteral("Fiction")});
    categories.setIndexFieldNames(QStringLiteral("idcb_text_categories"));
    categories.first();
    QCOMPARE(kv::concordance::categoryname(categories, 1), QStringLiteral("Fiction"));
    QCOMPARE(kv::concordance::categoryname(categories, 3), QStringLiteral("News"));
    QCOMPARE(categories.fieldByName(QStringLiteral("idcb_text_categories")).asInteger(), 3); // moved to it
    // An id that is not in the table gives the same default as a closed table.
    QCOMPARE(kv::concordance::categoryname(categories, 9), QStringLiteral("General"));
}

// Creates a core application without a GUI, so the tests can run where there is no display.
QTEST_GUILESS_MAIN(TestLineFields)
#include "tst_linefields.moc"
