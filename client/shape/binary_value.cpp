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
    if (byteCount == 1 && !text.empty()) {
        // The common one-byte step: a byte, or ESC and a byte.
        auto b = static_cast<std::uint8_t>(text[0]);
        DecodedValue result;
        if (b == static_cast<std::uint8_t>(kEsc)) {
            if (text.size() < 2) return {0, 0, false};
            const auto next = static_cast<std::uint8_t>(text[1]);
            if (next != static_cast<std::uint8_t>(kEsc)) {
                b = next & 0x7F;
                result.escapes = 1;
            }
        }
        result.value = isSigned ? static_cast<int>(static_cast<std::int8_t>(b)) : b;
        return result;
    }
    std::uint8_t window[4] = {};
    std::size_t length = std::min<std::size_t>(text.size(), 4);
    for (std::size_t i = 0; i < length; ++i) window[i] = static_cast<std::uint8_t>(text[i]);
    DecodedValue result;
    int scale = 1;
    for (std::size_t i = 0; i < static_cast<std::size_t>(byteCount); ++i, scale *= 256) {
        if (i >= length) {
            result.complete = false;
            break;
        }
        if (window[i] == static_cast<std::uint8_t>(kEsc)) {
            if (i + 1 >= length) {
                result.complete = false;  // an escape cut off by the end of the text
                break;
            }
            if (window[i + 1] != static_cast<std::uint8_t>(kEsc)) {
                window[i] = window[i + 1] & 0x7F;
                std::copy(window + i + 2, window + length, window + i + 1);
                --length;
                ++result.escapes;
            }
        }
        const int byte = isSigned ? static_cast<int>(static_cast<std::int8_t>(window[i])) : window[i];
        result.value += byte * scale;
    }
    return result;
}

}  // namespace lumetra
