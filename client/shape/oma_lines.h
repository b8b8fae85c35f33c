#pragma once
#include "shape/binary_value.h"
#include "shape/polar_point.h"
#include "shape/reason.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Pieces shared by the OMA conversions: line tests, TRCFMT fields, binary
// radius runs and the reading of radius and angle records.
namespace lumetra::oma {

inline bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// mm to 1/100 mm, to the nearest integer with ties to even (0 for what no
// integer holds). Inline: every radius written passes through it.
inline long long RoundHundredths(double mm) {
    const double v = RoundEven(mm * 100.0);
    if (!(v > -1e15 && v < 1e15)) return 0;
    return static_cast<long long>(v);
}

// Fields of a TRCFMT line from its eighth character on.
struct TrcFormat {
    std::string format;  // field 1
    std::string count;  // field 2, as written
    std::string kind;  // field 3, "E" or "U"
    std::string side;  // field 4
    int points = 0;  // field 2 read as a number
    int fieldCount = 0;
};
TrcFormat ReadTrcFormat(std::string_view line);

// The first radius (two bytes) and steps (one signed byte each) of count
// points, appended to out. Each step goes from the radius written so far
// to the point's own rounded radius, so rounding never accumulates; a step
// beyond -128...127 is written as the largest step and the rest carried into
// the following steps, which keeps the outline and every byte valid.
void AppendBinaryRadii(std::string& out, std::span<const PolarPoint> points, std::size_t count);
// The values AppendBinaryRadii writes, in 1/100 mm: the first radius, and
// each later one from the value written before it.
long long FirstBinaryRadius(double mm);
inline long long NextBinaryRadius(double mm, long long previous) {
    return previous + std::clamp(RoundHundredths(mm) - previous, -128LL, 127LL);
}

// One binary value at pos, read as DecodeBinaryValue reads it; advances pos.
// False when the text ends before the value is complete.
bool ReadBinaryValue(std::string_view text, std::size_t& pos, int byteCount, bool isSigned, int& value);
inline bool ReadBinary(std::string_view text, std::size_t& pos, int byteCount, bool isSigned, int& value) {
    if (byteCount == 1 && pos + 1 < text.size()) {
        // The common one-byte step: a byte, or ESC and a byte standing for it - 128.
        auto b = static_cast<std::uint8_t>(text[pos]);
        const auto next = static_cast<std::uint8_t>(text[pos + 1]);
        const bool escaped = b == static_cast<std::uint8_t>(kEsc) && next != static_cast<std::uint8_t>(kEsc);
        if (escaped) b = static_cast<std::uint8_t>(next - 128);
        value = isSigned ? static_cast<int>(static_cast<std::int8_t>(b)) : b;
        pos += escaped ? 2 : 1;
        return true;
    }
    return ReadBinaryValue(text, pos, byteCount, isSigned, value);
}

// Radii and angles of both sides as the values of their fields. Each field
// counts as it reads once right-aligned in its width (four characters a
// radius in 1/100 mm, five an angle in 1/100 degree), where a longer field
// keeps the width characters before its last one.
struct SideValues {
    std::string format;  // of the last TRCFMT line read
    std::string side;
    int count = 0;
    bool unequal = false;
    std::vector<int> radiiR, radiiL;
    std::vector<double> anglesR, anglesL;
    double dbl = 0;  // DBL record (file import only)
    // File import only: the first count or radius outside what an outline may
    // hold, named with its value; empty when there is none.
    Reason problem;
};
// Normalise reads formats 1 (with the difference mode), 2, 3 and 5 and
// repairs R= values with variant B; Import reads formats 1 and 2, repairs
// with variant A and reads DBL.
enum class SideReader { Normalize, Import };
SideValues ReadSideValues(const std::vector<std::string_view>& lines, SideReader reader);

// Points of a side from its values: n points at steps of 360/n degrees, or
// at the recorded angles when unequal; format 5 counts from 270 degrees
// downwards. Returns the number written (at most out.size() and radii.size()).
std::size_t SidePoints(std::span<const int> radii, std::span<const double> angles, bool unequal, int n, bool format5,
                       std::span<PolarPoint> out);

}  // namespace lumetra::oma
