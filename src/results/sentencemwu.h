#pragma once

// The sentence MWU scores: every word pair of a sentence is banded against the server's ten
// thresholds per measure, the bands are averaged per word and per sentence, and each sentence
// gives a score, three percentages of words with evidence, the pair lines of three groups and
// the sentence with each word shaded by its strength.

#include <QList>
#include <QString>

#include <array>
#include <functional>

namespace kv::results {

// Index 1 to 10: the limit of that slice; slice 1 is the highest.
using SliceLimits = std::array<float, 11>;

struct SentenceThresholds {
    SliceLimits tscore{}, dicescore{}, mi3score{}, deltap{}, deltaplr{}, ll{};
};

// 0 (above the slice-1 limit, the strongest) to 10 (above no limit).
int thresholdband(double value, const SliceLimits &limits);

// The texts of a pair: its words and its measures as stored.
enum class SentenceText { Word1, Word2, TScore, DiceScore, MI3Score, DeltaPLR, LL };

struct SentencePair {
    int sentencenum = 0, word1num = 0, word2num = 0;
    double tscore = 0, dicescore = 0, mi3score = 0, deltap = 0, deltaplr = 0, ll = 0;
    // Asked only for what a new word or a pair line takes: a pair comes both ways round and
    // only one of them, with evidence, gives lines, so most texts of a table are never needed.
    std::function<QString(SentenceText)> text;
};

struct SentenceScoreRow {
    int sentencenum = 0;
    double score = 0;
    int mipercent = 0, deltappercent = 0, llpercent = 0;
    QString midata, deltapdata, lldata; // pair lines, each ended by CR LF, fields by TAB
    QString shaded;                     // mini-HTML
};

// Pairs come in sentence, first word and second word order.
class SentenceMWUScorer {
public:
    explicit SentenceMWUScorer(const SentenceThresholds &thresholds) : m_thresholds(thresholds) {}
    void add(const SentencePair &pair);
    // Ends the last sentence; the rows are complete afterwards.
    void finish();
    const QList<SentenceScoreRow> &rows() const { return m_rows; }

    // The steps of one pair, the end of a word and the end of a sentence.
    void scorewordpair(const SentencePair &pair);
    void finishsentencescore();
    void addsentencescorerow();

private:
    void startword(const SentencePair &pair);

    SentenceThresholds m_thresholds;
    QList<SentenceScoreRow> m_rows;
    bool m_open = false;
    int m_sentence = 0, m_word = 0;
    QString m_wordstr;
    int m_k = 0;
    std::array<int, 6> m_bandsums{}; // T, D, M, P, R, L
    int m_w = 0;
    double m_sumt = 0, m_sumd = 0, m_summ = 0, m_sumr = 0, m_suml = 0;
    int m_zmi = 0, m_zr = 0, m_zl = 0;
    QString m_shaded, m_midata, m_deltapdata, m_lldata;
};

// The shown part of a percentage cell: up to and with its first "</A>".
QString sentencelinkshown(const QString &cell);
// What follows the first "</A>": the pair data.
QString sentencelinkdata(const QString &cell);

} // namespace kv::results
