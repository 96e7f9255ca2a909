#pragma once

// A sequence of row ids in blocks, so that a cursor's view takes an insert or a removal in
// time close to O(log n) (a short block shift and a pass over the starts of a few blocks and of
// their groups) rather than moving the whole view, and still reads any position in O(log n).

#include "column.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory_resource>
#include <new>
#include <utility>
#include <vector>

namespace kv::dataset {

// Memory for the blocks of views: chunks of 2 MB and more on huge pages, so that a search
// over a large view does not miss the address cache at every block it touches.
class HugeChunks final : public std::pmr::memory_resource {
    static constexpr std::size_t kHuge = std::size_t(2) << 20;
    void *do_allocate(std::size_t bytes, std::size_t align) override
    {
        if (bytes < kHuge)
            return ::operator new(bytes, std::align_val_t(align));
        void *p = std::aligned_alloc(kHuge, (bytes + kHuge - 1) / kHuge * kHuge);
        if (!p)
            throw std::bad_alloc();
        adviseHugePages(p, bytes);
        return p;
    }
    void do_deallocate(void *p, std::size_t bytes, std::size_t align) override
    {
        if (bytes < kHuge)
            ::operator delete(p, std::align_val_t(align)); // unsized: clang leaves sized deallocation off
        else
            std::free(p);
    }
    bool do_is_equal(const std::pmr::memory_resource &o) const noexcept override { return this == &o; }

public:
    static HugeChunks &instance()
    {
        static HugeChunks chunks;
        return chunks;
    }
};

// Plain values in one piece from a pool, with free room at both ends: a value put in or taken
// out moves the shorter side of the run rather than always its tail. Small, as a view keeps one
// per block: the owner passes the pool and gives the piece back (or drops the pool).
template <typename T> class Run {
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return m_cap; }
    // Where the values start in the room, and the room itself.
    std::size_t head() const { return m_head; }
    const T *room() const { return m_base; }
    T *data() { return m_base + m_head; }
    const T *data() const { return m_base + m_head; }
    const T *begin() const { return data(); }
    const T *end() const { return data() + m_size; }
    T &operator[](std::size_t i) { return data()[i]; }
    const T &operator[](std::size_t i) const { return data()[i]; }
    const T &front() const { return data()[0]; }
    const T &back() const { return data()[m_size - 1]; }

    // `n` values (copied from `from` unless null) in room for `cap`, `head` of it before them.
    void assign(std::pmr::memory_resource *mr, const T *from, std::size_t n, std::size_t cap, std::size_t head)
    {
        T *p = static_cast<T *>(mr->allocate(cap * sizeof(T), alignof(T)));
        if (from)
            std::memcpy(p + head, from, n * sizeof(T));
        release(mr);
        m_base = p;
        m_head = std::uint32_t(head);
        m_size = std::uint32_t(n);
        m_cap = std::uint32_t(cap);
    }
    void release(std::pmr::memory_resource *mr)
    {
        if (m_base)
            mr->deallocate(m_base, m_cap * sizeof(T), alignof(T));
        m_base = nullptr;
    }
    void shrink(std::size_t n) { m_size = std::uint32_t(n); }

    void insert(std::pmr::memory_resource *mr, std::size_t at, T v)
    {
        if (m_head == 0 && m_size == m_cap) {
            const std::size_t cap = std::max<std::size_t>(2 * m_cap, 4);
            assign(mr, data(), m_size, cap, (cap - m_size) / 2);
        }
        if (m_head > 0 && (2 * at < m_size || m_head + m_size == m_cap)) {
            --m_head;
            std::memmove(data(), data() + 1, at * sizeof(T));
        } else {
            std::memmove(data() + at + 1, data() + at, (m_size - at) * sizeof(T));
        }
        data()[at] = v;
        ++m_size;
    }
    void erase(std::size_t at)
    {
        if (2 * at < m_size) {
            std::memmove(data() + 1, data(), at * sizeof(T));
            ++m_head;
        } else {
            std::memmove(data() + at, data() + at + 1, (m_size - at - 1) * sizeof(T));
        }
        --m_size;
    }

private:
    T *m_base = nullptr;
    std::uint32_t m_head = 0;
    std::uint32_t m_size = 0;
    std::uint32_t m_cap = 0;
};

