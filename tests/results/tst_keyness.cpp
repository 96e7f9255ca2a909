// Keyness: the two-term log-likelihood against values worked out from its formula outside the
// program, the BIC wordings and p-value thresholds, and the arrows.

#include "keyness.h"

#include <QTest>

using namespace kv::results;

// Feeds fixed counts and ratios to loglikelihoodandbayes() and to the two ratioarrow() overloads
// and compares the returned structs with expected numbers and texts. Three of the tests are
// table-driven: Qt Test calls the slot ending in _data first, then runs its partner once per row,
// and the partner fetches the columns by name. The thresholds test has no table and searches for
// frequencies that land in a wanted band. The class has no fields, so no case depends on another
// having run.
class TestKeyness : public QObject {
    Q_OBJECT

private slots:
    void loglikelihood_data();
    void loglikelihood();
    void thresholds();
    void arrows_data();
    void arrows();
    void arrowsfromcounts_data();
    void arrowsfromcounts();
};

// Column names and types here must match the QFETCH and QTEST calls in loglikelihood(); Qt Test
// looks them up at run time, so the compiler won't catch a mismatch.
void TestKeyness::loglikelihood_data()
{
    QTest::addColumn<qint64>("o1");
    QTest::addColumn<qint64>("o2");
    QTest::addColumn<qint64>("n1");
    QTest::addColumn<qint64>("n2");
    QTest::addColumn<bool>("underuse");
    // Passed on as a KeynessWording by a cast: 0 gives the evidence sentences, 1 the BIC bands and
    // 2 the p-value thresholds.
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("ll");
    // An expected 0.0 can stand for a BIC below zero: 6.9315 - ln 2000 is about -0.67, yet that
    // row wants 0. The p-value row also wants 0, although the same counts give 4.7838 in mode 0.
    QTest::addColumn<double>("bic");
    QTest::addColumn<QString>("wording");
    // 2 (100 ln(100/75) + 50 ln(50/75)) = 16.9899; BIC 16.9899 - ln 200000 = 4.7838.
    QTest::addRow("100 of 100,000 against 50 of 100,000")
        << qint64(100) << qint64(50) << qint64(100000) << qint64(100000) << false << 0 << 16.98990367953973
        << 4.783831034009555 << QStringLiteral("Some evidence in favour");
    // The BIC of 4.78 lies between the bands at 2 and 6, so the lower one is named.
    QTest::addRow("the same in the BIC band")
        << qint64(100) << qint64(50) << qint64(100000) << qint64(100000) << false << 1 << 16.98990367953973
        << 4.783831034009555 << QStringLiteral("\u22652 in favour");
    // An LL of 16.99 is above 15.13, so that threshold is quoted and not the lower 10.83.
    QTest::addRow("p value: exceeds 15.13")
        << qint64(100) << qint64(50) << qint64(100000) << qint64(100000) << false << 2 << 16.98990367953973 << 0.0
        << QStringLiteral("exceeds 15.13 threashold in favour");
    // Equal proportions: LL 0 and no wording in modes 0 and 1.
    QTest::addRow("10 of 1,000 against 20 of 2,000")
        << qint64(10) << qint64(20) << qint64(1000) << qint64(2000) << false << 0 << 0.0 << 0.0 << QString();
    // Unlike the other two modes, the p-value mode has a wording even for an LL of 0, because 0 is
    // below 10.83.
    QTest::addRow("equal, p value") << qint64(10) << qint64(20) << qint64(1000) << qint64(2000) << false << 2 << 0.0
                                    << 0.0 << QStringLiteral("does not meet 10.83 threshold");
    // 2 × 5 ln 2 = 6.9315, under-used: negative, BIC from the positive value (6.9315 - ln 2000 < 0).
    QTest::addRow("none in the study corpus") << qint64(0) << qint64(5) << qint64(1000) << qint64(1000) << true << 0
                                              << -6.931471805599453 << 0.0 << QStringLiteral("Weak evidence against");
    // A billion against nothing: no overflow, very strong.
    QTest::addRow("a billion") << qint64(1000000000) << qint64(0) << qint64(1000000000) << qint64(1000000000) << false
                               << 0 << 1386294361.1198907 << 1386294339.7034776
                               << QStringLiteral("Very strong evidence in favour");
}

