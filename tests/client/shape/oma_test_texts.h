#pragma once
#include "shape/polar_point.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::test {

// Radii in 1/100 mm at n equal angle steps from a function of the angle in degrees.
std::vector<int> RadiiOf(int n, const std::function<double(double)>& radiusMm);
// A shape of n points at equal angle steps from the same kind of function.
std::vector<PolarPoint> ShapeOf(int n, const std::function<double(double)>& radiusMm, std::size_t slots = 0);

// An OMA text laid out as the driver's OMA output: format 1 records with
// perLine values each, CR LF line ends. An empty side is left out.
std::string DriverOmaText(const std::vector<int>& right, const std::vector<int>& left, int perLine = 8);

// The lines of a text cut at CR (an LF after it is dropped).
std::vector<std::string> CrLines(std::string_view text);
// Lines beginning with prefix.
std::vector<std::string> LinesStarting(const std::vector<std::string>& lines, std::string_view prefix);

// Radii of a binary R= value read the way an OMA reader does: two bytes
// low first, then signed one-byte steps; ESC and a byte stand for that byte
// - 128. Sets ok to false when a byte below 0x80 stands without ESC (other
// than the first byte), ESC is followed by a byte below 0x80 or the value
// ends inside an escape.
std::vector<int> DecodeBinaryRadii(std::string_view value, bool* ok = nullptr);

// Radii in 1/100 mm of every "R=" record of a format 1 text, per side in order.
struct AsciiSides {
    std::vector<int> right, left;
    int recordsR = 0, recordsL = 0;
};
AsciiSides ReadAsciiSides(std::string_view text);

}  // namespace lumetra::test
