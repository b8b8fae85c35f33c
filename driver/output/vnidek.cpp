#include "output/vnidek.h"

#include <algorithm>
#include <cstring>

#include "output/field_format.h"

namespace ondex {

using ondex::TruncToInt;
using output::LinearAt;
using output::PutWord;
using output::Scaled;

namespace {

constexpr int kBlockPoints = 1000;

bool Present(float v) { return v > 0.1f; }

// Offsets 0 ... 5, shared by both records.
void WriteHead(std::uint8_t* out, const ShapeRecord& s, bool bigEndian) {
    out[0] = s.traceKind != 0 ? 'P' : 'F';
    out[1] = 1;

    // Sums are taken in 64 bits; the fields keep their low bits.
    // A missing tilt side counts as the other one.
    auto tiltOf = [&](float own, float other) -> long long {
        return Present(own) ? Scaled(own, 10.0f) : Present(other) ? Scaled(other, 10.0f) : 0;
    };
    out[2] = static_cast<std::uint8_t>(tiltOf(s.ztiltR, s.ztiltL) + tiltOf(s.ztiltL, s.ztiltR));

    // Mean of the present sides, or the one present.
    auto meanOf = [](float r, float l, float factor) -> long long {
        if (Present(r) && Present(l)) return (static_cast<long long>(Scaled(r, factor)) + Scaled(l, factor)) / 2;
        if (Present(r)) return Scaled(r, factor);
        if (Present(l)) return Scaled(l, factor);
        return 0;
    };
    out[3] = static_cast<std::uint8_t>(meanOf(s.fcrvR, s.fcrvL, 10.0f));

    long long distance = s.dbl > 0.1f ? meanOf(s.hboxR, s.hboxL, 100.0f) + Scaled(s.dbl, 100.0f) : 0;
    PutWord(out + 4, static_cast<int>(distance & 0xFFFF), bigEndian);
}

// 1000 radii resampled linearly (fraction dropped): a 16-bit first radius
// and 999 byte differences modulo 256. Mirrored, position k takes the
// outline at position 500 - k.
void WriteBlock(std::uint8_t* out, const std::int32_t* r, int n, bool mirrored, bool bigEndian) {
    auto at = [&](int k) {
        int pos = mirrored ? (500 - k + kBlockPoints) % kBlockPoints : k;
        return TruncToInt(LinearAt(r, n, pos, kBlockPoints));
    };
    int previous = at(0);
    PutWord(out, previous, bigEndian);
    for (int k = 1; k < kBlockPoints; ++k) {
        int value = at(k);
        out[1 + k] = static_cast<std::uint8_t>(static_cast<unsigned>(value) - static_cast<unsigned>(previous));
        previous = value;
    }
}

int CountOf(const ShapeRecord& s) { return std::clamp(s.radiusCount, 0, kMaxRadii); }

}  // namespace

VNidekTrc::VNidekTrc(EventSink& control) : VirtualTracer(control, "Create virtual Nidek tracer ...") {}

std::unique_ptr<TRACER> VNidekTrc::Make(EventSink& control, int) { return std::make_unique<VNidekTrc>(control); }

int VNidekTrc::Build() {
    if (!BeginBuild("Building Nidek data...")) return -1;
    const ShapeRecord& s = *shape_;
    std::uint8_t* out = buf.get();
    std::memset(out, 0, kLength);
    WriteHead(out, s, true);
    // Without any traced side the block stays zero.
    if ((s.sides & 1) != 0)
        WriteBlock(out + 6, s.radiusR, CountOf(s), false, true);
    else if ((s.sides & 2) != 0)
        WriteBlock(out + 6, s.radiusL, CountOf(s), true, true);
    PutWord(out + 1012, Scaled(s.circR, 100.0f), true);
    PutWord(out + 1014, Scaled(s.circL, 100.0f), true);
    len = kLength;
    return 0;
}

VNidekLANTrc::VNidekLANTrc(EventSink& control) : VirtualTracer(control, "Create virtual Nidek LAN tracer ...") {}

std::unique_ptr<TRACER> VNidekLANTrc::Make(EventSink& control, int) { return std::make_unique<VNidekLANTrc>(control); }

int VNidekLANTrc::Build() {
    if (!BeginBuild("Building Nidek LAN data...")) return -1;
    const ShapeRecord& s = *shape_;
    std::uint8_t* out = buf.get();
    std::memset(out, 0, kLength);
    WriteHead(out, s, false);
    const int n = CountOf(s);
    // Without any traced side both blocks stay zero.
    if ((s.sides & 1) != 0)
        WriteBlock(out + 6, s.radiusR, n, false, false);
    else if ((s.sides & 2) != 0)
        WriteBlock(out + 6, s.radiusL, n, false, false);
    PutWord(out + 1012, Scaled(s.circR, 100.0f), false);
    PutWord(out + 1014, Scaled(s.circL, 100.0f), false);
    PutWord(out + 1030, Scaled(s.dbl, 100.0f), false);
    if ((s.sides & 2) != 0)
        WriteBlock(out + 1070, s.radiusL, n, true, false);
    else if ((s.sides & 1) != 0)
        WriteBlock(out + 1070, s.radiusR, n, true, false);
    len = kLength;
    return 0;
}

}  // namespace ondex
