#include "output/vphimo1.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

#include "output/field_format.h"

namespace ondex {

using ondex::TruncToInt;
using output::PutFixed;
using output::PutWord;
using output::Scaled;

namespace {

constexpr double kTwoPi = 6.283185307179586;

using Record = std::array<std::uint8_t, VPhiMO1::kLength>;

// The fixed bytes; side blocks and unlisted bytes are zero.
const Record& Template() {
    static const Record record = [] {
        Record r{};
        auto put = [&r](int offset, std::string_view text) { std::memcpy(r.data() + offset, text.data(), text.size()); };
        auto fill = [&r](int offset, int count, char c) { std::memset(r.data() + offset, c, static_cast<std::size_t>(count)); };
        fill(0, 280, '0');  // 36 digit groups and four more groups
        put(280, "1");
        fill(281, 27, '0');  // DBL, box width, box height, 15 zeros
        put(308, "MD");
        put(310, "0");
        put(311, "00000+00000000");
        put(325, "2P3");
        fill(328, 22, '0');  // two circumferences, box width, box height, DBL
        put(350, "1+000+000+000+000");
        fill(367, 30, '0');
        put(398, "+000000002");
        fill(408, 8, '0');
        put(416, "10010100120000000");
        put(4045, "0");
        put(4557, "0103");
        fill(4561, 14, ' ');
        put(4581, "01010011590101001159");
        put(4601, "+000+000+000+000**1+000FIN");
        return r;
    }();
    return record;
}

// 801 points of a side block, walked in their stored order.
struct Points {
    int x[VPhiMO1::kBlockPoints];
    int y[VPhiMO1::kBlockPoints];
};

// Points of one block. Its own side is walked backwards starting at step
// 1201; a stand-in side keeps its step order with the angles mirrored.
void SamplePoints(const std::int32_t* source, int n, bool ownSide, Points& pts) {
    for (int k = 0; k < VPhiMO1::kBlockPoints; ++k) {
        int idx = n > 0 ? k * n / VPhiMO1::kBlockPoints : 0;
        int r = n > 0 ? source[idx] : 0;
        int angle = n > 0 ? idx * 3600 / n : 0;
        int j = k;
        if (ownSide) {
            j = (1201 - k) % VPhiMO1::kBlockPoints;
        } else {
            angle = 1800 - angle;
            if (angle <= 0) angle += 3600;
        }
        double theta = angle / 3600.0 * kTwoPi;
        pts.x[j] = TruncToInt(-std::cos(theta) * r);
        pts.y[j] = TruncToInt(std::sin(theta) * r);
    }
}

std::uint8_t Difference(int value, int previous) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(value) - static_cast<unsigned>(previous));
}

void WriteBlock(std::uint8_t* out, const Points& pts) {
    constexpr int yStart = 2 + VPhiMO1::kBlockPoints - 1;
    constexpr int tail = 2 * yStart;
    PutWord(out, pts.x[0], false);
    PutWord(out + yStart, pts.y[0], false);
    for (int j = 1; j < VPhiMO1::kBlockPoints; ++j) {
        out[1 + j] = Difference(pts.x[j], pts.x[j - 1]);
        out[yStart + 1 + j] = Difference(pts.y[j], pts.y[j - 1]);
    }
    PutWord(out + tail, 1200, false);
}

struct Box {
    int width;
    int height;
};

// The box as a reader of the block sees it: start value plus the running
// sum of the signed differences.
Box BoxOfBlock(const std::uint8_t* block) {
    constexpr int yStart = 2 + VPhiMO1::kBlockPoints - 1;
    auto walk = [block](int start) {
        int v = static_cast<std::int16_t>(block[start] | block[start + 1] << 8);
        int lo = v;
        int hi = v;
        for (int j = 1; j < VPhiMO1::kBlockPoints; ++j) {
            v += static_cast<std::int8_t>(block[start + 1 + j]);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return hi - lo;
    };
    return {walk(0), walk(yStart)};
}

}  // namespace

VPhiMO1::VPhiMO1(EventSink& control) : VirtualTracer(control, "Create virtual MO1 tracer ...") {}

std::unique_ptr<TRACER> VPhiMO1::Make(EventSink& control, int) { return std::make_unique<VPhiMO1>(control); }

int VPhiMO1::Build() {
    if (!BeginBuild("Building MO1 data...")) return -1;
    const ShapeRecord& s = *shape_;
    std::uint8_t* out = buf.get();
    char* text = reinterpret_cast<char*>(out);
    std::memcpy(out, Template().data(), kLength);

    // Later entries of radius128 overwrite earlier ones in the same group.
    for (int k = 0; k < 128; ++k) {
        int group = (36 - (36 * k) / 128) % 36;
        PutFixed(text + 7 * group, 4, k * 3600 / 128);
        PutFixed(text + 7 * group + 4, 3, s.radius128[k]);
    }

    const int n = std::clamp(s.radiusCount, 0, kMaxRadii);
    const bool right = (s.sides & 1) != 0;
    const bool left = (s.sides & 2) != 0;
    Points pts;
    SamplePoints(right ? s.radiusR : s.radiusL, n, right, pts);
    WriteBlock(out + kRightBlock, pts);
    SamplePoints(left ? s.radiusL : s.radiusR, n, left, pts);
    WriteBlock(out + kLeftBlock, pts);

    PutFixed(text + 4575, 6, static_cast<int>(std::min<long long>(tracerType + 42LL, INT_MAX)));

    Box box = BoxOfBlock(out + kRightBlock);
    for (int offset : {285, 338, 408}) PutFixed(text + offset, 4, box.width);
    for (int offset : {289, 342, 412}) PutFixed(text + offset, 4, box.height);
    const int dbl = Scaled(s.dbl, 100.0f);
    for (int offset : {281, 346}) PutFixed(text + offset, 4, dbl);
    text[310] = s.traceKind != 0 ? '0' : '3';
    PutFixed(text + 328, 5, Scaled(right ? s.circR : s.circL, 100.0f));
    PutFixed(text + 333, 5, Scaled(left ? s.circL : s.circR, 100.0f));
    len = kLength;
    return 0;
}

}  // namespace ondex
