#include "diywordlistindex.h"

#include "dataset/tablestore.h"

#include <algorithm>
#include <climits>

namespace kv::diy {

using kv::dataset::DataSet;

QString foldforsearch(const QString &text)
{
    // Code point by code point, as the case-insensitive compare of the strings folds them.
    const QList<uint> points = text.toUcs4();
    QString out;
    out.reserve(text.size());
    for (const uint p : points) {
        const char32_t f = QChar::toCaseFolded(char32_t(p));
        if (QChar::requiresSurrogates(f)) {
            out += QChar(QChar::highSurrogate(f));
            out += QChar(QChar::lowSurrogate(f));
        } else {
            out += QChar(char16_t(f));
        }
    }
    return out;
}

DIYWordListIndex::DIYWordListIndex(DataSet &list, const QString &field)
{
    if (!list.isOpen())
        return;
    const kv::dataset::TableStore &s = *list.store();
    m_store = list.sharedStore();
    m_rowsVersion = s.rowsVersion;
    m_columnVersions = s.columnVersion;
    m_index = list.indexName();
    m_indexFields = list.indexFieldNames();
    m_filter = list.filter();
    m_filtered = list.filtered();
    m_rows = list.recordCount();
    const int f = list.fieldByName(field).index();
    m_sorted.reserve(std::size_t(m_rows));
    for (int row = 0; row < m_rows; ++row)
        m_sorted.push_back({foldforsearch(list.valueAt(row, f).toString()), row});
    std::sort(m_sorted.begin(), m_sorted.end(), [](const Entry &a, const Entry &b) {
        const int c = a.folded.compare(b.folded);
        return c < 0 || (c == 0 && a.row < b.row);
    });
    // A segment tree over the sorted order: a prefix's forms stand together there, but the
    // list's first of them may be anywhere among them.
    const std::size_t n = m_sorted.size();
    m_tree.assign(2 * n, INT_MAX);
    for (std::size_t i = 0; i < n; ++i)
        m_tree[n + i] = m_sorted[i].row;
    for (std::size_t i = n; i-- > 1;)
        m_tree[i] = std::min(m_tree[2 * i], m_tree[2 * i + 1]);
}

bool DIYWordListIndex::current(const DataSet &list) const
{
    if (!list.isOpen())
        return false;
    const kv::dataset::TableStore &s = *list.store();
    return &s == m_store.lock().get() && s.rowsVersion == m_rowsVersion && s.columnVersion == m_columnVersions &&
           list.indexName() == m_index && list.indexFieldNames() == m_indexFields && list.filter() == m_filter &&
           list.filtered() == m_filtered && list.recordCount() == m_rows;
}

int DIYWordListIndex::minrow(std::size_t from, std::size_t to) const
{
    int best = INT_MAX;
    const std::size_t n = m_sorted.size();
    for (std::size_t l = from + n, r = to + n; l < r; l /= 2, r /= 2) {
        if (l & 1)
            best = std::min(best, m_tree[l++]);
        if (r & 1)
            best = std::min(best, m_tree[--r]);
    }
    return best;
}

int DIYWordListIndex::find(const QString &text) const
{
    // Every form begins with an empty text: the list's first row.
    if (m_sorted.empty())
        return -1;
    const QString key = foldforsearch(text);
    const auto first = std::lower_bound(m_sorted.cbegin(), m_sorted.cend(), key,
                                        [](const Entry &e, const QString &k) { return e.folded.compare(k) < 0; });
    if (first == m_sorted.cend() || !first->folded.startsWith(key))
        return -1;
    // The equal forms come first, the first of them in the list's order first of all.
    if (first->folded == key)
        return first->row;
    const auto last =
        std::partition_point(first, m_sorted.cend(), [&key](const Entry &e) { return e.folded.startsWith(key); });
    return minrow(std::size_t(first - m_sorted.cbegin()), std::size_t(last - m_sorted.cbegin()));
}

} // namespace kv::diy
