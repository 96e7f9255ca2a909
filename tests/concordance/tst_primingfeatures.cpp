// The priming-feature tests of one word, the rule for a multi-word node, and the per-side counts
// over a line table, filtered and not.

#include "primingfeatures.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "dataset/packettext.h"

#include <QtTest/QtTest>

using kv::Side;
using kv::concordance::LineFeatureValues;
using kv::concordance::PrimingCounts;
using kv::dataset::DataSet;

namespace {

// The seven values TestPrimingFeature takes, by position.
enum Field { SentencePosition, SentenceType, Article, Additional, Context, WordPosition, BracketQuote };

// Puts `value` at one position among seven zeros and asks about feature k. A feature that read
// another field than its row names would see 0 for both `has` and `misses`, answer the same twice,
// and fail one of the two rows.
bool test(int k, int field, int value)
{
    std::array<int, 7> v{};
    v[std::size_t(field)] = value;
    return kv::concordance::TestPrimingFeature(k, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

// Sentence values 0, every word absent.
LineFeatureValues oneword(int additional)
{
    LineFeatureValues v{};
    // The array is two sentence values followed by five values per word. Filling with -1 marks the
    // words absent; the lines after it then clear the sentence values and slots 2 to 6, which
    // makes the first word present, with `additional` in slot 3.
    v.fill(-1);
    v[0] = v[1] = 0;
    v[2] = v[4] = v[5] = v[6] = 0;
    v[3] = additional;
    return v;
}

// Word 1..4 (col1..col4) gets `additional`, its other sets 0; the word feature set decides
// whether it is there.
void setword(LineFeatureValues &v, int word, int wordfeature, int additional)
{
    // Word 1 starts at 2 + 5 * 1 = 7 and word 4 at 22, ending at slot 26. Word 0, the node's first
    // word, is set by oneword.
    int *w = v.data() + 2 + 5 * word;
    w[0] = wordfeature;
    w[1] = additional;
    w[2] = w[3] = w[4] = 0;
}

// Lists the features whose count is not 0, ascending. Slot 0 holds the number of lines counted
// rather than a feature, so the loop starts at 1.
QList<int> featuresof(const featurearrayset &a)
{
    QList<int> ks;
    for (int k = 1; k <= 51; ++k)
        if (a[std::size_t(k)] != 0)
            ks << k;
    return ks;
}

void loadLayout(DataSet &lines)
{
    QFile file(QFINDTESTDATA("../../resources/packets/94_line_layout.kvp"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("the line layout 94_line_layout.kvp was not found");
    lines.setData(kv::dataset::textToPacket(QString::fromUtf8(file.readAll())));
    lines.setLogChanges(false);
}

// A one-word line whose node has the part-of-speech value `additional`, stored as the real the
// server sends; `rating` is its tick.
void addLine(DataSet &lines, int id, double additional, int rating)
{
    lines.append();
    // Fields marked required get a value first, so columns the test does not care about are filled
    // too; the named fields below then overwrite theirs.
    for (int f = 0; f < lines.fieldCount(); ++f)
        if (lines.field(f).def().required)
            lines.field(f).setInteger(-1);
    lines.fieldByName(QStringLiteral("idcb_corpus_words")).setInteger(id);
    lines.fieldByName(QStringLiteral("user_rating")).setInteger(rating);
    // 0x14 has feature 4 in featureTest_data, which is why slot 4 counts all four lines in
    // tallyAndFilterCounts.
    lines.fieldByName(QStringLiteral("cb_sentence_position_set")).setInteger(0x14);
    lines.fieldByName(QStringLiteral("cb_sentence_feature_set")).setInteger(0);
    for (const char *name :
         {"cb_word_feature_set", "cb_context_feature_set", "cb_bracket_quote_levels", "cb_word_position_set"})
        lines.fieldByName(QString::fromLatin1(name)).setFloat(0.0);
    lines.fieldByName(QStringLiteral("cb_additional_feature_set")).setFloat(additional);
    lines.post();
}

} // namespace

// Works upwards in three layers: one value against one feature, a node of up to five words, then
// counts over lines and tables. Qt Test feeds a slot from the one of the same name ending in
// _data, where there is one.
class TestPrimingFeatures : public QObject {
    Q_OBJECT

private slots:
    void featureTest_data();
    void featureTest();
    void valuesWithoutFeature_data();
    void valuesWithoutFeature();
    void nodeRule_data();
    void nodeRule();
    void blankLineHasExactlyTheDefaults();
    void tallyAndFilterCounts();
    void closedTableKeepsCounts();
};

void TestPrimingFeatures::featureTest_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("has");

    // Here `has` is a value that carries the feature, not the bool column of the same name. A miss
    // may contain all bits of the hit: 0x1C holds both bits of 0x14 and still misses feature 4, so
    // that test is no plain bit mask.
    struct Row {
        int k, field, has, misses;
    };
    // Per feature a value that has it and one that narrowly misses it.
    const Row rows[] = {
        {1, SentencePosition, 0x01, 0x03},
        {2, SentencePosition, 0x02, 0xFC},
        {3, SentencePosition, 0x40, 0xBF},
        {4, SentencePosition, 0x14, 0x1C},
        {5, SentencePosition, 0x28, 0x2C},
        {6, SentencePosition, 0x04, 0x0C},
        {7, SentencePosition, 0x08, 0x0C},
        {8, SentencePosition, 0x10, 0x30},
        {9, SentencePosition, 0x20, 0x30},
        {10, SentenceType, 0x01, 0xFE},
        {11, SentenceType, 0xFE, 0x01},
        {12, SentenceType, 0x08, 0xF7},
        {13, SentenceType, 0x10, 0xEF},
        {14, SentenceType, 0xE7, 0x10},
        {15, WordPosition, 0x30, 0x10},
        {16, WordPosition, 0x10, 0x30},
        {17, WordPosition, 0x01, 0xFE},
        {18, WordPosition, 0x02, 0xFD},
        {19, WordPosition, 0x08, 0xF7},
        {20, WordPosition, 0x04, 0xFB},
        {21, Additional, 0xF9, 0xFA},
        {22, Additional, 0xFA, 0xF9},
        {23, Additional, 0xFB, 0xFC},
        {24, Additional, 0xFC, 0xFB},
        {25, Additional, 0xFD, 0xFE},
        {26, Additional, 0xFE, 0xFF},
        {27, Additional, 0xFF, 0xF8},
        {28, Article, 0x1F, 0x20},
        {29, Article, 0x3F, 0x40},
        {30, Article, 0xA0, 0xC0},
        {31, Article, 0x40, 0xA0},
        {31, Article, 0x9F, 0x20},
        {32, Context, 0x04, 0xFB},
        {33, Context, 0x02, 0xFD},
        {34, Context, 0x01, 0xFE},
        {35, Context, 0xF8, 0x04},
        {36, BracketQuote, 0x10, 0x0F},
        {37, BracketQuote, 0x0F, 0x10},
        {38, Context, 0x0F, 0x10},
        {39, Context, 0x40, 0x50},
        {39, Context, 0x10, 0x00},
        {40, Context, 0x50, 0x90},
        {40, Context, 0x80, 0x40},
        {41, Context, 0x90, 0xC0},
        {41, Context, 0xB0, 0x80},
        {42, BracketQuote, 0x02, 0x03},
        {42, BracketQuote, 0x0E, 0x0F},
        {43, BracketQuote, 0x04, 0x06},
        {44, BracketQuote, 0x08, 0x0A},
        {45, BracketQuote, 0x0C, 0x0E},
        {46, Additional, 0x08, 0x28},
        {47, Additional, 0x28, 0x08},
        {48, Additional, 0x10, 0x30},
        {49, Additional, 0x30, 0x10},
        {50, Additional, 0x40, 0xBF},
        {51, Additional, 0x80, 0x7F},
        // Only the low 8 bits are looked at.
        {1, SentencePosition, 0x301, 0x300},
        {10, SentenceType, 0x7F01, 0x7F00},
    };
    // Two data rows come from one entry. The value is part of the row name because features such
    // as 31 and 39 are listed twice.
    for (const Row &r : rows) {
        QTest::addRow("%d has 0x%x", r.k, r.has) << r.k << r.field << r.has << true;
        QTest::addRow("%d misses 0x%x", r.k, r.misses) << r.k << r.field << r.misses << false;
    }
    // Numbers just outside 1 to 51 answer true, so a caller that loops too far would take them for
    // present features.
    QTest::newRow("k 0 yields true") << 0 << int(SentencePosition) << 0 << true;
    QTest::newRow("k 52 yields true") << 52 << int(SentencePosition) << 0 << true;
}

void TestPrimingFeatures::featureTest()
{
    QFETCH(int, k);
    QFETCH(int, field);
    QFETCH(int, value);
    QFETCH(bool, has);
    QCOMPARE(test(k, field, value), has);
}

// A row gives a range of features and the exact list of those the value has. That catches values
// which fall between the features of a group, something the single pairs of featureTest do not
// show.
void TestPrimingFeatures::valuesWithoutFeature_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<int>>("has");

    // The article value sits in bits 5 to 7. 0xA0 is 5 and has feature 30, while 6 (0xC0) and 7
    // (0xE0) belong to none of 28 to 31.
    QTest::newRow("article 6") << int(Article) << (6 << 5) << 28 << 31 << QList<int>{};
    QTest::newRow("article 7") << int(Article) << (7 << 5) << 28 << 31 << QList<int>{};
    for (int modal = 12; modal <= 15; ++modal)
        QTest::addRow("modal %d", modal) << int(Context) << (modal << 4) << 38 << 41 << QList<int>{};
    // Features 21 to 27 go by the low three bits, 1 to 7 (0xF9 to 0xFF); 0xF8 leaves them 0.
    QTest::newRow("part of speech 0") << int(Additional) << 0xF8 << 21 << 27 << QList<int>{};
    QTest::newRow("quotation 0") << int(BracketQuote) << 0xF0 << 42 << 45 << QList<int>{};
    for (int nibble = 1; nibble <= 15; nibble += 2)
        QTest::addRow("quotation %d", nibble) << int(BracketQuote) << nibble << 42 << 45 << QList<int>{};
    QTest::newRow("quotation 6") << int(BracketQuote) << 6 << 42 << 45 << QList<int>{42};
    QTest::newRow("quotation 4") << int(BracketQuote) << 4 << 42 << 45 << QList<int>{43};
    QTest::newRow("title is a heading too") << int(SentencePosition) << 0x01 << 1 << 2 << QList<int>{1, 2};
}

void TestPrimingFeatures::valuesWithoutFeature()
{
    QFETCH(int, field);
    QFETCH(int, value);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QList<int>, has);
    QList<int> found;
    for (int k = first; k <= last; ++k)
        if (test(k, field, value))
            found << k;
    QCOMPARE(found, has);
}

// The rule these rows pin down: a word feature holds for the node when each present word has it,
// and reading stops at the first absent word. A sentence feature such as 11 does not depend on the
// words.
void TestPrimingFeatures::nodeRule_data()
{
    QTest::addColumn<LineFeatureValues>("line");
    QTest::addColumn<QList<int>>("has");   // of 21 and 24 (noun, verb)
    QTest::addColumn<bool>("sentenceHas"); // feature 11, which every value here has

    // Low three bits of the additional value: 1 has feature 21 and 4 has feature 24.
    constexpr int noun = 1, verb = 4;
    LineFeatureValues v = oneword(noun);
    QTest::newRow("one-word noun") << v << QList<int>{21} << true;

    // The row above keeps its own copy of `v`, so the same variable is changed on from row to row.
    setword(v, 1, 0, verb);
    setword(v, 2, 0, noun);
    QTest::newRow("noun verb noun") << v << QList<int>{} << true;

    v = oneword(noun);
    // Word 1 stays at -1, so the verb in word 2 is not reached and the node still counts as a
    // noun.
    setword(v, 2, 0, verb);
    QTest::newRow("col1 absent, col2 present") << v << QList<int>{21} << true;

    v = oneword(noun);
    for (int word = 1; word <= 4; ++word)
        setword(v, word, 0, noun);
    QTest::newRow("five nouns") << v << QList<int>{21} << true;
    setword(v, 4, 0, verb);
    QTest::newRow("last word a verb") << v << QList<int>{} << true;

    // Absence is the whole value's sign; a set's low byte says nothing about it.
    v = oneword(noun);
    setword(v, 1, -256, verb);
    QTest::newRow("negative with low byte 0") << v << QList<int>{21} << true;
    // 0xFF looks like -1 in its low byte but is positive, so the verb is present and neither
    // feature holds.
    setword(v, 1, 0xFF, verb);
    QTest::newRow("low byte 0xFF, positive") << v << QList<int>{} << true;

    v = oneword(verb);
    setword(v, 1, 0, noun);
    QTest::newRow("verb noun") << v << QList<int>{} << true;
}

void TestPrimingFeatures::nodeRule()
{
    QFETCH(LineFeatureValues, line);
    QFETCH(QList<int>, has);
    QFETCH(bool, sentenceHas);
    QList<int> found;
    for (int k : {21, 24})
        if (kv::concordance::TestPrimingFeatureForNode(k, line))
            found << k;
    QCOMPARE(found, has);
    QCOMPARE(kv::concordance::TestPrimingFeatureForNode(11, line), sentenceHas);
}

void TestPrimingFeatures::blankLineHasExactlyTheDefaults()
{
    // Every word field 0, the further words too (they are present), as a DIY line has them.
    LineFeatureValues v{};
    // 0x14 gives features 4, 6 and 8. The rest of the expected list comes from zeros: 11 and 14
    // from the sentence type, 28 from the article, 35 and 38 from the context, 37 from the
    // brackets.
    v[0] = 0x14;
    PrimingCounts counts;
    // The bool picks the set of counts: false adds to the all-lines array, true to the filtered
    // one. Two calls show that the counts add up.
    kv::concordance::CountLineFeatures(counts, Side::Right, false, v);
    kv::concordance::CountLineFeatures(counts, Side::Right, false, v);
    QCOMPARE(counts.rightallfeatures[0], 2);
    QCOMPARE(featuresof(counts.rightallfeatures), (QList<int>{4, 6, 8, 11, 14, 28, 35, 37, 38}));
    QCOMPARE(counts.rightallfeatures[4], 2);
    QCOMPARE(counts.rightfilterfeatures, featurearrayset{});
    QCOMPARE(counts.leftallfeatures, featurearrayset{});

    kv::concordance::CountLineFeatures(counts, Side::Left, true, v);
    QCOMPARE(counts.leftfilterfeatures[0], 1);
    QCOMPARE(counts.leftallfeatures, featurearrayset{});
}

void TestPrimingFeatures::tallyAndFilterCounts()
{
    DataSet lines(QStringLiteral("LeftLinesClientDataSet1"));
    loadLayout(lines);
    // Reals read as integers round half to even: 1.5 and 2.5 are proper nouns, 0.5 is no part
    // of speech, 0.75 a noun.
    addLine(lines, 1, 1.5, 1);
    addLine(lines, 2, 2.5, 0);
    addLine(lines, 3, 0.5, 1);
    addLine(lines, 4, 0.75, 0);
    // Leaves the cursor at the end, so the tally has to go back to the first line itself; recNo
    // below must be 1.
    lines.next();

    PrimingCounts counts;
    // Leftovers that show what the tally clears: side A's priming sets and filter counts must come
    // out zero, side B's 7 must survive.
    counts.leftprimingset.fill(3);
    counts.leftprimingsetll.fill(1.5);
    counts.rightallfeatures.fill(7);
    counts.leftfilterfeatures.fill(9);

    QVERIFY(kv::concordance::tallylinefeatures(counts, Side::Left, lines));
    QCOMPARE(counts.leftallfeatures[0], 4);
    QCOMPARE(counts.leftallfeatures[21], 1);
    QCOMPARE(counts.leftallfeatures[22], 2);
    QCOMPARE(counts.leftallfeatures[4], 4);
    QCOMPARE(counts.leftfilterfeatures, featurearrayset{});
    QCOMPARE(counts.leftprimingset, featurearrayset{});
    QCOMPARE(counts.leftprimingsetll, kv::concordance::primingsetll{});
    QCOMPARE(counts.rightallfeatures[0], 7); // the other side is left alone
    QCOMPARE(lines.recNo(), 1);

    lines.setFilter(QStringLiteral("user_rating = 1"));
    lines.setFiltered(true);
    counts.leftprimingset.fill(3);
    // Ids 1 and 3 are ticked. Their 1.5 rounds to 2, feature 22, and 0.5 rounds to 0, no feature;
    // so the recount gives two lines, one proper noun and no noun.
    kv::concordance::recountfilteredfeatures(counts, Side::Left, lines);
    QCOMPARE(counts.leftallfeatures, featurearrayset{});
    QCOMPARE(counts.leftfilterfeatures[0], 2);
    QCOMPARE(counts.leftfilterfeatures[22], 1);
    QCOMPARE(counts.leftfilterfeatures[21], 0);
    QCOMPARE(counts.leftprimingset[5], 3); // the priming sets stay

    lines.setFiltered(false);
    QVERIFY(kv::concordance::tallylinefeatures(counts, Side::Left, lines));
    QCOMPARE(counts.leftallfeatures[0], 4);
    QCOMPARE(counts.leftfilterfeatures, featurearrayset{});
}

void TestPrimingFeatures::closedTableKeepsCounts()
{
    // Not yet opened, so the tally returns false and leaves the old counts and priming set as they
    // were.
    DataSet lines(QStringLiteral("RightLinesClientDataSet1"));
    PrimingCounts counts;
    counts.rightallfeatures.fill(5);
    counts.rightprimingset.fill(2);
    QVERIFY(!kv::concordance::tallylinefeatures(counts, Side::Right, lines));
    QCOMPARE(counts.rightallfeatures[51], 5);
    QCOMPARE(counts.rightprimingset[1], 2);

    // A table without the feature fields is refused with its name, and counts nothing.
    lines.fieldDefs() = {{QStringLiteral("user_rating"), kv::dataset::FieldType::Int32}};
    lines.createDataSet();
    lines.appendRecord({1});
    QVERIFY_THROWS_EXCEPTION(kv::dataset::DataSetError, kv::concordance::tallylinefeatures(counts, Side::Right, lines));
    // The fives are gone: the counts are cleared before the missing field raises the error, unlike
    // with the closed table.
    QCOMPARE(counts.rightallfeatures, featurearrayset{});
}

QTEST_APPLESS_MAIN(TestPrimingFeatures)
#include "tst_primingfeatures.moc"
