// The rules of the Frequencies and Corpus Info. drawings: evidence words, the charts' ceilings
// and formats, the category catslots and the corpus chart's unit, with the sizes that have no
// defined result (0 tokens, no categories) giving finite values.

#include "frequencyrules.h"

#include <QTest>

#include <cmath>

namespace rules = kv::results;

// Feeds the drawing rules plain numbers, without a window or a server, and checks what they
// return. The rules build on each other as they do for a chart: a frequency becomes a per million
// figure, its ceiling picks the number format and the wanted maximum, and roundaxis() turns that
// maximum into ticks and labels. The other tests cover colours, category slots and the corpus
// chart's unit. No state is shared, so the tests can run in any order.
class TestFrequencyRules : public QObject {
    Q_OBJECT

private slots:
    void evidence_data();
    void evidence();
    void wholecorpusceiling_data();
    void wholecorpusceiling();
    void categoryceiling_data();
    void categoryceiling();
    void emptyDataStillHasAnAxis();
    void roundAxis_data();
    void roundAxis();
    void itemColours();
    void diySlots_data();
    void diySlots();
    void slotsWithGaps();
    void corpusUnit_data();
    void corpusUnit();
};

// The highest bit set decides the words: 6 has bits 4 and 2 and reads as very strong, 3 has bits 2
// and 1 and reads as strong. Null means that there is no class at all and gives a dash, whereas 0
// is a class and reads as weak.
void TestFrequencyRules::evidence_data()
{
    QTest::addColumn<QVariant>("cbclass");
    QTest::addColumn<QString>("words");
    QTest::newRow("null") << QVariant() << " - ";
    QTest::newRow("6: bits 4 and 2") << QVariant(6) << "Very strong evidence";
    QTest::newRow("3: bits 2 and 1") << QVariant(3) << "Strong evidence";
    QTest::newRow("1") << QVariant(1) << "Some evidence";
    QTest::newRow("0") << QVariant(0) << "Weak evidence";
}

void TestFrequencyRules::evidence()
{
    QFETCH(QVariant, cbclass);
    QFETCH(QString, words);
    QCOMPARE(rules::evidencewords(cbclass), words);
}

void TestFrequencyRules::wholecorpusceiling_data()
{
    QTest::addColumn<qint64>("freq");
    QTest::addColumn<qint64>("n");
    QTest::addColumn<int>("m");
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("maximum");
    // 99 per million exactly, and just above it.
    QTest::newRow("99") << qint64(99) << qint64(1000000) << 99 << "%.2n" << 99 * 1.35;
    // 992 in 10,000,000 is 99.2 per million. The ceiling lifts it to 100, and this already changes
    // the format from two decimals to none; the maximum is 100 * 1.35 = 135.
    QTest::newRow("99.2 -> 100") << qint64(992) << qint64(10000000) << 100 << "%.n" << 135.0;
    QTest::newRow("N = 0: no value, M = 0") << qint64(5) << qint64(0) << 0 << "%.2n" << 0.0;
}

// With no tokens there is no per million value, so the optional must be empty; 0 then stands in
// for it in the steps that follow.
void TestFrequencyRules::wholecorpusceiling()
{
    QFETCH(qint64, freq);
    QFETCH(qint64, n);
    QFETCH(int, m);
    QFETCH(QString, format);
    QFETCH(double, maximum);
    const auto pm = rules::permillion(freq, n);
    QCOMPARE(pm.has_value(), n > 0);
    QCOMPARE(rules::chartceiling(pm.value_or(0)), m);
    QCOMPARE(rules::wholecorpusvalueformat(m), format);
    QCOMPARE(rules::wholecorpusmaximum(m, 1.35), maximum);
}

// Up to 90 the maximum is the value times the width's factor: 90 * 1.35 = 121.5 from 950 pixels
// on, 90 * 1.45 = 130.5 at 949. At 91 it is a flat 109, below what 90 gets. The format changes
// separately, between 9 and 10.
void TestFrequencyRules::categoryceiling_data()
{
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("windowwidth");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QString>("format");
    QTest::newRow("91 -> 109") << 91 << 1400 << 109.0 << "%.n%%";
    QTest::newRow("90, wide") << 90 << 1400 << 121.5 << "%.n%%";
    QTest::newRow("90, below 950 px") << 90 << 949 << 130.5 << "%.n%%";
    QTest::newRow("90, 950 px") << 90 << 950 << 121.5 << "%.n%%";
    QTest::newRow("9: two decimals") << 9 << 1400 << 9 * 1.35 << "%.2n";
    QTest::newRow("10") << 10 << 1400 << 13.5 << "%.n%%";
}