class RowSeq {
    using Rows = Run<RowId>;
    using Images = Run<std::uint64_t>;
    using Samples = std::pmr::vector<std::uint64_t>;

public:
    RowSeq() = default;
    RowSeq(const RowSeq &) = delete;
    RowSeq &operator=(const RowSeq &) = delete;

    static constexpr std::size_t kBlock = 512;        // rows per block when built; split at twice that
    static constexpr std::size_t kSample = 16;        // every kSample-th image is kept apart
    static constexpr std::size_t kSlack = kBlock / 8; // room left in each block when cut
    static constexpr std::size_t kGroup = 64;         // blocks whose starts are kept together

    // An optional image of a row's key: 64 bits that order rows as the view does, ties by row
    // id. Each block keeps its rows' images beside them and the image of its first row in one
    // small array, so that a search reads no row values at all.
    using ImageFn = std::uint64_t (*)(const void *context, RowId row);
    void setImage(ImageFn fn, const void *context)
    {
        if (fn)
            unflatten();
        m_imageFn = fn;
        m_imageContext = context;
        refence();
    }
    bool hasImage() const { return m_imageFn != nullptr; }
    // How rows with equal images are ordered: by row id unless told otherwise.
    using TieFn = bool (*)(const void *context, RowId a, RowId b);
    void setTies(TieFn fn, const void *context)
    {
        m_tieFn = fn;
        m_tieContext = context;
    }
    std::uint64_t image(RowId row) const { return m_imageFn(m_imageContext, row); }
    std::uint64_t imageAt(std::size_t pos) const
    {
        const std::size_t b = blockOf(pos);
        return m_images[b][pos - start(b)];
    }

    enum class Seek { RowAtOrAfter, KeyAtOrAfter, KeyAfter };
    // With an image: first position not before `img` (and, for RowAtOrAfter, the row `row`,
    // which is taken to stand at `img` whatever its fields now hold).
    std::size_t seek(std::uint64_t img, RowId row, Seek how) const
    {
        switch (how) {
        case Seek::RowAtOrAfter:
            return seekAs<Seek::RowAtOrAfter>(img, row);
        case Seek::KeyAtOrAfter:
            return seekAs<Seek::KeyAtOrAfter>(img, row);
        case Seek::KeyAfter:
            return seekAs<Seek::KeyAfter>(img, row);
        }
        return 0;
    }

    std::size_t size() const { return m_flat ? m_rows.size() : m_size; }
    // Changes with every insert, removal or rebuild.
    std::uint64_t generation() const { return m_generation; }
    bool empty() const { return size() == 0; }

    RowId at(std::size_t pos) const
    {
        if (m_flat)
            return m_rows[pos];
        const std::size_t b = blockOf(pos);
        return m_blocks[b][pos - start(b)];
    }
    RowId back() const { return m_flat ? m_rows.back() : m_blocks.back().back(); }

    void clear()
    {
        m_blocks.clear();
        m_blocks.shrink_to_fit();
        m_starts.clear();
        m_starts.shrink_to_fit();
        m_groupStarts.clear();
        m_groupStarts.shrink_to_fit();
        m_fence.clear();
        m_fence.shrink_to_fit();
        m_fenceRow.clear();
        m_fenceRow.shrink_to_fit();
        m_images.clear(); // their memory goes with the pool's
        m_images.shrink_to_fit();
        m_samples.clear();
        m_samples.shrink_to_fit();
        m_pool.release();
        m_rows.clear();
        m_rows.shrink_to_fit();
        m_flat = false;
        m_size = 0;
        m_hint = 0;
        m_generation = nextGeneration();
    }

