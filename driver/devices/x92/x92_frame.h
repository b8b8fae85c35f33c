#pragma once
// Framing of the X92 protocol, both ways: a start byte, the message and its
// CRC-16 (low byte first) with control bytes escaped, then EM. Pure code: no
// link, no time.
#include <cstdint>
#include <string>
#include <string_view>

namespace ondex::devices::x92 {

inline constexpr std::uint8_t kEM = 0x19, kESC = 0x1B, kFS = 0x1C, kETB = 0x17, kACK = 0x06;

// CRC-16, polynomial 0x1021, start 0, most significant bit first, no final
// inversion (the OMA message CRC).
std::uint16_t Crc16(std::string_view bytes);

// True for the bytes that travel escaped.
bool NeedsEscape(std::uint8_t b);

// start, escaped (message, CRC low, CRC high), EM.
std::string Frame(std::uint8_t start, std::string_view message);

// Removes the escapes: each ESC is dropped and 0x80 is taken from the byte
// after it (a trailing ESC is dropped).
std::string Unescape(std::string_view bytes);

// Reads a frame byte by byte. Bytes before a start byte (anything but EM and
// ESC) are skipped; the frame ends with an unescaped EM.
class Lexer {
public:
    enum class Step { Skipped, Inside, Complete };
    Step Feed(std::uint8_t b);
    void Reset();

    std::uint8_t start() const { return start_; }
    // The message without its CRC, once Complete.
    std::string_view message() const;
    // The received CRC matches the message (frames shorter than a CRC never do).
    bool crcOk() const;

private:
    bool inside_ = false, escaped_ = false, complete_ = false;
    std::uint8_t start_ = 0;
    std::string body_;
};

}  // namespace ondex::devices::x92
