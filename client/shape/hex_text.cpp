#include "shape/hex_text.h"

#include "driver/core/hex_codec.h"
#include "shape/numbers.h"

#include <cstdint>

namespace lumetra {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendPair(std::string& out, std::uint8_t b) {
    out.push_back(kHexDigits[b >> 4]);
    out.push_back(kHexDigits[b & 0x0F]);
}

int PairValue(char hi, char lo) {
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    const int h = digit(hi);
    const int l = digit(lo);
    return h < 0 || l < 0 ? 0 : h * 16 + l;
}

}  // namespace

std::string HexEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) AppendPair(out, static_cast<std::uint8_t>(c));
    return out;
}

std::string ScrambleHex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    std::uint8_t counter = ondex::kScrambleStart;
    for (char c : bytes) AppendPair(out, static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ counter++));
    return out;
}

std::string UnscrambleHex(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 2);
    std::uint8_t counter = ondex::kScrambleStart;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        if (text[i] == '\r' || text[i] == '\n') continue;
        // Same value as HexByte of the pair, without building a text for it.
        const int value = PairValue(text[i], text[i + 1]);
        out.push_back(static_cast<char>(static_cast<std::uint8_t>(value) ^ counter++));
    }
    return out;
}

}  // namespace lumetra
