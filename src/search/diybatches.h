#pragma once

// How the DIY batch requests cut their work: word pairs go to the server in batches of about
// 5000 occurrences or 1000 pairs; the words of a text go in batches of whole sentences of about
// 200 lines, a long sentence in pieces of 500 lines that overlap by 8 lines.

#include <QString>
#include <QStringList>

#include <optional>

namespace kv::search {

constexpr int kPairBatchInstances = 5000;
constexpr int kPairBatchPairs = 1000;

// A pair batch is sent once it holds this much; the test comes after each whole pair, so the
// last pair can take it past the limit.
inline bool pairbatchfull(int pairs, int instances)
{
    return instances >= kPairBatchInstances || pairs >= kPairBatchPairs;
}

struct SentenceBatch {
    int sentencenum = 0;       // the text's sentence the first line belongs to
    bool isfollowon = false;   // it carries on a sentence the last batch cut
    bool moretofollow = false; // the next batch carries on its last sentence
    QStringList lines;         // a word a line; an empty line between sentences
    QString text() const { return lines.join(QStringLiteral("\r\n")); }
};

class SentenceBatcher {
public:
    static constexpr int kSentenceBreakLines = 200; // a batch ends at a sentence start from here
    static constexpr int kMaxLines = 500;           // a long sentence is cut here
    static constexpr int kOverlapLines = 8;         // lines carried into the next batch

    // The next word, in sentence and word order; a batch that is complete comes back.
    std::optional<SentenceBatch> add(int sentencenum, const QString &word);
    // After the last word: what is left, if anything.
    std::optional<SentenceBatch> finish();

private:
    SentenceBatch m_batch;
    bool m_started = false;
    int m_lastsentence = 0;
};

} // namespace kv::search
