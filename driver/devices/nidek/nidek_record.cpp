#include "devices/nidek/nidek_record.h"

#include <algorithm>
#include <cmath>

#include "core/numeric.h"

namespace ondex::devices {

using namespace nidek;

std::string CheckNidekRecord(std::span<const std::uint8_t> record) {
    if (record.size() != kRecordSize) {
        return std::to_string(kRecordSize) + " bytes expected, " + std::to_string(record.size()) + " received";
    }
    const RecordView r(record.data(), kRecordSize);
    int radius = r.WordBE(kFirstRadius);
    for (int i = 0; i < kRadii; ++i) {
        if (i > 0) radius += r.Diff(kDiffs - 1 + i);
        if (radius <= 0) return "radius " + std::to_string(i) + " is not positive";
    }
    return {};
}

void DecodeNidekRecord(const RecordView& r, const NidekRecordRules& rules, int tracerType, ShapeRecord& s) {
    s = ShapeRecord{};
    s.zCount = 0;
    s.tracerType = tracerType;
    const std::uint8_t kind = r.Byte(kKind);
    s.traceKind = kind == 'P' ? 1 : kind == 'F' ? 0 : 9;

    const int circR = r.Word(kCircR, rules.bigEndian);
    const int circL = r.Word(kCircL, rules.bigEndian);
    const float scale =
        circR > rules.scaleMinimum && circL > rules.scaleMinimum ? static_cast<float>(circL) / static_cast<float>(circR) : 1.0f;

    const int first = r.Word(kFirstRadius, rules.bigEndian);
    int radius = first;
    for (int i = 0; i < kRadii; ++i) {
        if (rules.firstRadiusAddsDiff)
            radius += r.Diff(kDiffs + i);
        else if (i > 0)
            radius += r.Diff(kDiffs - 1 + i);
        s.radiusR[i] = radius;
        s.radiusL[(500 - i + kRadii) % kRadii] = TruncToInt(static_cast<double>(static_cast<float>(radius) * scale));
    }
    s.radiusCount = kRadii;

    s.radius128[0] = first;
    for (int i = 0; i < kRadii; ++i) {
        int& entry = s.radius128[128 * i / kRadii];
        if (entry == 0) entry = s.radiusR[i];
    }

    double minX = 0, maxX = rules.boxFromSecondRadius ? first : 0, minY = 0, maxY = 0;
    for (int i = rules.boxFromSecondRadius ? 1 : 0; i < kRadii; ++i) {
        const double theta = i * 6.2831853076 / kRadii;
        const double x = s.radiusR[i] * std::cos(theta), y = s.radiusR[i] * std::sin(theta);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const double width = maxX - minX;
    s.hboxR = static_cast<float>(width / 100);
    s.vboxR = static_cast<float>((maxY - minY) / 100);
    s.hboxL = rules.leftBoxScaled ? s.hboxR * scale : s.hboxR;
    s.vboxL = rules.leftBoxScaled ? s.vboxR * scale : s.vboxR;

    const int frameDistance = r.Word(kFrameDistance, rules.bigEndian);
    const auto fromDistance = [&] { return static_cast<float>((frameDistance - width) / 100); };
    if (rules.readsDblWord) {
        s.dbl = static_cast<float>(r.Word(kDbl, rules.bigEndian)) / 100;
        if (s.dbl < 1 && s.traceKind == 0) s.dbl = fromDistance();
        if (s.dbl < 0) s.dbl = 0;
    } else {
        s.dbl = s.traceKind == 0 ? fromDistance() : 0;
        if (s.dbl < 1) s.dbl = 0;
    }

    s.circR = static_cast<float>(circR) / 100;
    s.circL = static_cast<float>(circL) / 100;
    s.ztiltR = s.ztiltL = static_cast<float>(r.Byte(kTilt)) / 10;
    s.fcrvR = s.fcrvL = static_cast<float>(r.Byte(kCurve)) / 10;

    const bool right = s.circR > 1, left = s.circL > 1;
    s.sides = (right ? 1 : 0) | (left ? 2 : 0);
    if (rules.copiesMissingCircumference) {
        if (s.sides == 1) s.circL = s.circR;
        if (s.sides == 2) s.circR = s.circL;
    }
}

}  // namespace ondex::devices
