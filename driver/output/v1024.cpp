#include "output/v1024.h"

#include <algorithm>

#include "output/field_format.h"

namespace ondex {

using ondex::TruncToInt;
using output::LinearAt;
using output::PutFixed;

V1024::V1024(EventSink& control) : VirtualTracer(control, "Create virtual 1024 tracer ...") {}

std::unique_ptr<TRACER> V1024::Make(EventSink& control, int) { return std::make_unique<V1024>(control); }

namespace {

int Sample(const std::int32_t* r, int n, int pos) { return TruncToInt(LinearAt(r, n, pos, V1024::kPoints) + 0.5); }

// One side's 1024 fields: sampled from its own radii, or the other side's
// read backwards from position 512 when this side was not traced.
char* WriteSide(char* out, const std::int32_t* own, bool ownTraced, const std::int32_t* other, bool otherTraced, int n) {
    for (int d = 0; d < V1024::kPoints; ++d) {
        int v = 0;
        if (ownTraced)
            v = Sample(own, n, d);
        else if (otherTraced)
            v = Sample(other, n, (512 - d + V1024::kPoints) % V1024::kPoints);
        PutFixed(out, 4, v);
        out[4] = ';';
        out += 5;
    }
    return out;
}

char* WriteMeasure(char* out, int width, float value, float factor) {
    PutFixed(out, width, TruncToInt(static_cast<double>(value * factor) + 0.49));
    out[width] = ';';
    return out + width + 1;
}

}  // namespace

int V1024::Build() {
    if (!BeginBuild("Building 1024 data...")) return -1;
    const ShapeRecord& s = *shape_;
    const int n = std::clamp(s.radiusCount, 0, kMaxRadii);
    const bool right = (s.sides & 1) != 0;
    const bool left = (s.sides & 2) != 0;

    char* out = reinterpret_cast<char*>(buf.get());
    char* p = WriteSide(out, s.radiusR, right, s.radiusL, left, n);
    p = WriteSide(p, s.radiusL, left, s.radiusR, right, n);
    *p++ = s.traceKind != 0 ? 'P' : 'F';
    *p++ = ';';
    for (float v : {s.ztiltR, s.ztiltL, s.fcrvR, s.fcrvL, s.hboxR, s.hboxL, s.vboxR, s.vboxL, s.dbl})
        p = WriteMeasure(p, 4, v, 10.0f);
    p = WriteMeasure(p, 5, s.circR, 100.0f);
    p = WriteMeasure(p, 5, s.circL, 100.0f);
    len = static_cast<int>(p - out);
    return 0;
}

}  // namespace ondex
