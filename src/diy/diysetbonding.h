#pragma once

// What a local line run adds in place of the server's measures: how strongly each line of a node
// shares its collocates with the node's other lines (set bonding), and the search term's summary
// row over the text categories and the texts.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <span>
#include <vector>

namespace kv::diy {

// Set bonding is only computed for runs with at most this many candidates.
constexpr qint64 kDIYSetBondingLimit = 500;

struct DIYBonding {
    qint32 both = 0, left = 0, right = 0;
    bool operator==(const DIYBonding &) const = default;
};

// Each line's links to the others at the level that tells the lines apart best. windows are
// the lines' slots L4..R4 (0 = no token, never shared); tick runs every 1,000 pairs.
std::vector<DIYBonding> diysetbonding(std::span<const std::array<qint32, 8>> windows,
                                      const std::function<void()> &tick = {});

struct DIYSearchTermSummary {
    qint32 cb_freq = 0;
    std::array<qint32, 12> category{}; // percent of the lines
    qint32 text_range = 0;             // percent of the corpus's texts
    QString text_range_note;
};

// "1 text", "2 texts", "3-5 texts", "6-10 texts", "More than 10 texts".
QString diytextrangenote(qsizetype texts);

// The summary of the lines' categories (a category matching none of the twelve names counts under
// the twelfth) and texts, over a corpus of textcount texts.
DIYSearchTermSummary diysearchtermsummary(const QStringList &categories, std::span<const qint32> textids,
                                          const std::array<QString, 12> &names, qint64 textcount);

} // namespace kv::diy
