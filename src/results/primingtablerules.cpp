/*
 * Computes the rows of a priming-feature page from one side's counts, summary shares and norms.
 * primingbarvalues walks the items once, turning a feature lookup into shares and closing rows;
 * primingpagevalues runs it three times with different lookups, then makes a second walk for the
 * line counts and the evidence. Both walks keep running sums, so a closing item must come after
 * the items it closes.
 */
#include "primingtablerules.h"

#include <algorithm>

namespace kv::results {

namespace {

// A running sum that stays unknown once an unknown value went into it.
struct Sum {
    double value = 0;
    bool known = true;
    void add(const std::optional<double> &v)
    {
        if (v)
            value += *v;
        else
            known = false;
    }
    std::optional<double> rest() const
    {
        // Overlapping features can sum past 100: 70 and 45 would leave -15, and the clamp makes it
        // 0. With nothing added the rest is the full 100.
        return known ? std::optional<double>(std::max(0.0, 100 - value)) : std::nullopt;
    }
};

} // namespace

QString primingevidencewords(int level)
{
    switch (level) {
    case 2:
        return QStringLiteral("Some evidence");
    case 3:
        return QStringLiteral("Strong evidence");
    case 4:
        return QStringLiteral("Very strong evidence");
    default:
        return {};
    }
}

std::vector<std::optional<double>> primingbarvalues(const std::vector<PrimingTableItem> &items,
                                                    const std::function<std::optional<double>(int code)> &value)
{
    std::vector<std::optional<double>> values;
    values.reserve(items.size());
    Sum page, secondandthird;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PrimingTableItem &item = items[i];
        std::optional<double> v;
        if (item.code >= 1 && item.code <= 51) {
            v = value(item.code);
            // The complement is taken before summing, so a feature at 30 adds 70 to the page when
            // its item is a complement.
            if (v && item.kind == 0)
                v = 100 - *v;
            page.add(v);
            // The 2nd and 3rd items are meant by position in the page, not by code; i counts from
            // 0.
            if (i == 1 || i == 2)
                secondandthird.add(v);
        } else if (item.code == 0 && item.kind == 0) {
            v = page.rest();
        } else if (item.code == 0 && item.kind == 6) {
            v = secondandthird.rest();
        }
        // Items with an unsupported code or kind get an empty value too, which keeps the result
        // index equal to the item index that primingpagevalues relies on.
        values.push_back(v);
    }
    return values;
}

std::vector<PrimingTableValues> primingpagevalues(const std::vector<PrimingTableItem> &items,
                                                  const PrimingTableSide &side)
{
    const auto &s = side.set;
    const double lines = s[0];
    const bool showAll = side.hasSummary && !side.filtered;
    const auto setPercent = primingbarvalues(
        items, [&](int c) -> std::optional<double> { return lines > 0 ? s[std::size_t(c)] / lines * 100 : 0; });
    // Without usable summary shares this is a vector of empties of full length, so the indexing
    // below still holds.
    const auto allPercent = showAll ? primingbarvalues(items, [&](int c) { return side.summary[std::size_t(c)]; })
                                    : std::vector<std::optional<double>>(items.size());
    const auto normPercent = primingbarvalues(items, [&](int c) -> std::optional<double> {
        const int n = side.norm[std::size_t(c)];
        // A negative norm means unknown and becomes empty, not a small number that would distort
        // the closing sums.
        return n < 0 ? std::nullopt : std::optional<double>(n);
    });
    // The line counts close on the side's line count the way the shares close on 100.
    double pageFreq = 0, secondAndThirdFreq = 0;
    std::vector<PrimingTableValues> rows;
    rows.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PrimingTableItem &item = items[i];
        PrimingTableValues v;
        v.setPercent = setPercent[i].value_or(0);
        v.allPercent = allPercent[i];
        v.normPercent = normPercent[i];
        const int c = item.code;
        if (c >= 1 && c <= 51) {
            v.setFreq = item.kind == 0 ? lines - s[std::size_t(c)] : s[std::size_t(c)];
            pageFreq += v.setFreq;
            if (i == 1 || i == 2)
                secondAndThirdFreq += v.setFreq;
            // Log-likelihood and its wording are filled in together, and only for plain features
            // of an unfiltered side; complements and closing rows stay without them.
            if (item.kind == 1 && !side.filtered && side.ll[std::size_t(c)] > 0 && side.evidence[std::size_t(c)] != 0) {
                v.ll = side.ll[std::size_t(c)];
                v.bayes = primingevidencewords(side.evidence[std::size_t(c)]);
            }
        } else if (c == 0 && (item.kind == 0 || item.kind == 6)) {
            v.setFreq = std::max(0.0, lines - (item.kind == 0 ? pageFreq : secondAndThirdFreq));
        }
        rows.push_back(v);
    }
    return rows;
}

} // namespace kv::results