    // Takes the rows as one flat run, cut into blocks when first changed (or at once when keys
    // are imaged): a view that is only read costs no more than the vector it was built in.
    void assign(std::vector<RowId> rows)
    {
        clear();
        if (!m_imageFn) {
            m_rows = std::move(rows);
            m_flat = true;
            return;
        }
        cut(rows);
    }

    void insert(std::size_t pos, RowId row)
    {
        unflatten();
        insertCut(pos, row, m_imageFn ? image(row) : 0);
    }
    // The same, with the row's image already at hand.
    void insert(std::size_t pos, RowId row, std::uint64_t img)
    {
        unflatten();
        insertCut(pos, row, img);
    }

    void erase(std::size_t pos)
    {
        unflatten();
        eraseCut(pos);
    }

private:
    bool tieBefore(RowId a, RowId b) const { return m_tieFn ? m_tieFn(m_tieContext, a, b) : a < b; }

    template <Seek how> bool seekBefore(std::uint64_t i, RowId r, std::uint64_t img, RowId row) const
    {
        if constexpr (how == Seek::RowAtOrAfter)
            return r != row && (i < img || (i == img && tieBefore(r, row)));
        else if constexpr (how == Seek::KeyAtOrAfter)
            return i < img;
        else
            return i <= img;
    }

    template <Seek how> std::size_t seekAs(std::uint64_t img, RowId row) const
    {
        const std::uint64_t *fence = m_fence.data();
        const RowId *fenceRow = m_fenceRow.data();
        std::size_t n = m_blocks.size();
        if (n == 0 || !seekBefore<how>(fence[0], fenceRow[0], img, row))
            return 0;
        // Branchless, both next probes fetched while the current one is compared: the probes
        // stay in the pipeline rather than waiting on mispredicted jumps.
        std::size_t lo = 0; // fence[lo] is before the sought place
        while (n > 1) {
            const std::size_t half = n / 2;
            __builtin_prefetch(fence + lo + half / 2);
            __builtin_prefetch(fence + lo + half + half / 2);
            lo = seekBefore<how>(fence[lo + half], fenceRow[lo + half], img, row) ? lo + half : lo;
            n -= half;
        }
        const std::size_t b = lo;
        m_hint = b; // the position found is read next
        // The block's parts are fetched together rather than one after the other.
        __builtin_prefetch(&m_blocks[b]);
        __builtin_prefetch(&m_images[b]);
        __builtin_prefetch(&m_starts[b]);
        __builtin_prefetch(&m_groupStarts[b / kGroup]);
        const Samples &samples = m_samples[b];
        const RowId *blk = m_blocks[b].data();
        const std::size_t blkSize = m_blocks[b].size();
        const Images &images = m_images[b];
        const std::uint64_t *imgs = images.data();
        if constexpr (how == Seek::RowAtOrAfter) {
            // A row is sought to be put in or taken out: either moves one side of the block,
            // starting at its last row or at its first.
            __builtin_prefetch(blk + blkSize - 1, 1);
            __builtin_prefetch(imgs + blkSize - 1, 1);
            __builtin_prefetch(blk, 1);
            __builtin_prefetch(imgs, 1);
        }
        // The row id decides only between equal images, which are rare.
        const auto before = [&](std::uint64_t i, std::size_t k) {
            if constexpr (how == Seek::RowAtOrAfter) {
                if (i == img) [[unlikely]]
                    return blk[k] != row && tieBefore(blk[k], row);
            }
            return seekBefore<how>(i, RowId(0xFFFFFFFFu), img, row);
        };
        // The samples of the block, a few cache lines fetched at once, narrow the search to
        // kSample images; the block's first image is before the sought place. They are searched
        // before the block's head is known: the head decides only between equal images.
        const std::uint64_t *sample = samples.data();
        n = samples.size();
        for (std::size_t i = 0; i < n; i += 8)
            __builtin_prefetch(sample + i);
        __builtin_prefetch(sample + n - 1);
        const std::size_t head = images.head();
        const std::size_t first = head / kSample;
        std::size_t j = 0; // sample[j] is before
        while (n > 1) {
            const std::size_t half = n / 2;
            j = before(sample[j + half], (first + j + half) * kSample - head) ? j + half : j;
            n -= half;
        }
        std::size_t a = std::max((first + j) * kSample, head) + 1 - head;
        const std::size_t end = std::min((first + j + 1) * kSample - head, blkSize);
        // The row found is read next: fetched beside its images.
        __builtin_prefetch(imgs + a);
        __builtin_prefetch(imgs + end - 1);
        __builtin_prefetch(blk + a);
        __builtin_prefetch(blk + end - 1);
        while (a < end && before(imgs[a], a))
            ++a;
        return start(b) + a;
    }

