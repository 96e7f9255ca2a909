// The expanded card's text from the current-card fields: every layout, the lead and tail marks,
// speakers, the escaped header, the paragraph and speaker fields read from a row, and where the
// scroll buttons may move.

#include "currentcard.h"

#include "dataset/dataset.h"

#include <QtTest/QtTest>

using namespace Qt::StringLiterals;
using kv::concordance::CurrentCardFields;

namespace {

// The opening half of a speaker slot. NV and NE must stay a matching pair, since the expected
// strings below are compared with the card tag by tag.
const QString NV = u"<FONT color=\"clNavy\"><B>"_s;
const QString NE = u"</B></FONT>"_s;
const QString E = NV + NE; // a navy speaker slot with no speaker
const QString IND = u"<IND x=\"15\">"_s;
// Both markers begin with a blank, which the card keeps: the rows below expect NV + TM with that
// blank inside the navy tags.
const QString TM = u" #Speaker:Bo#"_s; // speaker marker lines
const QString BM = u" #Speaker:Cy#"_s;
// The blank belongs to the mark, so a row that expects L or R adds none of its own between the
// mark and the sentence.
const QString L = u"… "_s; // text goes on above
const QString R = u" …"_s; // and below

// One row's input. The defaults put all three sentences in paragraph 1 with no position bits, so
// `{}` is the plain one-paragraph card. The middle paragraph is fixed at 1 in fields(), so tpn = 0
// sets the sentence above apart and bpn = 2 the one below. The rows use designated initializers,
// which C++ accepts only in declaration order: keep the order of these members when adding one.
struct Card {
    int tpos = 0, mpos = 0, bpos = 0, tpn = 1, bpn = 1;
    QString t = u"t"_s, b = u"b"_s, ts = {}, ns = {}, bs = {};
};

// Spreads a Card over the real fields. Header "H", middle text "m" and middle paragraph 1 are
// constants; a test that needs another middle sentence overwrites it afterwards, as
// sentencesJoined() does.
CurrentCardFields fields(const Card &c)
{
    CurrentCardFields f;
    f.CurrentCardHeader = u"H"_s;
    f.CurrentCardTopLine = c.t;
    f.CurrentCardMiddleLine = u"m"_s;
    f.CurrentCardBottomLine = c.b;
    f.CurrentCardTopLinePositionSet = c.tpos;
    f.CurrentCardMiddleLinePositionSet = c.mpos;
    f.CurrentCardBottomLinePositionSet = c.bpos;
    f.CurrentCardTopLineParagraphNumber = c.tpn;
    f.CurrentCardMiddleLineParagraphNumber = 1;
    f.CurrentCardBottomLineParagraphNumber = c.bpn;
    f.CurrentCardTopLineSpeaker = c.ts;
    f.CurrentCardNodeSpeaker = c.ns;
    // Both node speaker fields get the same name, so the rows cannot tell which of the two a
    // layout reads.
    f.CurrentCardNodeAloneSpeaker = c.ns;
    f.CurrentCardBottomLineSpeaker = c.bs;
    return f;
}

} // namespace

// Lets a Card travel through the test's data table. The macro specialises a Qt template, so it has
// to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Card)

class TestCurrentCard : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs a slot with its table by name: it runs cardText_data() first, then cardText()
    // once for each row. Renaming one without the other breaks the pair.
    void cardText_data();
    void cardText();
    void sentencesJoined_data();
    void sentencesJoined();
    void header();
    void paragraphsAndSpeakers();
    void scroll_data();
    void scroll();
};

