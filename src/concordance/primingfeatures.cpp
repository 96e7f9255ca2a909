/*
 * Turns the feature bit sets of concordance lines into per-side counts of 51 yes/no features. Rows
 * flow from the line table through LineFeatureReader into a 27-value array, each feature number is
 * tested on that array, and the hits are added to one of the four count arrays in PrimingCounts.
 * The two table-level routines at the end clear the side's arrays first and then share countrows,
 * so neither adds to an older count. The bit tests keep no state and can be called on their own.
 */
#include "primingfeatures.h"

#include "dataset/columnreader.h"
#include "dataset/dataset.h"
#include "dataset/tablestore.h"

namespace kv::concordance {

using kv::dataset::DataSet;
using kv::dataset::RowId;

// The order is the index layout used below: two sentence sets, then five sets per word, so word w
// starts at 2 + 5 * w and col4 fills 22 to 26. Moving a name would make the tests read another set
// without an error.
const std::array<const char *, 27> kLineFeatureFields = {
    "cb_sentence_position_set",    "cb_sentence_feature_set",     "cb_word_feature_set",
    "cb_additional_feature_set",   "cb_context_feature_set",      "cb_word_position_set",
    "cb_bracket_quote_levels",     "col1_word_feature_set",       "col1_additional_feature_set",
    "col1_context_feature_set",    "col1_word_position_set",      "col1_bracket_quote_levels",
    "col2_word_feature_set",       "col2_additional_feature_set", "col2_context_feature_set",
    "col2_word_position_set",      "col2_bracket_quote_levels",   "col3_word_feature_set",
    "col3_additional_feature_set", "col3_context_feature_set",    "col3_word_position_set",
    "col3_bracket_quote_levels",   "col4_word_feature_set",       "col4_additional_feature_set",
    "col4_context_feature_set",    "col4_word_position_set",      "col4_bracket_quote_levels",
};

namespace {

constexpr bool all(int v, int bits)
{
    return (v & bits) == bits;
}
constexpr bool none(int v, int bits)
{
    return (v & bits) == 0;
}

bool wordpresent(const LineFeatureValues &v, int word)
{
    // Word 3 looks at index 17, col3_word_feature_set; a negative value there means the node has
    // no such word.
    return v[std::size_t(2 + 5 * word)] >= 0;
}

featurearrayset &countarray(PrimingCounts &c, kv::Side side, bool filtercounts)
{
    if (side == kv::Side::Left)
        return filtercounts ? c.leftfilterfeatures : c.leftallfeatures;
    return filtercounts ? c.rightfilterfeatures : c.rightallfeatures;
}

// Counts every row the cursor shows into one array; the table's controls stay off meanwhile.
void countrows(PrimingCounts &c, kv::Side side, bool filtercounts, DataSet &lines)
{
    // Built before the cursor moves, so a missing field raises with the cursor where it was.
    const LineFeatureReader fields(lines);
    LineFeatureValues values{};
    {
        const kv::dataset::ControlsDisabled quiet(lines);
        for (lines.first(); !lines.eof(); lines.next()) {
            fields.read(lines.currentRowId(), values);
            CountLineFeatures(c, side, filtercounts, values);
        }
    }
    lines.first();
}

} // namespace

LineFeatureReader::LineFeatureReader(DataSet &lines)
{
    // The table must be open here; both counting routines test isOpen() before they build a
    // reader.
    const kv::dataset::TableStore &store = *lines.store();
    m_readers.reserve(kLineFeatureFields.size());
    for (const char *name : kLineFeatureFields) {
        const int i = store.fieldIndex(QString::fromLatin1(name));
        if (i < 0)
            throw kv::dataset::DataSetError(
                QStringLiteral("%1: the line table has no field '%2'").arg(lines.name(), QString::fromLatin1(name)));
        m_readers.emplace_back(store.columns[std::size_t(i)].get());
    }
}

void LineFeatureReader::read(RowId r, LineFeatureValues &v) const
{
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = m_readers[i].at32(r);
}

void ClearPrimingSets(PrimingCounts &counts, kv::Side side)
{
    const bool left = side == kv::Side::Left;
    (left ? counts.leftprimingset : counts.rightprimingset).fill(0);
    (left ? counts.leftprimingsetll : counts.rightprimingsetll).fill(0.0);
}

void ClearFeatureCounts(PrimingCounts &counts, kv::Side side, bool alsoprimingsets)
{
    // Both arrays go to zero whichever one is counted next, which keeps at most one of them
    // non-zero for the side.
    countarray(counts, side, false).fill(0);
    countarray(counts, side, true).fill(0);
    if (alsoprimingsets)
        ClearPrimingSets(counts, side);
}

bool TestPrimingFeature(int k, int sentencepositionset, int sentencefeatureset, int wordfeatureset,
                        int additionalfeatureset, int contextfeatureset, int wordpositionset, int bracketquotelevels)
{
    // The mask turns a negative value such as -1 into 0xFF, every bit set, so absent words must be
    // sorted out before this test.
    const int sp = sentencepositionset & 0xFF, sf = sentencefeatureset & 0xFF, wf = wordfeatureset & 0xFF,
              ad = additionalfeatureset & 0xFF, cx = contextfeatureset & 0xFF, wp = wordpositionset & 0xFF,
              bq = bracketquotelevels & 0xFF;
    // Several small numbers are packed beside the flags: an additional set of 0x2B gives pos 3, so
    // feature 23 holds, and its bits 0x28 also satisfy feature 47.
    const int article = (wf >> 5) & 7, pos = ad & 7, modal = (cx >> 4) & 15, quote = bq & 15,
              preposition = (bq >> 4) & 15;
    switch (k) {
    case 1:
        return all(sp, 0x01) && none(sp, 0x02);
    case 2:
        return !none(sp, 0x03);
    case 3:
        return all(sp, 0x40);
    case 4:
        // These features overlap: a position set of 0x14 counts for 4, 6 and 8 at once.
        return all(sp, 0x14) && none(sp, 0x08);
    case 5:
        return all(sp, 0x28) && none(sp, 0x04);
    case 6:
        return all(sp, 0x04) && none(sp, 0x08);
    case 7:
        return all(sp, 0x08) && none(sp, 0x04);
    case 8:
        return all(sp, 0x10) && none(sp, 0x20);
    case 9:
        return all(sp, 0x20) && none(sp, 0x10);
    case 10:
        return all(sf, 0x01);
    case 11:
        return none(sf, 0x01);
    case 12:
        return all(sf, 0x08);
    case 13:
        return all(sf, 0x10);
    case 14:
        return none(sf, 0x18);
    case 15:
        return all(wp, 0x30);
    case 16:
        return all(wp, 0x10) && none(wp, 0x20);
    case 17:
        return all(wp, 0x01);
    case 18:
        return all(wp, 0x02);
    case 19:
        return all(wp, 0x08);
    case 20:
        return all(wp, 0x04);
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
        return pos == k - 20;
    case 28:
        return article == 0;
    case 29:
        return article == 1;
    case 30:
        return article == 5;
    case 31:
        return article >= 2 && article <= 4;
    case 32:
        return all(cx, 0x04);
    case 33:
        return all(cx, 0x02);
    case 34:
        return all(cx, 0x01);
    case 35:
        return none(cx, 0x07);
    case 36:
        return preposition != 0;
    case 37:
        return preposition == 0;
    case 38:
        return modal == 0;
    case 39:
        return modal >= 1 && modal <= 4;
    case 40:
        return modal >= 5 && modal <= 8;
    case 41:
        return modal >= 9 && modal <= 11;
    case 42:
        // A bit test here but equality in the next three, so quote 6 gives feature 42 alone and
        // quote 12 gives 45 without 43 or 44.
        return all(quote, 0x02) && none(quote, 0x01);
    case 43:
        return quote == 4;
    case 44:
        return quote == 8;
    case 45:
        return quote == 12;
    case 46:
        return all(ad, 0x08) && none(ad, 0x20);
    case 47:
        return all(ad, 0x28);
    case 48:
        return all(ad, 0x10) && none(ad, 0x20);
    case 49:
        return all(ad, 0x30);
    case 50:
        return all(ad, 0x40);
    case 51:
        return all(ad, 0x80);
    default:
        return true;
    }
}

bool TestPrimingFeatureForNode(int k, const LineFeatureValues &values)
{
    const auto test = [k, &values](int word) {
        const int *w = values.data() + 2 + 5 * word;
        return TestPrimingFeature(k, values[0], values[1], w[0], w[1], w[2], w[3], w[4]);
    };
    if (!test(0))
        return false;
    // Sentence features read only values 0 and 1, which are the same for each word, so the node's
    // result settles them.
    if (k >= 1 && k <= kLastSentenceFeature)
        return true;
    // Two opposite features can both fail on a longer node: when one word has a preposition value
    // and the next has 0, neither 36 nor 37 holds.
    for (int word = 1; word <= 4 && wordpresent(values, word); ++word)
        if (!test(word))
            return false;
    return true;
}

void CountLineFeatures(PrimingCounts &counts, kv::Side side, bool filtercounts, const LineFeatureValues &values)
{
    featurearrayset &a = countarray(counts, side, filtercounts);
    // Entry 0 counts the lines themselves, the total against which the other entries can be read.
    ++a[0];
    for (int k = 1; k <= kPrimingFeatureCount; ++k)
        a[std::size_t(k)] += int(TestPrimingFeatureForNode(k, values));
}

bool tallylinefeatures(PrimingCounts &counts, kv::Side side, DataSet &lines)
{
    // Tested before clearing, so a closed table leaves the old counts; a missing field raises
    // later, when they are already zero.
    if (!lines.isOpen())
        return false;
    ClearFeatureCounts(counts, side, true);
    countrows(counts, side, false, lines);
    return true;
}

void recountfilteredfeatures(PrimingCounts &counts, kv::Side side, DataSet &lines)
{
    // Cleared before the open test, unlike the tally above, so a closed table leaves the side with
    // zero counts.
    ClearFeatureCounts(counts, side, false);
    if (lines.isOpen())
        countrows(counts, side, true, lines);
}

} // namespace kv::concordance
