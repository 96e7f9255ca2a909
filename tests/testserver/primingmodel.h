#pragma once

// The server's reading of the 51 priming features from the feature sets it gives its lines
// (linefeatures.h), and the tables made from it: a corpus's norms (each of its words read as a
// one-word line) and a search term's priming table and summary. docs/testserver.md has the rules.

#include "corpus.h"
#include "linefeatures.h"

#include <QByteArray>
#include <QList>
#include <array>

namespace kvtest {

inline constexpr int kPrimingFeatureCount = 51;
// Features 1..14 belong to the sentence, the rest to the words of the node.
inline constexpr int kLastSentencePrimingFeature = 14;

// The evidence levels of a term's log-likelihood against the norm: the chi-square values of
// one degree of freedom at p = 0.01, 0.001 and 0.0001.
inline constexpr double kPrimingSomeEvidence = 6.63;        // level 2
inline constexpr double kPrimingStrongEvidence = 10.83;     // level 3
inline constexpr double kPrimingVeryStrongEvidence = 15.13; // level 4
int primingEvidenceLevel(double ll);

// What a line record carries for the features: the sentence's position and type sets, then the
// node's first word and its further words col1..col4 (an absent word has -1 in its sets).
struct LinePrimingValues {
    int sentencePosition = 0;
    int sentenceType = 0;
    std::array<WordFeatureSets, 5> words{};
};

// Whether one word in its sentence has feature k (1..51).
bool wordHasPrimingFeature(int k, int sentencePosition, int sentenceType, const WordFeatureSets &word);
// Whether the line has feature k: a word feature only when the node's word and each further
// word up to the first absent one have it.
bool lineHasPrimingFeature(int k, const LinePrimingValues &line);
// Bit k set for every feature k the line has.
quint64 linePrimingFeatures(const LinePrimingValues &line);

// One-word lines by feature, each named by its token (a line's idcb_corpus_words, from 1): [0]
// the lines, [k] those with feature k, as a client counts them from the lines' feature sets.
std::array<int, kPrimingFeatureCount + 1> oneWordLinePrimingCounts(const Corpus &corpus, const QList<int> &tokens);

// Each word of the corpus read as a one-word line: its feature bits by token (the sentences'
// words in corpus order), and where each sentence's first token stands. Worked out once per corpus.
struct CorpusPrimingBits {
    QList<quint64> byToken;
    QList<int> sentenceStart;                                // by sentence index
    QList<std::array<int, kPrimingFeatureCount + 1>> byText; // by text id - 1: [0] words, [k] with k
};
const CorpusPrimingBits &corpusPrimingBits(const Corpus &corpus);

// The words of a listing with each feature: [0] all its words, [k] those with feature k.
using PrimingNorm = std::array<qint64, kPrimingFeatureCount + 1>;
PrimingNorm primingNormOf(const Corpus &corpus, const QList<bool> &inListing);

// The norm table (`feature` "1".."51", `proportion` whole per cent of the words, `freq`), without
// the row of `droppedFeature` when that is 1..51.
QByteArray primingNormPacket(const PrimingNorm &norm, int droppedFeature = 0);

// The term's priming table (`feature_value`, `bayes_value`, `ll`: one row per feature its
// occurrences have, highest ll first, at most `limit` rows) and summary (`f1`..`f51`, whole per
// cent of the occurrences), from each occurrence's feature bits against the listing's norm.
QList<QByteArray> primingTermPackets(const QList<quint64> &occurrences, const PrimingNorm &norm, int limit);

// The words most key for feature k: each word of the listing read as its own priming term (its
// occurrences as one-word lines), kept when their share with k is above the norm's with evidence
// (level 2 or more); its ll is the one its own priming table gives k. Words (`lex_form`) and
// two-word units (`themwu`, both words as one line, seen at least twice with k): `freq` (with k),
// `lex_freq` / `cb_freq` (all), `insidepermil` and `outsidepermil` (per million of the listing's
// words with k and without), `ll`, `bayes` ("Very strong evidence", "Strong evidence", "Some
// evidence"); highest ll first, then ordinal order, `limit` rows each. A part not wanted is an
// empty packet.
std::array<QByteArray, 2> featureKeywordPackets(const Corpus &corpus, const QList<bool> &inListing, int feature,
                                                int limit, bool words, bool units);

} // namespace kvtest
