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
        return known ? std::optional<double>(std::max(0.0, 100 - value)) : std::nullopt;
    }
};

struct PageSums {
    double setFreq = 0, setPercent = 0;
    Sum all, norm;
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

std::vector<PrimingTableValues> primingpagevalues(const std::vector<PrimingTableItem> &items,
                                                  const PrimingTableSide &side)
{
    const auto &s = side.set;
    const double lines = s[0];
    const bool showAll = side.hasSummary && !side.filtered;
    PageSums page, secondAndThird;
    std::vector<PrimingTableValues> rows;
    rows.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PrimingTableItem &item = items[i];
        PrimingTableValues v;
        const int c = item.code;
        if (c >= 1 && c <= 51) {
            const double share = lines > 0 ? s[std::size_t(c)] / lines * 100 : 0;
            std::optional<double> all = showAll ? side.summary[std::size_t(c)] : std::nullopt;
            const int n = side.norm[std::size_t(c)];
            std::optional<double> norm = n < 0 ? std::nullopt : std::optional<double>(n);
            if (item.kind == 0) {
                v.setFreq = lines - s[std::size_t(c)];
                v.setPercent = 100 - share;
                if (all)
                    all = 100 - *all;
                if (norm)
                    norm = 100 - *norm;
            } else {
                v.setFreq = s[std::size_t(c)];
                v.setPercent = share;
            }
            v.allPercent = all;
            v.normPercent = norm;
            for (PageSums *sums : {&page, &secondAndThird}) {
                if (sums == &secondAndThird && i != 1 && i != 2)
                    continue;
                sums->setFreq += v.setFreq;
                sums->setPercent += v.setPercent;
                sums->all.add(showAll ? all : std::optional<double>(0));
                sums->norm.add(norm);
            }
            if (item.kind == 1 && !side.filtered && side.ll[std::size_t(c)] > 0 && side.evidence[std::size_t(c)] != 0) {
                v.ll = side.ll[std::size_t(c)];
                v.bayes = primingevidencewords(side.evidence[std::size_t(c)]);
            }
        } else if (c == 0 && (item.kind == 0 || item.kind == 6)) {
            const PageSums &sums = item.kind == 0 ? page : secondAndThird;
            v.setFreq = std::max(0.0, lines - sums.setFreq);
            v.setPercent = std::max(0.0, 100 - sums.setPercent);
            v.allPercent = showAll ? sums.all.rest() : std::nullopt;
            v.normPercent = sums.norm.rest();
        }
        rows.push_back(v);
    }
    return rows;
}

} // namespace kv::results
