#include "shape/binary_value.h"

#include <algorithm>
#include <cstdint>

namespace lumetra {

void AppendBinaryValue(std::string& out, int value, bool isSigned, int byteCount) {
    byteCount = std::clamp(byteCount, 1, 2);
    const int bits = 8 * byteCount;
    const int low = isSigned ? -(1 << (bits - 1)) : 0;
    const int high = isSigned ? (1 << (bits - 1)) - 1 : (1 << bits) - 1;
    value = std::clamp(value, low, high);
    if (value < 0) value += 1 << bits;
    std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
    if (byteCount == 2 && !isSigned && bytes[0] == 0x0D) bytes[0] = 0x0E;
    for (int i = 0; i < byteCount; ++i) {
        const bool verbatim = bytes[i] >= 128 || (byteCount == 2 && i == 0);
        if (!verbatim) out.push_back(kEsc);
        out.push_back(static_cast<char>(verbatim ? bytes[i] : bytes[i] + 128));
    }
}

std::string EncodeBinaryValue(int value, bool isSigned, int byteCount) {
    std::string out;
    AppendBinaryValue(out, value, isSigned, byteCount);
    return out;
}

DecodedValue DecodeBinaryValue(std::string_view text, int byteCount, bool isSigned) {
    byteCount = std::clamp(byteCount, 1, 2);
    text = text.substr(0, 4);
    DecodedValue result;
    std::size_t pos = 0;
    int scale = 1;
    for (int i = 0; i < byteCount; ++i, scale *= 256) {
        if (pos >= text.size()) {
            result.complete = false;
            break;
        }
        auto byte = static_cast<std::uint8_t>(text[pos]);
        if (byte == static_cast<std::uint8_t>(kEsc)) {
            if (pos + 1 >= text.size()) {
                result.complete = false;  // an escape cut off by the end of the text
                break;
            }
            const auto next = static_cast<std::uint8_t>(text[pos + 1]);
            if (next != static_cast<std::uint8_t>(kEsc)) {
                byte = static_cast<std::uint8_t>(next - 128);  // in byte arithmetic, as written
                ++pos;
                ++result.escapes;
            }
        }
        ++pos;
        result.value += (isSigned ? static_cast<int>(static_cast<std::int8_t>(byte)) : byte) * scale;
    }
    return result;
}

}  // namespace lumetra
