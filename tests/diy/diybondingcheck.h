#pragma once

// Set bonding worked out line by line, for the tests to check the engine against: each line's
// links are how many other lines share at least t slots with it.

#include "diysetbonding.h"

#include <QSet>
#include <array>
#include <vector>

namespace diychecks {

inline std::vector<kv::diy::DIYBonding> bondingof(const std::vector<std::array<qint32, 8>> &w)
{
    const std::size_t n = w.size();
    auto shared = [&](std::size_t i, std::size_t j, int from, int to) {
        int s = 0;
        for (int k = from; k < to; ++k)
            s += w[i][std::size_t(k)] > 0 && w[i][std::size_t(k)] == w[j][std::size_t(k)];
        return s;
    };
    auto links = [&](std::size_t i, int t, int from, int to) {
        int c = 0;
        for (std::size_t j = 0; j < n; ++j)
            c += j != i && shared(i, j, from, to) >= t;
        return c;
    };
    auto level = [&](int top, int from, int to) {
        int best = top;
        qsizetype most = -1;
        for (int t = top; t >= 1; --t) {
            QSet<int> distinct;
            for (std::size_t i = 0; i < n; ++i)
                distinct.insert(links(i, t, from, to));
            if (distinct.size() > most) {
                most = distinct.size();
                best = t;
            }
        }
        return best;
    };
    const int lb = level(5, 0, 8), ll = level(4, 0, 4), lr = level(4, 4, 8);
    std::vector<kv::diy::DIYBonding> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({links(i, lb, 0, 8), links(i, ll, 0, 4), links(i, lr, 4, 8)});
    return out;
}

} // namespace diychecks
