#pragma once
#include <string>
#include <string_view>

namespace lumetra {

// Escape byte of binary OMA values: ESC followed by b stands for b - 128.
inline constexpr char kEsc = 0x1B;

// A one-byte signed step (byteCount 1) or a two-byte unsigned radius in
// 1/100 mm (byteCount 2), least significant byte first. Bytes below 128 are
// written as ESC and byte + 128, except the first byte of a two-byte value;
// a two-byte low byte 0x0D becomes 0x0E so that no CR occurs. Values outside
// the range of the byte count are clamped to it; callers keep them inside.
std::string EncodeBinaryValue(int value, bool isSigned, int byteCount);
void AppendBinaryValue(std::string& out, int value, bool isSigned, int byteCount);

struct DecodedValue {
    int value = 0;
    int escapes = 0;  // the value used byteCount + escapes characters
    bool complete = true;  // false when the text ended before all bytes
};
// Reads byteCount bytes from the start of text (at most four characters are
// looked at); each byte signed (-128...127) when isSigned.
DecodedValue DecodeBinaryValue(std::string_view text, int byteCount, bool isSigned);

}  // namespace lumetra
