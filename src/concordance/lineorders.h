#pragma once

// The sort orders of the line tables: the named indexes, the items of the ranking boxes that
// select them, the key word of the alphabetical orders, and the numbering of the lines.

#include <QString>

#include <array>

namespace kv::dataset {
class DataSet;
}

namespace kv::concordance {

// A named index of the line tables: key fields in order, and those of them sorted descending.
struct LineOrder {
    const char *name;
    const char *fields;
    const char *descending;
};
const std::array<LineOrder, 18> &lineorders();

// Defines every named order on a line table (open or not).
void addlineorderindexes(kv::dataset::DataSet &lines);

// An item of side A's ranking box: its caption and its hint, the name of the index it selects.
// The alphabetical items carry their key word (1 to 4) in their Tag; the others carry 0.
struct RankingItem {
    const char *caption;
    const char *hint;
};
const std::array<RankingItem, 12> &rankingitems();
constexpr int kAlphabeticalLeftItem = 10; // side A's box; side B's box has its items one further on
constexpr int kAlphabeticalRightItem = 11;
constexpr int kDefaultRankingItem = 2; // "Collocations"

// The key word after `keyword`: 1, 2, 3, 4, then 1 again.
int nextkeyword(int keyword);
// "Alphabetical L3", "Alphabetical R1", ...: the caption and index name of an alphabetical item.
QString alphabeticalname(bool rightside, int keyword);

// Side A's item and key word that a caption names ("Collocations", "Alphabetical R3");
// item -1 when no item has that caption.
struct RankingChoice {
    int item = -1;
    int keyword = 0;
};
RankingChoice rankingchoice(const QString &caption);

// `rowid` := 1, 2, 3, ... over the rows the table shows, in its current order; the table is
// left on its first row. The controls do not follow the table meanwhile.
void renumberlines(kv::dataset::DataSet &lines);

// Gives the table the named index and, when it is open, renumbers its lines.
void applylineorder(kv::dataset::DataSet &lines, const QString &indexname);

} // namespace kv::concordance
