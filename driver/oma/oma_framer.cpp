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

OmaFramer::Status OmaFramer::FeedPlain(std::uint8_t byte) {
    if (status_ == Status::Complete || status_ == Status::Broken) Reset();
    if (status_ == Status::Waiting) {
        if (byte != static_cast<std::uint8_t>(kFS)) return status_;
        status_ = Status::Partial;
    } else if (!afterRs_) {
        runningCrc_ = Crc16(&byte, 1, runningCrc_);
        afterRs_ = byte == static_cast<std::uint8_t>(kRS);
    } else if (byte != static_cast<std::uint8_t>(kGS)) {
        afterRsText_.push_back(static_cast<char>(byte));
    }
    if (byte == 0 && options_.escapeNul) message_.append("\x1b\x80");
    else message_.push_back(static_cast<char>(byte));
    if (message_.size() >= options_.limit) status_ = Status::Broken;
    else if (byte == static_cast<std::uint8_t>(kGS)) status_ = Status::Complete;
    return status_;
}

OmaFramer::Crc OmaFramer::crc() const {
    constexpr std::string_view kLabel = "CRC=";
    if (status_ != Status::Complete || !afterRs_ || afterRsText_.rfind(kLabel, 0) != 0) return Crc::None;
    unsigned value = 0;
    const char* first = afterRsText_.data() + kLabel.size();
    const char* last = afterRsText_.data() + afterRsText_.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end == first) return Crc::Bad;
    return value == runningCrc_ ? Crc::Good : Crc::Bad;
}

void OmaFramer::Reset() {
    status_ = Status::Waiting;
    message_.clear();
    runningCrc_ = 0;
    afterRs_ = false;
    afterRsText_.clear();
}

}  // namespace ondex
