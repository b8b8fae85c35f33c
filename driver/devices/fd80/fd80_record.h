#pragma once
// The 1,697-byte FD80 record: four outlines of 400 points (a start word and
// 399 differences: right radii, right heights, left radii, left heights),
// the kind, circumferences, boxes and bridge; words low byte first.
#include "core/shape_record.h"
#include "devices/common/record_bytes.h"

namespace ondex::devices::fd80 {

inline constexpr int kRecordSize = 1697;
inline constexpr int kPoints = 400;
inline constexpr int kRightRadii = 15, kRightHeights = 416, kLeftRadii = 817, kLeftHeights = 1218;
inline constexpr int kKind = 1628, kCircR = 1637, kCircL = 1639;
inline constexpr int kBoxWidthR = 1675, kBoxHeightR = 1677, kBoxWidthL = 1681, kBoxHeightL = 1683, kDbl = 1687;

void DecodeFd80Record(const RecordView& record, int tracerType, ShapeRecord& shape);

}  // namespace ondex::devices::fd80