    // First i below n whose row (rowAt(i)) is not before the sought place, or n. Halves the span
    // without a jump on the outcome; `touch(i)` asks for what rowAt(i) reads.
    template <typename RowAt, typename Touch, typename Before, typename Fetch>
    static std::size_t ahead(std::size_t n, RowAt rowAt, Touch touch, Before before, Fetch fetch)
    {
        if (n == 0)
            return 0;
        std::size_t base = 0; // every place before base is before the sought one
        while (n > 1) {
            const std::size_t half = n / 2, next = n - half, nextHalf = next / 2;
            if (next > 1) {
                const std::size_t after = (next - nextHalf) / 2;
                touch(base + after);
                touch(base + nextHalf + after);
                touch(base + half + after);
                touch(base + half + nextHalf + after);
                fetch(rowAt(base + nextHalf));
                fetch(rowAt(base + half + nextHalf));
            }
            base = before(rowAt(base + half)) ? base + half : base;
            n = next;
        }
        return base + (before(rowAt(base)) ? 1 : 0);
    }

    void unflatten()
    {
        if (!m_flat)
            return;
        std::vector<RowId> rows;
        rows.swap(m_rows);
        m_flat = false;
        cut(rows);
    }

    void cut(const std::vector<RowId> &rows)
    {
        const std::size_t n = rows.size();
        m_blocks.reserve((n + kBlock - 1) / kBlock);
        for (std::size_t at = 0; at < n; at += kBlock) {
            const std::size_t len = std::min(kBlock, n - at);
            // Room for a few inserts, so that the first insert into each block does not move it.
            m_blocks.emplace_back().assign(&m_pool, rows.data() + at, len, len + kSlack, kSlack / 2);
        }
        m_size = n;
        m_generation = nextGeneration();
        restart(0);
        refence();
    }

