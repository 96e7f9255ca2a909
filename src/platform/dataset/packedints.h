#pragma once

// 32-bit integers kept at the width their values need: 1, 2, 3 or 4 bytes a value, unsigned
// until a negative value comes. Ids, counts and positions in tables of tens of millions of rows
// rarely need all four bytes, and the bytes saved are most of such a table.
//
// A value that does not fit widens the whole array once, in place. Writers of different rows
// may work side by side only after fit() has made room for every value they will write: then
// no write widens, and each touches its own row's bytes alone.

#include "growarray.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kv::dataset {

// Values are stored little-endian, as whole 32-bit words are copied in and out.
static_assert(std::endian::native == std::endian::little);

class PackedInts {
public:
    std::int32_t get(std::size_t i) const { return read(m_code, m_bytes.data(), i); }

    // Calls f with a reader of the values as they are now stored (reader(i) is get(i)), made
    // for the width at hand, so that a pass over many rows decides the width once.
    template <typename F> decltype(auto) withReader(F &&f) const
    {
        const std::uint8_t *bytes = m_bytes.data();
        switch (m_code) {
        case kU8:
            return f(Reader<kU8>{bytes});
        case kS8:
            return f(Reader<kS8>{bytes});
        case kU16:
            return f(Reader<kU16>{bytes});
        case kS16:
            return f(Reader<kS16>{bytes});
        case kU24:
            return f(Reader<kU24>{bytes});
        case kS24:
            return f(Reader<kS24>{bytes});
        default:
            return f(Reader<kI32>{bytes});
        }
    }

    // Asks for value i ahead of a read that is sure to follow.
    void prefetch(std::size_t i) const { __builtin_prefetch(m_bytes.data() + i * std::size_t(m_width)); }

    // Widens first when the value does not fit.
    void set(std::size_t i, std::int32_t v)
    {
        if (!fits(v))
            widen(v, v);
        if (i >= m_written)
            m_written = i + 1;
        store(i, v);
    }

    // Values i = first .. first + n - 1 from an array: one widening at most, then stored at the
    // width at hand.
    void setRange(std::size_t first, const std::int32_t *values, std::size_t n)
    {
        if (n == 0)
            return;
        std::int32_t lo = values[0], hi = values[0];
        for (std::size_t i = 1; i < n; ++i) {
            lo = std::min(lo, values[i]);
            hi = std::max(hi, values[i]);
        }
        if (!(fits(lo) && fits(hi)))
            widen(lo, hi);
        m_written = std::max(m_written, first + n);
        std::uint8_t *p = m_bytes.data() + first * std::size_t(m_width);
        switch (m_width) {
        case 1:
            for (std::size_t i = 0; i < n; ++i)
                p[i] = std::uint8_t(values[i]);
            return;
        case 2:
            for (std::size_t i = 0; i < n; ++i) {
                const auto low = std::uint16_t(values[i]);
                std::memcpy(p + 2 * i, &low, 2);
            }
            return;
        case 3:
            // One store a value: four bytes, the fourth overwritten by the next value; the last
            // value is stored alone, so that the row after the range keeps its bytes.
            for (std::size_t i = 0; i + 1 < n; ++i)
                std::memcpy(p + 3 * i, values + i, 4);
            storeAs(p + 3 * (n - 1), 3, values[n - 1]);
            return;
        default:
            std::memcpy(p, values, n * 4);
            return;
        }
    }

    // Makes room for every value from lo to hi, so that later writes of them never widen.
    void fit(std::int32_t lo, std::int32_t hi)
    {
        if (lo <= hi && !(fits(lo) && fits(hi)))
            widen(lo, hi);
        // Writers side by side then never move the mark either.
        m_written = size();
    }

    bool fits(std::int32_t v) const { return v >= m_lowest && v <= m_highest; }
    int width() const { return m_width; }
    bool isSigned() const { return m_code & 1; }

