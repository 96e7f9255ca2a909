#pragma once

// The DIY text statistics: per text and for the whole corpus, token and type counts, TTR, STTR
// and the moving-window MTTR, sentence, paragraph, punctuation and number counts, and words by
// length, from the counts the builder stored; only the MTTR is counted here, from the word
// instances.

#include "dataset/dataset.h"

#include <QVariant>
#include <optional>
#include <vector>

namespace kv::diy {

constexpr int kMTTRWindow = 400;

// The moving-average type-token ratio of one text's forms in text order: the mean over every
// window of 400 tokens of its distinct forms / 400; none under 400 tokens.
std::optional<double> diymttr(const std::vector<qint32> &lexids);

// The tables of one corpus that the statistics read.
struct DIYStatisticsCorpus {
    kv::dataset::DataSet *texts = nullptr, *counts = nullptr, *words = nullptr, *instances = nullptr;
};

// The counts table has the extended counts (older files have only textid and subtotal).
bool diyhasextendedcounts(kv::dataset::DataSet &counts);

// The number of columns of the table: 31, 33 with the MTTR, or 4 without the extended counts.
int diystatisticscolumns(bool extended, bool mttr);

// One row per text in the texts table's order, then the total row with `totallabel`; a cell
// is an integer, a number or a text, or invalid where it stays empty.
std::vector<std::vector<QVariant>> diystatisticsrows(const DIYStatisticsCorpus &corpus, bool extended, bool mttr,
                                                     const QString &totallabel);

} // namespace kv::diy
