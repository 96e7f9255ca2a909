/*
 * Small decisions for building the clouds and their tables, each worked out from its arguments
 * alone. The one exception is the label row check, which records texts in a set the caller keeps
 * for the whole build. Weights and font sizes use the layout's rounding, so both sides agree on
 * halves.
 */
#include "cloudrules.h"

#include "cloudlayout.h"

#include <algorithm>
#include <cmath>

namespace kv::results {

int cloudweight(double v)
{
    // Written as a negation so that NaN is caught too. Values up to 0.25 also end at 0, since
    // their root rounds to 0.
    if (!(v > 0) || !std::isfinite(v))
        return 0;
    return cloudRound(std::sqrt(v));
}

int scoremultiplier(double top)
{
    // A best score of 0.5 gives 40, while exactly 2 already gives 1.
    return top > 0 && top < 2 ? cloudRound(20 / top) : 1;
}

bool acceptsmalllabel(int labelnumber, int weight, double scale)
{
    // This repeats the font size sum of PlaceCloudLabel; 6.5 rounds to 6 and is refused.
    return labelnumber == 0 || cloudRound(weight * scale) >= 7;
}

QString mwuevidence(int cbclass)
{
    // The highest bit decides, so 5 reads as very strong.
    if (cbclass & 4)
        return QStringLiteral("Very strong evidence");
    if (cbclass & 2)
        return QStringLiteral("Strong evidence");
    if (cbclass & 1)
        return QStringLiteral("Some evidence");
    return QStringLiteral("Weak evidence");
}

LabelRow labelrow(QSet<QString> &seen, const QString &text, int featurevalue, int k, const QString &bayes)
{
    LabelRow row;
    const QString key = text.toUpper();
    if (seen.contains(key))
        return row;
    // Recorded before the evidence is known, so a text first seen with weak evidence also blocks
    // its later duplicates.
    seen.insert(key);
    if (k == 0) {
        // Value 5 gives Section with strong evidence: 0 to 3 is some, 4 to 7 strong, 8 and up very
        // strong.
        switch (featurevalue) {
        case 0:
        case 4:
        case 8:
            row.group = QStringLiteral("Text");
            break;
        case 1:
        case 5:
        case 9:
            row.group = QStringLiteral("Section");
            break;
        default:
            row.group = QStringLiteral("Producer");
        }
        row.evidence = featurevalue >= 8  ? QStringLiteral("Very strong evidence")
                       : featurevalue < 4 ? QStringLiteral("Some evidence")
                                          : QStringLiteral("Strong evidence");
    } else {
        // The group is filled even for a weak row; only the empty evidence makes keep false.
        row.group = QStringLiteral("Neighbourhood (%1 links)").arg(k);
        if (bayes != QLatin1String("weak evidence") && bayes != QLatin1String("weak evidence,marked"))
            row.evidence = bayes;
    }
    row.keep = !row.evidence.isEmpty();
    return row;
}

LabelSlider labelslider(qint64 sum, qint64 maximum, qint64 total, int k)
{
    LabelSlider s;
    if (total <= 0)
        return s;
    s.shown = true;
    // With sum 30, maximum 12 and total 80, right is 38 (37.5 to even) and left 15, so the text
    // takes two numbers.
    s.right = std::min(100, cloudRound(double(sum) / double(total) * 100));
    s.left = std::min(100, cloudRound(double(maximum) / double(total) * 100));
    s.format =
        (s.left == s.right ? QStringLiteral("%d%% of ") : QStringLiteral("%d-%d%% of ")) + QString::number(total);
    if (k >= 1)
        s.format += QStringLiteral(" (%1 links)").arg(k);
    return s;
}

bool loadmorecollocations(int ownlimit, int otherlimit)
{
    const auto growing = [](int limit) { return limit >= 1 && limit < 100; };
    return growing(ownlimit) || growing(otherlimit);
}

QString collocationfloatformat(int measure, int column)
{
    // Columns 0 to 2 are settled before the measure is looked at, so an unknown measure still gets
    // their patterns.
    if (column == 0)
        return QStringLiteral("%.d");
    if (column == 1)
        return {};
    if (column == 2)
        return measure == 5 ? QStringLiteral("%.d") : QStringLiteral("%.n");
    switch (measure) {
    case 0: // the log-likelihood, which runs into the thousands; column 4 holds the evidence words
        return column == 3 ? QStringLiteral("%.2n") : QString();
    case 1: // Delta P; column 12 holds the direction arrow
        if (column <= 10)
            return QStringLiteral("%.n%%");
        return column == 11 ? QStringLiteral("%.4f") : QString();
    case 2:
    case 3:
    case 4: // T-score, MI3, Dice
        if (column <= 10)
            return QStringLiteral("%.n%%");
        if (column == 11 || column == 12)
            return QStringLiteral("%.2f");
        return column == 13 ? QStringLiteral("%.4f") : QString();
    case 5:
        if (column == 3 || column == 4)
            return QStringLiteral("%.n");
        return column == 5 ? QStringLiteral("%.d") : QString();
    default:
        return {};
    }
}

} // namespace kv::results