void TestFrequencyRules::categoryceiling()
{
    QFETCH(int, m);
    QFETCH(int, windowwidth);
    QFETCH(double, maximum);
    QFETCH(QString, format);
    QVERIFY(qFuzzyCompare(rules::categorymaximum(m, rules::chartoffsetmultiplier(windowwidth)), maximum));
    QCOMPARE(rules::categoryvalueformat(m), format);
}

void TestFrequencyRules::emptyDataStillHasAnAxis()
{
    // M = 0, an all-zero or empty table: a range the chart can draw, never 0 or NaN.
    QCOMPARE(rules::axismaximum(rules::wholecorpusmaximum(0, 1.35)), 1.0);
    QCOMPARE(rules::axismaximum(rules::categorymaximum(0, 1.45)), 1.0);
    QCOMPARE(rules::axismaximum(std::nan("")), 1.0);
    QCOMPARE(rules::axismaximum(12.5), 12.5);
    QCOMPARE(rules::chartceiling(std::nan("")), 0);
    QCOMPARE(rules::chartceiling(-3), 0);
    // Any value above zero has a ceiling of at least 1, so a very rare word still gets an axis of
    // its own.
    QCOMPARE(rules::chartceiling(0.01), 1);
    QCOMPARE(rules::corpuschartmajorunit(0, 1000), 1.0);
    // 2,500,000 tokens are 2.5 in units of a million, and a major unit of 0.5 divides that into
    // five parts.
    QCOMPARE(rules::corpuschartmajorunit(2500000, 1000000), 0.5);
}

// The tick count includes the zero, so 6 ticks mean 5 steps: 121.5 gets 5 steps of 25 and ends at
// 125, 13.5 gets 3 steps of 5 and ends at 15. The label has as many decimals as the step needs:
// none for 25, one for 2.5, two for 0.25.
void TestFrequencyRules::roundAxis_data()
{
    QTest::addColumn<double>("wanted");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("labelformat");
    // A by-category maximum of 90 ticked 0, 22.5 (shown 23), 45, 67.5 (68), 90.
    QTest::addRow("90") << 90.0 << 100.0 << 6 << QStringLiteral("%.0f");
    QTest::addRow("121.5") << 121.5 << 125.0 << 6 << QStringLiteral("%.0f");
    QTest::addRow("109") << 109.0 << 125.0 << 6 << QStringLiteral("%.0f");
    QTest::addRow("exactly 100") << 100.0 << 100.0 << 6 << QStringLiteral("%.0f");
    QTest::addRow("4,050 per million") << 4050.0 << 5000.0 << 6 << QStringLiteral("%.0f");
    QTest::addRow("13.5") << 13.5 << 15.0 << 4 << QStringLiteral("%.0f");
    QTest::addRow("12: steps of 2.5") << 12.0 << 12.5 << 6 << QStringLiteral("%.1f");
    QTest::addRow("1.35") << 1.35 << 1.5 << 4 << QStringLiteral("%.1f");
    QTest::addRow("0.27") << 0.27 << 0.3 << 4 << QStringLiteral("%.1f");
    QTest::addRow("1.2: steps of 0.25") << 1.2 << 1.25 << 6 << QStringLiteral("%.2f");
    QTest::addRow("nothing drawn") << 0.0 << 1.0 << 6 << QStringLiteral("%.1f");
    QTest::addRow("not a number") << std::nan("") << 1.0 << 6 << QStringLiteral("%.1f");
}

void TestFrequencyRules::roundAxis()
{
    QFETCH(double, wanted);
    QFETCH(double, maximum);
    QFETCH(int, ticks);
    const rules::RoundAxis a = rules::roundaxis(wanted);
    QVERIFY2(qFuzzyCompare(a.maximum, maximum), qPrintable(QString::number(a.maximum)));
    // QTEST fetches the named column itself, which is why labelformat has no QFETCH above.
    QTEST(a.tickcount, "ticks");
    QTEST(a.labelformat, "labelformat");
    // Every tick is a whole number of steps, and the bars fit.
    QVERIFY(qFuzzyCompare(a.step * (ticks - 1), a.maximum));
    // Written as a negation for the row whose wanted value is not a number: any comparison with
    // NaN is false, so this form passes there, while maximum >= wanted would fail.
    QVERIFY(!(a.maximum < wanted));
}

