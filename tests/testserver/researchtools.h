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

} // namespace kvtest