    void insertCut(std::size_t pos, RowId row, std::uint64_t img)
    {
        m_generation = nextGeneration();
        if (m_blocks.empty()) {
            m_blocks.emplace_back().assign(&m_pool, &row, 1, kSlack, kSlack / 2);
            m_size = 1;
            restart(0);
            refence();
            return;
        }
        const std::size_t b = pos >= m_size ? m_blocks.size() - 1 : blockOf(pos);
        auto &blk = m_blocks[b];
        const std::size_t at = pos - start(b);
        blk.insert(&m_pool, at, row);
        if (m_imageFn) {
            const std::size_t head = m_images[b].head(), cap = m_images[b].capacity();
            m_images[b].insert(&m_pool, at, img);
            resampleAfter(b, at, head, cap);
        }
        ++m_size;
        if (at == 0)
            fence(b);
        if (blk.size() < 2 * kBlock) {
            shiftStarts(b, 1);
        } else {
            const std::size_t half = blk.size() / 2;
            // Both halves keep room to grow without moving.
            const std::size_t rest = blk.size() - half;
            Rows upper;
            upper.assign(&m_pool, blk.data() + half, rest, 2 * kBlock, (2 * kBlock - rest) / 2);
            blk.shrink(half);
            m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(b + 1), std::move(upper));
            restart(b);
            if (m_imageFn) {
                auto &imgs = m_images[b];
                Images upperImages;
                upperImages.assign(&m_pool, imgs.data() + half, rest, 2 * kBlock, (2 * kBlock - rest) / 2);
                imgs.shrink(half);
                m_images.insert(m_images.begin() + std::ptrdiff_t(b + 1), std::move(upperImages));
                m_samples.insert(m_samples.begin() + std::ptrdiff_t(b + 1), Samples(&m_pool));
                m_fence.insert(m_fence.begin() + std::ptrdiff_t(b + 1), 0);
                m_fenceRow.insert(m_fenceRow.begin() + std::ptrdiff_t(b + 1), 0);
                fence(b + 1);
                resample(b);
                resample(b + 1);
            }
        }
    }

    void eraseCut(std::size_t pos)
    {
        m_generation = nextGeneration();
        const std::size_t b = blockOf(pos);
        auto &blk = m_blocks[b];
        const std::size_t at = pos - start(b);
        blk.erase(at);
        if (m_imageFn) {
            const std::size_t head = m_images[b].head(), cap = m_images[b].capacity();
            m_images[b].erase(at);
            resampleAfter(b, at, head, cap);
        }
        --m_size;
        if (blk.empty()) {
            blk.release(&m_pool);
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(b));
            restart(b);
            if (m_imageFn) {
                m_images[b].release(&m_pool);
                m_images.erase(m_images.begin() + std::ptrdiff_t(b));
                m_samples.erase(m_samples.begin() + std::ptrdiff_t(b));
                m_fence.erase(m_fence.begin() + std::ptrdiff_t(b));
                m_fenceRow.erase(m_fenceRow.begin() + std::ptrdiff_t(b));
            }
            m_hint = 0;
        } else {
            shiftStarts(b, std::uint32_t(-1));
            if (at == 0)
                fence(b);
        }
    }

public:
    // First position whose row is not before the sought place (`before(row)` is false there).
    template <typename Before> std::size_t partitionPoint(Before before) const
    {
        if (m_flat)
            return std::size_t(std::partition_point(m_rows.begin(), m_rows.end(), before) - m_rows.begin());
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
        return start(lo) + std::size_t(std::partition_point(blk.begin(), blk.end(), before) - blk.begin());
    }

    // The same for a key search over many rows, where each step waits on memory twice: for the
    // row at the place it probes, then for that row's values. The places the step after next may
    // probe are fetched ahead, and `fetch(row)` is called with the rows the next step may probe,
    // to ask for what `before` reads of them; a step then finds both in the cache.
    template <typename Before, typename Fetch> std::size_t searchAhead(Before before, Fetch fetch) const
    {
        if (m_flat) {
            const RowId *rows = m_rows.data();
            return ahead(
                m_rows.size(), [&](std::size_t i) { return rows[i]; },
                [&](std::size_t i) { __builtin_prefetch(rows + i); }, before, fetch);
        }
        const Rows *blocks = m_blocks.data();
        const std::size_t b = ahead(
            m_blocks.size(), [&](std::size_t i) { return blocks[i].back(); },
            [&](std::size_t i) { __builtin_prefetch(blocks + i); }, before, fetch);
        if (b == m_blocks.size())
            return m_size;
        const RowId *rows = blocks[b].data();
        return start(b) + ahead(
                              blocks[b].size(), [&](std::size_t i) { return rows[i]; },
                              [&](std::size_t i) { __builtin_prefetch(rows + i); }, before, fetch);
    }

    // Linear search, for views whose order cannot be searched.
    std::size_t find(RowId row) const
    {
        if (m_flat)
            return std::size_t(std::find(m_rows.begin(), m_rows.end(), row) - m_rows.begin());
        for (std::size_t b = 0; b < m_blocks.size(); ++b) {
            const auto it = std::find(m_blocks[b].begin(), m_blocks[b].end(), row);
            if (it != m_blocks[b].end())
                return start(b) + std::size_t(it - m_blocks[b].begin());
        }
        return m_size;
    }

    std::size_t memoryBytes() const
    {
        std::size_t n = m_blocks.capacity() * sizeof(Rows) +
                        (m_starts.capacity() + m_groupStarts.capacity()) * sizeof(std::uint32_t) +
                        m_fence.capacity() * sizeof(std::uint64_t) + m_fenceRow.capacity() * sizeof(RowId) +
                        m_images.capacity() * sizeof(Images) + m_rows.capacity() * sizeof(RowId);
        for (const auto &b : m_blocks)
            n += b.capacity() * sizeof(RowId);
        for (const auto &b : m_images)
            n += b.capacity() * sizeof(std::uint64_t);
        for (const auto &b : m_samples)
            n += b.capacity() * sizeof(std::uint64_t);
        n += m_samples.capacity() * sizeof(Samples);
        return n;
    }

