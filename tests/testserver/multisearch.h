#pragma once

// The multiple search answered from the server's own index: up to five boxes of words, one of
// them the node, found together in a sentence. The server hands the client a command that the
// concordance request reads back (the "ms..." instruction lines), so that both find the same
// hits. docs/testserver.md describes the rules.

#include "corpus.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace kvtest {

// Words of another box stand at most this many words from the node.
constexpr int kMultiSearchReach = 4;
// A box whose wildcards match more word forms than this is refused.
constexpr int kMultiSearchWildcardForms = 50;

struct MultiSearch {
    int nodeBox = 1;                   // 1..5
    std::array<QList<int>, 5> boxes{}; // word ids by box number - 1; an empty box holds none
    QList<int> excluded;               // a sentence holding any of them gives no hit
    bool ordered = false;              // the boxes stand in box order
    bool noGaps = false;               // the boxes' words stand side by side
};

struct MultiHit {
    int sentence = 0;     // index into Corpus::sentences()
    QList<int> positions; // from 0 in the sentence: the node, then the other non-empty boxes in box order
};

// Every hit in the listing's texts (`inListing` by text id - 1), in text, sentence and node
// position order: one per place of a node word where every other non-empty box has a word
// within reach (the nearest such one, the left one first on equal distance).
QList<MultiHit> findMultiHits(const Corpus &corpus, const QList<bool> &inListing, const MultiSearch &search);

// The instruction lines that stand for the search in a concordance request, joined by LF CR.
QString multiSearchInstructions(const MultiSearch &search);
// Reads one such line into `search`: false when the line is none of them. Raises
// ConcordanceError for one that does not read.
bool readMultiSearchLine(const QString &line, MultiSearch &search);

// What the client sends: the boxes as words with CR LF between.
struct MultiSearchQuery {
    int nodeBox = 1;
    QString nodes;
    std::array<QString, 4> others{}; // thecol1s .. thecol4s: the other boxes in box order
    QString excluded;
    QString commandWithLimits; // the concordance instructions the command starts with
    bool wildcards = false;
    bool ordered = false;
    bool noGaps = false;
    bool overrideOptimisation = false;
};

struct MultiSearchPlan {
    MultiSearch search;
    int problemBoxes = 0;  // bit b - 1: box b has no word in the listing
    int wildcardBoxes = 0; // bit b - 1: box b's wildcards match too many forms
    int changeNodeTo = 1;  // 1, or 2..5: make that other box (in order) the node
    QString command;       // empty when the search is refused or advised against
};

// Raises ConcordanceError for a node box outside 1..5.
MultiSearchPlan planMultiSearch(const Corpus &corpus, const QList<bool> &inListing, const MultiSearchQuery &query);

// The frequency table of the hits' patterns: `pattern` (the hit's words in sentence order),
// `freq`, `per_million` of the listing's words; most frequent first, then ordinal order.
QByteArray patternFrequencyPacket(const Corpus &corpus, const QList<bool> &inListing, const QList<MultiHit> &hits);

// The two tables of a dispersion plot: one row per hit (`cb_corpus_text`, `cb_word_number` from
// 0 in the text, `citationfield`) and one per text of the listing (`idcb_corpus_texts`,
// `cb_max_word_number`). With a plot limit above 0 only the listing's first that many texts
// take part.
struct PlotHit {
    int sentence = 0;
    int position = 0; // from 0 in the sentence
};
std::array<QByteArray, 2> plotPackets(const Corpus &corpus, const QList<bool> &inListing, const QList<PlotHit> &hits,
                                      int plotLimit);

// The citation of a text in the line table: "title (Category)".
QString citationOf(const Corpus &corpus, int textId);

} // namespace kvtest
