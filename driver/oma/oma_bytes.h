#pragma once
// Bytes with a meaning in OMA text and on the OMA message link.
#include <array>
#include <cstdint>

namespace ondex {

inline constexpr char kFS = 0x1C;
inline constexpr char kGS = 0x1D;
inline constexpr char kRS = 0x1E;
inline constexpr char kESC = 0x1B;
inline constexpr char kACK = 0x06;
inline constexpr char kNAK = 0x15;

inline constexpr std::uint8_t kClsText = 0;
inline constexpr std::uint8_t kClsBlank = 1;  // tab, space
inline constexpr std::uint8_t kClsLineEnd = 2;  // CR, LF
inline constexpr std::uint8_t kClsSep = 3;  // ends a word and is a token of its own

inline constexpr std::array<std::uint8_t, 256> kOmaClass = [] {
    std::array<std::uint8_t, 256> t{};
    t['\t'] = t[' '] = kClsBlank;
    t['\r'] = t['\n'] = kClsLineEnd;
    for (unsigned char c : {0x1C, 0x1D, 0x1E, 0x1B, 0x06, 0x15, 0x11, 0x13, 0x1A}) t[c] = kClsSep;
    for (unsigned char c : {'=', ';', '?', '@', ',', '*'}) t[c] = kClsSep;
    return t;
}();

}  // namespace ondex
