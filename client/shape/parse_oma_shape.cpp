#include "shape/binary_value.h"
#include "shape/hex_text.h"
#include "shape/numbers.h"
#include "shape/oma_lines.h"
#include "shape/oma_shape.h"
#include "shape/text_tools.h"

#include <algorithm>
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

// A side of 1000 points as AppendBinaryRadii writes it and ReadRadii reads
// it back, without the text between them. The text gives every written value
// back, except a first radius that the reading repairs or refuses (outside
// 10...100 mm): false then. lowest is the smallest radius read, in hundredths.
bool ReadBackSide(std::span<const PolarPoint> fine, std::span<PolarPoint> side, long long& lowest) {
    if (fine.size() < kPoints || side.size() < kPoints) return false;
    if (!(fine[0].radius > 0)) return true;  // not written: the side stays absent
    long long running = oma::FirstBinaryRadius(fine[0].radius);
    if (running < 1000 || running > 10000) return false;
    side[0] = {running / 100.0, 0.0};
    lowest = running;
    for (int i = 1; i < kPoints; ++i) {
        running = oma::NextBinaryRadius(fine[static_cast<std::size_t>(i)].radius, running);
        lowest = std::min(lowest, running);
        side[static_cast<std::size_t>(i)] = {running / 100.0, 360.0 / kPoints * i};
    }
    return true;
}

// The sides as read: a missing one mirrored from the other, each present one
// at kPoints equal steps, the box from the right one. Sides already at those
// steps with radii in whole hundredths that are not negative (onSteps) are
// what the chord resampling gives back.
void CompleteSides(std::span<PolarPoint> right, std::span<PolarPoint> left, ParsedOmaShape& parsed, bool onSteps = false) {
    if (!SidePresent(right) && SidePresent(left)) MirrorInto(left, right);
    if (!SidePresent(left) && SidePresent(right)) MirrorInto(right, left);
    for (std::span<PolarPoint> side : {right, left}) {
        if (!SidePresent(side)) continue;
        ResamplePolar(side, kPoints);
        if (!onSteps) ResampleChord(side, kPoints);
    }
    parsed.box = ParsedSideBox(right, kPoints);
}

void ReadPair(std::string_view values, double& right, double& left) {
    std::vector<std::string_view> fields;
    SplitFields(values, ";", fields, 2);
    if (!fields.empty()) right = ParseDecimal(fields[0]);
    if (fields.size() > 1) left = ParseDecimal(fields[1]);
}

}  // namespace

ParsedOmaShape ParseOmaShape(std::string_view hex, std::span<PolarPoint> right, std::span<PolarPoint> left) {
    return ParseBinaryOma(UnscrambleHex(hex), right, left);
}

ParsedOmaShape ParseBinaryOma(std::string_view text, std::span<PolarPoint> right, std::span<PolarPoint> left) {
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
    CompleteSides(right, left, parsed);
    return parsed;
}

bool ReadBackBinaryOma(std::span<const PolarPoint> fineR, std::span<const PolarPoint> fineL, std::span<PolarPoint> right,
                       std::span<PolarPoint> left, ParsedOmaShape& parsed) {
    ClearShape(right);
    ClearShape(left);
    long long lowestR = -1, lowestL = -1;
    if (!ReadBackSide(fineR, right, lowestR) || !ReadBackSide(fineL, left, lowestL)) return false;
    parsed = {};
    // Both sides written: neither is mirrored.
    CompleteSides(right, left, parsed, lowestR >= 0 && lowestL >= 0);
    return true;
}

}  // namespace lumetra
