#pragma once
#include <cstdint>

namespace ondex {

// Start value of the running counter of the scrambled hex form. The driver
// and the client must use the same value; this is the one definition.
inline constexpr std::uint8_t kScrambleStart = 0x5A;

}  // namespace ondex
