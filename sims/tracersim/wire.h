#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tracersim {

inline constexpr char kFS = 0x1C;
inline constexpr char kGS = 0x1D;
inline constexpr char kRS = 0x1E;
inline constexpr char kESC = 0x1B;
inline constexpr char kACK = 0x06;
inline constexpr char kNAK = 0x15;
// Every byte of the scrambled wire (the GT5000 model 46) is combined with this.
inline constexpr std::uint8_t kScrambleByte = 0x48;

// CRC-16/XMODEM: polynomial 0x1021, start 0, no reflection, no final XOR.
std::uint16_t Crc16(std::string_view bytes);

// A record line as a tracer writes it: LABEL=value CR LF.
std::string Record(std::string_view label, std::string_view value);

// Binary record data: control bytes are sent as ESC and the byte with bit 7 set.
std::string EscapeBinary(std::string_view bytes);

}  // namespace tracersim
