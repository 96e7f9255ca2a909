#pragma once

// The word-cloud layout as plain arithmetic over rectangles, so it runs and is tested without
// widgets or fonts: a label's size comes from a measure the caller gives.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kv::results {

// Left, top, left + width, top + height, in pixels of the panel's client area.
struct CloudRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const CloudRect &, const CloudRect &) = default;
};

struct CloudOffset {
    int dx = 0, dy = 0;
    friend bool operator==(const CloudOffset &, const CloudOffset &) = default;
};

struct CloudSize {
    int width = 0, height = 0;
};

// Nearest integer, halves to the even neighbour: the one rounding of the layout.
int cloudRound(double v);

// Where label number n starts across the spread, as n / 255.
inline constexpr std::array<std::uint8_t, 20> CloudStartFractions = {152, 139, 144, 103, 152, 120, 0,  115, 199, 82,
                                                                     126, 3,   27,  101, 148, 186, 73, 30,  193, 231};

// The spiral's 20 directions: a diamond with |x| + |y| = 5, by step mod 20.
inline constexpr std::array<CloudOffset, 20> CloudSpiralDirections = {{
    {-1, -4}, {-2, -3}, {-3, -2}, {-4, -1}, {-5, 0}, {-4, 1}, {-3, 2}, {-2, 3}, {-1, 4}, {0, 5},
    {1, 4},   {2, 3},   {3, 2},   {4, 1},   {5, 0},  {4, -1}, {3, -2}, {2, -3}, {1, -4}, {0, -5},
}};

// Whether moving, shifted by (dx, dy), comes within 2 px above or below or 6 px to the sides of fixed.
bool CloudRectsOverlap(const CloudRect &fixed, const CloudRect &moving, int dy, int dx);

// The offset of spiral step s (s >= 0): wide and flat, it grows five times faster across than down.
CloudOffset CloudSpiralOffset(int step);

// The six clouds share the layout and differ only in these points.
enum class CloudKind { MWUCollocations, Collocates, CategoryAssociates, Labels, Clusters, DeltaP };

struct CloudVariant {
    int boxTop = 30;               // below the fill border
    bool glowButtonsBlock = false; // the panel's buttons keep labels away
    bool centreOnPanel = false;    // first label centred on the panel's width, not the box's
    bool roundHalfSpread = true;   // later starts use round(S / 2)
};

CloudVariant cloudVariant(CloudKind kind);

// The box labels must stay in, from the panel's size and its fill border width b.
CloudRect cloudBox(CloudKind kind, int borderWidth, int panelWidth, int panelHeight);

// A child of the cloud panel as the position test sees it.
enum class CloudChildType { WordLabel, GlowButton, SmoothPanel, Other };

struct CloudChild {
    CloudChildType type = CloudChildType::Other;
    CloudRect bounds;
    bool visible = true;
};

// The size of a label showing caption at the given points.
using CloudMeasure = std::function<CloudSize(const QString &caption, int points)>;

// One build's state: the panel's children (fixed ones first, then each placed label) and the
// counters the placement keeps.
struct CloudBuild {
    CloudBuild(CloudKind kind, int borderWidth, int panelWidth, int panelHeight, int cloudPoints, int limit,
               std::vector<CloudChild> fixedChildren = {});

    bool finished() const { return n >= limit; }

    CloudKind kind;
    CloudVariant variant;
    CloudRect box;
    int panelWidth = 0;
    int cloudPoints = 0;
    int limit = 12;
    int n = 0;
    double scale = 0.02;
    int spread = 0;
    int unplaced = 0;
    std::vector<CloudChild> children;
};

// 0 free, 1 too close to a label (or a blocking button), 2 too close to a visible inner panel,
// 3 outside the box; for a label with bounds label shifted by (dx, dy).
int TryCloudPosition(const CloudBuild &build, const CloudRect &label, int dy, int dx);

struct CloudPlacement {
    enum Outcome { Skipped, Placed, Unplaced };
    Outcome outcome = Skipped;
    int number = 0; // the label number taken; 0 when skipped
    int points = 0; // the label's font size
    int step = -1;  // the spiral step a later label stands at
    CloudRect bounds;
};

// Makes label number n + 1 for caption at round(weight * scale) points and places it: the first in
// the middle, untested; a later one at the first free step of the spiral from its start point.
// A placed label joins the build's children. The second label without a place ends the build.
// An item of weight 0 or less takes no number and is skipped: it has no size to scale.
CloudPlacement PlaceCloudLabel(CloudBuild &build, const QString &caption, int weight, const CloudMeasure &measure);

// The grey of each child after a build: -1 where the colour stays (the first child, and every
// child that is no word label), else the level g of RGB(g, g, g).
std::vector<int> ShadeCloudLabels(const std::vector<CloudChildType> &children);

} // namespace kv::results