void TestKeyness::loglikelihood()
{
    QFETCH(qint64, o1);
    QFETCH(qint64, o2);
    QFETCH(qint64, n1);
    QFETCH(qint64, n2);
    QFETCH(bool, underuse);
    QFETCH(int, mode);
    QFETCH(double, ll);
    QFETCH(double, bic);
    const Keyness k = loglikelihoodandbayes(o1, o2, n1, n2, underuse, KeynessWording(mode));
    // Must hold for the rows with a zero frequency too, where a plain o ln(o/e) term would take
    // the logarithm of 0.
    QVERIFY(k.ok);
    // The tolerance is relative above 1 and absolute below it. An expected 0 allows 1e-9, while
    // the LL of a billion against nothing allows about 1.39, still far less than the 21.4 that
    // separates it from its BIC. On failure, 17 digits are printed, enough to tell two doubles
    // apart.
    QVERIFY2(qAbs(k.ll - ll) <= 1e-9 * qMax(1.0, qAbs(ll)), qPrintable(QString::number(k.ll, 'g', 17)));
    QVERIFY2(qAbs(k.bic - bic) <= 1e-9 * qMax(1.0, qAbs(bic)), qPrintable(QString::number(k.bic, 'g', 17)));
    QTEST(k.wording, "wording");
}

void TestKeyness::thresholds()
{
    // Bands of the BIC: 10, 6 and 2 and just below, found by the frequencies that reach them.
    auto wordingfor = [](double wantedbic, KeynessWording mode) {
        // Grow the study frequency until the BIC reaches the band; N = 2,000,000.
        for (qint64 o1 = 1; o1 < 100000; ++o1) {
            // With nothing in the second corpus and equal sizes, LL is 2 × o1 × ln 2, about 1.386
            // for each hit, and the BIC subtracts ln 2,000,000 = 14.51.
            const Keyness k = loglikelihoodandbayes(o1, 0, 1000000, 1000000, false, mode);
            // The first hit is in the band asked for, since a step of 1.386 is smaller than the
            // gap of 4 between bands. A BIC of 2 is reached at o1 = 12 (2.13), 6 at 15 (6.29) and
            // 10 at 18 (10.44).
            if (k.bic >= wantedbic)
                return k.wording;
        }
        // Reached if no frequency below 100,000 gets to the band; the comparison with a real
        // wording then fails.
        return QString();
    };
    QCOMPARE(wordingfor(10, KeynessWording::Bayes), QStringLiteral("Very strong evidence in favour"));
    QCOMPARE(wordingfor(6, KeynessWording::Bayes), QStringLiteral("Strong evidence in favour"));
    QCOMPARE(wordingfor(2, KeynessWording::BICBand), QStringLiteral("\u22652 in favour"));
    QCOMPARE(wordingfor(10, KeynessWording::BICBand), QStringLiteral("\u226510 in favour"));
    // p values: 8 against 0 of equal corpora gives 2 × 8 ln 2 = 11.09; 7 gives 9.70.
    QCOMPARE(loglikelihoodandbayes(8, 0, 1000, 1000, true, KeynessWording::PValue).wording,
             QStringLiteral("exceeds 10.83 threashold against"));
    // The case above passes underuse as true and gets "against" although 8 exceeds 0: the
    // direction comes from the flag, not from the counts. Here 9.70 misses 10.83, so no direction
    // is given.
    QCOMPARE(loglikelihoodandbayes(7, 0, 1000, 1000, false, KeynessWording::PValue).wording,
             QStringLiteral("does not meet 10.83 threshold"));
}

// The multiple is padded to three characters, which is why 2x has two spaces before it, 10x one
// and 100x none.
void TestKeyness::arrows_data()
{
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("r");
    QTest::addColumn<bool>("underuse");
    QTest::addColumn<QString>("text");
    QTest::addRow("none in the study corpus") << 0.0 << 5.0 << true << QStringLiteral("\u2913");
    // A ratio equal to a step counts as reaching it.
    QTest::addRow("R = 2 S exactly") << 10.0 << 20.0 << true << QStringLiteral("\u2267  2x \u2193");
    // 1.5 is short of the 2x step, so the arrow stands without a multiple.
    QTest::addRow("R = 1.5 S") << 10.0 << 15.0 << true << QStringLiteral("\u2193");
    QTest::addRow("R = 10 S") << 1.0 << 10.0 << true << QStringLiteral("\u2267 10x \u2193");
    // The text names the highest step reached, not the ratio itself: 150 is shown as 100x.
    QTest::addRow("R = 150 S") << 1.0 << 150.0 << true << QStringLiteral("\u2267100x \u2193");
    QTest::addRow("none in the reference") << 3.0 << 0.0 << false << QStringLiteral("\u2600 \u2191");
    QTest::addRow("S = 5 R") << 50.0 << 10.0 << false << QStringLiteral("\u2267  5x \u2191");
    QTest::addRow("S a little above R") << 11.0 << 10.0 << false << QStringLiteral("\u2191");
    QTest::addRow("equal") << 10.0 << 10.0 << false << QStringLiteral("=");
    QTest::addRow("both 0") << 0.0 << 0.0 << false << QStringLiteral("=");
}

