#pragma once

// The 51 priming features of a concordance line, read from the bit sets the server computed for
// the node's sentence and for each word of the node, and the per-side counts of them.
// Widget-free: the main window holds a PrimingCounts and forwards to these routines.

#include "KovarenGlobalTypesUnit1.h"
#include "side.h"

#include "dataset/columnreader.h"

#include <array>
#include <vector>

namespace kv::dataset {
class DataSet;
}

namespace kv::concordance {

inline constexpr int kPrimingFeatureCount = 51;
// Features 1..14 belong to the node's sentence, the rest to its words.
inline constexpr int kLastSentenceFeature = 14;

// One line's feature values: the sentence's position and type sets, then five words (the node,
// col1..col4), each as word feature, additional, context, word position, bracket/quote levels.
using LineFeatureValues = std::array<int, 27>;

// The line-table fields of LineFeatureValues, in the same order.
extern const std::array<const char *, 27> kLineFeatureFields;

// The 27 feature fields of a line table, found once and read row by row. Raises DataSetError
// when a field is missing.
class LineFeatureReader {
public:
    explicit LineFeatureReader(kv::dataset::DataSet &lines);
    void read(kv::dataset::RowId r, LineFeatureValues &v) const;

private:
    std::vector<kv::dataset::IntColumnReader> m_readers;
};

// The search word's evidence per feature (entry k for feature k), filled by the priming dock.
using primingsetll = std::array<double, 52>;

// The per-side counts and evidence the main window keeps. For each side at most one of its two
// count arrays is non-zero: the filter array while the side is filtered, else the all-lines one.
struct PrimingCounts {
    featurearrayset leftallfeatures{}, leftfilterfeatures{}, rightallfeatures{}, rightfilterfeatures{};
    featurearrayset leftprimingset{}, rightprimingset{};
    primingsetll leftprimingsetll{}, rightprimingsetll{};
};

void ClearPrimingSets(PrimingCounts &counts, kv::Side side);
// Zeroes both count arrays of the side, and its priming sets too when asked.
void ClearFeatureCounts(PrimingCounts &counts, kv::Side side, bool alsoprimingsets);

// Feature k on one word and its sentence; only the low 8 bits of each set are looked at. A k
// outside 1..51 yields true.
bool TestPrimingFeature(int k, int sentencepositionset, int sentencefeatureset, int wordfeatureset,
                        int additionalfeatureset, int contextfeatureset, int wordpositionset, int bracketquotelevels);

// Feature k on a whole line: a word feature holds only when every word of the node has it; the
// further words are read up to the first absent one (a negative word feature set).
bool TestPrimingFeatureForNode(int k, const LineFeatureValues &values);

// Adds one line to the side's all-lines array, or to its filter array when `filtercounts`.
void CountLineFeatures(PrimingCounts &counts, kv::Side side, bool filtercounts, const LineFeatureValues &values);

// Recounts the side's all-lines array over the rows `lines` shows, zeroing both arrays and the
// priming sets first, and leaves the cursor on the first row. A closed table changes nothing;
// the result tells whether the counts were made. Raises DataSetError when a field is missing.
bool tallylinefeatures(PrimingCounts &counts, kv::Side side, kv::dataset::DataSet &lines);

// Recounts the side's filter array over the rows that pass the table's filter, zeroing both
// arrays first (the priming sets stay), and leaves the cursor on the first row.
void recountfilteredfeatures(PrimingCounts &counts, kv::Side side, kv::dataset::DataSet &lines);

} // namespace kv::concordance
