#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scramble_start.h"

namespace ondex {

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
