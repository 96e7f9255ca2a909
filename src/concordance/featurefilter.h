#pragma once

// The priming-feature line filter: the Graphs page's unticked check items turned into one
// criterion per feature, and a line tested against them. Widget-free.

#include "primingfeatures.h"

#include <array>
#include <vector>

namespace kv::concordance {

// What the filter reads of one check item of the catalogue.
struct FeatureCheckItem {
    int tag = 0; // kind << 8 | code
    bool checked = true;
    int list = 0; // the item list it belongs to: items of one list are siblings
};

// Criterion per feature k (entry k, 1..51): 0 none, 1 drop the lines that have k, 2 keep only
// the lines that have k; other values count as 0. A criterion set by an unticked complement
// item carries that item's group number in `anyof`: the criteria of one group are alternatives
// (a line needs one of them), the others all hold at once.
struct FeatureFilter {
    std::array<quint8, 52> values{};
    std::array<int, 52> anyof{};
};

// Fills the filter from the items in catalogue order and returns the number of criteria set
// (a feature set twice counts twice): 0 exactly when every item is ticked.
int collectfeaturefilter(FeatureFilter &filter, const std::vector<FeatureCheckItem> &items);

// Which of a word's five fields (word feature, additional, context, word position, bracket and
// quote levels) the test of word feature k reads; -1 for the sentence features.
int featurewordfield(int k);

// Feature k on a line, a further word counting as absent when the field that k's test reads is
// negative for it, so a word after a gap is still tested.
bool linehasfeature(int k, const LineFeatureValues &values);

bool linepassesfeaturefilter(const FeatureFilter &filter, const LineFeatureValues &values);

} // namespace kv::concordance
