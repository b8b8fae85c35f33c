#include "devices/gt1000/gt1000_record.h"

#include <algorithm>
#include <cmath>

#include "core/numeric.h"

namespace ondex::devices::gt1000 {

namespace {

constexpr double kPi = 3.1415926538;

// Expands one side into `radii`; returns its perimeter in mm. The extremes
// of x and y are tracked when asked for.
double Expand(const RecordView& r, int start, std::int32_t* radii, std::int32_t* coarse, double* extremes) {
    int radius = r.WordLE(start);
    if (coarse) coarse[0] = radius;
    const double chordCos = 2 * std::cos(2 * kPi / kRadii);
    double previous = radius / 100.0, perimeter = 0;
    for (int i = 0; i < kRadii; ++i) {
        radius += r.Diff(start + kDiffs + i);
        radii[i] = radius;
        const double mm = radius / 100.0;
        perimeter += std::sqrt(std::max(0.0, mm * mm + previous * previous - mm * previous * chordCos));
        previous = mm;
        if (coarse) coarse[128 * i / kRadii] = radius;
        if (extremes) {
            const double theta = i * kPi / 750;
            const double x = radius * std::cos(theta), y = radius * std::sin(theta);
            extremes[0] = std::min(extremes[0], x);
            extremes[1] = std::max(extremes[1], x);
            extremes[2] = std::min(extremes[2], y);
            extremes[3] = std::max(extremes[3], y);
        }
    }
    return perimeter;
}

}  // namespace

void DecodeGt1000Record(const RecordView& r, int tracerType, ShapeRecord& s) {
    s = ShapeRecord{};
    s.tracerType = tracerType;
    const std::uint8_t kind = r.Byte(kKind);
    s.traceKind = kind == 'P' ? 1 : kind == 'B' ? 0 : 9;

    double extremes[4] = {0, 0, 0, 0};
    const double perimeterR = Expand(r, kRightStart, s.radiusR, s.radius128, extremes);
    const double perimeterL = Expand(r, kLeftStart, s.radiusL, nullptr, nullptr);
    s.radiusCount = kRadii;
    s.zCount = 0;
    s.sides = 3;
    const double width = extremes[1] - extremes[0];
    s.vboxR = s.vboxL = static_cast<float>((extremes[3] - extremes[2]) / 100);
    s.hboxR = s.hboxL = static_cast<float>(width / 100);

    if (s.traceKind == 0) {
        // 64-bit sums: the two 32-bit numbers come straight from the tracer.
        const long long a = r.LongBE(kNumberA), b = r.LongBE(kNumberB);
        const long long d =
            static_cast<long long>(r.WordLE(kRightStart + kFrameDistance)) + r.WordLE(kLeftStart + kFrameDistance) - (a + b) / 10;
        const double dbl = static_cast<double>(d - TruncToInt(width)) / 100;
        s.dbl = dbl < 0 ? 0.0f : static_cast<float>(dbl);
    }
    s.fcrvR = static_cast<float>(r.WordLE(kRightStart + kCurve)) / 100;
    s.fcrvL = static_cast<float>(r.WordLE(kLeftStart + kCurve)) / 100;
    s.ztiltR = static_cast<float>(r.WordLE(kRightStart + kTilt)) / 100;
    s.ztiltL = static_cast<float>(r.WordLE(kLeftStart + kTilt)) / 100;
    s.circR = static_cast<float>((s.fcrvR / 1000 + 1) * perimeterR);
    s.circL = static_cast<float>((s.fcrvL / 1000 + 1) * perimeterL);
}

}  // namespace ondex::devices::gt1000
