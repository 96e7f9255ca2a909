#include <QTest>

#include "cloudlayout.h"

#include <map>

using namespace kv::results;

Q_DECLARE_METATYPE(kv::results::CloudRect)
Q_DECLARE_METATYPE(kv::results::CloudKind)
Q_DECLARE_METATYPE(kv::results::CloudChildType)
Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(std::vector<kv::results::CloudChildType>)

namespace {

// Labels of fixed sizes by caption, so each expected place can be worked out by hand; any other
// caption is 20 x 10.
CloudMeasure sizes(std::map<QString, CloudSize> known)
{
    return [known](const QString &caption, int) {
        const auto it = known.find(caption);
        return it == known.end() ? CloudSize{20, 10} : it->second;
    };
}

// A measure that reports the points it was asked for as the label's width.
CloudSize pointsAsWidth(const QString &, int points)
{
    return {points, 10};
}

// Places the items in order while the build takes more, as every builder does; returns how many
// labels stand.
int runBuild(CloudBuild &build, const QStringList &captions, const CloudMeasure &measure)
{
    int placed = 0;
    for (const QString &caption : captions) {
        if (build.finished())
            break;
        placed += PlaceCloudLabel(build, caption, 9, measure).outcome == CloudPlacement::Placed;
    }
    return placed;
}

} // namespace

class TestCloudLayout : public QObject {
    Q_OBJECT

private slots:
    void overlapClearances_data();
    void overlapClearances();
    void spiralSteps_data();
    void spiralSteps();
    void variants_data();
    void variants();
    void positionTest_data();
    void positionTest();
    void secondLabel_data();
    void secondLabel();
    void fontSizes_data();
    void fontSizes();
    void stopRule_data();
    void stopRule();
    void shading_data();
    void shading();
};

void TestCloudLayout::overlapClearances_data()
{
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("dx");
    QTest::addColumn<bool>("overlap");
    // fixed (100, 100, 200, 120); moving (0, 0, 50, 10).
    QTest::newRow("2 px above") << 88 << 120 << true;
    QTest::newRow("3 px above") << 87 << 120 << false;
    QTest::newRow("2 px below") << 122 << 120 << true;
    QTest::newRow("3 px below") << 123 << 120 << false;
    QTest::newRow("6 px right") << 105 << 206 << true;
    QTest::newRow("7 px right") << 105 << 207 << false;
    QTest::newRow("6 px left") << 105 << 44 << true;
    QTest::newRow("7 px left") << 105 << 43 << false;
    QTest::newRow("diagonal near corner") << 88 << 206 << true;
    QTest::newRow("inside") << 105 << 120 << true;
}

void TestCloudLayout::overlapClearances()
{
    QFETCH(int, dy);
    QFETCH(int, dx);
    QFETCH(bool, overlap);
    QCOMPARE(CloudRectsOverlap({100, 100, 200, 120}, {0, 0, 50, 10}, dy, dx), overlap);
}

void TestCloudLayout::spiralSteps_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    // (x (s + 5), y (s / 5 + 5)) on the diamond's direction s mod 20.
    QTest::newRow("0") << 0 << -5 << -20;
    QTest::newRow("5: first step of label 2") << 5 << -40 << 6;
    QTest::newRow("7: 19.2 rounds down") << 7 << -24 << 19;
    QTest::newRow("9: straight down") << 9 << 0 << 34;
    QTest::newRow("12: 14.8 rounds up") << 12 << 51 << 15;
    QTest::newRow("14: straight right") << 14 << 95 << 0;
    QTest::newRow("19: straight up") << 19 << 0 << -44;
    QTest::newRow("20: second turn") << 20 << -25 << -36;
    QTest::newRow("23: -9.6 rounds to -10") << 23 << -112 << -10;
    QTest::newRow("2,505: last step of label 6") << 2505 << -10040 << 506;
}

void TestCloudLayout::spiralSteps()
{
    QFETCH(int, step);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QCOMPARE(CloudSpiralOffset(step), (CloudOffset{dx, dy}));
}