    std::size_t size() const { return m_bytes.size() / m_width; }
    std::size_t capacity() const { return m_bytes.capacity() / m_width; }
    std::size_t capacityBytes() const { return m_bytes.capacity(); }
    // New values are 0.
    void resize(std::size_t n)
    {
        m_bytes.resize(n * std::size_t(m_width));
        m_written = std::min(m_written, n);
    }
    void reserve(std::size_t n) { m_bytes.reserve(n * m_width); }

private:
    // Width and sign in one number, narrowest first.
    enum Code : int { kU8 = 0, kS8 = 1, kU16 = 2, kS16 = 3, kU24 = 4, kS24 = 5, kI32 = 7 };

    static int widthOf(int code) { return code / 2 + 1; }
    static std::int64_t lowest(int code) { return code & 1 ? -(std::int64_t(1) << (8 * widthOf(code) - 1)) : 0; }
    static std::int64_t highest(int code)
    {
        const int bits = 8 * widthOf(code) - (code & 1);
        return (std::int64_t(1) << bits) - 1;
    }

    static std::uint32_t load16(const std::uint8_t *p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
    static std::uint32_t load24(const std::uint8_t *p) { return load16(p) | std::uint32_t(p[2]) << 16; }

    static std::int32_t read(int code, const std::uint8_t *bytes, std::size_t i)
    {
        const std::uint8_t *p = bytes + i * std::size_t(widthOf(code));
        switch (code) {
        case kU8:
            return p[0];
        case kS8:
            return std::int8_t(p[0]);
        case kU16:
            return std::int32_t(load16(p));
        case kS16:
            return std::int16_t(load16(p));
        case kU24:
            return std::int32_t(load24(p));
        case kS24:
            return std::int32_t(load24(p) << 8) >> 8;
        default: {
            std::int32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        }
    }

public:
    template <int Code> struct Reader {
        const std::uint8_t *bytes;
        std::int32_t operator()(std::size_t i) const { return read(Code, bytes, i); }
    };

private:
    void store(std::size_t i, std::int32_t v) { storeAs(m_bytes.data() + i * m_width, m_width, v); }
    static void storeAs(std::uint8_t *p, int width, std::int32_t v)
    {
        const auto u = std::uint32_t(v);
        switch (width) {
        case 1:
            p[0] = std::uint8_t(u);
            return;
        case 2:
            p[0] = std::uint8_t(u);
            p[1] = std::uint8_t(u >> 8);
            return;
        case 3:
            p[0] = std::uint8_t(u);
            p[1] = std::uint8_t(u >> 8);
            p[2] = std::uint8_t(u >> 16);
            return;
        default:
            std::memcpy(p, &v, 4);
            return;
        }
    }

    // The narrowest code, at least as wide as now, that holds lo .. hi and every value the array
    // holds. The values written are rewritten from the last down, so that none is overwritten
    // before it is read; those never written are zero bytes at any width.
    void widen(std::int64_t lo, std::int64_t hi)
    {
        const std::size_t n = m_written, rows = size(), room = capacity();
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t v = get(i);
            lo = std::min<std::int64_t>(lo, v);
            hi = std::max<std::int64_t>(hi, v);
        }
        int code = m_code & ~1;
        while (code != kI32 && (lowest(code) > lo || highest(code) < hi))
            code = code == kS24 ? kI32 : code + 1;
        const int width = widthOf(code);
        m_bytes.reserve(room * std::size_t(width));
        m_bytes.resize(rows * std::size_t(width));
        for (std::size_t i = n; i-- > 0;)
            storeAs(m_bytes.data() + i * std::size_t(width), width, get(i));
        m_code = code;
        m_width = width;
        m_lowest = std::int32_t(lowest(code));
        m_highest = std::int32_t(highest(code));
    }

    GrowArray<std::uint8_t> m_bytes;
    int m_code = kU8;
    int m_width = 1;
    std::int32_t m_lowest = 0, m_highest = 255; // what the code holds
    std::size_t m_written = 0;                  // rows from here on were never written since they were added
};

} // namespace kv::dataset
