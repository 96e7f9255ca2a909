#pragma once

// The collocations of one node of a DIY corpus, computed from the corpus's pair table, and the
// line scores the local concordance reads from them. Plain code over the corpus tables: the
// pair orders by first and by second id are read once and kept while the tables are unchanged.

#include "dataset/dataset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kv::diy {

// Nearest integer, halves to the even neighbour.
qint64 roundhalfeven(double v);

struct LLBayesScore {
    double ll = 0;
    int level = 0; // evidence 0..3
    bool ok = false;
};
// Log-likelihood of O1 in N1 against O2 in N2, and its evidence level; fails when the
// collocate is relatively rarer near the node than elsewhere.
LLBayesScore llbayesscore(qint64 O1, qint64 O2, qint64 N1, qint64 N2);

// The association scores of a pair seen O times; a and b are the node's and the collocate's
// counts without the pair, N the corpus size. Empty when the score cannot be formed.
std::optional<double> computetscore(double O, double a, double b, double N);
std::optional<double> computemi3score(double O, double a, double b, double N);
std::optional<double> computedicescore(double O, double a, double b);
std::optional<double> deltapscore(double O, double a, double b, double N);

// The four position groups: L4-L2, L1, R1, R2-R4.
enum DIYGroup { LeftGap = 0, LeftNoGap = 1, RightNoGap = 2, RightGap = 3 };
// The group of slot 0 (L4) .. 7 (R4).
DIYGroup diyslotgroup(int slot);

// One collocate of the node; freq[k] counts it at slot k (L4..R4) of the node.
struct DIYCollocationRow {
    QString node_form, col_form;
    qint32 col_id = 0, col_freq = 0, pair_id = 0;
    std::array<qint32, 8> freq{};
    std::optional<double> t_score, mi3_score, dice_score, delta_p, delta_p_LR, delta_p_RL;
    std::array<std::optional<double>, 4> ll;    // by DIYGroup
    std::array<std::optional<quint8>, 4> bayes; // by DIYGroup
    quint8 collexclass = 0;

    qint64 total() const;
    qint64 groupcount(DIYGroup g) const;
};

// The pair table in the orders by lex_id1 and by lex_id2 (natural order within an id), and the
// lexicon by form. Keep it while current().
class DIYPairIndex {
public:
    DIYPairIndex(kv::dataset::DataSet &pairs, kv::dataset::DataSet &words);

    bool current(const kv::dataset::DataSet &pairs, const kv::dataset::DataSet &words) const;

    // The rows of the pairs whose first (second) id is lexid.
    std::span<const std::uint32_t> byfirst(qint32 lexid) const;
    std::span<const std::uint32_t> bysecond(qint32 lexid) const;

    struct Word {
        qint32 lex_id = 0, lex_freq = 0;
        quint8 lex_class = 0;
    };
    const Word *word(const QString &form) const;

    const kv::dataset::TableStore *pairstore() const { return m_pairs; }

private:
    struct Version {
        const kv::dataset::TableStore *store = nullptr;
        std::uint64_t rows = 0;
        std::vector<std::uint64_t> columns;
        bool matches(const kv::dataset::DataSet &t) const;
    };
    const kv::dataset::TableStore *m_pairs = nullptr;
    Version m_pairVersion, m_wordVersion;
    std::vector<qint32> m_key1, m_key2;
    std::vector<std::uint32_t> m_rows1, m_rows2;
    QHash<QString, Word> m_words;
};

// Fills the collocation rows of a node of frequency f1 in a corpus of N tokens: pairs seen once
// are skipped, collocates missing from the lexicon dropped. llonly leaves the association
// scores out. closing is asked between rows and stops the computation when it says so.
std::vector<DIYCollocationRow> computediycollocations(const DIYPairIndex &index, qint32 nodeid, qint64 f1, qint64 N,
                                                      bool llonly, const std::function<bool()> &closing = {});

// The fields of the results table.
QList<kv::dataset::FieldDef> diycollocationlayout();

// Replaces the results table's rows by these, with "bycolid" its only index and current.
void writediycollocations(kv::dataset::DataSet &results, const std::vector<DIYCollocationRow> &rows);

// The three scores of a line and the mask of the slots that scored.
struct DIYLineScore {
    qint32 total = 0, left = 0, right = 0, mask = 0;
};

// The evidence of one node's collocates by id, for scoring its lines. A collocate found on
// both sides of the pair table counts by its first row.
class DIYCollocationScores {
public:
    explicit DIYCollocationScores(const std::vector<DIYCollocationRow> &rows);
    // weight × LL^(1/3) when the collocate has evidence in the group, else 0.
    double collocationweight(int weight, qint32 lexid, DIYGroup group) const;
    DIYLineScore linescore(const std::array<qint32, 8> &window) const;

private:
    const std::vector<DIYCollocationRow> &m_rows;
    QHash<qint32, qsizetype> m_byId;
};

} // namespace kv::diy