void TestCurrentCard::cardText_data()
{
    QTest::addColumn<Card>("card");
    QTest::addColumn<QString>("text");
    const int H = 0x02; // a heading
    // The typed Card parameter is what allows a row to be written as a braced list; the stream
    // operator of newRow() could not deduce a type from one.
    auto row = [](const char *name, Card c, const QString &text) { QTest::newRow(name) << c << text; };

    // A1: one paragraph.
    row("A1", {}, u"H"_s + E + L + u"t m b"_s + R + u"<BR></P><BR>"_s);
    // The bold run opens after the speaker slot and closes before the first <BR>, so both "…"
    // marks are inside it. The one-paragraph layout ends in <BR></P><BR>, the others in </P><BR>;
    // sentencesJoined() relies on that ending.
    row("A1 heading", {.mpos = H}, u"H"_s + E + u"<B>"_s + L + u"t m b"_s + R + u"</B><BR></P><BR>"_s);
    // A2: the next sentence starts a paragraph.
    row("A2 heading, B heading", {.mpos = H, .bpos = H, .bpn = 2},
        u"H"_s + E + u"<B>"_s + L + u"t m<BR>"_s + E + IND + u"b"_s + R + u"</B></P><BR>"_s);
    // Bold closes before the break because the next sentence is plain. In the row above, where
    // both are headings, a single bold run spans the break.
    row("A2 heading, B plain", {.mpos = H, .bpn = 2},
        u"H"_s + E + u"<B>"_s + L + u"t m</B><BR>"_s + E + IND + u"b"_s + R + u"</P><BR>"_s);
    // A marker below replaces the speaker slots: none follows the header, a second <BR> sets the
    // marker off, and it gets no indent.
    row("A2 heading, B marker", {.mpos = H, .bpn = 2, .b = BM},
        u"H<B>"_s + L + u"t m</B><BR><BR>"_s + NV + BM + NE + R + u"</P><BR>"_s);
    row("A2, B heading", {.bpos = H, .bpn = 2},
        u"H"_s + E + L + u"t m<BR>"_s + E + u"<B>"_s + IND + u"b"_s + R + u"</B></P><BR>"_s);
    row("A2, B plain", {.bpn = 2}, u"H"_s + E + L + u"t m<BR>"_s + E + IND + u"b"_s + R + u"</P><BR>"_s);
    row("A2, B marker", {.bpn = 2, .b = BM}, u"H"_s + L + u"t m<BR><BR>"_s + NV + BM + NE + R + u"</P><BR>"_s);
    // B1: the previous sentence stands apart.
    row("B1 T marker, M heading", {.mpos = H, .tpn = 0, .t = TM},
        u"H"_s + NV + TM + NE + u"<BR><B>"_s + IND + u"m b"_s + R + u"</B></P><BR>"_s);
    // A marker above takes the navy slot itself, loses the "…" lead, and leaves the middle
    // sentence without an empty slot of its own.
    row("B1 T marker", {.tpn = 0, .t = TM}, u"H"_s + NV + TM + NE + u"<BR>"_s + IND + u"m b"_s + R + u"</P><BR>"_s);
    row("B1 T heading, M heading", {.tpos = H, .mpos = H, .tpn = 0},
        u"H"_s + E + u"<B>"_s + L + u"t<BR>"_s + E + IND + u"m b"_s + R + u"</B></P><BR>"_s);
    row("B1 T heading", {.tpos = H, .tpn = 0},
        u"H"_s + E + u"<B>"_s + L + u"t</B><BR>"_s + E + IND + u"m b"_s + R + u"</P><BR>"_s);
    row("B1 M heading", {.mpos = H, .tpn = 0},
        u"H"_s + E + L + u"t<BR>"_s + E + u"<B>"_s + IND + u"m b"_s + R + u"</B></P><BR>"_s);
    row("B1", {.tpn = 0}, u"H"_s + E + L + u"t<BR>"_s + E + IND + u"m b"_s + R + u"</P><BR>"_s);
    // B2: three paragraphs.
    row("B2", {.tpn = 0, .bpn = 2},
        u"H"_s + E + L + u"t<BR>"_s + E + IND + u"m<BR>"_s + E + u"b"_s + R + u"</P><BR>"_s);
    // With three paragraphs each heading has its own bold pair, even next to another heading. The
    // third paragraph has no indent, unlike the middle one.
    row("B2 headings", {.tpos = H, .mpos = H, .bpos = H, .tpn = 0, .bpn = 2},
        u"H"_s + E + u"<B>"_s + L + u"t</B><BR>"_s + E + u"<B>"_s + IND + u"m</B><BR>"_s + E + u"<B>b"_s + R +
            u"</B></P><BR>"_s);
    row("B2 markers", {.tpn = 0, .bpn = 2, .t = TM, .b = BM},
        u"H"_s + NV + TM + NE + u"<BR>"_s + E + IND + u"m<BR><BR>"_s + NV + BM + NE + R + u"</P><BR>"_s);
    row("B2 last in paragraph", {.bpos = 0x20, .tpn = 0, .bpn = 2},
        u"H"_s + E + L + u"t<BR>"_s + E + IND + u"m<BR>"_s + E + u"b</P><BR>"_s);
    // A sentence after a heading starts a paragraph even when the numbers agree.
    row("follows a heading", {.mpos = 0x40}, u"H"_s + E + L + u"t<BR>"_s + E + IND + u"m b"_s + R + u"</P><BR>"_s);

    // Lead and tail marks.
    row("lead: first sentence of the first paragraph", {.tpos = 0x14},
        u"H"_s + E + u"<BR>"_s + IND + u"t m b"_s + R + u"<BR></P><BR>"_s);
    // Bit 0x10 puts the indent in place of the "…" lead. The row above has 0x14, that is 0x10 plus
    // 0x04, and the added bit puts a <BR> before the indent.
    row("lead: first sentence of a paragraph", {.tpos = 0x10}, u"H"_s + E + IND + u"t m b"_s + R + u"<BR></P><BR>"_s);
    // Position -1 means there is no such sentence. The lead then comes from the middle's bits, and
    // no joining blank is left before "m".
    row("lead from the middle when there is no top", {.tpos = -1, .mpos = 0x10, .t = u""_s},
        u"H"_s + E + IND + u"m b"_s + R + u"<BR></P><BR>"_s);
    row("tail: last sentence of a paragraph", {.bpos = 0x20}, u"H"_s + E + L + u"t m b<BR></P><BR>"_s);
    row("tail from the middle when there is no bottom", {.mpos = 0x20, .bpos = -1, .b = u""_s},
        u"H"_s + E + L + u"t m<BR></P><BR>"_s);
    // 0x34 is 0x04 + 0x10 + 0x20, so the middle sentence alone supplies the break, the indent and
    // the missing tail.
    row("no stray marks on a whole short text", {.tpos = -1, .mpos = 0x34, .bpos = -1, .t = u""_s, .b = u""_s},
        u"H"_s + E + u"<BR>"_s + IND + u"m<BR></P><BR>"_s);

    // Speakers: named with the sentences, and a marker line then reads as plain text.
    row("speakers", {.tpn = 0, .bpn = 2, .t = TM, .ts = u"Ann"_s, .ns = u"Bo"_s, .bs = u"Cy"_s},
        u"H"_s + NV + u"Ann:<BR>"_s + NE + L + TM + u"<BR>"_s + NV + u"Bo:<BR>"_s + NE + IND + u"m<BR>"_s + NV +
            u"Cy:<BR>"_s + NE + u"b"_s + R + u"</P><BR>"_s);
}

