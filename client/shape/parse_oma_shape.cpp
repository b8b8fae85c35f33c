#include "shape/binary_value.h"
#include "shape/hex_text.h"
#include "shape/numbers.h"
#include "shape/oma_lines.h"
#include "shape/oma_shape.h"
#include "shape/text_tools.h"

#include <vector>

namespace lumetra {
namespace {

constexpr int kLineCapacity = 256;
constexpr int kPoints = 1000;

// The radii of one R= value as points at steps of 360/n degrees; no more
// points than the record announces.
void ReadRadii(std::string_view v, int n, std::span<PolarPoint> side) {
    const DecodedValue first = DecodeBinaryValue(v, 2, false);
    long long running = first.value;
    if (!side.empty()) side[0] = {running / 100.0, 0.0};
    std::size_t pos = 2 + static_cast<std::size_t>(first.escapes);
    int step = 0;
    for (int i = 1; i < n && static_cast<std::size_t>(i) < side.size() && oma::ReadBinary(v, pos, 1, true, step); ++i) {
        running += step;
        side[static_cast<std::size_t>(i)] = {running / 100.0, 360.0 / n * i};
    }
}

void ReadPair(std::string_view values, double& right, double& left) {
    std::vector<std::string_view> fields;
    SplitFields(values, ";", fields, 2);
    if (!fields.empty()) right = ParseDecimal(fields[0]);
    if (fields.size() > 1) left = ParseDecimal(fields[1]);
}

}  // namespace

ParsedOmaShape ParseOmaShape(std::string_view hex, std::span<PolarPoint> right, std::span<PolarPoint> left) {
    const std::string text = UnscrambleHex(hex);
    std::vector<std::string_view> lines;
    SplitFields(text, "\r", lines, kLineCapacity, SplitMode::LeftTrimmed);
    ClearShape(right);
    ClearShape(left);
    ParsedOmaShape parsed;
    int n = 0;
    bool leftSide = false;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const std::string_view line = lines[li];
        if (oma::StartsWith(line, "TRCFMT=")) {
            const oma::TrcFormat f = oma::ReadTrcFormat(line);
            n = f.points;
            leftSide = f.side == "L";
        } else if (oma::StartsWith(line, "R=")) {
            if (n < 1) continue;
            const std::string_view next = li + 1 < lines.size() ? lines[li + 1] : std::string_view{};
            const std::string v = RepairFirstRadius(RepairVariant::A, line.substr(2), next);
            if (!v.empty()) ReadRadii(v, n, leftSide ? left : right);
        } else if (oma::StartsWith(line, "ZTILT=")) {
            ReadPair(line.substr(6), parsed.ztiltR, parsed.ztiltL);
        } else if (oma::StartsWith(line, "FCRV=")) {
            ReadPair(line.substr(5), parsed.fcrvR, parsed.fcrvL);
        }
    }
    if (!SidePresent(right) && SidePresent(left)) MirrorInto(left, right);
    if (!SidePresent(left) && SidePresent(right)) MirrorInto(right, left);
    for (std::span<PolarPoint> side : {right, left}) {
        if (!SidePresent(side)) continue;
        ResamplePolar(side, kPoints);
        ResampleChord(side, kPoints);
    }
    parsed.box = ParsedSideBox(right, kPoints);
    return parsed;
}

}  // namespace lumetra
