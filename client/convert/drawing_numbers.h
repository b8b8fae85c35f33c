#pragma once
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Numbers in the drawings. Drawings write thousands of numbers each, and the
// general conversion costs ten times as much as the digit tables; the
// outlines' numbers are written inline.
namespace lumetra {

// A number in mm for a drawing: fixed with three decimals (a thousandth of a
// mm keeps the outline well within the 1/100 mm of its source), "." whatever
// the locale.
std::string FormatMm(double value, int decimals = 3);
// The same text as std::to_chars(fixed, decimals) for decimals 0...6 (the
// shortest form for magnitudes fixed notation cannot hold in kFixedChars),
// written from first into room for kFixedChars (bytes past the text's end
// may change); returns its end.
inline constexpr std::size_t kFixedChars = 64;
char* ToFixed(char* first, double value, int decimals);
// FormatMm's text appended to out.
void AppendMm(std::string& out, double value, int decimals = 3);
// FormatMm(value)'s text written from out into room for kFixedChars; returns its end.
inline char* PutMm(char* out, double value);

namespace drawing_numbers {

// "000" ... "999" with a spare byte, so that a group is one four-byte copy.
struct Triples {
    char text[1000][4];
    constexpr Triples() : text{} {
        for (int i = 0; i < 1000; ++i) {
            text[i][0] = static_cast<char>('0' + i / 100);
            text[i][1] = static_cast<char>('0' + i / 10 % 10);
            text[i][2] = static_cast<char>('0' + i % 10);
        }
    }
};
inline constexpr Triples kTriples;

// "0." ... "999." without leading zeros, each one eight-byte copy.
struct WholeParts {
    struct Part {
        char text[7];
        char size;
    };
    Part part[1000];
    constexpr WholeParts() : part{} {
        for (int i = 0; i < 1000; ++i) {
            const char digits[3] = {static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                                    static_cast<char>('0' + i % 10)};
            int n = 0;
            for (int d = i >= 100 ? 0 : i >= 10 ? 1 : 2; d < 3; ++d) part[i].text[n++] = digits[d];
            part[i].text[n++] = '.';
            part[i].size = static_cast<char>(n);
        }
    }
};
inline constexpr WholeParts kWholeParts;

// units as groups of three decimals (one or two) behind a whole part under
// 1000; 32 bits hold them, which divides faster.
template <int Groups>
char* PutGroups(char* out, std::uint32_t units) {
    constexpr std::uint32_t kScale = Groups == 1 ? 1000 : 1000000;
    const WholeParts::Part& whole = kWholeParts.part[units / kScale];
    std::memcpy(out, whole.text, 8);
    out += whole.size;
    std::uint32_t rest = units % kScale;
    if constexpr (Groups == 2) {
        std::memcpy(out, kTriples.text[rest / 1000], 4);
        out += 3;
        rest %= 1000;
    }
    std::memcpy(out, kTriples.text[rest], 4);
    return out + 3;
}

// value in units of 10^-decimals, rounded to the nearest, when that is quick
// and sure: below 2^40 the scaled product is off the exact one by at most
// 2^-13, so a fraction farther than 1/1000 from one half rounds as the exact
// value does. False for nearer ones and everything else, which take the
// general conversion.
inline bool RoundedUnits(double value, int decimals, std::uint64_t& units) {
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    if (decimals < 0 || decimals > 6 || !std::isfinite(value)) return false;
    const double scaled = std::fabs(value) * kScale[decimals];
    if (!(scaled < 1099511627776.0)) return false;
    units = static_cast<std::uint64_t>(scaled);
    const double fraction = scaled - static_cast<double>(units);
    if (!(std::fabs(fraction - 0.5) > 1e-3)) return false;
    if (fraction > 0.5) ++units;
    return true;
}

// PutMm's text for the values its quick path does not take, with any decimals.
char* PutMmGeneral(char* out, double value, int decimals);

}  // namespace drawing_numbers

inline char* PutMm(char* out, double value) {
    // The outlines' numbers: under 1000 mm, with no sign for a value that
    // rounds to zero. Adding 1.5 * 2^52 rounds to the nearest integer, which
    // the double's low bits then hold; a product farther than 0.499 from one
    // half rounds as the exact value does (see RoundedUnits). The bound
    // leaves room for rounding up.
    constexpr double kShift = 6755399441055744.0;
    const double scaled = std::fabs(value) * 1000;
    if (scaled < 999999) {
        const double shifted = scaled + kShift;
        if (std::fabs(scaled - (shifted - kShift)) < 0.499) {
            const auto units = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(shifted));
            *out = '-';
            out += units != 0 && std::signbit(value) ? 1 : 0;
            return drawing_numbers::PutGroups<1>(out, units);
        }
    }
    return drawing_numbers::PutMmGeneral(out, value, 3);
}

}  // namespace lumetra
