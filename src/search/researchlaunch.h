#pragma once

// What the research-tool launchers send and show, from the values of their controls: the
// cluster and keyword request bits, the captions of the result pages and the label kinds.

#include <QString>

#include <array>

namespace kv::search {

// A corpus's display name as captions show it: every ":" a blank.
QString captionname(const QString &displayname);

enum class ClusterGrouping { Separate, MergeByCategoryCount, MergeByFrequency, SingleCategory };

struct ClusterRequest {
    int getwhat = 0; // 1, 2, 4, 8, 16, 32 for 3 .. 8 words; 64 merged and sorted by frequency
    bool mergecategoryresults = false;
    QString caption;
};

// lengths[i] is "i + 3 Words"; category is the chosen category's caption (single category only).
ClusterRequest clusterrequest(const std::array<bool, 6> &lengths, ClusterGrouping grouping, const QString &corpusname,
                              const QString &category);

enum class KeywordKind { Words, Collocations, WordsAndCollocations };

// 1, 2 or 3, and 4 more without punctuation.
int keywordgetwhat(KeywordKind kind, bool excludepunctuation);
// "Keywords for ", "Key Collocations for " or "Keywords and Key Collocations for " + subject.
QString keywordcaption(KeywordKind kind, const QString &subject);

// The word a label list item starts with, by its tag_type; empty for an unknown kind.
QString labelkindprefix(int tagtype);

} // namespace kv::search