void TestCurrentCard::cardText()
{
    QFETCH(Card, card);
    QFETCH(QString, text);
    QCOMPARE(kv::concordance::currentcardtext(fields(card)), text);
}

void TestCurrentCard::sentencesJoined_data()
{
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QString>("bottom");
    QTest::addColumn<QString>("joined"); // the three sentences as the card joins them
    const QString hl = u"<FONT bgcolor=\"#80DFFF\">"_s, hle = u"</FONT>"_s;
    QTest::newRow("no blanks given") << u"For decades."_s << u"Learners came."_s << u"They stayed."_s
                                     << u"For decades. Learners came. They stayed."_s;
    QTest::newRow("blanks given") << u"For decades."_s << u" Learners came."_s << u" They stayed."_s
                                  << u"For decades. Learners came. They stayed."_s;
    QTest::newRow("blank at the end of the sentence before")
        << u"For decades. "_s << u"Learners came. "_s << u"They stayed."_s
        << u"For decades. Learners came. They stayed."_s;
    // The joining blank goes outside the highlight. In the next row the sentence brings its blank
    // inside the tag; it stays there and no second one is added.
    QTest::newRow("highlighted middle") << u"For decades."_s << hl + u"Learners came."_s + hle << u"They stayed."_s
                                        << u"For decades. "_s + hl + u"Learners came."_s + hle + u" They stayed."_s;
    QTest::newRow("highlighted middle with its blank")
        << u"For decades."_s << hl + u" Learners came."_s + hle << u"They stayed."_s
        << u"For decades."_s + hl + u" Learners came."_s + hle + u" They stayed."_s;
    // The sentences arrive already escaped, so the card must not escape them again, nor take an
    // entity for a tag.
    QTest::newRow("escaped text") << u"R&amp;D."_s << u"&lt;Next&gt;"_s << u"End."_s << u"R&amp;D. &lt;Next&gt; End."_s;
    QTest::newRow("no top") << u""_s << u"Learners came."_s << u"They stayed."_s << u"Learners came. They stayed."_s;
    QTest::newRow("no bottom") << u"For decades."_s << u"Learners came."_s << u""_s << u"For decades. Learners came."_s;
}

