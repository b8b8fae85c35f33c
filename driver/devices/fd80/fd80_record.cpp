#include "devices/fd80/fd80_record.h"

#include <array>
#include <cmath>

namespace ondex::devices::fd80 {

namespace {

constexpr double kPi = 3.1415926538;

std::array<int, kPoints> Expand(const RecordView& r, int at) {
    std::array<int, kPoints> p{};
    p[0] = r.WordLE(at);
    for (int j = 1; j < kPoints; ++j) p[static_cast<std::size_t>(j)] = p[static_cast<std::size_t>(j - 1)] + r.Diff(at + 1 + j);
    return p;
}

}  // namespace

void DecodeFd80Record(const RecordView& r, int tracerType, ShapeRecord& s) {
    s = ShapeRecord{};
    s.tracerType = tracerType;
    const std::uint8_t kind = r.Byte(kKind);
    s.traceKind = kind == 1 ? 1 : kind == 0 ? 0 : 9;

    const auto right = Expand(r, kRightRadii), left = Expand(r, kLeftRadii);
    // The tracer's points run the other way round, starting a quarter turn on.
    for (int k = 0; k < kPoints; ++k) {
        const auto j = static_cast<std::size_t>((100 - k + kPoints) % kPoints);
        s.radiusR[k] = right[j];
        s.radiusL[k] = left[j];
        int& coarse = s.radius128[128 * k / kPoints];
        if (coarse == 0) coarse = s.radiusR[k];
    }
    s.radiusCount = kPoints;
    s.zCount = 0;

    s.vboxR = static_cast<float>(r.WordLE(kBoxHeightR)) / 100;
    s.hboxR = static_cast<float>(r.WordLE(kBoxWidthR)) / 100;
    s.vboxL = static_cast<float>(r.WordLE(kBoxHeightL)) / 100;
    s.hboxL = static_cast<float>(r.WordLE(kBoxWidthL)) / 100;
    s.dbl = static_cast<float>(r.WordLE(kDbl)) / 100;
    s.circR = static_cast<float>(r.WordLE(kCircR) * kPi / 100);
    s.circL = static_cast<float>(r.WordLE(kCircL) * kPi / 100);

    const auto hr = Expand(r, kRightHeights), hl = Expand(r, kLeftHeights);
    s.ztiltR = static_cast<float>(std::atan2((hr[300] - hr[100]) / 100.0, s.hboxR) * 180 / kPi);
    s.ztiltL = static_cast<float>(std::atan2((hl[100] - hl[300]) / 100.0, s.hboxL) * 180 / kPi);
    s.fcrvR = s.fcrvL = 0;
    s.sides = s.circR > 1 ? 3 : 0;
}

}  // namespace ondex::devices::fd80
