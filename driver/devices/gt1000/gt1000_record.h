#pragma once
// The GT1000 record as the dialogue collects it: the info answer, the start
// answer, then per eye a block count, a side letter and a block of 1500
// radius differences with frame measures; words low byte first.
#include "core/shape_record.h"
#include "devices/common/record_bytes.h"

namespace ondex::devices::gt1000 {

inline constexpr int kRecordSize = 3566;
inline constexpr int kInfoSize = 512, kStartAnswerSize = 19, kBlockSize = 1514, kFooterSize = 7;
inline constexpr int kNumberA = 80, kNumberB = 84, kKind = 530;
inline constexpr int kRightStart = 533, kLeftStart = 2048;
inline constexpr int kRadii = 1500;
// Offsets from a side's start radius.
inline constexpr int kDiffs = 2, kFrameDistance = 1503, kCurve = 1506, kTilt = 1509;

void DecodeGt1000Record(const RecordView& record, int tracerType, ShapeRecord& shape);

}  // namespace ondex::devices::gt1000