// A card scrolled through a text joins its sentences with one blank, whether or not the
// server's sentences bring their own.
void TestCurrentCard::sentencesJoined()
{
    QFETCH(QString, top);
    QFETCH(QString, middle);
    QFETCH(QString, bottom);
    QFETCH(QString, joined);
    // The bits keep "…" out of the card: 0x10 opens the paragraph, 0x20 closes it, and the middle
    // has both (0x30) to stand in for an absent neighbour, marked -1.
    CurrentCardFields f = fields(
        {.tpos = top.isEmpty() ? -1 : 0x10, .mpos = 0x30, .bpos = bottom.isEmpty() ? -1 : 0x20, .t = top, .b = bottom});
    f.CurrentCardMiddleLine = middle;
    // One whole paragraph: the sentences stand between its indent and <BR>.
    const QString text = kv::concordance::currentcardtext(f);
    const qsizetype from = text.indexOf(IND), to = text.lastIndexOf(u"<BR></P><BR>"_s);
    // Checked before the slice, so that a card of another layout fails with its text printed
    // instead of comparing a meaningless piece.
    QVERIFY2(from >= 0 && to > from, qPrintable(text));
    // In the "no top" row the indent starts at 36, after "H" and the 35 characters of E, and is 12
    // long. The ending is found at 75, so 75 - 36 - 12 = 27 characters are compared: "Learners
    // came. They stayed."
    QCOMPARE(text.mid(from + IND.size(), to - from - IND.size()), joined);
}

void TestCurrentCard::header()
{
    QCOMPARE(
        kv::concordance::currentcardheader(u"a <b> & c"_s, u"News"_s, u"R&D <2001>"_s),
        u"<P align=\"center\"><FONT bgcolor=\"#80DFFF\"><B>a &lt;b&gt; &amp; c</B></FONT></P><P align=\"left\"><BR>"
        "<B>News</B><BR>R&amp;D &lt;2001&gt;<HR><BR>"_s);
    // The same header without a caption: the centred paragraph stays, but empty.
    QCOMPARE(kv::concordance::textdetailsheader(u"Fiction"_s, u"A & B"_s),
             u"<P align=\"center\"></P><P align=\"left\"><BR><B>Fiction</B><BR>A &amp; B<HR><BR>"_s);
}

