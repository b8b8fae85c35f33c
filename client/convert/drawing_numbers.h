#pragma once
#include "shape/text_tools.h"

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
inline void AppendMm(BlockAppender& out, double value, int decimals = 3);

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

// units as groups of three decimals (one or two) behind a whole part under 1000.
template <int Groups>
char* PutGroups(char* out, std::uint64_t units) {
    constexpr std::uint64_t kScale = Groups == 1 ? 1000 : 1000000;
    const std::uint64_t whole = units / kScale;
    const int lead = whole >= 100 ? 0 : whole >= 10 ? 1 : 2;
    std::memcpy(out, kTriples.text[whole] + lead, 4);
    out += 3 - lead;
    *out++ = '.';
    std::uint64_t rest = units % kScale;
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

// AppendMm for the values the quick path does not take.
void AppendMmGeneral(BlockAppender& out, double value, int decimals);

}  // namespace drawing_numbers

inline void AppendMm(BlockAppender& out, double value, int decimals) {
    // The outlines' numbers directly, without a sign for a value that rounds to zero.
    if (std::uint64_t units = 0; decimals == 3 && drawing_numbers::RoundedUnits(value, 3, units) && units < 1000000) {
        char* p = out.Room(kFixedChars);
        if (units != 0 && std::signbit(value)) *p++ = '-';
        out.Keep(drawing_numbers::PutGroups<1>(p, units));
        return;
    }
    drawing_numbers::AppendMmGeneral(out, value, decimals);
}

}  // namespace lumetra
