#include "shape/hex_text.h"

#include "scramble_start.h"
#include "shape/numbers.h"

#include <cstdint>
#include <cstring>

namespace lumetra {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The two digits of every byte value, precomputed.
struct PairTable {
    char digits[256][2];
    constexpr PairTable() : digits{} {
        for (int b = 0; b < 256; ++b) {
            digits[b][0] = kHexDigits[b >> 4];
            digits[b][1] = kHexDigits[b & 0x0F];
        }
    }
};
constexpr PairTable kPairs;

void PutPairs(std::string& out, std::string_view bytes, bool scramble) {
    out.resize(bytes.size() * 2);
    char* p = out.data();
    // Two loops, so that the plain one has no test per byte; each pair is one copy.
    if (scramble) {
        std::uint8_t counter = ondex::kScrambleStart;
        for (char c : bytes) {
            std::memcpy(p, kPairs.digits[static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ counter++)], 2);
            p += 2;
        }
        return;
    }
    for (char c : bytes) {
        std::memcpy(p, kPairs.digits[static_cast<std::uint8_t>(c)], 2);
        p += 2;
    }
}

struct DigitTable {
    std::int16_t value[256];  // -1: not a hex digit
    constexpr DigitTable() : value{} {
        for (int c = 0; c < 256; ++c) {
            value[c] = c >= '0' && c <= '9'   ? static_cast<std::int16_t>(c - '0')
                       : c >= 'A' && c <= 'F' ? static_cast<std::int16_t>(c - 'A' + 10)
                       : c >= 'a' && c <= 'f' ? static_cast<std::int16_t>(c - 'a' + 10)
                                              : static_cast<std::int16_t>(-1);
        }
    }
};
constexpr DigitTable kDigitValues;

int PairValue(char hi, char lo) {
    // The table's values are signed on purpose: -1 marks a non-digit.
    const int h = kDigitValues.value[static_cast<std::uint8_t>(hi)];  // NOLINT(bugprone-signed-char-misuse)
    const int l = kDigitValues.value[static_cast<std::uint8_t>(lo)];  // NOLINT(bugprone-signed-char-misuse)
    return (h | l) < 0 ? 0 : h * 16 + l;
}

}  // namespace

std::string HexEncode(std::string_view text) {
    std::string out;
    PutPairs(out, text, false);
    return out;
}

std::string ScrambleHex(std::string_view bytes) {
    std::string out;
    PutPairs(out, bytes, true);
    return out;
}

std::string UnscrambleHex(std::string_view text) {
    std::string out((text.size() + 1) / 2, '\0');
    char* p = out.data();
    const char* s = text.data();
    const std::size_t size = text.size();
    std::uint8_t counter = ondex::kScrambleStart;
    std::size_t i = 0;
    // Same values as HexByte of each pair, without building a text for it.
    for (; i + 1 < size; i += 2) {
        if (s[i] == '\r' || s[i] == '\n') continue;
        *p++ = static_cast<char>(static_cast<std::uint8_t>(PairValue(s[i], s[i + 1])) ^ counter++);
    }
    // A lone last character is a hex number of its own.
    if (i < size && s[i] != '\r' && s[i] != '\n') {
        *p++ = static_cast<char>(static_cast<std::uint8_t>(PairValue('0', s[i])) ^ counter);
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

}  // namespace lumetra
