#pragma once
// The 925-byte Weco record (mostly hex text): per eye 128 radius steps with a
// control word, box size, circumference and coded values; and its decoding
// into the shape record.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/shape_record.h"
#include "devices/common/record_bytes.h"

namespace ondex::devices::weco {

inline constexpr int kRecordSize = 925;
inline constexpr int kSamples = 128;
inline constexpr int kOutputs = 1000;
inline constexpr int kStart = 0, kHeaderCheck = 3, kOption = 44, kDbl = 129, kErrorNumber = 907;
inline constexpr int kRightControl = 157, kRightBlock = 163, kLeftControl = 536, kLeftBlock = 542;
// Offsets inside an eye block.
inline constexpr int kCurveHigh = 281, kCurveMid = 279, kCurveLow = 277;
inline constexpr int kCircumference = 335, kBoxWidth = 345, kBoxHeight = 355;
// Distance of the measuring axis from the centre, mm.
inline constexpr double kOffsetMm = 55.0;

// A hex digit; any other character counts as 0.
int HexDigit(std::uint8_t c);
// Four characters as a decimal number (0 when they hold none).
int DecimalField(const RecordView& r, int offset);

// A three-digit coded number (digits high to low): extended when a digit
// is above 9; only extended numbers carry a value.
struct Coded {
    bool extended;
    int value;
};
Coded DecodeCoded(int b, int c, int a);

// The step scale in mm for a flag byte.
double StepScale(int flagByte);

// Radii of the 128 samples (mm) seen from the centre, at `outputs` equal
// directions: the smallest distance at which the measuring circle of a
// sample (radius `offsetMm` around it) meets the direction, 99 when none
// does. Samples are at positions p = angle p * 2 pi / 128.
void RemoveOffset(const std::array<double, kSamples>& samples, double offsetMm, int outputs, double* out);

// A closed cubic spline through the 128 samples (at positions p = angle
// p * 2 pi / 128), read at `outputs` equal directions: the radii of samples
// that carry no offset.
void SplineResample(const std::array<double, kSamples>& samples, int outputs, double* out);

// Why `record` is no Weco record as SetData takes it (925 bytes starting
// with CR and the header mark, at least one eye traced); empty when it is one.
std::string CheckWecoRecord(std::span<const std::uint8_t> record);

void DecodeWecoRecord(const RecordView& record, int tracerType, ShapeRecord& shape);

}  // namespace ondex::devices::weco
