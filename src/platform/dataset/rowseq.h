#pragma once

// A sequence of row ids in blocks, so that a cursor's view takes an insert or a removal in
// time close to O(log n) (a short block shift and a pass over the block starts) rather than
// moving the whole view, and still reads any position in O(log n).

#include "column.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kv::dataset {

class RowSeq {
public:
    static constexpr std::size_t kBlock = 2048; // rows per block when built; split at twice that

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    RowId at(std::size_t pos) const
    {
        const std::size_t b = blockOf(pos);
        return m_blocks[b][pos - m_starts[b]];
    }
    RowId back() const { return m_blocks.back().back(); }

    void clear()
    {
        m_blocks.clear();
        m_blocks.shrink_to_fit();
        m_starts.clear();
        m_starts.shrink_to_fit();
        m_size = 0;
        m_hint = 0;
    }

    void assign(const std::vector<RowId> &rows)
    {
        clear();
        const std::size_t n = rows.size();
        m_blocks.reserve((n + kBlock - 1) / kBlock);
        m_starts.reserve(m_blocks.capacity());
        for (std::size_t at = 0; at < n; at += kBlock) {
            const std::size_t len = std::min(kBlock, n - at);
            m_starts.push_back(std::uint32_t(at));
            m_blocks.emplace_back(rows.begin() + std::ptrdiff_t(at), rows.begin() + std::ptrdiff_t(at + len));
        }
        m_size = n;
    }

    void insert(std::size_t pos, RowId row)
    {
        if (m_blocks.empty()) {
            m_blocks.emplace_back(1, row);
            m_starts.push_back(0);
            m_size = 1;
            return;
        }
        const std::size_t b = pos >= m_size ? m_blocks.size() - 1 : blockOf(pos);
        auto &blk = m_blocks[b];
        blk.insert(blk.begin() + std::ptrdiff_t(pos - m_starts[b]), row);
        for (std::size_t k = b + 1; k < m_starts.size(); ++k)
            ++m_starts[k];
        ++m_size;
        if (blk.size() >= 2 * kBlock) {
            const std::size_t half = blk.size() / 2;
            std::vector<RowId> upper(blk.begin() + std::ptrdiff_t(half), blk.end());
            blk.resize(half);
            blk.shrink_to_fit();
            m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(b + 1), std::move(upper));
            m_starts.insert(m_starts.begin() + std::ptrdiff_t(b + 1), std::uint32_t(m_starts[b] + half));
        }
    }

    void erase(std::size_t pos)
    {
        const std::size_t b = blockOf(pos);
        auto &blk = m_blocks[b];
        blk.erase(blk.begin() + std::ptrdiff_t(pos - m_starts[b]));
        for (std::size_t k = b + 1; k < m_starts.size(); ++k)
            --m_starts[k];
        --m_size;
        if (blk.empty()) {
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(b));
            m_starts.erase(m_starts.begin() + std::ptrdiff_t(b));
            m_hint = 0;
        }
    }

    // First position whose row is not before the sought place (`before(row)` is false there).
    template <typename Before>
    std::size_t partitionPoint(Before before) const
    {
        std::size_t lo = 0, hi = m_blocks.size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (before(m_blocks[mid].back()))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == m_blocks.size())
            return m_size;
        const auto &blk = m_blocks[lo];
        return m_starts[lo] + std::size_t(std::partition_point(blk.begin(), blk.end(), before) - blk.begin());
    }

    // Linear search, for views whose order cannot be searched.
    std::size_t find(RowId row) const
    {
        for (std::size_t b = 0; b < m_blocks.size(); ++b) {
            const auto it = std::find(m_blocks[b].begin(), m_blocks[b].end(), row);
            if (it != m_blocks[b].end())
                return m_starts[b] + std::size_t(it - m_blocks[b].begin());
        }
        return m_size;
    }

    std::size_t memoryBytes() const
    {
        std::size_t n = m_blocks.capacity() * sizeof(std::vector<RowId>) + m_starts.capacity() * sizeof(std::uint32_t);
        for (const auto &b : m_blocks)
            n += b.capacity() * sizeof(RowId);
        return n;
    }

private:
    std::size_t blockOf(std::size_t pos) const
    {
        // Reading in order stays in one block: try the last one first.
        if (m_hint < m_blocks.size() && pos >= m_starts[m_hint] && pos - m_starts[m_hint] < m_blocks[m_hint].size())
            return m_hint;
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), std::uint32_t(pos));
        m_hint = std::size_t(it - m_starts.begin()) - 1;
        return m_hint;
    }

    std::vector<std::vector<RowId>> m_blocks;
    std::vector<std::uint32_t> m_starts; // position of each block's first row
    std::size_t m_size = 0;
    mutable std::size_t m_hint = 0;
};

} // namespace kv::dataset