// Item numbers and colour slots both start at 1, and six slots are in use, so item 7 gets slot 1
// again.
void TestFrequencyRules::itemColours()
{
    // A three-word phrase with its components: the term and three words in colours 1 to 4.
    QList<int> colours;
    for (int i = 1; i <= 4; ++i)
        colours.append(rules::itemcolourslot(i));
    QCOMPARE(colours, (QList<int>{1, 2, 3, 4}));
    // Past the sixth the colours come round again.
    QCOMPARE(rules::itemcolourslot(6), 6);
    QCOMPARE(rules::itemcolourslot(7), 1);
}

void TestFrequencyRules::diySlots_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QList<int>>("shares");
    QTest::newRow("shares of 1,000 tokens") << qint64(1000) << QList<int>{60, 30, 10, 0};
    QTest::newRow("size 0: shares 0") << qint64(0) << QList<int>{0, 0, 0, 0};
    QTest::newRow("negative size") << qint64(-5) << QList<int>{0, 0, 0, 0};
}

// The fourth slot has a name but no tokens and still counts as filled, and with size 0 all four
// do, although their shares are 0. The name decides, not the share.
void TestFrequencyRules::diySlots()
{
    QFETCH(qint64, size);
    QFETCH(QList<int>, shares);
    std::array<QString, 12> names;
    names[0] = QStringLiteral("news");
    names[1] = QStringLiteral("fiction");
    names[2] = QStringLiteral("letters");
    names[3] = QStringLiteral("empty");
    std::array<qint32, 12> counts{};
    counts[0] = 600;
    counts[1] = 300;
    counts[2] = 100;
    const rules::CategorySlots catslots = rules::diyslots(names, counts, size);
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(catslots[k].name, names[k]);
        QCOMPARE(catslots[k].share, shares[k]);
    }
    // filledslots() returns ids that start at 1, while the array is indexed from 0.
    QCOMPARE(rules::filledslots(catslots), (QList<int>{1, 2, 3, 4}));
}

// Slots 0, 2 and 11 are filled and come back as ids 1, 3 and 12: a gap is left out of the list,
// and the ids after it are not moved up.
void TestFrequencyRules::slotsWithGaps()
{
    rules::CategorySlots catslots;
    catslots[0] = {QStringLiteral("Press"), 20};
    catslots[2] = {QStringLiteral("Religion"), 45}; // id 2 missing
    catslots[11] = {QStringLiteral("Romance"), 35};
    QCOMPARE(rules::filledslots(catslots), (QList<int>{1, 3, 12}));
    QCOMPARE(rules::largestshare(catslots), 45);
    QCOMPARE(rules::largestshare(rules::CategorySlots{}), 0);
    // No names are given here, yet the share is still worked out from the count: 125 of 1,000.
    std::array<qint32, 12> counts{};
    counts[5] = 125;
    QCOMPARE(rules::diyslots({}, counts, 1000)[5].share, 12); // 12.5, halves to even
}

// The largest count alone picks the unit, and it has to exceed a limit to reach the next one:
// exactly 1,000,000 still counts in thousands. An empty list also falls back to thousands, so the
// unit is never 0.
void TestFrequencyRules::corpusUnit_data()
{
    QTest::addColumn<QList<qint64>>("counts");
    QTest::addColumn<qint64>("unit");
    QTest::newRow("largest 2,500,000") << QList<qint64>{120000, 2500000, 800000} << qint64(1000000);
    QTest::newRow("largest 900,000") << QList<qint64>{900000, 5000} << qint64(1000);
    QTest::newRow("exactly 1,000,000") << QList<qint64>{1000000} << qint64(1000);
    QTest::newRow("empty") << QList<qint64>{} << qint64(1000);
    QTest::newRow("billions") << QList<qint64>{2000000, 5000000000LL} << qint64(1000000000);
}

void TestFrequencyRules::corpusUnit()
{
    QFETCH(QList<qint64>, counts);
    QFETCH(qint64, unit);
    QCOMPARE(rules::corpuschartunit(counts), unit);
}

// The guiless main creates no GUI application, which is enough because the rules need neither
// widgets nor a display.
QTEST_GUILESS_MAIN(TestFrequencyRules)
#include "tst_frequencyrules.moc"
