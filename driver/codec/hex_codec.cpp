#include "hex_codec.h"

namespace ondex {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// The two hex digits of every byte value, so encoding is one copy per byte.
struct HexPairs {
    char pair[256][2];
    constexpr HexPairs() : pair() {
        for (int b = 0; b < 256; ++b) {
            pair[b][0] = kDigits[b >> 4];
            pair[b][1] = kDigits[b & 0x0F];
        }
    }
};
constexpr HexPairs kPairs;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Encode(std::string_view bytes, bool scramble) {
    std::string out;
    out.resize(bytes.size() * 2);
    char* dst = out.data();
    const auto* src = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::uint8_t mask = scramble ? 0xFF : 0x00;
    std::uint8_t counter = kScrambleStart;
    for (std::size_t i = 0; i < bytes.size(); ++i, ++counter) {
        const char* pair = kPairs.pair[src[i] ^ (counter & mask)];
        dst[0] = pair[0];
        dst[1] = pair[1];
        dst += 2;
    }
    return out;
}

std::optional<std::string> Decode(std::string_view hex, bool scramble) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.resize(hex.size() / 2);
    std::uint8_t counter = kScrambleStart;
    for (std::size_t i = 0; i < out.size(); ++i) {
        int hi = HexValue(hex[2 * i]);
        int lo = HexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        std::uint8_t b = static_cast<std::uint8_t>(hi << 4 | lo);
        if (scramble) b ^= counter++;
        out[i] = static_cast<char>(b);
    }
    return out;
}

}  // namespace

std::string PlainHex(std::string_view bytes) { return Encode(bytes, false); }
std::string ScrambleHex(std::string_view bytes) { return Encode(bytes, true); }
std::optional<std::string> UnscrambleHex(std::string_view hex) { return Decode(hex, true); }
std::optional<std::string> DecodeHex(std::string_view hex) { return Decode(hex, false); }

}  // namespace ondex
