#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace lumetra {

// Blanks trimmed; empty gives 0. A whole decimal number with optional sign,
// or a hexadecimal one written with "$" or "0x", gives its value; otherwise
// the leading decimal digits alone, without sign. Out of range gives 0.
std::int32_t ParseInt(std::string_view text);
std::int64_t ParseInt64(std::string_view text);
// Comma or point as decimal mark, at most six decimals (further digits are
// dropped, not rounded). Never fails: what is not a number reads as 0.
double ParseDecimal(std::string_view text);
// The text read as a hexadecimal number; anything else gives 0.
int HexByte(std::string_view text);
// value rounded to decimals places, right-aligned in at least width characters.
std::string FormatFixed(double value, int width, int decimals);
// value right-aligned in width characters, blanks replaced by "0".
std::string ZeroPadInt(long long value, int width);
// "a.b.c.d" as a*2^24 + b*2^16 + c*2^8 + d; missing fields read as 0.
std::int32_t IPv4ToInt(std::string_view text);

}  // namespace lumetra
