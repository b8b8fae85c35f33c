#pragma once
// The X92 job answer: lines of coded records (ended by LF CR), fields
// introduced by "|" and a two-character code, binary outline blocks per eye;
// and its decoding into the shape record.
#include <array>
#include <string_view>

#include "core/shape_record.h"

namespace ondex::devices::x92 {

// Lookup failures, raised as DriverError codes.
inline constexpr int kNoStart = 176, kNoEnd = 276, kNoRecord = 3, kFieldPastLine = -4321, kNoField = 5;

// Position of field `field` of record `record` in `answer` (right after the
// "|" and the field code). Raises the error numbers above.
std::size_t FindField(std::string_view answer, std::string_view record, std::string_view field);

// A numeric field: its first five characters without their ".", padded to
// five, the first four read as a decimal number, divided by `divisor`.
// False when the characters hold no number.
bool ReadNumber(std::string_view answer, std::size_t at, float divisor, float& value);

// One eye's outline block converted to polar points.
struct EyeOutline {
    static constexpr int kPoints = 801, kZPoints = 201;
    std::array<double, kPoints> radius{}, angle{};
    std::array<double, kZPoints> z{}, zAngle{};
    bool hasZ = false;  // some Z difference is not 0
};

inline constexpr int kBlockSize = 1806;

// Decodes the block that starts at `at`; bytes past the answer read 0.
void ReadOutline(std::string_view answer, std::size_t at, bool leftEye, EyeOutline& out);

// The value at angle t (radians) over the first `count` points. Raises the
// text `failure` when neighbouring points do not separate.
int Interpolate(const double* angle, const double* value, int count, double t, const char* failure);

// Fills the cleared record from the unescaped answer. Raises the lookup
// error numbers and the interpolation texts (DriverError).
void DecodeAnswer(std::string_view answer, int tracerType, ShapeRecord& shape);

}  // namespace ondex::devices::x92