// A concordance line of the first sentence of a text (no previous sentence: its fields empty)
// and then a text block without speaker fields: nothing of the first card stays behind.
void TestCurrentCard::paragraphsAndSpeakers()
{
    using kv::dataset::FieldType;
    kv::dataset::DataSet line;
    line.fieldDefs() = {{u"m1_paragraph_number"_s, FieldType::Int32}, {u"cb_paragraph_number"_s, FieldType::Int32},
                        {u"p1_paragraph_number"_s, FieldType::Int32}, {u"m1_speaker"_s, FieldType::String, 40},
                        {u"cb_speaker"_s, FieldType::String, 40},     {u"p1_speaker"_s, FieldType::String, 40}};
    line.createDataSet();
    // The values follow the order of fieldDefs(). The two empty ones are the previous sentence's
    // paragraph and speaker.
    line.appendRecord({QVariant(), 4, 5, QVariant(), u"Bo & <Cy>"_s, u"Di"_s});
    line.first();
    CurrentCardFields card;
    // Stale values from an earlier card. Reading a row with empty fields has to overwrite them
    // with 0 and an empty string, not skip them.
    card.CurrentCardTopLineParagraphNumber = 9;
    card.CurrentCardTopLineSpeaker = u"Ed"_s;
    kv::concordance::readcardparagraphsandspeakers(card, line);
    QCOMPARE(card.CurrentCardTopLineParagraphNumber, 0);
    QCOMPARE(card.CurrentCardMiddleLineParagraphNumber, 4);
    QCOMPARE(card.CurrentCardBottomLineParagraphNumber, 5);
    QCOMPARE(card.CurrentCardTopLineSpeaker, QString());
    QCOMPARE(card.CurrentCardNodeSpeaker, u"Bo &amp; &lt;Cy&gt;"_s);
    QCOMPARE(card.CurrentCardNodeAloneSpeaker, u"Bo &amp; &lt;Cy&gt;"_s);
    QCOMPARE(card.CurrentCardBottomLineSpeaker, u"Di"_s);

    kv::dataset::DataSet block;
    block.fieldDefs() = {{u"cb_paragraph_number"_s, FieldType::Int32}};
    block.createDataSet();
    block.appendRecord({7});
    block.first();
    // The same card is read again from a table that lacks the other columns. A missing column must
    // act like an empty one, so the bottom paragraph falls from 5 to 0 and the speakers are
    // cleared.
    kv::concordance::readcardparagraphsandspeakers(card, block);
    QCOMPARE(card.CurrentCardTopLineParagraphNumber, 0);
    QCOMPARE(card.CurrentCardMiddleLineParagraphNumber, 7);
    QCOMPARE(card.CurrentCardBottomLineParagraphNumber, 0);
    for (const QString &speaker : {card.CurrentCardTopLineSpeaker, card.CurrentCardNodeSpeaker,
                                   card.CurrentCardNodeAloneSpeaker, card.CurrentCardBottomLineSpeaker})
        QCOMPARE(speaker, QString());
}

void TestCurrentCard::scroll_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("move");
    // A move of 0 means the button does nothing. The middle sentence stays between 2 and total -
    // 1: of 10 sentences, 3 may go up to 2 and 8 down to 9, but no further.
    QTest::newRow("up from 2") << true << 2 << 10 << 0;
    QTest::newRow("up from 3") << true << 3 << 10 << -1;
    QTest::newRow("down from 8 of 10") << false << 8 << 10 << 1;
    QTest::newRow("down from 9 of 10") << false << 9 << 10 << 0;
    // A total of 0 permits no move down, although sentence 1 is not known to be the last.
    QTest::newRow("down, total unknown") << false << 1 << 0 << 0;
}

void TestCurrentCard::scroll()
{
    QFETCH(bool, up);
    QFETCH(int, number);
    QFETCH(int, total);
    QFETCH(int, move);
    QCOMPARE(kv::concordance::currentcardscroll(up, number, total), move);
}

// Runs without an application object, so tests added here cannot rely on an event loop or widgets.
QTEST_APPLESS_MAIN(TestCurrentCard)
#include "tst_currentcard.moc"
