#include "oma/oma_framer.h"

#include <charconv>
#include <cstdio>

#include "oma/crc16.h"
#include "oma/oma_bytes.h"

namespace ondex {

std::string OmaFramer::Encode(std::string_view text) const {
    std::string wire;
    wire.reserve(text.size() + 16);
    wire += kFS;
    wire += text;
    if (options_.recordSeparator) wire += kRS;
    if (options_.crcRecord) {
        // The CRC covers the text and its RS.
        const std::string_view covered(wire.data() + 1, wire.size() - 1);
        char record[16];
        std::snprintf(record, sizeof record, "CRC=%u\r\n",
                      static_cast<unsigned>(Crc16(reinterpret_cast<const std::uint8_t*>(covered.data()), covered.size())));
        wire += record;
    }
    wire += kGS;
    if (options_.wireMask != 0) {
        for (char& c : wire) c = static_cast<char>(Wire(static_cast<std::uint8_t>(c)));
    }
    return wire;
}

OmaFramer::Crc OmaFramer::crc() const {
    // Computed when asked, not per byte: the receive path never asks.
    constexpr std::string_view kLabel = "CRC=";
    if (status_ != Status::Complete || rsPos_ == 0) return Crc::None;
    const std::string_view record = std::string_view(message_).substr(rsPos_ + 1, message_.size() - rsPos_ - 2);
    if (record.rfind(kLabel, 0) != 0) return Crc::None;
    unsigned value = 0;
    const char* first = record.data() + kLabel.size();
    const auto [end, error] = std::from_chars(first, record.data() + record.size(), value);
    if (error != std::errc() || end == first) return Crc::Bad;
    // Over the text and its RS as sent: a NUL kept as ESC 0x80 counts as NUL.
    std::uint16_t crc = 0;
    for (std::size_t i = 1; i <= rsPos_; ++i) {
        auto b = static_cast<std::uint8_t>(message_[i]);
        if (options_.escapeNul && b == static_cast<std::uint8_t>(kESC) && i + 1 <= rsPos_ &&
            static_cast<std::uint8_t>(message_[i + 1]) == 0x80) {
            b = 0;
            ++i;
        }
        crc = Crc16(&b, 1, crc);
    }
    return value == crc ? Crc::Good : Crc::Bad;
}

void OmaFramer::Reset() {
    status_ = Status::Waiting;
    message_.clear();
    rsPos_ = 0;
}

}  // namespace ondex
