#pragma once

// The category shares of a search term: which text categories hold most of its hits, and in
// which it does not occur at all. Feeds the category bars of the Associates page.

#include <QString>

#include <array>
#include <functional>

namespace kv::search {

struct CategoryRanking {
    QString emptylist; // the names of the categories with no hits, each followed by CR LF
    QString secondname;
    int secondvalue = 0;
    int secondindex = -1; // 0..11, -1 when there is no second category
    QString topname;
    int topvalue = 0;
    int topindex = -1; // 0..11, -1 when every value is 0
};

// Ranks the twelve values of categories 1..12 (values[i] belongs to category i + 1). Of equal
// values the earlier category ranks higher. categoryname gives the name of a category id
// (1..12); categories without a name are left out of the empty list.
CategoryRanking rankcategorycounts(const std::array<int, 12> &values,
                                   const std::function<QString(int id)> &categoryname);

// Corpora whose schema has "s" as its first or second letter ("db:s...", "db:?s...") deliver
// at most 200 lines per request and take no line limit.
bool isspecialcorpusdb(const QString &db);

} // namespace kv::search
