#pragma once

// The rules of the Frequencies and Corpus Info. drawings, without widgets: per-million values,
// the chart ceilings and their formats, the evidence words, the category catslots and the units
// of the corpus chart. Every result is a finite number, whatever the sizes.

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace kv::results {

// cb_class bits as words; " - " when the field is null.
QString evidencewords(const QVariant &cbclass);

// freq per million of n tokens; none when n is 0 or less (no corpus size known).
std::optional<double> permillion(qint64 freq, qint64 n);

// The smallest whole number not below v, at least 0.
int chartceiling(double v);

// 1.45 in a window narrower than 950 pixels, else 1.35.
double chartoffsetmultiplier(int windowwidth);

// The whole-corpus value axis: M x multiplier; values with two decimals below 100.
double wholecorpusmaximum(int m, double multiplier);
QString wholecorpusvalueformat(int m);

// The by-category value axis: M x multiplier up to 90 per cent, else 109; two decimals below 10.
double categorymaximum(int m, double multiplier);
QString categoryvalueformat(int m);

// An axis maximum a chart can draw: empty or all-zero data still gets a range.
double axismaximum(double maximum);

// A value axis from 0 with round ticks: the step is 1, 2, 2.5 or 5 times a power of ten, the
// smallest that reaches the maximum in 5 steps at most, and the axis ends at the first tick not
// below the maximum; the labels show as many decimals as the step needs.
struct RoundAxis {
    double maximum = 1;
    double step = 0.2;
    int tickcount = 6;
    QString labelformat;
};
RoundAxis roundaxis(double maximum);

// The chart colour (1..6) of the i-th item series (from 1); later ones take the colours again.
int itemcolourslot(int i);

// A text category of one side: slot k (1..12) at index k - 1; an empty name is an empty slot.
struct CategorySlot {
    QString name;
    int share = 0; // whole per cent of the corpus
};
using CategorySlots = std::array<CategorySlot, 12>;

// A DIY corpus's catslots: count k / size x 100, to the nearest whole number (halves to even);
// 0 when the size is 0 or less.
CategorySlots diyslots(const std::array<QString, 12> &names, const std::array<qint32, 12> &counts, qint64 size);

// The slot numbers (1..12) that hold a category, in slot order.
QList<int> filledslots(const CategorySlots &catslots);

// The largest share of the catslots, at least 0.
int largestshare(const CategorySlots &catslots);

// The unit of a corpus chart: 1,000, times 1,000 for each count (in table order) that exceeds
// the unit x 1,000.
qint64 corpuschartunit(const QList<qint64> &counts);

// The major tick step of a corpus chart, (largest / unit) / 5; never 0.
double corpuschartmajorunit(qint64 largest, qint64 unit);

} // namespace kv::results