private:
    void fence(std::size_t b)
    {
        if (!m_imageFn)
            return;
        m_fence[b] = m_images[b].front();
        m_fenceRow[b] = m_blocks[b].front();
    }
    void refence()
    {
        m_fence.clear();
        m_fenceRow.clear();
        for (Images &imgs : m_images)
            imgs.release(&m_pool);
        m_images.clear();
        m_samples.clear();
        if (!m_imageFn)
            return;
        m_fence.resize(m_blocks.size());
        m_fenceRow.resize(m_blocks.size());
        for (std::size_t b = 0; b < m_blocks.size(); ++b) {
            m_images.emplace_back();
            m_samples.emplace_back(&m_pool);
        }
        for (std::size_t b = 0; b < m_blocks.size(); ++b) {
            m_images[b].assign(&m_pool, nullptr, m_blocks[b].size(), m_blocks[b].size() + kSlack, kSlack / 2);
            for (std::size_t i = 0; i < m_blocks[b].size(); ++i)
                m_images[b][i] = image(m_blocks[b][i]);
            fence(b);
            resample(b);
        }
    }
    // Block b grew or shrank by one row: the starts after it in its group, and the groups after.
    void shiftStarts(std::size_t b, std::uint32_t by)
    {
        const std::size_t g = b / kGroup;
        addTo(m_starts.data() + b + 1, m_starts.data() + std::min(m_starts.size(), (g + 1) * kGroup), by);
        addTo(m_groupStarts.data() + g + 1, m_groupStarts.data() + m_groupStarts.size(), by);
    }
    // Four at a time: a plain loop is not vectorised at -O2.
    static void addTo(std::uint32_t *p, std::uint32_t *const end, std::uint32_t by)
    {
        using Lanes = std::uint32_t __attribute__((vector_size(16)));
        Lanes add;
        for (int i = 0; i < 4; ++i)
            add[i] = by;
        for (; end - p >= 4; p += 4) {
            Lanes v;
            std::memcpy(&v, p, sizeof v);
            v += add;
            std::memcpy(p, &v, sizeof v);
        }
        for (; p < end; ++p)
            *p += by;
    }
    // The starts of the blocks from b's group on, after blocks were put in or taken out there.
    void restart(std::size_t b)
    {
        const std::size_t n = m_blocks.size();
        m_starts.resize(n);
        m_groupStarts.resize((n + kGroup - 1) / kGroup);
        std::size_t k = b / kGroup * kGroup;
        std::size_t at = k == 0 ? 0 : start(k - 1) + m_blocks[k - 1].size();
        for (; k < n; ++k) {
            if (k % kGroup == 0)
                m_groupStarts[k / kGroup] = std::uint32_t(at);
            m_starts[k] = std::uint32_t(at - m_groupStarts[k / kGroup]);
            at += m_blocks[k].size();
        }
    }
    std::size_t start(std::size_t b) const { return m_groupStarts[b / kGroup] + m_starts[b]; }
    // The samples of block b: its first image, then that of every kSample-th slot of its room
    // after it, so that a row put in or taken out changes only samples of slots that moved.
    // Sample 0 is that of the slot group where the images start; the slots from `from` to `to`
    // are read again (all of them when the images start in another group than before).
    void resample(std::size_t b, std::size_t from = 0, std::size_t to = std::size_t(-1))
    {
        const Images &imgs = m_images[b];
        auto &sample = m_samples[b];
        if (imgs.empty()) {
            sample.clear();
            return;
        }
        const std::size_t head = imgs.head(), first = head / kSample, end = head + imgs.size();
        sample.resize((end - 1) / kSample - first + 1);
        const std::uint64_t *room = imgs.room();
        sample[0] = room[head];
        for (std::size_t k = (std::max(from, head + 1) + kSample - 1) / kSample; k * kSample < std::min(end, to); ++k)
            sample[k - first] = room[k * kSample];
    }
    // After a row was put in or taken out at `at` of block b, whose images began at `head` of
    // room for `cap`: the slots from the change to the side that moved.
    void resampleAfter(std::size_t b, std::size_t at, std::size_t head, std::size_t cap)
    {
        const Images &imgs = m_images[b];
        if (imgs.capacity() != cap || imgs.head() / kSample != head / kSample)
            resample(b);
        else if (imgs.head() != head)
            resample(b, imgs.head(), imgs.head() + at + 1);
        else
            resample(b, head + at);
    }

    std::size_t blockOf(std::size_t pos) const
    {
        // Reading in order stays in one block: try the last one first.
        if (m_hint < m_blocks.size() && pos >= start(m_hint) && pos - start(m_hint) < m_blocks[m_hint].size())
            return m_hint;
        const auto g = std::size_t(std::upper_bound(m_groupStarts.begin(), m_groupStarts.end(), std::uint32_t(pos)) -
                                   m_groupStarts.begin() - 1);
        const auto first = m_starts.begin() + std::ptrdiff_t(g * kGroup);
        const auto last = m_starts.begin() + std::ptrdiff_t(std::min(m_starts.size(), (g + 1) * kGroup));
        const auto it = std::upper_bound(first, last, std::uint32_t(pos - m_groupStarts[g]));
        m_hint = std::size_t(it - m_starts.begin()) - 1;
        return m_hint;
    }

    std::pmr::unsynchronized_pool_resource m_pool{std::pmr::pool_options{0, 64 << 10}, &HugeChunks::instance()};
    std::vector<Rows> m_blocks;
    // Position of each block's first row, from the first row of its group of kGroup blocks, so
    // that a row put in or taken out shifts the starts of one group and those of the groups.
    std::vector<std::uint32_t> m_starts;
    std::vector<std::uint32_t> m_groupStarts;
    std::vector<std::uint64_t> m_fence; // image of each block's first row
    std::vector<RowId> m_fenceRow;      // and that row
    std::vector<Images> m_images;       // per block, its rows' images
    std::vector<Samples> m_samples;     // per block, its first image and every kSample-th of its room
    ImageFn m_imageFn = nullptr;
    const void *m_imageContext = nullptr;
    TieFn m_tieFn = nullptr;
    const void *m_tieContext = nullptr;
    std::size_t m_size = 0;
    std::vector<RowId> m_rows; // the flat run, while m_flat
    bool m_flat = false;
    // Unique among all views, so that a view is never taken for another that stood at the same
    // address.
    static std::uint64_t nextGeneration()
    {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }
    std::uint64_t m_generation = 0;
    mutable std::size_t m_hint = 0;
};

} // namespace kv::dataset
