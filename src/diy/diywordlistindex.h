#pragma once

// The DIY word list's forms in a key order without regard to case, so that the word typed into
// the single box is found by a key search rather than a pass over the list. Kept while the list
// shows the same rows in the same order.

#include "dataset/dataset.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv::diy {

class DIYWordListIndex {
public:
    // The forms of `field` over the rows `list` shows now, in its order.
    DIYWordListIndex(kv::dataset::DataSet &list, const QString &field);

    // Whether `list` still shows the rows this index was made from, in the same order.
    bool current(const kv::dataset::DataSet &list) const;

    // The row (0-based, in the list's order) of the first form equal to `text` without regard to
    // case, else of the first form that begins with it (an empty text: the first row); -1 when
    // there is none.
    int find(const QString &text) const;

private:
    struct Entry {
        QString folded;
        int row;
    };
    std::vector<Entry> m_sorted; // by folded form, then row
    std::vector<int> m_tree;     // the smallest row over ranges of m_sorted
    int minrow(std::size_t from, std::size_t to) const;

    std::weak_ptr<const kv::dataset::TableStore> m_store; // the list's rows, while they live
    std::uint64_t m_rowsVersion = 0;
    std::vector<std::uint64_t> m_columnVersions;
    QString m_index, m_indexFields, m_filter;
    bool m_filtered = false;
    int m_rows = 0;
};

// The form as the box's search compares it: every character case-folded.
QString foldforsearch(const QString &text);

} // namespace kv::diy
