// What a feature page's chart shows, worked out by hand: the bars of a page with its closing
// items, which series a side gets and with which legend and colour, the norm arrows of one and
// of two corpora, and the chart's sizes by mode and window width.

#include "primingchartrules.h"

#include <QTest>

using namespace kv::results;

using Items = QList<QPair<int, int>>; // kind, code
using Values = Items;                 // code, value (-1: none)
using Bars = QList<double>;           // -1: no bar

Q_DECLARE_METATYPE(Items)
Q_DECLARE_METATYPE(Bars)

namespace {

std::vector<PrimingTableItem> items(const Items &list)
{
    std::vector<PrimingTableItem> v;
    for (auto [kind, code] : list)
        v.push_back({kind, code});
    return v;
}

const Items kHeading{{1, 2}, {1, 3}, {0, 0}};
const Items kSentence{{1, 17}, {1, 18}, {1, 20}, {1, 19}, {6, 0}};
const Items kTitle{{1, 1}, {0, 1}};

// A side of 200 lines: 30 with feature 2, 10 with 3, 1 with 1; summary 12% for feature 2.
PrimingChartSide side(const char *name, bool filtered = false)
{
    PrimingChartSide s;
    auto &set = filtered ? s.filter : s.all;
    set[0] = 200;
    set[1] = 2;
    set[2] = 30;
    set[3] = 10;
    s.filterstate = filtered;
    s.hasSummary = true;
    s.summary[2] = 12;
    s.summary[3] = 4;
    s.name = QString::fromLatin1(name);
    return s;
}

} // namespace

class TestPrimingChartRules : public QObject {
    Q_OBJECT

private slots:
    void barValues_data();
    void barValues();
    void seriesOfSides();
    void normSeries();
    void layout_data();
    void layout();
};

void TestPrimingChartRules::barValues_data()
{
    QTest::addColumn<Items>("page");
    QTest::addColumn<Values>("values");
    QTest::addColumn<Bars>("bars");
    QTest::newRow("heading closes at 100 less both") << kHeading << Values{{2, 15}, {3, 5}} << Bars{15, 5, 80};
    QTest::newRow("complement of the title") << kTitle << Values{{1, 2}} << Bars{2, 98};
    QTest::newRow("2nd and 3rd close the sentence")
        << kSentence << Values{{17, 10}, {18, 20}, {20, 25}, {19, 15}} << Bars{10, 20, 25, 15, 55};
    QTest::newRow("overlapping features close at 0") << kHeading << Values{{2, 70}, {3, 60}} << Bars{70, 60, 0};
    QTest::newRow("a missing value drops its bar and the closing one")
        << kHeading << Values{{2, 15}, {3, -1}} << Bars{15, -1, -1};
    QTest::newRow("a missing value outside 2nd and 3rd keeps kind 6")
        << kSentence << Values{{17, -1}, {18, 20}, {20, 25}, {19, 15}} << Bars{-1, 20, 25, 15, 55};
}

void TestPrimingChartRules::barValues()
{
    QFETCH(Items, page);
    QFETCH(Values, values);
    QFETCH(Bars, bars);
    const auto got = primingbarvalues(items(page), [&](int code) -> std::optional<double> {
        for (auto [c, v] : values)
            if (c == code)
                return v < 0 ? std::nullopt : std::optional<double>(v);
        return 0.0;
    });
    QCOMPARE(int(got.size()), int(bars.size()));
    for (int i = 0; i < bars.size(); ++i)
        QCOMPARE(got[std::size_t(i)].value_or(-1), bars[i]);
}

