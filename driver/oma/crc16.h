#pragma once
#include <cstddef>
#include <cstdint>

namespace ondex {

// CRC-16 of the OMA CRC record: polynomial 0x1021, no reflection, no final
// XOR (the XMODEM form when `start` is 0).
constexpr std::uint16_t Crc16(const std::uint8_t* data, std::size_t length, std::uint16_t start = 0) {
    std::uint16_t crc = start;
    for (std::size_t i = 0; i < length; ++i) {
        crc = static_cast<std::uint16_t>(crc ^ (static_cast<std::uint16_t>(data[i]) << 8));
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
    }
    return crc;
}

}  // namespace ondex