void TestCloudLayout::variants_data()
{
    QTest::addColumn<CloudKind>("kind");
    QTest::addColumn<int>("boxTop");
    QTest::addColumn<int>("firstLeft");
    QTest::addColumn<bool>("buttonsBlock");
    // Panel 601 x 300 with a fill border of 3: box (13, top, 581, 280); a first label 20 wide
    // stands at round(601 / 2) - 10 = 290 on the panel's middle, at round(568 / 2 - 10) = 274 on
    // the box's.
    QTest::newRow("collocations") << CloudKind::MWUCollocations << 33 << 290 << false;
    QTest::newRow("collocates") << CloudKind::Collocates << 33 << 274 << false;
    QTest::newRow("associates") << CloudKind::CategoryAssociates << 33 << 274 << true;
    QTest::newRow("labels") << CloudKind::Labels << 53 << 274 << true;
    QTest::newRow("clusters") << CloudKind::Clusters << 53 << 274 << true;
    QTest::newRow("delta p") << CloudKind::DeltaP << 33 << 274 << false;
}

void TestCloudLayout::variants()
{
    QFETCH(CloudKind, kind);
    QFETCH(int, boxTop);
    QFETCH(int, firstLeft);
    QFETCH(bool, buttonsBlock);
    QCOMPARE(cloudBox(kind, 3, 601, 300), (CloudRect{13, boxTop, 581, 280}));

    // A hidden glow button beside the place tested.
    CloudBuild build(kind, 3, 601, 300, 30, 12, {{CloudChildType::GlowButton, {10, 55, 40, 65}, false}});
    const CloudPlacement first = PlaceCloudLabel(build, QStringLiteral("a"), 9, sizes({}));
    QCOMPARE(first.outcome, CloudPlacement::Placed);
    QCOMPARE(first.bounds.left, firstLeft);
    QCOMPARE(TryCloudPosition(build, {20, 60, 40, 70}, 0, 0), buttonsBlock ? 1 : 0);
}

void TestCloudLayout::positionTest_data()
{
    QTest::addColumn<CloudChildType>("type");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<CloudRect>("label");
    QTest::addColumn<int>("result");
    // Labels cloud on 400 x 300, border 0: box (10, 50, 380, 280); one child at (100, 100, 150, 120).
    const CloudRect clear{200, 200, 240, 210};
    const CloudRect near{150, 120, 190, 130}; // 0 px right of and below the child
    QTest::newRow("free") << CloudChildType::WordLabel << true << clear << 0;
    QTest::newRow("box left edge") << CloudChildType::Other << true << CloudRect{10, 60, 30, 70} << 0;
    QTest::newRow("past left") << CloudChildType::Other << true << CloudRect{9, 60, 29, 70} << 3;
    QTest::newRow("box top edge") << CloudChildType::Other << true << CloudRect{20, 50, 40, 60} << 0;
    QTest::newRow("past top") << CloudChildType::Other << true << CloudRect{20, 49, 40, 59} << 3;
    QTest::newRow("box right edge") << CloudChildType::Other << true << CloudRect{360, 60, 380, 70} << 0;
    QTest::newRow("past right") << CloudChildType::Other << true << CloudRect{361, 60, 381, 70} << 3;
    QTest::newRow("box bottom edge") << CloudChildType::Other << true << CloudRect{20, 270, 40, 280} << 0;
    QTest::newRow("past bottom") << CloudChildType::Other << true << CloudRect{20, 271, 40, 281} << 3;
    QTest::newRow("outside beats a label") << CloudChildType::WordLabel << true << CloudRect{95, 45, 120, 60} << 3;
    QTest::newRow("label") << CloudChildType::WordLabel << true << near << 1;
    QTest::newRow("hidden glow button") << CloudChildType::GlowButton << false << near << 1;
    QTest::newRow("visible inner panel") << CloudChildType::SmoothPanel << true << near << 2;
    QTest::newRow("hidden inner panel") << CloudChildType::SmoothPanel << false << near << 0;
    QTest::newRow("slider") << CloudChildType::Other << true << near << 0;
}

void TestCloudLayout::positionTest()
{
    QFETCH(CloudChildType, type);
    QFETCH(bool, visible);
    QFETCH(CloudRect, label);
    QFETCH(int, result);
    const CloudBuild build(CloudKind::Labels, 0, 400, 300, 30, 12, {{type, {100, 100, 150, 120}, visible}});
    QCOMPARE(TryCloudPosition(build, label, 0, 0), result);
    // The shift is applied, not the bounds alone.
    QCOMPARE(TryCloudPosition(build, {label.left - 7, label.top + 3, label.right - 7, label.bottom + 3}, -3, 7),
             result);
}

