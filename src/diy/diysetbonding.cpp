/*
 * Compares every pair of lines slot by slot and turns the number of shared tokens into link counts
 * per line. diysetbonding fills a Links for each line first; only then can bestlevel choose one
 * level for each of left, right and both, which holds for the whole run so that the lines' numbers
 * stay comparable. The summary functions are independent of this and never look at the slots.
 */
#include "diysetbonding.h"

#include "diycollocations.h"

#include <QSet>
#include <algorithm>

namespace kv::diy {

namespace {

// Entry t - 1 counts the other lines that share at least t tokens with this one, so values never
// rise along an array. both stops at 5, so a pair sharing 5 slots and a pair sharing 8 count
// alike.
struct Links {
    std::array<qint32, 4> left{}, right{};
    std::array<qint32, 5> both{};
};

// The level (1-based) whose counter takes the most distinct values over the lines, ties to the
// higher level.
template <std::size_t L> std::size_t bestlevel(const std::vector<Links> &links, std::array<qint32, L> Links::*member)
{
    std::size_t best = L;
    qsizetype bestcount = -1;
    for (std::size_t level = L; level >= 1; --level) {
        QSet<qint32> values;
        for (const Links &l : links)
            values.insert((l.*member)[level - 1]);
        if (values.size() > bestcount) {
            bestcount = values.size();
            best = level;
        }
    }
    return best;
}

} // namespace

std::vector<DIYBonding> diysetbonding(std::span<const std::array<qint32, 8>> windows, const std::function<void()> &tick)
{
    const std::size_t n = windows.size();
    std::vector<Links> links(n);
    qint64 pairs = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            int S = 0, U = 0;
            for (std::size_t k = 0; k < 8; ++k)
                if (windows[i][k] > 0 && windows[i][k] == windows[j][k])
                    ++(k < 4 ? S : U);
            // A pair is visited once and credited to both its lines. With S = 2 and U = 1, left
            // gains at levels 1 and 2, right at level 1, and both at levels 1 to 3.
            for (Links *l : {&links[i], &links[j]}) {
                for (int t = 1; t <= 4; ++t) {
                    l->left[std::size_t(t - 1)] += S >= t;
                    l->right[std::size_t(t - 1)] += U >= t;
                }
                for (int t = 1; t <= 5; ++t)
                    l->both[std::size_t(t - 1)] += S + U >= t;
            }
            if (++pairs % 1000 == 0 && tick)
                tick();
        }
    const std::size_t both = bestlevel(links, &Links::both), left = bestlevel(links, &Links::left),
                      right = bestlevel(links, &Links::right);
    std::vector<DIYBonding> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = {links[i].both[both - 1], links[i].left[left - 1], links[i].right[right - 1]};
    return out;
}

QString diytextrangenote(qsizetype texts)
{
    if (texts <= 1)
        return QStringLiteral("1 text");
    if (texts == 2)
        return QStringLiteral("2 texts");
    if (texts <= 5)
        return QStringLiteral("3-5 texts");
    if (texts <= 10)
        return QStringLiteral("6-10 texts");
    return QStringLiteral("More than 10 texts");
}

DIYSearchTermSummary diysearchtermsummary(const QStringList &categories, std::span<const qint32> textids,
                                          const std::array<QString, 12> &names, qint64 textcount)
{
    DIYSearchTermSummary s;
    const qsizetype rows = categories.size();
    s.cb_freq = qint32(rows);
    std::array<qint64, 12> counters{};
    for (const QString &c : categories) {
        const auto it = std::find(names.cbegin(), names.cend(), c);
        ++counters[it == names.cend() ? 11 : std::size_t(it - names.cbegin())];
    }
    // A set, because several lines from one text must count that text once.
    const QSet<qint32> texts(textids.begin(), textids.end());
    // Each share is rounded on its own, so the twelve need not add up to 100: three lines in three
    // categories give 33 each.
    if (rows > 0)
        for (std::size_t k = 0; k < 12; ++k)
            s.category[k] = qint32(roundhalfeven(double(counters[k]) * 100 / double(rows)));
    if (textcount > 0)
        s.text_range = qint32(roundhalfeven(double(texts.size()) * 100 / double(textcount)));
    s.text_range_note = diytextrangenote(texts.size());
    return s;
}

} // namespace kv::diy
