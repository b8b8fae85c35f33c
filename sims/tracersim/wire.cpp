/*
 * Helpers for the tracer's wire format: a CRC-16 over raw bytes, one LABEL=value CR LF record
 * line, and an escape for binary data.
 */
#include "wire.h"

namespace tracersim {

std::uint16_t Crc16(std::string_view bytes) {
    std::uint16_t crc = 0;
    // Each byte enters the high half of the register, then eight shifts move it out, most
    // significant bit first.
    for (char c : bytes) {
        crc ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(c) << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
        }
    }
    return crc;
}

std::string Record(std::string_view label, std::string_view value) {
    std::string line(label);
    line += '=';
    line += value;
    line += "\r\n";
    return line;
}

std::string EscapeBinary(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        // Bytes 0x00 to 0x1F, ESC itself included, become two bytes, for example 0x0A becomes ESC
        // 0x8A.
        if (b < 0x20) {
            out += kESC;
            out += static_cast<char>(b | 0x80);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace tracersim
