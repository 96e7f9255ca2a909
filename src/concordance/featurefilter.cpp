/*
 * Turns the unticked check items into one criterion per priming feature and tests concordance
 * lines against the result. collectfeaturefilter starts from an empty filter and writes through
 * setcriterion, so a later item overwrites what an earlier one set for the same feature.
 * linepassesfeaturefilter then walks the features in order, asking linehasfeature about those with
 * a criterion: ungrouped ones can reject the line at once, while grouped ones are settled after
 * the walk.
 */
#include "featurefilter.h"

#include <algorithm>

namespace kv::concordance {

namespace {

constexpr int kLastFifth = 19, kLastThird = 20;

// A tag of 0x0113 holds kind 1 and code 19.
int kindof(int tag)
{
    return (tag >> 8) & 0xFF;
}

int codeof(int tag)
{
    return tag & 0xFF;
}

void setcriterion(FeatureFilter &f, int code, quint8 value, int group)
{
    if (code < 1 || code > kPrimingFeatureCount)
        return;
    f.values[std::size_t(code)] = value;
    f.anyof[std::size_t(code)] = group;
}

bool meets(int value, int k, const LineFeatureValues &v)
{
    if (value == 2)
        return linehasfeature(k, v);
    if (value == 1)
        return !linehasfeature(k, v);
    return true;
}

} // namespace

int collectfeaturefilter(FeatureFilter &filter, const std::vector<FeatureCheckItem> &items)
{
    filter = FeatureFilter{};
    int count = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const FeatureCheckItem &item = items[i];
        if (item.checked)
            continue;
        const int code = codeof(item.tag);
        if (code > 0) {
            // A kind above 0 stands for having the feature, kind 0 for lacking it. Unticking
            // 0x0113 therefore drops the lines with feature 19, and unticking 0x0013 keeps only
            // those lines.
            setcriterion(filter, code, kindof(item.tag) > 0 ? 1 : 2, 0);
            ++count;
            continue;
        }
        // A complement: the line must have one of the page's features still ticked (or lack
        // one whose complement is still ticked).
        const int group = int(i) + 1;
        for (std::size_t j = 0; j < items.size(); ++j) {
            const FeatureCheckItem &sibling = items[j];
            if (j == i || sibling.list != item.list || !sibling.checked)
                continue;
            setcriterion(filter, codeof(sibling.tag), kindof(sibling.tag) > 0 ? 2 : 1, group);
            ++count;
        }
    }
    // "Last fifth" lies inside "Last third": keeping the one while dropping the other cannot
    // both hold, so the wider criterion gives way.
    auto &v = filter.values;
    if (v[kLastFifth] == 2 && v[kLastThird] == 1)
        setcriterion(filter, kLastThird, 0, 0);
    if (v[kLastFifth] == 1 && v[kLastThird] == 2)
        setcriterion(filter, kLastFifth, 0, 0);
    return count;
}

int featurewordfield(int k)
{
    if (k >= 15 && k <= 20)
        return 3;
    if ((k >= 21 && k <= 27) || (k >= 46 && k <= 51))
        return 1;
    if (k >= 28 && k <= 31)
        return 0;
    if (k >= 32 && k <= 35)
        return 2;
    if (k == 36 || k == 37 || (k >= 42 && k <= 45))
        return 4;
    if (k >= 38 && k <= 41)
        return 2;
    return -1;
}

bool linehasfeature(int k, const LineFeatureValues &v)
{
    // The values start with two for the whole line, then five for each of the words 0 to 4.
    // Feature 19 reads field 3, so for word 1 its value sits at 2 + 5 + 3 = 10.
    const auto test = [k, &v](int word) {
        const int *w = v.data() + 2 + 5 * word;
        return TestPrimingFeature(k, v[0], v[1], w[0], w[1], w[2], w[3], w[4]);
    };
    // Word 0 must pass even if its fields are negative; only the further words may be absent.
    if (!test(0))
        return false;
    const int field = featurewordfield(k);
    if (field < 0)
        return true;
    for (int word = 1; word <= 4; ++word) {
        if (v[std::size_t(2 + 5 * word + field)] < 0)
            continue;
        if (!test(word))
            return false;
    }
    return true;
}

bool linepassesfeaturefilter(const FeatureFilter &filter, const LineFeatureValues &values)
{
    // At most one group per feature, so a fixed table of the groups met so far does.
    std::array<std::pair<int, bool>, 52> groups{};
    std::size_t ngroups = 0;
    for (int k = 1; k <= kPrimingFeatureCount; ++k) {
        const int value = filter.values[std::size_t(k)];
        if (value != 1 && value != 2)
            continue;
        const int group = filter.anyof[std::size_t(k)];
        if (group == 0) {
            if (!meets(value, k, values))
                return false;
            continue;
        }
        std::size_t g = 0;
        while (g < ngroups && groups[g].first != group)
            ++g;
        if (g == ngroups)
            groups[ngroups++] = {group, false};
        if (!groups[g].second && meets(value, k, values))
            groups[g].second = true;
    }
    // Groups wait until here because their members may lie far apart in feature order. Without any
    // group this is true, so an empty filter passes every line.
    return std::all_of(groups.begin(), groups.begin() + std::ptrdiff_t(ngroups),
                       [](const auto &g) { return g.second; });
}

} // namespace kv::concordance
