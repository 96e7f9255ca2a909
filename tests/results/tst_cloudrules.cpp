// The rules the cloud builders share: weights, the stretch of small scores, the label rows and
// the label slider, each checked against values worked out by hand from the rule.

#include "cloudrules.h"

#include <QTest>

#include <limits>

using namespace kv::results;

// The functions under test are called with plain values, so no window or database is needed. Where
// the cases are independent they stand in a _data function; labelrows keeps its own list because
// its cases depend on one another.
class TestCloudRules : public QObject {
    Q_OBJECT

private slots:
    void weights_data();
    void weights();
    void multiplier_data();
    void multiplier();
    void smalllabels();
    void evidence();
    void labelrows();
    void slider_data();
    void slider();
    void loadmore_data();
    void loadmore();
    void collocationformats_data();
    void collocationformats();
};

void TestCloudRules::weights_data()
{
    QTest::addColumn<double>("v");
    QTest::addColumn<int>("weight");
    // The weight is the square root rounded to the nearest whole number, with halves going to the
    // even one. The 0.25 row tells this from rounding halves up, which would give 1, and the 2.25
    // row tells it from cutting off, which would also give 1.
    QTest::addRow("square") << 16.0 << 4;
    QTest::addRow("sqrt 12 = 3.46") << 12.0 << 3;
    QTest::addRow("sqrt 12.5 = 3.54") << 12.5 << 4;
    QTest::addRow("sqrt 20 = 4.47, a stretched best score") << 20.0 << 4;
    QTest::addRow("sqrt 0.25 = 0.5 goes to even 0") << 0.25 << 0;
    QTest::addRow("sqrt 2.25 = 1.5 goes to even 2") << 2.25 << 2;
    QTest::addRow("zero") << 0.0 << 0;
    // A negative number has no real root and NaN cannot be converted to an int in a defined way,
    // so both must come out as a plain 0.
    QTest::addRow("negative score") << -3.0 << 0;
    QTest::addRow("no number") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TestCloudRules::weights()
{
    QFETCH(double, v);
    QFETCH(int, weight);
    QCOMPARE(cloudweight(v), weight);
}

void TestCloudRules::multiplier_data()
{
    QTest::addColumn<double>("top");
    QTest::addColumn<int>("m");
    // A best score below 2 is stretched to about 20: 20 / 0.4 = 50, and 20 / 1.6 = 12.5, which
    // goes to 12. A stretched best of 20 then has weight 4, as in the weights above.
    QTest::addRow("Dice best 0.4") << 0.4 << 50;
    QTest::addRow("T-score best 1.6: 12.5 goes to even 12") << 1.6 << 12;
    // The stretch stops here: 20 / 2 would be 10, but from 2 upwards the scores are used as they
    // are.
    QTest::addRow("best 2") << 2.0 << 1;
    QTest::addRow("best 7") << 7.0 << 1;
    // Zero and negative bests also get 1, which avoids a division by zero and a multiplier that
    // would turn the signs round.
    QTest::addRow("best 0") << 0.0 << 1;
    QTest::addRow("negative best") << -0.5 << 1;
}

void TestCloudRules::multiplier()
{
    QFETCH(double, top);
    QFETCH(int, m);
    QCOMPARE(scoremultiplier(top), m);
}

void TestCloudRules::smalllabels()
{
    // The last two arguments are multiplied and rounded, halves to even, and 7 is the lowest
    // result accepted here. With 0 as the first argument the product does not matter: 1 * 0.02
    // would round to 0 and still passes.
    QVERIFY(acceptsmalllabel(0, 1, 0.02)); // the first label always
    QVERIFY(acceptsmalllabel(3, 7, 1.0));
    QVERIFY(!acceptsmalllabel(3, 6, 1.0));
    QVERIFY(!acceptsmalllabel(3, 13, 0.5)); // 6.5 goes to even 6
    QVERIFY(acceptsmalllabel(3, 15, 0.5));  // 7.5 goes to 8
}

void TestCloudRules::evidence()
{
    QCOMPARE(mwuevidence(7), QStringLiteral("Very strong evidence"));
    QCOMPARE(mwuevidence(6), QStringLiteral("Very strong evidence"));
    QCOMPARE(mwuevidence(3), QStringLiteral("Strong evidence"));
    QCOMPARE(mwuevidence(1), QStringLiteral("Some evidence"));
    QCOMPARE(mwuevidence(0), QStringLiteral("Weak evidence"));
    // The scale does not go on upwards: 8 drops to the weakest wording, just as 0 does.
    QCOMPARE(mwuevidence(8), QStringLiteral("Weak evidence"));
}

void TestCloudRules::labelrows()
{
    struct Case {
        QString text;
        // With k at 0, featurevalue decides both group and evidence: 5 gives Section and strong,
        // 10 gives Producer and very strong. With k at 3 the group names the links instead and the
        // evidence is taken from bayes.
        int featurevalue, k;
        QString bayes;
        bool keep;
        QString group, evidence;
    };
    // The order matters, since FICTION is dropped only because Fiction came before it. A repeated
    // label comes back with an empty group, while one dropped for weak evidence still has its
    // group filled in.
    const QList<Case> cases = {
        {QStringLiteral("Fiction"), 0, 0, {}, true, QStringLiteral("Text"), QStringLiteral("Some evidence")},
        {QStringLiteral("FICTION"), 8, 0, {}, false, {}, {}}, // the same label in another case
        {QStringLiteral("Heading"), 5, 0, {}, true, QStringLiteral("Section"), QStringLiteral("Strong evidence")},
        {QStringLiteral("Reuters"),
         10,
         0,
         {},
         true,
         QStringLiteral("Producer"),
         QStringLiteral("Very strong evidence")},
        {QStringLiteral("Agency"), 3, 0, {}, true, QStringLiteral("Producer"), QStringLiteral("Some evidence")},
        {QStringLiteral("weather"), 0, 3, QStringLiteral("Strong evidence"), true,
         QStringLiteral("Neighbourhood (3 links)"), QStringLiteral("Strong evidence")},
        {QStringLiteral("rain"),
         0,
         3,
         QStringLiteral("weak evidence"),
         false,
         QStringLiteral("Neighbourhood (3 links)"),
         {}},
        {QStringLiteral("snow"),
         0,
         3,
         QStringLiteral("weak evidence,marked"),
         false,
         QStringLiteral("Neighbourhood (3 links)"),
         {}},
    };
    // One set for all the cases: labelrow has to remember in it the labels it has met, without
    // regard to case. A fresh set for each case would let FICTION through.
    QSet<QString> seen;
    for (const Case &c : cases) {
        const LabelRow row = labelrow(seen, c.text, c.featurevalue, c.k, c.bayes);
        QCOMPARE(row.keep, c.keep);
        QCOMPARE(row.group, c.group);
        QCOMPARE(row.evidence, c.evidence);
    }
}

void TestCloudRules::slider_data()
{
    QTest::addColumn<qint64>("sum");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("format");
    // With a single label the sum equals the maximum, so both ends are 40 / 500 = 8 per cent and
    // the format has room for one number only.
    QTest::addRow("one label") << qint64(40) << qint64(40) << qint64(500) << 0 << true << 8 << 8
                               << QStringLiteral("%d%% of 500");
    // The left end is the largest label, 60 / 500 = 12 per cent, and the right end the sum of all,
    // 175 / 500 = 35 per cent.
    QTest::addRow("several labels") << qint64(175) << qint64(60) << qint64(500) << 0 << true << 12 << 35
                                    << QStringLiteral("%d-%d%% of 500");
    QTest::addRow("neighbourhood") << qint64(175) << qint64(60) << qint64(500) << 3 << true << 12 << 35
                                   << QStringLiteral("%d-%d%% of 500 (3 links)");
    // Added up, the labels come to 1200 / 500 = 240 per cent, as one hit can carry several of
    // them; the right end stops at 100 while the left stays at 175 / 500 = 35.
    QTest::addRow("overlapping hits capped")
        << qint64(1200) << qint64(175) << qint64(500) << 0 << true << 35 << 100 << QStringLiteral("%d-%d%% of 500");
    QTest::addRow("half a per cent to even")
        << qint64(5) << qint64(5) << qint64(1000) << 0 << true << 0 << 0 << QStringLiteral("%d%% of 1000");
    // Nothing can be a share of 0, so the slider is not shown and its other values stay at zero
    // and empty.
    QTest::addRow("no total") << qint64(10) << qint64(10) << qint64(0) << 0 << false << 0 << 0 << QString();
}

void TestCloudRules::slider()
{
    QFETCH(qint64, sum);
    QFETCH(qint64, maximum);
    QFETCH(qint64, total);
    QFETCH(int, k);
    const LabelSlider s = labelslider(sum, maximum, total, k);
    // QTEST compares with the named column of the current row, so the expected values need no
    // QFETCH.
    QTEST(s.shown, "shown");
    QTEST(s.left, "left");
    QTEST(s.right, "right");
    QTEST(s.format, "format");
}

void TestCloudRules::loadmore_data()
{
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("other");
    QTest::addColumn<bool>("enabled");
    // The button is on when at least one of the two limits lies above 0 and below 100. So 100 + 20
    // is on because of the other side, and 0 + 100 is off because neither side qualifies.
    QTest::addRow("20 + 20") << 20 << 20 << true;
    QTest::addRow("100 + 20") << 100 << 20 << true;
    QTest::addRow("100 + 100") << 100 << 100 << false;
    QTest::addRow("100 alone") << 100 << 100 << false; // a side alone counts the other as 100
    QTest::addRow("20 alone") << 20 << 100 << true;
    // Before any search the limits are 0: there is nothing to load more of.
    QTest::addRow("no search alone") << 0 << 100 << false;
    QTest::addRow("no search either side") << 0 << 0 << false;
    QTest::addRow("20 beside no search") << 20 << 0 << true;
    QTest::addRow("no search beside 20") << 0 << 20 << true;
    QTest::addRow("no search beside 100") << 0 << 100 << false;
}

void TestCloudRules::loadmore()
{
    QFETCH(int, own);
    QFETCH(int, other);
    QTEST(loadmorecollocations(own, other), "enabled");
}

void TestCloudRules::collocationformats_data()
{
    QTest::addColumn<int>("measure");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("pattern");
    // Four decimals are for Dice and Delta P, whose values do not go above 1: a Dice score of
    // 0.0042 would read 0.00 with two.
    const QString two = QStringLiteral("%.2f"), four = QStringLiteral("%.4f"), percent = QStringLiteral("%.n%%");
    // The score columns: no default of fifteen digits is left.
    QTest::addRow("log-likelihood") << 0 << 3 << QStringLiteral("%.2n");
    QTest::addRow("Delta P") << 1 << 11 << four;
    // These three measures share one column layout, so the loop makes fifteen rows from five. Only
    // the first pair spells out its type; the others take it over.
    for (const auto &[m, name] : {std::pair{2, "MI3"}, {3, "T-Score"}, {4, "Dice"}}) {
        QTest::addRow("%s table: T-Score", name) << m << 11 << two;
        QTest::addRow("%s table: MI3", name) << m << 12 << two;
        QTest::addRow("%s table: Dice", name) << m << 13 << four;
        QTest::addRow("%s table: L4", name) << m << 3 << percent;
        QTest::addRow("%s table: R4", name) << m << 10 << percent;
    }
    // The columns that are not scores keep their forms.
    QTest::addRow("row number") << 0 << 0 << QStringLiteral("%.d");
    // An empty pattern marks a column that holds words or a sign and so has no number to format.
    QTest::addRow("word") << 2 << 1 << QString();
    QTest::addRow("frequency") << 0 << 2 << QStringLiteral("%.n");
    QTest::addRow("evidence words") << 0 << 4 << QString();
    QTest::addRow("Delta P position") << 1 << 7 << percent;
    QTest::addRow("Delta P arrow") << 1 << 12 << QString();
    // The same column number means different things for different measures: column 3 is a score
    // for measure 0, a percentage for 2 to 4 and a frequency for 5. The format must therefore be
    // chosen from both numbers together.
    QTest::addRow("cluster length") << 5 << 2 << QStringLiteral("%.d");
    QTest::addRow("cluster frequency") << 5 << 3 << QStringLiteral("%.n");
    QTest::addRow("cluster texts") << 5 << 4 << QStringLiteral("%.n");
    QTest::addRow("cluster categories") << 5 << 5 << QStringLiteral("%.d");
}

void TestCloudRules::collocationformats()
{
    QFETCH(int, measure);
    QFETCH(int, column);
    QFETCH(QString, pattern);
    QCOMPARE(collocationfloatformat(measure, column), pattern);
}

QTEST_MAIN(TestCloudRules)
#include "tst_cloudrules.moc"
