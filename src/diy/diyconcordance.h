#pragma once

// The local concordance's walk: a resolved query's candidates become lines with their window,
// sentence and its neighbours, line scores and set bonding; then the sample a user may ask for.
// Plain code over the corpus tables; the window shows the progress, asks the sample question and
// copies the lines into a side's line table.

#include "diycollocations.h"
#include "diyquery.h"
#include "diysetbonding.h"

#include "dataset/dataset.h"

#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kv::diy {

// A run needs the lines of this many candidates at most.
constexpr qint64 kDIYSampleThreshold = 500;   // above: the sample question
constexpr qint64 kDIYShowAllThreshold = 3000; // above: "all results" is not offered

// The tables of one corpus a run reads.
struct DIYCorpusView {
    kv::dataset::DataSet *texts = nullptr, *sentences = nullptr, *words = nullptr, *instances = nullptr,
                         *pairs = nullptr;
    qint64 tokens = 0; // N
};

// What every run on a corpus needs, kept until its tables change: the token stream, the pair
// orders, and the texts and sentences by key.
class DIYCorpusCache {
public:
    // Rebuilds what is stale; cheap when nothing changed.
    void refresh(const DIYCorpusView &view);
    // The pair orders alone, for the collocations of one node.
    void refreshpairs(const DIYCorpusView &view);
    // The token stream alone, for the clusters.
    void refreshstream(const DIYCorpusView &view);

    const DIYTokenStream &stream() const { return *m_stream; }
    const DIYPairIndex &pairs() const { return *m_pairs; }
    // The rows of a text and of a sentence (text, sentence number); kNoRow when missing.
    std::uint32_t textrow(qint32 textid) const;
    std::uint32_t sentencerow(qint32 textid, qint32 sentenceno) const;
    qint64 textcount() const { return m_textcount; }
    void clear();

private:
    struct Version {
        const kv::dataset::TableStore *store = nullptr;
        std::uint64_t rows = 0;
        std::vector<std::uint64_t> columns;
        bool matches(const kv::dataset::DataSet *t) const;
        static Version of(const kv::dataset::DataSet *t);
    };
    std::unique_ptr<DIYTokenStream> m_stream;
    std::unique_ptr<DIYPairIndex> m_pairs;
    Version m_textsVersion, m_sentencesVersion;
    QHash<qint32, std::uint32_t> m_texts;
    QHash<quint64, std::uint32_t> m_sentences;
    qint64 m_textcount = 0;
};

enum class DIYRunKind { Lines, Frequencies, Plots };

// One row of the working table.
struct DIYLine {
    qint32 textid = 0;
    QString filename;
    qint32 word_number = 0; // in the sentence (lines); in the text (Frequencies and Plots)
    QString sentence;
    qint32 sentenceid = 0, wordid = 0, lex_id = 0;
    qint32 word_start = 0, word_end = 0, kwic_start = 0, kwic_end = 0;
    DIYLineScore score;
    std::optional<qint32> bonding; // only for runs of up to 500 candidates
    qint32 bonding_left = 0, bonding_right = 0;
    qint32 user_rating = 0;
    qint32 paragraphno = 0, paragraphfeature = 0;
    qint32 m1_paragraphno = 0, m1_paragraphfeature = 0, p1_paragraphno = 0, p1_paragraphfeature = 0;
    QString m1_sentence, p1_sentence;
    QString category;
    std::array<qint32, 8> window{};
    QString nodestring; // Frequencies only
    int entry = 0;      // the node entry it was found for
};

struct DIYRunCallbacks {
    // Every 50 instances walked, with the count so far; false stops the walk ("Stop Process").
    std::function<bool(qint64 walked)> progress;
    // Asked every 50 instances of a run over 500 candidates: false when the sample question was
    // cancelled, which ends the walk.
    std::function<bool()> sampleanswered;
    // Runs now and then during set bonding.
    std::function<void()> tick;
};

struct DIYWalk {
    std::vector<DIYLine> lines;
    qint64 walked = 0;    // instances read
    bool stopped = false; // by progress or by a cancelled question
};

// Walks every node entry's instances; for a line run each entry's collocations score its lines
// and, up to 500 candidates, set bonding follows each entry.
DIYWalk diywalk(const DIYQuery &query, const DIYCorpusView &view, DIYCorpusCache &cache, DIYRunKind kind,
                const DIYRunCallbacks &callbacks = {});

// The bar's position (0..50) for instances walked out of the node total.
int diyprogressposition(qint64 walked, qint64 total);

// Keeps n lines: those with the smallest wordid (fixed) or smallest fresh random key (free,
// written into user_rating); ties by place in the corpus. The lines keep that order.
void diydrawsample(std::vector<DIYLine> &lines, int n, bool fixed, quint64 seed);

// The summary row of a one-entry run's lines.
DIYSearchTermSummary diylinesummary(const std::vector<DIYLine> &lines, const std::array<QString, 12> &names,
                                    qint64 textcount);

} // namespace kv::diy
