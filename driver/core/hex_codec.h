#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondex {

// Start value of the running counter of the scrambled hex form. The driver
// and the client must use the same value; this is the one definition.
inline constexpr std::uint8_t kScrambleStart = 0x5A;

// Bytes as pairs of upper-case hex digits.
std::string PlainHex(std::string_view bytes);
// Each byte first XORed with a counter that starts at kScrambleStart and
// advances by one per byte, wrapping after 255.
std::string ScrambleHex(std::string_view bytes);
// Inverse of ScrambleHex; nullopt when the text is not an even run of hex digits.
std::optional<std::string> UnscrambleHex(std::string_view hex);
// Inverse of PlainHex (upper or lower case); nullopt on bad input.
std::optional<std::string> DecodeHex(std::string_view hex);

}  // namespace ondex
