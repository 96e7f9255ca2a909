#pragma once

// The research tools answered from the server's own index: saved word lists and the corpus
// word list. docs/testserver.md describes every table.

#include "corpus.h"
#include "multisearch.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kvtest {

// `inListing` (by text id - 1) narrowed to the texts of one category; 0 keeps every text.
QList<bool> textsOfCategory(const Corpus &corpus, const QList<bool> &inListing, int category);

// The words of a list that the listing holds, as the instruction lines of a concordance request
// for any of them ("idn:ID" lines with "|" between), after `start`; with a category above 0
// the lines are narrowed to its texts ("cat:ID"). Empty when the listing holds none of them.
QString wordListCommand(const Corpus &corpus, const QList<bool> &inListing, const QStringList &words,
                        const QString &start, int category);

// One row per word of the list that the listing holds: `lex_form`, `freq`, `per_million` (of the
// listing's words); most frequent first, then list order.
QByteArray wordFrequencyPacket(const Corpus &corpus, const QList<bool> &inListing, const QStringList &words);

// One row per list: `display_name`, `freq` (its words' frequencies together), `per_million`;
// in the order given.
struct NamedList {
    QString name;
    QStringList words;
};
QByteArray listFrequencyPacket(const Corpus &corpus, const QList<bool> &inListing, const QList<NamedList> &lists);

// The corpus word list: every word form of the listing seen at least `minimum` times, most
// frequent first, then ordinal order, at most `limit` rows (below 0: all): `lex_form`,
// `lex_freq`, `per_million`, `category1`..`category12` (whole per cent of its occurrences),
// `text_range` (whole per cent of the listing's texts holding it), `text_range_note`.
QByteArray corpusWordListPacket(const Corpus &corpus, const QList<bool> &inListing, int limit, int minimum);

// Every occurrence of the list's words in the listing, for the plots.
QList<PlotHit> wordHits(const Corpus &corpus, const QList<bool> &inListing, const QStringList &words);

// The clusters of a listing: runs of 3 to 8 words inside a sentence (`lengthBits` 1 for 3 words
// .. 32 for 8) seen at least twice, in the texts of `categories` (empty: all the listing's).
// Kept apart: rows `category` (its name), `cluster`, `length`, `freq`, `texts`, category by
// category in id order, each most frequent first, then longer, then ordinal order, `limit` rows
// each. Merged: rows `cluster`, `length`, `freq`, `texts`, `categories`, most categories first
// (most frequent first when `byFrequency`), then the other count, then longer, then ordinal
// order, `limit` rows.
QByteArray clustersPacket(const Corpus &corpus, const QList<bool> &inListing, const QList<int> &categories,
                          int lengthBits, int limit, bool merged, bool byFrequency);

// Keyness: the log-likelihood of a count a in a sample of A words against b in a reference of
// B words, negative when the sample's share is the smaller one; its evidence level from
// BIC = ll - ln(A + B): 2 (10 or more), 1 (6), 0 (2), -1 below.
double keynessLogLikelihood(double a, double A, double b, double B);
int keynessLevel(double ll, double A, double B);

// Key words and key two-word units of the sentences marked `inside` (by index into
// Corpus::sentences()) against the rest of the listing: over-use with evidence (level 0 or more),
// highest ll first, then ordinal order, `limit` rows each. Words: `lex_form`, `freq` (inside),
// `lex_freq` (the listing), `insidepermil`, `outsidepermil`, `ll`, then the evidence; units the
// same with `themwu` and `cb_freq`, seen at least twice inside. The evidence is `feature_value`
// Int32 (8 very strong, 4 strong, 2 some). A part not wanted is an empty packet.
std::array<QByteArray, 2> insideKeywordPackets(const Corpus &corpus, const QList<bool> &inListing,
                                               const QList<bool> &inside, int limit, bool words, bool units);

// Cross-corpus keywords: the words (and with `units` the two-word units, seen at least twice)
// of the study listing whose share is not below the reference's, with evidence (level 0 or
// more): `Word` String 255, `Study_Freq` Int32, `Study_Per_Million` Float, `Ref_Freq` Int32,
// `Ref_Per_Million` Float, `LL` Float, `Bayes` String 45 ("Very strong evidence in favour",
// "Strong evidence in favour", "Some evidence in favour"); highest LL first, then ordinal
// order, `limit` rows.
QByteArray crossCorpusKeywordPacket(const Corpus &study, const QList<bool> &studyTexts, const Corpus &reference,
                                    const QList<bool> &referenceTexts, int limit, bool words, bool units);

// Key keywords of a category: a word is key in a text of the category when its share there is
// not below that in the rest of the listing and BIC is above 2; rows for the words key in two
// texts or more: `Keyword` String 45, `Text_Count` Int32, `Proportion` Float (per cent of the
// category's texts); most texts first, then ordinal order, `limit` rows.
QByteArray keyKeywordPacket(const Corpus &corpus, const QList<bool> &inListing, int category, int limit);

// The statistics of a listing: one row per category with texts, in id order, then a total row
// named `totalName` with 100 as its first field (the others 0). docs/testserver.md names the 30
// fields (32 with `mttr`).
constexpr int kStatisticsBlock = 1000; // words of a block of the standardised and moving TTR
QList<QVariantList> statisticsRows(const Corpus &corpus, const QList<bool> &inListing, const QString &totalName,
                                   bool mttr);
QByteArray statisticsPacket(const QList<QVariantList> &rows, bool mttr);

// The texts of a listing in id order: `cb_text_url` (`url` + "/" + title, empty without a url),
// `idcb_corpus_texts`, `cb_category` (its name), `cb_citation` ("title (Category)").
QByteArray textListPacket(const Corpus &corpus, const QList<bool> &inListing, const QString &url);

} // namespace kvtest
