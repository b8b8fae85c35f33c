#pragma once
#include <string>
#include <string_view>

namespace lumetra {

// Every byte as two upper-case hex digits.
std::string HexEncode(std::string_view text);
// Every byte XORed with a running counter (the driver's start value, one step
// per byte, wrapping after 255), then as two upper-case hex digits.
std::string ScrambleHex(std::string_view bytes);
// Inverse of ScrambleHex. A CR or LF where a pair would start is skipped with
// the character after it, without advancing the counter; a pair that is not
// hex reads as 0; a lone last character is read as a hex number of its own.
std::string UnscrambleHex(std::string_view text);

}  // namespace lumetra
