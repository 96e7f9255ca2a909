#pragma once

// An array of plain values for column storage that grows without copying what it holds:
// large arrays are mappings of their own, moved by the kernel when they grow, so that a row
// appended to a table of millions costs neither a copy of the column nor fresh zeroed pages
// for the rows it already has. Fresh room of a mapping is known to be zero, so growing into it
// writes nothing: its pages are first touched by whoever writes the values.

#include "hugepages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace kv::dataset {

template <typename T> class GrowArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GrowArray() = default;
    GrowArray(const GrowArray &o) { *this = o; }
    GrowArray(GrowArray &&o) noexcept { swap(o); }
    GrowArray &operator=(const GrowArray &o)
    {
        if (this != &o) {
            m_size = 0;
            reserve(o.m_size);
            if (o.m_size)
                std::memcpy(m_data, o.m_data, o.m_size * sizeof(T));
            m_size = o.m_size;
            m_zeroFrom = std::max(m_zeroFrom, m_size);
        }
        return *this;
    }
    GrowArray &operator=(GrowArray &&o) noexcept
    {
        GrowArray(std::move(o)).swap(*this);
        return *this;
    }
    ~GrowArray() { release(m_data, m_capacity); }

    void swap(GrowArray &o) noexcept
    {
        std::swap(m_data, o.m_data);
        std::swap(m_size, o.m_size);
        std::swap(m_capacity, o.m_capacity);
        std::swap(m_zeroFrom, o.m_zeroFrom);
    }

    T *data() { return m_data; }
    const T *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    T &operator[](std::size_t i) { return m_data[i]; }
    const T &operator[](std::size_t i) const { return m_data[i]; }
    T *begin() { return m_data; }
    T *end() { return m_data + m_size; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }

    bool empty() const { return m_size == 0; }
    T &front() { return m_data[0]; }
    const T &front() const { return m_data[0]; }
    T &back() { return m_data[m_size - 1]; }
    const T &back() const { return m_data[m_size - 1]; }

    void clear() { m_size = 0; }
    // Gives the memory back once empty; a non-empty array keeps its room.
    void shrink_to_fit()
    {
        if (m_size == 0) {
            release(m_data, m_capacity);
            m_data = nullptr;
            m_capacity = 0;
            m_zeroFrom = 0;
        }
    }

    void push_back(const T &v)
    {
        const T copy = v; // `v` may stand in the array about to move
        if (m_size == m_capacity)
            reserve(std::max<std::size_t>(2 * m_capacity, 16));
        m_data[m_size++] = copy;
        m_zeroFrom = std::max(m_zeroFrom, m_size);
    }
    void pop_back() { --m_size; }
    void assign(std::size_t n, const T &v)
    {
        m_size = 0;
        resize(n, v);
    }
    T *insert(T *at, const T &v)
    {
        const std::size_t i = std::size_t(at - m_data);
        const T copy = v;
        push_back(copy);
        std::memmove(m_data + i + 1, m_data + i, (m_size - 1 - i) * sizeof(T));
        m_data[i] = copy;
        return m_data + i;
    }
    T *erase(T *at) { return erase(at, at + 1); }
    T *erase(T *first, T *last)
    {
        std::memmove(first, last, std::size_t(end() - last) * sizeof(T));
        m_size -= std::size_t(last - first);
        return first;
    }

    void resize(std::size_t n, const T &fill = T{})
    {
        if (n > m_capacity)
            reserve(n);
        if (n > m_size) {
            // Room never written since it was mapped holds zeros already.
            const bool zero = isZero(fill);
            std::fill(m_data + m_size, m_data + (zero ? std::max(m_size, std::min(n, m_zeroFrom)) : n), fill);
            m_zeroFrom = std::max(m_zeroFrom, n);
        }
        m_size = n;
    }

    void reserve(std::size_t n)
    {
        if (n <= m_capacity)
            return;
        const std::size_t bytes = n * sizeof(T);
        const std::size_t oldBytes = m_capacity * sizeof(T);
        void *p = nullptr;
        std::size_t got = bytes;
#ifdef __linux__
        if (bytes >= kMapBytes) {
            got = (bytes + kPage - 1) / kPage * kPage;
            if (oldBytes >= kMapBytes) {
                p = mremap(m_data, oldBytes, got, MREMAP_MAYMOVE);
                if (p == MAP_FAILED)
                    throw std::bad_alloc();
            } else {
                p = mapAligned(got);
                if (m_size)
                    std::memcpy(p, m_data, m_size * sizeof(T));
                release(m_data, m_capacity);
            }
            adviseHugePages(p, got);
            m_data = static_cast<T *>(p);
            m_capacity = got / sizeof(T);
            // A new mapping holds zeros past what was copied; a moved one keeps its own.
            if (oldBytes < kMapBytes)
                m_zeroFrom = m_size;
            return;
        }
#endif
        p = std::realloc(static_cast<void *>(m_data), bytes);
        if (!p)
            throw std::bad_alloc();
        (void)oldBytes;
        m_data = static_cast<T *>(p);
        m_capacity = got / sizeof(T);
        m_zeroFrom = m_capacity; // the heap's room may hold anything
        adviseHugePages(p, got);
    }

private:
    static constexpr std::size_t kPage = 4096;
    static constexpr std::size_t kMapBytes = std::size_t(1) << 20;
    static constexpr std::size_t kHuge = std::size_t(2) << 20;

#ifdef __linux__
    // A large mapping starts on a huge page, so that all but its tail can be held on them.
    static void *mapAligned(std::size_t bytes)
    {
        const std::size_t extra = bytes >= kHuge ? kHuge : 0;
        void *p = mmap(nullptr, bytes + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        if (extra == 0)
            return p;
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        const auto start = (at + kHuge - 1) & ~std::uintptr_t(kHuge - 1);
        if (start > at)
            munmap(p, start - at);
        if (start + bytes < at + bytes + extra)
            munmap(reinterpret_cast<void *>(start + bytes), at + extra - start);
        return reinterpret_cast<void *>(start);
    }
#endif

    static void release(T *data, std::size_t capacity)
    {
        if (!data)
            return;
#ifdef __linux__
        if (capacity * sizeof(T) >= kMapBytes) {
            munmap(data, capacity * sizeof(T));
            return;
        }
#endif
        (void)capacity;
        std::free(data);
    }

    static bool isZero(const T &v)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        return std::all_of(bytes, bytes + sizeof(T), [](unsigned char b) { return b == 0; });
    }

    T *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::size_t m_zeroFrom = 0; // from here to the capacity the values are known to be zero
};

} // namespace kv::dataset
