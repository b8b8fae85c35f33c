#pragma once
#include <cstdint>

namespace ondex {

// Largest number of radii (and Z values) per side a shape can hold.
inline constexpr int kMaxRadii = 2048;

// The one fixed-layout record in which a driver hands a shape to a builder.
// Radii and Z values in 1/100 mm; boxes, distances and circumferences in mm.
// Point i of a side lies at 360 * i / radiusCount degrees. Callers zero the
// record before GetShape, so every field a driver leaves alone reads 0.
struct ShapeRecord {
    std::int32_t radiusR[kMaxRadii];
    std::int32_t radiusL[kMaxRadii];
    std::int32_t zR[kMaxRadii];
    std::int32_t zL[kMaxRadii];
    std::int32_t zCount;
    std::int32_t radiusCount;
    std::int32_t radius128[128];
    float vboxR, vboxL;
    float hboxR, hboxL;
    float dbl;
    float fcrvR, fcrvL;
    float ztiltR, ztiltL;
    float circR, circL;
    std::int32_t traceKind;  // 0 frame "F", 1 pattern "P", 2 "D", 9 other
    std::int32_t sides;  // bit 0 right traced, bit 1 left traced
    std::int32_t tracerType;
    std::int32_t ftyp;
    char jobNumber[128];
    float circ3dR, circ3dL;
    char extraRecords[1024];  // further OMA records, copied verbatim into OMA output
};

}  // namespace ondex