void TestCloudLayout::secondLabel_data()
{
    QTest::addColumn<CloudKind>("kind");
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<int>("firstWidth");
    QTest::addColumn<CloudRect>("first");
    QTest::addColumn<CloudRect>("second");
    QTest::addColumn<int>("step");
    // 400 px high, border 0: box top 30, bottom 380; a label 10 high stands at
    // round(350 / 2 - 5) + 30 = 200.
    // First 20 wide on 600: S = 40; label 2 starts at round(144 / 255 * 40 + 300 - 20) = 303.
    // Step 5 (-40, 6) and step 6 (-33, 12) come within 2 px of a first label at 275; step 7
    // (-24, 19) is free. Beside a first label at 290, step 5 is free.
    QTest::newRow("collocates") << CloudKind::Collocates << 600 << 20 << CloudRect{275, 200, 295, 210}
                                << CloudRect{279, 219, 299, 229} << 7;
    QTest::newRow("collocations") << CloudKind::MWUCollocations << 600 << 20 << CloudRect{290, 200, 310, 210}
                                  << CloudRect{263, 206, 283, 216} << 5;
    // First 85 wide on 601: S = 170, 144 / 255 * 170 = 96, start 96 + 300.5 - 85 = 311.5 -> 312;
    // the first label takes round(300.5) - round(42.5) = 258 or round(285.5 - 42.5) = 243. Steps 5
    // and 6 touch it, step 7 lands at 312 - 24.
    QTest::newRow("collocations, halves")
        << CloudKind::MWUCollocations << 601 << 85 << CloudRect{258, 200, 343, 210} << CloudRect{288, 219, 308, 229} << 7;
    QTest::newRow("delta p, halves") << CloudKind::DeltaP << 601 << 85 << CloudRect{243, 200, 328, 210}
                                     << CloudRect{288, 219, 308, 229} << 7;
}

void TestCloudLayout::secondLabel()
{
    QFETCH(CloudKind, kind);
    QFETCH(int, panelWidth);
    QFETCH(int, firstWidth);
    QFETCH(CloudRect, first);
    QFETCH(CloudRect, second);
    QFETCH(int, step);
    CloudBuild build(kind, 0, panelWidth, 400, 30, 12);
    const CloudMeasure measure = sizes({{QStringLiteral("first"), {firstWidth, 10}}});
    QCOMPARE(PlaceCloudLabel(build, QStringLiteral("first"), 16, measure).bounds, first);
    const CloudPlacement p = PlaceCloudLabel(build, QStringLiteral("second"), 16, measure);
    QCOMPARE(p.outcome, CloudPlacement::Placed);
    QCOMPARE(p.number, 2);
    QCOMPARE(p.points, 30);
    QCOMPARE(p.bounds, second);
    QCOMPARE(p.step, step);
    QCOMPARE(build.children.size(), std::size_t(2));
}

void TestCloudLayout::fontSizes_data()
{
    QTest::addColumn<int>("cloudPoints");
    QTest::addColumn<QList<int>>("weights");
    QTest::addColumn<QList<int>>("points");
    QTest::newRow("scale 6") << 30 << QList<int>{5, 3, 1} << QList<int>{30, 18, 6};
    // Scale 7.5: 22.5 goes down to 22, 7.5 up to 8.
    QTest::newRow("scale 7.5, halves") << 30 << QList<int>{4, 3, 1} << QList<int>{30, 22, 8};
    // 0.3 points would be no size: such a label is drawn at 1 point.
    QTest::newRow("rounds to 0") << 30 << QList<int>{100, 1} << QList<int>{30, 1};
    // Weight 0 and below take no label number and leave the scale to the next item.
    QTest::newRow("weight 0 first") << 16 << QList<int>{0, -2, 4, 2} << QList<int>{0, 0, 16, 8};
}

