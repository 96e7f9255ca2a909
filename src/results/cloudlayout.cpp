/*
 * Places word labels one at a time in a panel and then shades them. All placement state lives in
 * the build: the first label sets the font scale and the horizontal spread that later labels start
 * from, so the heaviest item should not be assumed, only that the first one sets the measure. Each
 * later label walks a spiral until a position clears the box edges and the children, and a placed
 * label becomes an obstacle for the next.
 */
#include "cloudlayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kv::results {

int cloudRound(double v)
{
    // nearbyint follows the default rounding mode, which sends halves to the even neighbour.
    return int(std::nearbyint(v));
}

bool CloudRectsOverlap(const CloudRect &fixed, const CloudRect &moving, int dy, int dx)
{
    // The comparisons are strict, so a gap of exactly 2 px above or below, or 6 px to the side,
    // still counts as overlap; 3 px or 7 px is free.
    const bool apart = moving.bottom + dy < fixed.top - 2 || moving.top + dy > fixed.bottom + 2 ||
                       moving.left + dx > fixed.right + 6 || moving.right + dx < fixed.left - 6;
    return !apart;
}

CloudOffset CloudSpiralOffset(int step)
{
    // Step 5 takes direction (-4, 1) and gives (-40, 6): 4 times 10 across, 1 times 6 down. A
    // negative step would index outside the table.
    const CloudOffset d = CloudSpiralDirections[std::size_t(step % 20)];
    return {cloudRound(d.dx * double(step + 5)), cloudRound(d.dy * (step / 5.0 + 5.0))};
}

CloudVariant cloudVariant(CloudKind kind)
{
    switch (kind) {
    case CloudKind::MWUCollocations:
        return {30, false, true, false};
    case CloudKind::Collocates:
    case CloudKind::DeltaP:
        return {30, false, false, true};
    case CloudKind::CategoryAssociates:
        return {30, true, false, true};
    case CloudKind::Labels:
    case CloudKind::Clusters:
        return {50, true, false, true};
    }
    return {};
}

CloudRect cloudBox(CloudKind kind, int borderWidth, int panelWidth, int panelHeight)
{
    // The right and bottom edges ignore the border: Labels with border 2 in a 400 by 300 panel
    // gets 12, 52, 380, 280.
    return {borderWidth + 10, borderWidth + cloudVariant(kind).boxTop, panelWidth - 20, panelHeight - 20};
}

CloudBuild::CloudBuild(CloudKind cloud, int borderWidth, int width, int height, int points, int most,
                       std::vector<CloudChild> fixedChildren)
    : kind(cloud), variant(cloudVariant(cloud)), box(cloudBox(cloud, borderWidth, width, height)), panelWidth(width),
      cloudPoints(points), limit(most), children(std::move(fixedChildren))
{}

int TryCloudPosition(const CloudBuild &build, const CloudRect &label, int dy, int dx)
{
    const CloudRect &box = build.box;
    if (label.top + dy < box.top || label.bottom + dy > box.bottom || label.left + dx < box.left ||
        label.right + dx > box.right)
        return 3;
    // Labels and blocking buttons are checked in a pass of their own, so 1 takes precedence over 2
    // whatever the order of the children. Visibility matters only for the inner panels.
    for (const CloudChild &c : build.children) {
        const bool blocks = c.type == CloudChildType::WordLabel ||
                            (build.variant.glowButtonsBlock && c.type == CloudChildType::GlowButton);
        if (blocks && CloudRectsOverlap(c.bounds, label, dy, dx))
            return 1;
    }
    for (const CloudChild &c : build.children) {
        if (c.type == CloudChildType::SmoothPanel && c.visible && CloudRectsOverlap(c.bounds, label, dy, dx))
            return 2;
    }
    return 0;
}

CloudPlacement PlaceCloudLabel(CloudBuild &build, const QString &caption, int weight, const CloudMeasure &measure)
{
    CloudPlacement result;
    if (weight <= 0 || build.finished())
        return result;
    result.number = ++build.n;
    const bool first = build.n == 1;
    // The first label gets exactly cloudPoints: weight 20 at 40 points sets the scale to 2, and a
    // later weight of 5 gets 10 points.
    if (first)
        build.scale = double(build.cloudPoints) / weight;
    // A very light item beside a heavy first one would get no size at all.
    result.points = std::max(1, cloudRound(weight * build.scale));
    const CloudSize size = measure(caption, result.points);
    const CloudRect &box = build.box;
    const double panelMiddle = build.panelWidth / 2.0;
    const int y0 = cloudRound((box.bottom - box.top) / 2.0 - size.height / 2.0) + 30;

    if (first) {
        build.spread = 2 * size.width;
        const int left = build.variant.centreOnPanel ? cloudRound(panelMiddle) - cloudRound(size.width / 2.0)
                                                     : cloudRound((box.right - box.left) / 2.0 - size.width / 2.0);
        result.outcome = CloudPlacement::Placed;
        result.bounds = {left, y0, left + size.width, y0 + size.height};
    } else {
        int x0;
        if (build.spread == 0) {
            x0 = cloudRound(panelMiddle) - cloudRound(size.width / 2.0);
        } else {
            const double half = build.variant.roundHalfSpread ? cloudRound(build.spread / 2.0) : build.spread / 2.0;
            // Label 2 uses 144: with a spread of 200 and a panel 400 wide, its left edge starts at
            // 113 + 200 - 100, that is 213.
            const int fraction = CloudStartFractions[std::size_t(build.n) % CloudStartFractions.size()];
            // The product first, so a start that falls on a half is exact and rounds to even.
            x0 = cloudRound(fraction * double(build.spread) / 255.0 + panelMiddle - half);
        }
        const CloudRect start{x0, y0, x0 + size.width, y0 + size.height};
        // Labels 2, 3, 4 and 5 begin at steps 5, 10, 15 and 20, then the cycle repeats.
        const int s0 = ((build.n - 2) % 4 + 1) * 5;
        result.outcome = CloudPlacement::Unplaced;
        for (int s = s0; s <= s0 + 2500; ++s) {
            const CloudOffset o = CloudSpiralOffset(s);
            if (TryCloudPosition(build, start, o.dy, o.dx) == 0) {
                result.outcome = CloudPlacement::Placed;
                result.step = s;
                result.bounds = {start.left + o.dx, start.top + o.dy, start.right + o.dx, start.bottom + o.dy};
                break;
            }
        }
    }

    if (result.outcome == CloudPlacement::Placed) {
        build.children.push_back({CloudChildType::WordLabel, result.bounds, true});
    } else if (++build.unplaced == 2) {
        // Raising n to the limit makes finished() true, so later calls return Skipped without
        // measuring.
        build.n = build.limit;
    }
    return result;
}

std::vector<int> ShadeCloudLabels(const std::vector<CloudChildType> &children)
{
    std::vector<int> greys(children.size(), -1);
    if (children.empty())
        return greys;
    // The step and the grey are bytes: they wrap as bytes.
    const auto step = std::uint8_t(cloudRound(230.0 / double(children.size())));
    // The step counts all children, not just labels: 23 children give 10, so the labels get 0, 10,
    // 20 and so on. With 150 children the step is 2 and the 129th label wraps back to 0; from 460
    // children on it is 0.
    std::uint8_t g = 0;
    for (std::size_t i = 1; i < children.size(); ++i) {
        if (children[i] != CloudChildType::WordLabel)
            continue;
        greys[i] = g;
        g = std::uint8_t(g + step);
    }
    return greys;
}

} // namespace kv::results