void TestKeyness::arrows()
{
    QFETCH(double, s);
    QFETCH(double, r);
    // Two doubles select the overload that takes ready-made values; arrowsfromcounts() covers the
    // one that takes counts.
    const RatioArrow a = ratioarrow(s, r);
    QTEST(a.underuse, "underuse");
    QTEST(a.text, "text");
}

void TestKeyness::arrowsfromcounts_data()
{
    QTest::addColumn<qint64>("f1");
    QTest::addColumn<qint64>("n1");
    QTest::addColumn<qint64>("f2");
    QTest::addColumn<qint64>("n2");
    QTest::addColumn<bool>("underuse");
    QTest::addColumn<QString>("text");
    // 336 x 135,000 = 45,360,000 = 10 x (24 x 189,000): exactly ten times.
    QTest::addRow("exactly 10 times: 336 of 189,000 against 24 of 135,000")
        << qint64(336) << qint64(189000) << qint64(24) << qint64(135000) << false
        << QStringLiteral("\u2267 10x \u2191");
    // Swapping the two corpora keeps the multiple and turns the arrow and the flag round.
    QTest::addRow("the same the other way")
        << qint64(24) << qint64(135000) << qint64(336) << qint64(189000) << true << QStringLiteral("\u2267 10x \u2193");
    // 335 x 135,000 = 45,225,000: short of 45,360,000, past 5 x 4,536,000.
    QTest::addRow("just short of 10 times") << qint64(335) << qint64(189000) << qint64(24) << qint64(135000) << false
                                            << QStringLiteral("\u2267  5x \u2191");
    // 1 x 15 = 5 x (1 x 3).
    QTest::addRow("exactly 5 times: 1 of 3 against 1 of 15")
        << qint64(1) << qint64(3) << qint64(1) << qint64(15) << false << QStringLiteral("\u2267  5x \u2191");
    // Thirds and fifteenths have no exact double, so a rounded quotient could fall just under 5;
    // comparing the cross products 15 and 3 can't.
    QTest::addRow("1 of 15 against 1 of 3")
        << qint64(1) << qint64(15) << qint64(1) << qint64(3) << true << QStringLiteral("\u2267  5x \u2193");
    QTest::addRow("exactly 3 times: 3 of 7 against 1 of 7")
        << qint64(3) << qint64(7) << qint64(1) << qint64(7) << false << QStringLiteral("\u2267  3x \u2191");
    // The cross products are equal, 10 × 2000 = 20 × 1000, though the counts themselves differ.
    QTest::addRow("equal proportions") << qint64(10) << qint64(1000) << qint64(20) << qint64(2000) << false
                                       << QStringLiteral("=");
    QTest::addRow("none in the study corpus")
        << qint64(0) << qint64(1000) << qint64(5) << qint64(1000) << true << QStringLiteral("\u2913");
    QTest::addRow("none in the reference")
        << qint64(3) << qint64(1000) << qint64(0) << qint64(1000) << false << QStringLiteral("\u2600 \u2191");
    // Two zero frequencies count as equal even when the corpora differ in size.
    QTest::addRow("both 0") << qint64(0) << qint64(1000) << qint64(0) << qint64(2000) << false << QStringLiteral("=");
    QTest::addRow("a little above") << qint64(11) << qint64(1000) << qint64(10) << qint64(1000) << false
                                    << QStringLiteral("\u2191");
    // 10^9 x 10^9 = 10^18: no overflow on the largest counts the calculator takes.
    QTest::addRow("a billion against 1") << qint64(1000000000) << qint64(1000000000) << qint64(1) << qint64(1000000000)
                                         << false << QStringLiteral("\u2267100x \u2191");
}

void TestKeyness::arrowsfromcounts()
{
    QFETCH(qint64, f1);
    QFETCH(qint64, n1);
    QFETCH(qint64, f2);
    QFETCH(qint64, n2);
    // Each frequency is followed by its own corpus size, whereas loglikelihoodandbayes() takes
    // both frequencies first and then both sizes. All four have the same type, so a mix-up would
    // compile.
    const RatioArrow a = ratioarrow(f1, n1, f2, n2);
    QTEST(a.underuse, "underuse");
    QTEST(a.text, "text");
}

// The moc output is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestKeyness)
#include "tst_keyness.moc"
