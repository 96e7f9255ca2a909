/*
 * One pass over the twelve counts keeps the two highest places and gathers the names of the zero
 * ones, and a place is reported only when its count is not 0. A small test on the corpus name
 * stands beside it.
 */
#include "categoryranking.h"

namespace kv::search {

CategoryRanking rankcategorycounts(const std::array<int, 12> &values,
                                   const std::function<QString(int id)> &categoryname)
{
    CategoryRanking r;
    const QString crlf = QStringLiteral("\r\n");
    auto listempty = [&](int index) {
        const QString name = categoryname(index + 1);
        if (!name.isEmpty())
            r.emptylist += name + crlf;
    };

    if (values[0] == 0)
        listempty(0);
    // Strict comparisons: a later category must beat an earlier one to pass it.
    std::size_t top = 0, second = 1;
    // With {5, 9, 9, 0, ...} index 1 takes the top and pushes 0 to second, then index 2 passes 0
    // for second.
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (values[i] == 0) {
            listempty(int(i));
        } else if (values[top] < values[i]) {
            second = top;
            top = i;
        } else if (values[second] < values[i]) {
            second = i;
        }
    }

    if (values[top] != 0) {
        r.topindex = int(top);
        r.topvalue = values[top];
        r.topname = categoryname(int(top) + 1);
    }
    if (values[second] != 0) {
        r.secondindex = int(second);
        r.secondvalue = values[second];
        r.secondname = categoryname(int(second) + 1);
    }
    return r;
}

bool isspecialcorpusdb(const QString &db)
{
    // The size test must come first, as at(4) needs five characters; "db:s" alone gives false.
    return db.size() >= 5 && (db.at(3) == u's' || db.at(4) == u's');
}

} // namespace kv::search
