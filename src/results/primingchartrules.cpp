/*
 * Turns line counts, corpus norms and display settings into plain data from which a priming chart
 * can be drawn. Bars and norms are both read through primingbarvalues over the same check items,
 * so that a position in either list means the same item. Bar series are chosen side by side, left
 * first, while the norm series stop at their first gap. The layout is worked out separately from
 * the font height and window width. Nothing is kept between calls.
 */
#include "primingchartrules.h"

#include <algorithm>
#include <cmath>

namespace kv::results {

namespace {

// Percentage of the lines in a set that have a feature: with 52 lines in entry 0 and 13 under the
// code, the result is 25. An empty set gives no value rather than a division by zero. The code
// must lie within 0 to 51, as it is not checked.
std::optional<double> share(const std::array<std::int32_t, 52> &set, int code)
{
    return set[0] > 0 ? std::optional<double>(double(set[std::size_t(code)]) / set[0] * 100) : std::nullopt;
}

int round(double v)
{
    return int(std::nearbyint(v));
}

} // namespace

std::vector<PrimingBarSeries> primingbarseries(const std::vector<PrimingTableItem> &items, const QStringList &captions,
                                               const PrimingChartInput &in)
{
    std::vector<PrimingBarSeries> series;
    QStringList blank;
    for (qsizetype i = 0; i < captions.size(); ++i)
        blank << QStringLiteral(" ");
    auto add = [&](const PrimingChartSide &side, const char *ending, int colour, PrimingGradient gradient,
                   const std::function<std::optional<double>(int)> &value, bool right) {
        PrimingBarSeries s;
        s.legend = side.name + QLatin1String(ending);
        s.colour = colour;
        s.gradient = gradient;
        // The blank list is as long as the captions, so side B keeps one label per item either
        // way.
        s.labels = right && in.left.filter[0] != 0 ? blank : captions;
        s.values = primingbarvalues(items, value);
        series.push_back(std::move(s));
    };
    for (const bool right : {false, true}) {
        const PrimingChartSide &side = right ? in.right : in.left;
        // The right side comes last, so leaving the loop skips just that side: when one side is
        // shown, or when it has neither lines nor filtered lines.
        if (right && (!in.twosides || side.all[0] + side.filter[0] == 0))
            break;
        // Colours 1 to 3 belong to the left side and 4 to 6 to the right. Each kind of series has
        // a fixed place in its three, so a series left out does not shift the colours of the
        // others.
        const int first = right ? 4 : 1;
        if (side.filterstate && side.filter[0] >= 1 && !side.diy)
            add(
                side, ") filtered results", first, PrimingGradient::ToGrey,
                [&side](int code) { return share(side.filter, code); }, right);
        const bool current = side.all[0] > 0 && !side.diy;
        if (current)
            add(
                side, ") current set", first + 1, PrimingGradient::Lighter,
                [&side](int code) { return share(side.all, code); }, right);
        // The whole-corpus bars appear only beside the current set. Their values are taken as
        // stored, without conversion to a share.
        if (current && side.hasSummary && in.wholecorpus)
            add(
                side, ") all", first + 2, right ? PrimingGradient::LighterAcross : PrimingGradient::Lighter,
                [&side](int code) { return side.summary[std::size_t(code)]; }, right);
    }
    return series;
}

std::vector<PrimingNormSeries> primingnormseries(const std::vector<PrimingTableItem> &items, const PrimingNormInput &in)
{
    std::vector<PrimingNormSeries> all;
    // The right side gets its own norms only when it is shown, has lines and searched another
    // corpus; otherwise the left series is the only one.
    const bool ownright = !in.samecorpus && in.righthaslines && in.twosides;
    for (const bool left : {true, false}) {
        if (!left && !ownright)
            break;
        PrimingNormSeries s;
        s.left = left;
        if (left) {
            s.showvalues = in.samecorpus || !in.twosides;
            s.format = s.showvalues ? QStringLiteral("Norm %g") : QStringLiteral("Norm Left %g");
        } else {
            s.format = QStringLiteral("Norm Right %g");
        }
        const double away = left ? 30 : -30;
        // Screen y grows downwards, so in the vertical chart the left arrow starts 30 pixels above
        // its point and the right one 30 below. In the horizontal chart they start 30 pixels to
        // the right and to the left.
        s.offset = in.horizontal ? QPointF(away, 0) : QPointF(0, -away);
        const std::array<int, 52> &norm = left ? in.leftnorm : in.rightnorm;
        // The series ends at the first item without a norm, closing items included.
        bool ended = false;
        const auto values = primingbarvalues(items, [&](int code) -> std::optional<double> {
            if (norm[std::size_t(code)] < 0)
                return std::nullopt;
            return norm[std::size_t(code)];
        });
        // Norms 12, 8, -1, 20 give just 12 and 8. Stopping, rather than skipping the gap, keeps
        // each value's index equal to its item's index, which the drawing code uses as the
        // category.
        for (const auto &v : values) {
            if (!v)
                ended = true;
            if (ended)
                break;
            s.values.push_back(*v);
        }
        all.push_back(std::move(s));
    }
    return all;
}

// The format goes to a printf-style function, so it must hold exactly one conversion that takes a
// double.
QString primingnormtext(const QString &format, double value)
{
    return QString::asprintf(format.toLatin1().constData(), value);
}

PrimingChartLayout primingchartlayout(bool horizontal, int width, int h, bool fixyaxis)
{
    PrimingChartLayout l;
    const bool narrow = width < kPrimingChartNarrowWidth;
    l.legendspacing = round(h / 1.5);
    if (horizontal) {
        l.titlearea = round(h) + 80;
        l.categoryaxis = round(2.0 * h) + 160;
        l.valueaxis = round(h) + 15;
        l.legendtop = 0;
    } else {
        l.titlearea = round(2.0 * h) + 50;
        l.valueaxis = round(2.0 * h) + 15;
        l.legendtop = 5;
        // With a text height of 16, the category axis gets 136 pixels when narrow and 36 when
        // wide. The narrow figure is not used for the plot area, because autosized makes relayout
        // leave that to the chart.
        if (narrow) {
            l.categoryaxis = round(h) + 120;
            l.rightmargin = 10;
            l.autosized = true;
        } else {
            l.categoryaxis = round(h) + 20;
        }
    }
    // Upright labels would not fit the rows of horizontal bars: only the vertical chart turns them.
    l.turnedlabels = narrow && !horizontal;
    // Without a fixed axis the maximum stays empty, and the drawing code derives the end from the
    // data.
    if (fixyaxis)
        l.maximum = horizontal ? 109 : 100;
    return l;
}

} // namespace kv::results
