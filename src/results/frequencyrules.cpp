/*
 * Turns corpus counts into the numbers and printf-style formats the bar charts draw with.
 * Per-million values are rounded up to a whole ceiling M, which then sets both the value axis and
 * the number format. The functions share no state and can be called in any order; sizes of zero or
 * less and non-finite values get fixed fallbacks instead of reaching a division or a logarithm.
 */
#include "frequencyrules.h"

#include "cloudrules.h"

#include <algorithm>
#include <cmath>

namespace kv::results {

QString evidencewords(const QVariant &cbclass)
{
    if (!cbclass.isValid() || cbclass.isNull())
        return QStringLiteral(" - ");
    return mwuevidence(cbclass.toInt());
}

std::optional<double> permillion(qint64 freq, qint64 n)
{
    if (n <= 0)
        return std::nullopt;
    return double(freq) / double(n) * 1000000.0;
}

int chartceiling(double v)
{
    if (!std::isfinite(v) || v <= 0)
        return 0;
    const double c = std::ceil(v);
    // Converting a double beyond the int range is undefined in C++, so large ceilings stop at the
    // largest int.
    return c >= 2147483647.0 ? 2147483647 : int(c);
}

double chartoffsetmultiplier(int windowwidth)
{
    return windowwidth < 950 ? 1.45 : 1.35;
}

double wholecorpusmaximum(int m, double multiplier)
{
    return m * multiplier;
}

QString wholecorpusvalueformat(int m)
{
    return m < 100 ? QStringLiteral("%.2n") : QStringLiteral("%.n");
}

double categorymaximum(int m, double multiplier)
{
    return m <= 90 ? m * multiplier : 109.0;
}

QString categoryvalueformat(int m)
{
    return m < 10 ? QStringLiteral("%.2n") : QStringLiteral("%.n%%");
}

double axismaximum(double maximum)
{
    return std::isfinite(maximum) && maximum > 0 ? maximum : 1.0;
}

RoundAxis roundaxis(double maximum)
{
    const double top = axismaximum(maximum);
    // Steps compare with a little room, so that 0.1 x 3 still counts as reaching 0.3.
    constexpr double kSlack = 1e-9;
    const double least = top / 5;
    const int exponent = int(std::floor(std::log10(least)));
    const double magnitude = std::pow(10.0, exponent);
    // Ten times the magnitude is the fallback when no factor reaches a fifth of the top. For 47,
    // least is 9.4 and the step 10, giving 5 steps and an axis to 50. For 12, least is 2.4, so 2.5
    // is taken with one decimal and the axis ends at 12.5.
    double step = 10 * magnitude;
    int decimals = std::max(0, -exponent - 1);
    for (const double factor : {1.0, 2.0, 2.5, 5.0})
        if (factor * magnitude >= least * (1 - kSlack)) {
            step = factor * magnitude;
            decimals = std::max(0, (factor == 2.5 ? 1 : 0) - exponent);
            break;
        }
    const int steps = std::max(1, int(std::ceil(top / step - kSlack)));
    RoundAxis a;
    a.step = step;
    a.tickcount = steps + 1;
    a.maximum = steps * step;
    a.labelformat = QStringLiteral("%.") + QString::number(decimals) + QLatin1Char('f');
    return a;
}

int itemcolourslot(int i)
{
    return i < 1 ? 1 : (i - 1) % 6 + 1;
}

CategorySlots diyslots(const std::array<QString, 12> &names, const std::array<qint32, 12> &counts, qint64 size)
{
    CategorySlots catslots;
    for (int k = 0; k < 12; ++k) {
        catslots[k].name = names[k];
        catslots[k].share = size > 0 ? int(std::nearbyint(double(counts[k]) / double(size) * 100.0)) : 0;
    }
    return catslots;
}

QList<int> filledslots(const CategorySlots &catslots)
{
    QList<int> filled;
    for (int k = 0; k < 12; ++k)
        if (!catslots[k].name.isEmpty())
            filled.append(k + 1);
    return filled;
}

int largestshare(const CategorySlots &catslots)
{
    int m = 0;
    for (const CategorySlot &s : catslots)
        m = std::max(m, s.share);
    return m;
}

qint64 corpuschartunit(const QList<qint64> &counts)
{
    qint64 unit = 1000;
    for (qint64 c : counts)
        if (unit <= 1000000000000LL && c > unit * 1000)
            unit *= 1000;
    return unit;
}

double corpuschartmajorunit(qint64 largest, qint64 unit)
{
    const double step = unit > 0 ? double(largest) / double(unit) / 5.0 : 0.0;
    return step > 0 && std::isfinite(step) ? step : 1.0;
}

} // namespace kv::results
