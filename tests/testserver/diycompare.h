#pragma once

// The DIY corpus compared with a listing of the server's corpus: keywords and word-list
// statistics of DIY word lists, key keywords and the texts a word is key in, average pair
// scores added into the DIY text list, the ten score slices, the scored word pairs of sentence
// batches and the reference counts of DIY clusters. docs/testserver.md describes every table.

#include "corpus.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

namespace kvtest {

// Keywords (keyOnly: over-used with evidence, level 0 or more) or the statistics of every word
// of a DIY word list (`lex_form`, `lex_freq`) of `studyTokens` words against the listing:
// `Word`, `Study_Freq`, `Study_Per_Million`, `Ref_Freq`, `Ref_Per_Million`, `LL`, `Bayes`;
// highest LL first, then ordinal order.
QByteArray diyKeywordPacket(const Corpus &corpus, const QList<bool> &inListing, int studyTokens,
                            const QByteArray &lexicon, bool keyOnly);
// The statistics of two DIY word lists against each other, one way and the other way.
std::array<QByteArray, 2> diyTwoListPackets(int tokens1, const QByteArray &lexicon1, int tokens2,
                                            const QByteArray &lexicon2);

// A word of a DIY text is key there when its share beats the listing's with BIC 2 or more.
// Key keywords: `Keyword`, `Text_Count`, `Proportion` (per cent of the texts sent), most texts
// first; the texts: `textid`, `ll` of the words sent, in text order. Inputs: the texts' word
// counts (`textid`, `subtotal`), the lexicon (`lex_id`, `lex_form`), the instances (`lex_id`,
// `textid`, `lex_freq`).
QByteArray diyKeyKeywordPacket(const Corpus &corpus, const QList<bool> &inListing, const QByteArray &textCounts,
                               const QByteArray &lexicon, const QByteArray &instances);
QByteArray diyKeyTextsPacket(const Corpus &corpus, const QList<bool> &inListing, const QByteArray &textCounts,
                             const QByteArray &lexicon, const QByteArray &instances);

// The DIY text list (`idcorpustexts`, the `sum_` fields, `count_fullwindow`) with, for every
// pair instance sent whose pair the listing has, the pair's scores added to its text's sums and
// one to its count. Pairs: `lex_form1`, `lex_form2`, `pair_id`; instances: `pair_id`, `textid`.
QByteArray diyAverageScoresPacket(const Corpus &corpus, const QList<bool> &inListing, const QByteArray &textList,
                                  const QByteArray &pairs, const QByteArray &instances);

// The ten score slices of the listing's word pairs (`cb_slice` 1 the highest, then `tscore`,
// `mi3score`, `dicescore`, `deltap`, `deltaplr`, `ll`: the lowest score of the slice).
QByteArray scoreRangesPacket(const Corpus &corpus, const QList<bool> &inListing);

// The pairs within 4 words of each sentence of a batch (a word a line, an empty line between
// sentences, numbered from `sentencenum`) that the listing has, with their scores. A follow-on
// batch numbers its words on from where the last batch of `stream` cut the sentence, and leaves
// out the pairs of the lines carried over.
QByteArray sentencePairsPacket(const Corpus &corpus, const QList<bool> &inListing, const QString &stream,
                               int sentencenum, bool isFollowOn, bool moreToFollow, const QString &lines);

// The DIY clusters sent (with `clusterstring`, `cluster_freq`) with `study_per_million`,
// `ref_freq`, `ref_per_million` and `ref_text_count` in the listing (or its category) added.
QByteArray matchedClustersPacket(const Corpus &corpus, const QList<bool> &inListing, int category, int studyTokens,
                                 const QByteArray &clusters);

// The scores of a pair (word 2 within 4 words after word 1) in the listing; all 0 when it has
// none. For tests that check what the server added up.
struct PairScores {
    int together = 0;
    double tscore = 0, mi3score = 0, dicescore = 0, deltap = 0, deltaplr = 0, ll = 0;
};
PairScores pairScores(const Corpus &corpus, const QList<bool> &inListing, const QString &word1, const QString &word2);

} // namespace kvtest
