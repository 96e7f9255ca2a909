#pragma once

// The values of the priming-features table for one side and one feature page: each check item's
// line count and shares, the closing rows computed from the rows above them. Widget-free.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kv::results {

// A check item of a page: kind 1 a feature, kind 0 with a code its complement, kind 0 with code 0
// none of the page's features above it, kind 6 with code 0 neither the page's 2nd nor 3rd item.
struct PrimingTableItem {
    int kind = 1;
    int code = 0;
};

struct PrimingTableSide {
    std::array<std::int32_t, 52> set{};              // the counted lines: entry 0 all of them, k those with feature k
    bool filtered = false;                           // the set is the side's filtered lines
    bool hasSummary = false;                         // the side's whole-corpus shares exist
    std::array<std::optional<double>, 52> summary{}; // per feature; empty when missing or not a number
    std::array<int, 52> norm{};                      // corpus norm percentage per feature; -1 when unknown
    std::array<std::int32_t, 52> evidence{};         // the evidence level per feature (2 to 4)
    std::array<double, 52> ll{};
};

struct PrimingTableValues {
    double setFreq = 0;
    double setPercent = 0;
    std::optional<double> allPercent; // empty: the cell stays empty
    std::optional<double> normPercent;
    std::optional<double> ll;
    QString bayes;
};

// "Some evidence", "Strong evidence", "Very strong evidence" for levels 2, 3, 4; else empty.
QString primingevidencewords(int level);

// One value per check item: a feature's value, 100 minus it for a complement, and for a page's
// closing item 100 minus the sum of the page's values (kind 0) or of its 2nd and 3rd (kind 6),
// never below 0. A value the caller cannot give leaves its item empty, and the closing items
// that would sum it. The table's shares and the chart's bars and arrows all follow this rule.
std::vector<std::optional<double>> primingbarvalues(const std::vector<PrimingTableItem> &items,
                                                    const std::function<std::optional<double>(int code)> &value);

// One page's rows in item order. A closing row never goes below 0: a page's features can overlap.
std::vector<PrimingTableValues> primingpagevalues(const std::vector<PrimingTableItem> &items,
                                                  const PrimingTableSide &side);

} // namespace kv::results