void TestCloudLayout::fontSizes()
{
    QFETCH(int, cloudPoints);
    QFETCH(QList<int>, weights);
    QFETCH(QList<int>, points);
    // A wide panel, so every label finds a place.
    CloudBuild build(CloudKind::Collocates, 0, 2000, 600, cloudPoints, 12);
    int number = 0;
    for (int i = 0; i < weights.size(); ++i) {
        const CloudPlacement p = PlaceCloudLabel(build, QStringLiteral("w"), weights[i], pointsAsWidth);
        QCOMPARE(p.points, points[i]);
        QCOMPARE(p.outcome, points[i] ? CloudPlacement::Placed : CloudPlacement::Skipped);
        if (points[i])
            ++number;
        QCOMPARE(p.number, points[i] ? number : 0);
        QCOMPARE(build.n, number);
    }
}

void TestCloudLayout::stopRule_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<QList<int>>("wide");
    QTest::addColumn<int>("labels");
    QTest::addColumn<int>("unplaced");
    QTest::newRow("items 2 and 3 wide, nine follow") << 12 << QList<int>{2, 3} << 1 << 2;
    QTest::newRow("one wide among thirteen") << 13 << QList<int>{5} << 11 << 1;
    QTest::newRow("thirteen fit: the limit") << 13 << QList<int>{} << 12 << 0;
    QTest::newRow("a wide first label stands") << 3 << QList<int>{1} << 3 << 0;
}

void TestCloudLayout::stopRule()
{
    QFETCH(int, items);
    QFETCH(QList<int>, wide);
    QFETCH(int, labels);
    QFETCH(int, unplaced);
    QStringList captions;
    std::map<QString, CloudSize> known;
    for (int i = 1; i <= items; ++i) {
        captions << QString::number(i);
        if (wide.contains(i))
            known[captions.last()] = {900, 10};
    }
    CloudBuild build(CloudKind::Collocates, 0, 800, 600, 30, 12);
    QCOMPARE(runBuild(build, captions, sizes(known)), labels);
    QCOMPARE(build.unplaced, unplaced);
    QVERIFY(build.finished() || items < 12);
    // Every placed label keeps the clearances from every other and stays in the box.
    for (std::size_t i = 0; i < build.children.size(); ++i) {
        const CloudRect &r = build.children[i].bounds;
        if (i > 0)
            QVERIFY(r.left >= build.box.left && r.right <= build.box.right && r.top >= build.box.top &&
                    r.bottom <= build.box.bottom);
        for (std::size_t j = 0; j < i; ++j)
            QVERIFY(!CloudRectsOverlap(build.children[j].bounds, r, 0, 0));
    }
}

void TestCloudLayout::shading_data()
{
    using T = CloudChildType;
    QTest::addColumn<std::vector<T>>("children");
    QTest::addColumn<std::vector<int>>("greys");
    QTest::newRow("none") << std::vector<T>{} << std::vector<int>{};
    QTest::newRow("one label") << std::vector<T>{T::WordLabel} << std::vector<int>{-1};
    // 230 / 5 = 46; the first label keeps its black and the second starts at 0.
    QTest::newRow("five labels") << std::vector<T>(5, T::WordLabel) << std::vector<int>{-1, 0, 46, 92, 138};
    // Fixed children count in c: 230 / 4 = 57.5 -> 58.
    QTest::newRow("button and slider first")
        << std::vector<T>{T::GlowButton, T::Other, T::WordLabel, T::WordLabel} << std::vector<int>{-1, -1, 0, 58};
    QTest::newRow("inner panel first") << std::vector<T>{T::SmoothPanel, T::WordLabel, T::WordLabel, T::WordLabel}
                                       << std::vector<int>{-1, 0, 58, 116};
    // 230 / 20 = 11.5 -> 12.
    QTest::newRow("twenty") << std::vector<T>(20, T::WordLabel)
                            << std::vector<int>{-1,  0,   12,  24,  36,  48,  60,  72,  84,  96,
                                                108, 120, 132, 144, 156, 168, 180, 192, 204, 216};
}

void TestCloudLayout::shading()
{
    QFETCH(std::vector<CloudChildType>, children);
    QFETCH(std::vector<int>, greys);
    QCOMPARE(ShadeCloudLabels(children), greys);
}

QTEST_GUILESS_MAIN(TestCloudLayout)
#include "tst_cloudlayout.moc"