void TestPrimingChartRules::seriesOfSides()
{
    const QStringList captions{QStringLiteral("Paragraph heading"), QStringLiteral("Follows a heading"),
                               QStringLiteral("Not a heading")};
    auto legends = [](const std::vector<PrimingBarSeries> &series) {
        QStringList l;
        for (const auto &s : series)
            l << QStringLiteral("%1:%2").arg(s.colour).arg(s.legend);
        return l;
    };

    // Side A filtered, alone, whole corpus asked for: the filtered series alone (its all-lines
    // counts are zero while it is filtered).
    PrimingChartInput in;
    in.left = side("water (Brown", true);
    in.wholecorpus = true;
    auto series = primingbarseries(items(kHeading), captions, in);
    QCOMPARE(legends(series), QStringList{QStringLiteral("1:water (Brown) filtered results")});
    QCOMPARE(series[0].gradient, PrimingGradient::ToGrey);
    QCOMPARE(series[0].values[0].value_or(-1), 15.0);
    QCOMPARE(series[0].values[2].value_or(-1), 80.0);

    // Unfiltered with the whole corpus: current set and all; without the option only the set.
    in.left = side("water (Brown");
    series = primingbarseries(items(kHeading), captions, in);
    QCOMPARE(legends(series),
             (QStringList{QStringLiteral("2:water (Brown) current set"), QStringLiteral("3:water (Brown) all")}));
    QCOMPARE(series[1].values[0].value_or(-1), 12.0);
    QCOMPARE(series[1].values[2].value_or(-1), 84.0);
    in.wholecorpus = false;
    QCOMPARE(primingbarseries(items(kHeading), captions, in).size(), std::size_t(1));

    // Side B counts only while both sides show; its labels blank while side A is filtered.
    in.wholecorpus = true;
    in.right = side("land (Other");
    QCOMPARE(primingbarseries(items(kHeading), captions, in).size(), std::size_t(2));
    in.twosides = true;
    series = primingbarseries(items(kHeading), captions, in);
    QCOMPARE(legends(series),
             (QStringList{QStringLiteral("2:water (Brown) current set"), QStringLiteral("3:water (Brown) all"),
                          QStringLiteral("5:land (Other) current set"), QStringLiteral("6:land (Other) all")}));
    QCOMPARE(series[3].gradient, PrimingGradient::LighterAcross);
    QCOMPARE(series[2].labels, captions);
    in.left = side("water (Brown", true);
    in.right.filterstate = true;
    in.right.filter = in.right.all;
    series = primingbarseries(items(kHeading), captions, in);
    QCOMPARE(legends(series),
             (QStringList{QStringLiteral("1:water (Brown) filtered results"),
                          QStringLiteral("4:land (Other) filtered results"),
                          QStringLiteral("5:land (Other) current set"), QStringLiteral("6:land (Other) all")}));
    QCOMPARE(series[1].labels, (QStringList{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")}));

    // A side that shows DIY lines gets no series; without a summary row no "all".
    in.right.diy = true;
    in.left = side("water (Brown");
    in.left.hasSummary = false;
    QCOMPARE(legends(primingbarseries(items(kHeading), captions, in)),
             QStringList{QStringLiteral("2:water (Brown) current set")});
}

void TestPrimingChartRules::normSeries()
{
    PrimingNormInput in;
    in.leftnorm.fill(-1);
    in.rightnorm.fill(-1);
    in.leftnorm[2] = 10;
    in.leftnorm[3] = 5;
    in.rightnorm[2] = 20;

    // One corpus: side A's arrows with their values, from above the bars.
    auto series = primingnormseries(items(kHeading), in);
    QCOMPARE(series.size(), std::size_t(1));
    QCOMPARE(series[0].format, QStringLiteral("Norm %g"));
    QVERIFY(series[0].showvalues);
    QCOMPARE(series[0].offset, QPointF(0, -30));
    QCOMPARE(series[0].values, (std::vector<double>{10, 5, 85}));
    QCOMPARE(primingnormtext(series[0].format, 85), QStringLiteral("Norm 85"));
    QCOMPARE(primingnormtext(series[0].format, 12.5), QStringLiteral("Norm 12.5"));

    // Two corpora, both sides shown: left and right formats without values, opposite sides; side
    // B's series ends at its first missing norm.
    in.samecorpus = false;
    in.twosides = true;
    in.righthaslines = true;
    in.horizontal = true;
    series = primingnormseries(items(kHeading), in);
    QCOMPARE(series.size(), std::size_t(2));
    QCOMPARE(series[0].format, QStringLiteral("Norm Left %g"));
    QVERIFY(!series[0].showvalues);
    QCOMPARE(series[0].offset, QPointF(30, 0));
    QCOMPARE(series[1].format, QStringLiteral("Norm Right %g"));
    QCOMPARE(series[1].offset, QPointF(-30, 0));
    QCOMPARE(series[1].values, std::vector<double>{20});

    // Two corpora but one side shown: the one-corpus arrows; a missing norm of a closing item's
    // feature ends the series before it.
    in.twosides = false;
    in.leftnorm[3] = -1;
    series = primingnormseries(items(kHeading), in);
    QCOMPARE(series.size(), std::size_t(1));
    QCOMPARE(series[0].format, QStringLiteral("Norm %g"));
    QCOMPARE(series[0].values, std::vector<double>{10});
}

void TestPrimingChartRules::layout_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("fix");
    // title area, category axis, value axis, legend top, right margin, autosized, turned, maximum
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("vertical wide fixed") << false << 1180 << true << QList<int>{86, 38, 51, 5, 0, 0, 0, 100};
    QTest::newRow("vertical narrow") << false << 1179 << false << QList<int>{86, 138, 51, 5, 10, 1, 1, -1};
    QTest::newRow("horizontal wide fixed") << true << 1400 << true << QList<int>{98, 196, 33, 0, 0, 0, 0, 109};
    QTest::newRow("horizontal narrow") << true << 900 << false << QList<int>{98, 196, 33, 0, 0, 0, 0, -1};
}

void TestPrimingChartRules::layout()
{
    QFETCH(bool, horizontal);
    QFETCH(int, width);
    QFETCH(bool, fix);
    QFETCH(QList<int>, expected);
    const PrimingChartLayout l = primingchartlayout(horizontal, width, 18, fix);
    const QList<int> got{l.titlearea,   l.categoryaxis,   l.valueaxis,         l.legendtop,
                         l.rightmargin, int(l.autosized), int(l.turnedlabels), int(l.maximum.value_or(-1))};
    QCOMPARE(got, expected);
    QCOMPARE(l.legendspacing, 12);
    QCOMPARE(l.legendswatch, 20);
}

QTEST_APPLESS_MAIN(TestPrimingChartRules)
#include "tst_primingchartrules.moc"
