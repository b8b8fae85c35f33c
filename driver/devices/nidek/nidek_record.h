#pragma once
// The 1,152-byte Nidek record (one outline of 1000 radii, a few measures) and
// its decoding into the shape record. The serial and the LAN tracers send the
// same layout but their decoding differs in small, deliberate ways; each
// variant is a row of rules.
#include <cstdint>
#include <span>
#include <string>

#include "core/shape_record.h"
#include "devices/common/record_bytes.h"

namespace ondex::devices {

struct NidekRecordRules {
    bool bigEndian;
    // Radius 0 is the first-radius word (false), or the word plus the byte
    // at offset 8 (true); then each radius adds the next difference byte.
    bool firstRadiusAddsDiff;
    // The circumference ratio applies when both words exceed this.
    int scaleMinimum;
    // The box starts at radius 1 with the largest x at radius 0 (true), or
    // walks every radius from extremes of 0 (false).
    bool boxFromSecondRadius;
    bool leftBoxScaled;
    bool readsDblWord;
    // The present circumference stands in for a missing one.
    bool copiesMissingCircumference;
};

inline constexpr NidekRecordRules kNidekSerialRules = {
    .bigEndian = true,
    .firstRadiusAddsDiff = false,
    .scaleMinimum = 0,
    .boxFromSecondRadius = true,
    .leftBoxScaled = true,
    .readsDblWord = false,
    .copiesMissingCircumference = true,
};

inline constexpr NidekRecordRules kNidekLanRules = {
    .bigEndian = false,
    .firstRadiusAddsDiff = true,
    .scaleMinimum = 50,
    .boxFromSecondRadius = false,
    .leftBoxScaled = false,
    .readsDblWord = true,
    .copiesMissingCircumference = false,
};

namespace nidek {
inline constexpr int kRecordSize = 1152;
inline constexpr int kRadii = 1000;
inline constexpr int kKind = 0, kTilt = 2, kCurve = 3, kFrameDistance = 4, kFirstRadius = 6, kDiffs = 8;
inline constexpr int kCircR = 1012, kCircL = 1014, kDbl = 1030;
}  // namespace nidek

// Why `record` is no serial Nidek record as SetData takes it (1152 bytes
// whose 1000 radii all stay positive); empty when it is one.
std::string CheckNidekRecord(std::span<const std::uint8_t> record);

// Fills `shape` (cleared first) from the record.
void DecodeNidekRecord(const RecordView& record, const NidekRecordRules& rules, int tracerType, ShapeRecord& shape);

}  // namespace ondex::devices
