#pragma once

// What a feature page's chart on the Graphs tab shows: its bar series with their legends and
// values, the corpus norm arrows and the chart's layout by mode and window width. Widget-free.

#include "primingtablerules.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kv::results {

// One side as the chart reads it.
struct PrimingChartSide {
    std::array<std::int32_t, 52> all{};              // all lines of the side: entry 0 the count, k those with feature k
    std::array<std::int32_t, 52> filter{};           // the lines that pass the side's filter
    bool filterstate = false;                        // the filter state names this side (or compares)
    bool diy = false;                                // the side shows DIY lines
    bool hasSummary = false;                         // the whole-corpus table has a row
    std::array<std::optional<double>, 52> summary{}; // per feature; empty when missing or not a number
    QString name;                                    // search text + " (" + corpus text
};

struct PrimingChartInput {
    PrimingChartSide left, right;
    bool twosides = false;    // both sides shown
    bool wholecorpus = false; // "Show values for whole corpus"
};

enum class PrimingGradient { ToGrey, Lighter, LighterAcross };

struct PrimingBarSeries {
    QString legend;
    int colour = 1; // chart colour 1..6
    PrimingGradient gradient = PrimingGradient::Lighter;
    QStringList labels;                        // one per check item; " " for side B's while side A is filtered
    std::vector<std::optional<double>> values; // one per check item; empty: no bar
};

// The bar series in drawing order, each only under its condition.
std::vector<PrimingBarSeries> primingbarseries(const std::vector<PrimingTableItem> &items, const QStringList &captions,
                                               const PrimingChartInput &input);

struct PrimingNormSeries {
    bool left = true; // side A's corpus
    QString format;   // "Norm %g", "Norm Left %g" or "Norm Right %g"
    bool showvalues = false;
    QPointF offset;             // where the arrow starts, from its point, in pixels
    std::vector<double> values; // from the first check item up to the first without a norm
};

struct PrimingNormInput {
    std::array<int, 52> leftnorm{}, rightnorm{}; // per feature code; -1 without a norm
    bool samecorpus = true;                      // both sides searched the same corpus
    bool twosides = false;                       // both sides shown
    bool righthaslines = false;
    bool horizontal = false;
};

std::vector<PrimingNormSeries> primingnormseries(const std::vector<PrimingTableItem> &items,
                                                 const PrimingNormInput &input);

// "Norm %g" and the like with a value.
QString primingnormtext(const QString &format, double value);

struct PrimingChartLayout {
    int titlearea = 0;    // above the plot, the legend's room
    int categoryaxis = 0; // across the category labels (height in vertical mode, width in horizontal)
    int valueaxis = 0;    // across the value labels
    int legendtop = 0;    // from the top of the title area
    int rightmargin = 0;
    bool autosized = false; // the category axis takes what its labels need
    bool turnedlabels = false;
    std::optional<double> maximum; // the value axis's fixed end
    int legendswatch = 20, legendspacing = 0;
};

inline constexpr int kPrimingChartNarrowWidth = 1180;

// h: the text height of the chart font; width: the main window's.
PrimingChartLayout primingchartlayout(bool horizontal, int width, int h, bool fixyaxis);

} // namespace kv::results
