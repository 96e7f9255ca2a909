#pragma once

// Clusters (recurring runs of tokens inside one sentence) of a DIY corpus: those of 2 to 5
// tokens around one word, and every cluster of the chosen lengths from 3 to 8 in the whole
// corpus, with their text and category counts and the display tables they are shown from.
// Plain code over the token stream; the window shows the progress and the result page.

#include "dataset/dataset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <span>
#include <vector>

namespace kv::diy {

class DIYTokenStream;

// Asked now and then with the items done of the step's total; false stops the run.
using DIYClusterProgress = std::function<bool(int step, qint64 done, qint64 total)>;

// The lexicon by lex_id: forms and classes for the cluster texts.
class DIYClusterLexicon {
public:
    explicit DIYClusterLexicon(kv::dataset::DataSet &words);

    struct Text {
        QString text;
        bool punctuation = false, number = false;
    };
    // The forms joined by one blank; an id the lexicon does not hold adds nothing. The flags
    // say whether a form of class 1 or 2 is among them.
    Text join(std::span<const qint32> lexids) const;
    // The class of a form: 0 word, 1 punctuation, 2 number; 0 when not held.
    int lexclass(qint32 lexid) const;

private:
    struct Entry {
        QString form;
        int lexclass = 0;
    };
    QHash<qint32, Entry> m_byId;
};

// ---- around one word ("Calculate Clusters")

struct DIYWordCluster {
    std::array<qint32, 5> lex{}; // 0 beyond the cluster's length
    int freq = 0, textcount = 0, categorycount = 0;
    int length() const;
};

struct DIYWordClusterRun {
    std::vector<DIYWordCluster> clusters; // every n-gram met, in order of first meeting
    bool stopped = false;
};

// The 14 n-grams of 2 to 5 tokens that hold each instance of the node inside its sentence, each
// occurrence counted once (an n-gram holding the node twice is counted from the first).
// textcategory names a text's category (asked when the text changes); progress is step 1,
// asked every 10 instances.
DIYWordClusterRun countwordclusters(const DIYTokenStream &stream, qint32 nodeid,
                                    const std::function<QString(qint32 textid)> &textcategory,
                                    const DIYClusterProgress &progress = {});

// ---- the whole corpus ("Get Clusters" and "Match Clusters with Online Corpus")

enum class DIYClusterMode { SeparateCategories, MergedByCategoryCount, MergedByFrequency };

struct DIYCorpusClusterOptions {
    std::array<bool, 6> lengths{}; // 3 .. 8 words
    int minfrequency = 5;
    DIYClusterMode mode = DIYClusterMode::SeparateCategories;
    bool separate() const { return mode == DIYClusterMode::SeparateCategories; }
};

// The corpus as the counting reads it: tokens sentence after sentence, and each sentence's
// text and category number.
struct DIYClusterCorpus {
    std::vector<qint32> lexids;
    std::vector<std::uint32_t> sentencestart; // one more than the sentences: the end
    std::vector<qint32> sentencetext, sentencecategory;
    // By category number, in order of first meeting, told apart regardless of case; a text
    // without a category, or missing from the texts table, has -1.
    QStringList categories;
    qint64 sentences() const { return qint64(sentencetext.size()); }
};
DIYClusterCorpus diyclustercorpus(const DIYTokenStream &stream, kv::dataset::DataSet &texts);

struct DIYCorpusCluster {
    std::array<qint32, 8> lex{};
    int length = 0, freq = 0;
    int category = -1; // separate categories only
    int textcount = 0, categorycount = 0;
};

struct DIYCorpusClusterRun {
    std::vector<DIYCorpusCluster> clusters; // reaching the minimum frequency
    bool stopped = false;
};

// Every cluster of a ticked length seen at least minfrequency times (in one category when
// categories are kept separate). Step 1 is over sentences, step 2 over candidates by length.
DIYCorpusClusterRun countcorpusclusters(const DIYClusterCorpus &corpus, const DIYCorpusClusterOptions &options,
                                        const DIYClusterProgress &progress = {});

// ---- display tables

// The selected word's display table: clusterstring, cluster_length, cluster_freq, text_count,
// category_count, in its order "bylengththenfreq"; clusters seen fewer than 5 times, and those
// whose punctuation or number a hide flag drops, are left out. Step 2 of progress.
void writewordclusterdisplay(kv::dataset::DataSet &display, const DIYWordClusterRun &run,
                             const DIYClusterLexicon &lexicon, int nodeclass, bool hidepunctuation, bool hidenumbers,
                             const DIYClusterProgress &progress = {});

// The corpus tool's display table (also what the server is sent), in its order
// "bylengththenfreq" for the mode. Step 3 of progress.
void writecorpusclusterdisplay(kv::dataset::DataSet &display, const DIYCorpusClusterRun &run,
                               const DIYClusterCorpus &corpus, const DIYCorpusClusterOptions &options,
                               const DIYClusterLexicon &lexicon, bool hidepunctuation, bool hidenumbers,
                               const DIYClusterProgress &progress = {});

// Tokens per category name (separate mode): the subtotals of the texts, by category number.
QHash<int, qint64> diycategorytokens(kv::dataset::DataSet &texts, kv::dataset::DataSet &counts,
                                     const DIYClusterCorpus &corpus);

// The ticked lengths in rising order joined by ", ".
QString diyclusterlengthstext(const std::array<bool, 6> &lengths);

} // namespace kv::diy
