#pragma once
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/numeric.h"

// Number helpers shared by the output builders.
namespace ondex::output {

// A float measure times 10 or 100 in float arithmetic, fraction dropped.
inline int Scaled(float v, float factor) { return TruncToInt(static_cast<double>(v * factor)); }

// "%0<width>d" of value into exactly `width` characters at dst (no
// terminator); a text that needs more characters keeps its first `width`.
inline void PutFixed(char* dst, int width, int value) {
    if (value >= 0) {
        int digits = 1;
        for (int v = value; v >= 10; v /= 10) ++digits;
        if (digits <= width) {
            for (int i = width - 1; i >= 0; --i) {
                dst[i] = static_cast<char>('0' + value % 10);
                value /= 10;
            }
            return;
        }
    }
    char tmp[24];
    std::snprintf(tmp, sizeof tmp, "%0*d", width, value);
    std::memcpy(dst, tmp, static_cast<std::size_t>(width));
}

// "%0<width>d" of value at dst, as wide as the value needs; returns the
// characters written (at most 11).
inline int PutPadded(char* dst, int width, int value) {
    if (value >= 0) {
        int digits = 1;
        for (int v = value; v >= 10; v /= 10) ++digits;
        if (digits <= width) {
            PutFixed(dst, width, value);
            return width;
        }
    }
    char tmp[24];
    int n = std::snprintf(tmp, sizeof tmp, "%0*d", width, value);
    std::memcpy(dst, tmp, static_cast<std::size_t>(n));
    return n;
}

// Longest "%d" text of an int.
inline constexpr int kMaxIntChars = 11;

// The two digits of 0 ... 99.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// "%d" of value at dst; returns the characters written (at most kMaxIntChars).
// Radii and Z values are short and positive: those are written inline, two
// digits at a time, four-digit ones (most radii) without counting digits.
inline int PutInt(char* dst, int value) {
    if (static_cast<unsigned>(value) - 1000u < 9000u) {
        const auto v = static_cast<unsigned>(value);
        std::memcpy(dst, kDigitPairs + v / 100 * 2, 2);
        std::memcpy(dst + 2, kDigitPairs + v % 100 * 2, 2);
        return 4;
    }
    if (value < 0 || value >= 100000) return static_cast<int>(std::to_chars(dst, dst + kMaxIntChars, value).ptr - dst);
    auto v = static_cast<unsigned>(value);
    const int digits = v < 10 ? 1 : v < 100 ? 2 : v < 1000 ? 3 : v < 10000 ? 4 : 5;
    char* p = dst + digits;
    while (v >= 100) {
        unsigned pair = (v % 100) * 2;
        v /= 100;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    }
    if (v >= 10) {
        *--p = kDigitPairs[v * 2 + 1];
        *--p = kDigitPairs[v * 2];
    } else {
        *--p = static_cast<char>('0' + v);
    }
    return digits;
}

// "%.2f" of value (C locale) at dst; returns the characters written. Exact
// like printf, without its format parsing.
inline constexpr int kMaxFixed2Chars = 48;  // -FLT_MAX: 39 digits, sign, point, two decimals
inline int PutFixed2(char* dst, float value) {
    return static_cast<int>(
        std::to_chars(dst, dst + kMaxFixed2Chars, static_cast<double>(value), std::chars_format::fixed, 2).ptr - dst);
}

// Low 16 bits of value, high byte first or low byte first.
inline void PutWord(std::uint8_t* dst, int value, bool bigEndian) {
    auto v = static_cast<std::uint16_t>(value);
    dst[bigEndian ? 0 : 1] = static_cast<std::uint8_t>(v >> 8);
    dst[bigEndian ? 1 : 0] = static_cast<std::uint8_t>(v & 0xFF);
}

// A closed outline of n radii read at position pos of `total` equal steps,
// interpolated linearly between its two neighbours (the last point's
// neighbour is the first). An empty outline reads 0.
inline double LinearAt(const std::int32_t* r, int n, int pos, int total) {
    if (n <= 0) return 0.0;
    long long scaled = static_cast<long long>(pos) * n;
    int idx = static_cast<int>(scaled / total);
    double g = static_cast<double>(scaled) / total - idx;
    int next = idx + 1 == n ? 0 : idx + 1;
    return r[idx] * (1.0 - g) + r[next] * g;
}

}  // namespace ondex::output
