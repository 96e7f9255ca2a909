#include "keyness.h"

#include <cmath>

namespace kv::results {

namespace {

// O × ln(O / E) in extended precision; 0 for an item that does not occur. A failed logarithm
// (a non-finite result) counts as 0 and clears ok.
long double term(qint64 o, long double e, bool &ok)
{
    if (o < 1)
        return 0;
    const long double t = (long double)o * std::log((long double)o / e);
    if (!std::isfinite(t)) {
        ok = false;
        return 0;
    }
    return t;
}

} // namespace

Keyness loglikelihoodandbayes(qint64 o1, qint64 o2, qint64 n1, qint64 n2, bool underuse, KeynessWording mode)
{
    Keyness k;
    const long double n = (long double)n1 + (long double)n2;
    const long double o = (long double)o1 + (long double)o2;
    const long double e1 = (long double)n1 * o / n;
    const long double e2 = (long double)n2 * o / n;
    k.ll = double(2 * (term(o1, e1, k.ok) + term(o2, e2, k.ok)));
    const QString suffix = underuse ? QStringLiteral("against") : QStringLiteral("in favour");
    if (mode == KeynessWording::PValue) {
        const long double ll = k.ll;
        if (ll > 15.13L)
            k.wording = QStringLiteral("exceeds 15.13 threashold ") + suffix;
        else if (ll == 15.13L)
            k.wording = QStringLiteral("meets 15.13 threashold ") + suffix;
        else if (ll > 10.83L)
            k.wording = QStringLiteral("exceeds 10.83 threashold ") + suffix;
        else if (ll == 10.83L)
            k.wording = QStringLiteral("meets 10.83 threashold ") + suffix;
        else
            k.wording = QStringLiteral("does not meet 10.83 threshold");
    } else {
        const double b = k.ll - double(std::log(n));
        k.bic = b > 0 ? b : 0;
        const bool bayes = mode == KeynessWording::Bayes;
        if (k.bic >= 10)
            k.wording = (bayes ? QStringLiteral("Very strong evidence ") : QStringLiteral("\u226510 ")) + suffix;
        else if (k.bic >= 6)
            k.wording = (bayes ? QStringLiteral("Strong evidence ") : QStringLiteral("\u22656 ")) + suffix;
        else if (k.bic >= 2)
            k.wording = (bayes ? QStringLiteral("Some evidence ") : QStringLiteral("\u22652 ")) + suffix;
        else if ((long double)o2 * (long double)n1 == (long double)o1 * (long double)n2)
            k.wording.clear(); // the same proportion in both corpora
        else
            k.wording = (bayes ? QStringLiteral("Weak evidence ") : QStringLiteral("<2 ")) + suffix;
    }
    if (underuse)
        k.ll = -k.ll;
    return k;
}

namespace {

// The arrow from comparisons alone: atleast(k, x, y) tells whether x >= k * y.
template <typename V, typename AtLeast>
RatioArrow arrowof(const V &s, const V &r, bool szero, bool rzero, AtLeast atleast)
{
    static const int factors[] = {100, 10, 5, 4, 3, 2};
    auto factor = [](int f) { return QStringLiteral("\u2267%1x ").arg(f, 3); };
    RatioArrow a;
    if (!atleast(1, s, r)) { // R > S
        a.underuse = true;
        if (szero) {
            a.text = QStringLiteral("\u2913");
            return a;
        }
        for (int f : factors)
            if (atleast(f, r, s)) {
                a.text = factor(f) + QStringLiteral("\u2193");
                return a;
            }
        a.text = QStringLiteral("\u2193");
        return a;
    }
    if (rzero && !szero) {
        a.text = QStringLiteral("\u2600 \u2191");
        return a;
    }
    if (!rzero)
        for (int f : factors)
            if (atleast(f, s, r)) {
                a.text = factor(f) + QStringLiteral("\u2191");
                return a;
            }
    a.text = atleast(1, r, s) ? QStringLiteral("=") : QStringLiteral("\u2191");
    return a;
}

struct Proportion {
    qint64 f, n;
};

} // namespace

RatioArrow ratioarrow(double s, double r)
{
    return arrowof(s, r, s <= 0, r <= 0, [](int k, double x, double y) { return x >= k * y; });
}

RatioArrow ratioarrow(qint64 f1, qint64 n1, qint64 f2, qint64 n2)
{
    // f1/n1 >= k * f2/n2 exactly: f1 * n2 >= k * (f2 * n1), which for whole numbers is
    // floor(f1 * n2 / k) >= f2 * n1, so no product grows past what two 32-bit counts make.
    auto atleast = [](int k, const Proportion &x, const Proportion &y) { return (x.f * y.n) / k >= y.f * x.n; };
    return arrowof(Proportion{f1, n1}, Proportion{f2, n2}, f1 <= 0, f2 <= 0, atleast);
}

} // namespace kv::results
