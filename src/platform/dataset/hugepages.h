#pragma once

// Big tables touch hundreds of megabytes at once; on 2 MB pages the first touch costs a
// fraction of what it does on 4 KB pages. Buffers under one huge page are left alone.

#include <cstddef>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace kv::dataset {

inline void adviseHugePages(const void *data, std::size_t bytes)
{
#ifdef __linux__
    constexpr std::uintptr_t page = 4096;
    if (bytes < (std::size_t(2) << 20))
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// Sizes a vector for n elements with its storage advised first, then value-initialised.
template <typename Vector> void resizeOnHugePages(Vector &v, std::size_t n)
{
    if (v.capacity() < n) {
        v.reserve(n);
        adviseHugePages(v.data(), v.capacity() * sizeof(typename Vector::value_type));
    }
    v.resize(n);
}

} // namespace kv::dataset
