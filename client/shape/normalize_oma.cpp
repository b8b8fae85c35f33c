#include "shape/hex_text.h"
#include "shape/oma_lines.h"
#include "shape/oma_shape.h"
#include "shape/shape_calc.h"
#include "shape/text_tools.h"

#include <algorithm>
#include <vector>

namespace lumetra {
namespace {

constexpr int kLineCapacity = 1000;

// "R=" and the binary radii of a side resampled to 1000 points; empty when
// the side has no points.
std::string BinarySide(std::span<PolarPoint> side, std::size_t count) {
    if (count == 0) return {};
    SortByAngle(side, static_cast<int>(count) - 1);
    std::vector<PolarPoint> fine(1000);
    ResampleFine(side, static_cast<int>(count), fine);
    std::string value = "R=";
    oma::AppendBinaryRadii(value, fine, fine.size());
    return value;
}

}  // namespace

std::string NormalizeOma(std::string_view text) {
    std::vector<std::string_view> lines;
    SplitFields(text, "\r", lines, kLineCapacity);
    oma::SideValues s = oma::ReadSideValues(lines, oma::SideReader::Normalize);
    const int n = s.count;
    const bool convert = s.format == "1" || s.format == "2" || s.format == "5" || (s.format == "3" && n < 1000);
    if (!convert) return ScrambleHex(ReplaceAll(text, "\n", ""));
    if (n < 1) return {};
    const bool format5 = s.format == "5";
    if (format5) {
        s.anglesR.clear();
        s.anglesL.clear();
    }

    // A side reaches only as far as its values; missing values are not read
    // as zero radii. Either side has room for every value of the other, which
    // its mirror image may take.
    const std::size_t slots = std::max(s.radiiR.size(), s.radiiL.size());
    std::vector<PolarPoint> right(slots), left(slots);
    std::size_t countR = oma::SidePoints(s.radiiR, s.anglesR, s.unequal, n, format5, right);
    std::size_t countL = oma::SidePoints(s.radiiL, s.anglesL, s.unequal, n, format5, left);
    bool addedR = false, addedL = false;
    if (countR == 0 && countL > 0) {
        MirrorInto(left, right);
        countR = countL;
        addedR = true;
    } else if (countL == 0 && countR > 0) {
        MirrorInto(right, left);
        countL = countR;
        addedL = true;
    }
    const std::string binaryR = BinarySide(right, countR);
    const std::string binaryL = BinarySide(left, countL);

    std::vector<std::string> out(lines.begin(), lines.end());
    bool inBlock = false;
    bool blockRight = true;
    for (std::string& line : out) {
        if (oma::StartsWith(line, "TRCFMT")) {
            blockRight = oma::ReadTrcFormat(line).side == "R";
            line = blockRight ? "TRCFMT=3;1000;E;R;F" : "TRCFMT=3;1000;E;L;F";
            inBlock = true;
        } else if (oma::StartsWith(line, "R=")) {
            line = inBlock ? (blockRight ? binaryR : binaryL) : std::string{};
            inBlock = false;
        }
    }
    if ((addedR && !binaryR.empty()) || (addedL && !binaryL.empty())) {
        std::vector<std::size_t> slots;
        for (std::size_t i = 0; i < out.size() && slots.size() < 2; ++i) {
            if (out[i].empty()) slots.push_back(i);
        }
        while (slots.size() < 2 && out.size() < kLineCapacity) {
            slots.push_back(out.size());
            out.emplace_back();
        }
        if (slots.size() == 2) {
            out[slots[0]] = addedR ? "TRCFMT=3;1000;E;R;F" : "TRCFMT=3;1000;E;L;F";
            out[slots[1]] = addedR ? binaryR : binaryL;
        }
    }

    std::string joined;
    for (const std::string& line : out) {
        if (line.empty()) continue;
        joined += line;
        joined += '\r';
    }
    return ScrambleHex(joined);
}

}  // namespace lumetra
