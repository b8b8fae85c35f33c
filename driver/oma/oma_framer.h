#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "oma/oma_bytes.h"

namespace ondex {

// The framing of OMA messages on a link, as pure code: the link moves bytes,
// the framer knows where a message starts and ends.
//
// Encode gives the exact wire bytes of a message: FS, the text, RS, the CRC
// record "CRC=<n>" CR LF, GS. Feed takes the bytes that arrive, one at a
// time, and says when a message is complete or broken; a completed message
// keeps its framing (FS ... GS) and tells what its CRC record said.
//
// Wire mask: tracer type 46 XORs every byte on the wire with 0x48; the
// framer applies the mask in both directions, the CRC covers the plain text.
class OmaFramer {
public:
    struct Options {
        bool recordSeparator = true;  // RS after the text (the Excelon dialect has none)
        bool crcRecord = true;  // the CRC record after RS
        bool escapeNul = true;  // a received NUL is kept as ESC 0x80, which the parser reads as 0
        std::uint8_t wireMask = 0;  // XORed with every wire byte
        std::size_t limit = 50000;  // a received message that grows this long is broken
    };
    enum class Status {
        Waiting,  // no FS yet: bytes before FS (a GS among them) are dropped
        Partial,  // inside a message
        Complete,  // GS ended the message
        Broken,  // the message reached the limit
    };
    enum class Crc { None, Good, Bad };

    OmaFramer() : OmaFramer(Options{}) {}
    explicit OmaFramer(const Options& options) : options_(options) {}

    std::string Encode(std::string_view text) const;
    std::uint8_t Wire(std::uint8_t plain) const { return plain ^ options_.wireMask; }
    std::uint8_t Plain(std::uint8_t wire) const { return wire ^ options_.wireMask; }

    // A byte as it came over the wire (masked).
    Status Feed(std::uint8_t wireByte) { return FeedPlain(Plain(wireByte)); }
    // A byte already unmasked.
    Status FeedPlain(std::uint8_t byte);
    Status status() const { return status_; }
    // The message so far; the whole message with FS and GS once Complete.
    const std::string& message() const { return message_; }
    // What the CRC record of the completed message said.
    Crc crc() const;
    // Starts over, waiting for FS.
    void Reset();

private:
    Options options_;
    Status status_ = Status::Waiting;
    std::string message_;
    std::size_t rsPos_ = 0;  // position of the first RS in message_, 0 while there is none
};

// Inline: the receive path feeds every byte of a message through here.
inline OmaFramer::Status OmaFramer::FeedPlain(std::uint8_t byte) {
    if (status_ == Status::Complete || status_ == Status::Broken) Reset();
    if (status_ == Status::Waiting) {
        if (byte != static_cast<std::uint8_t>(kFS)) return status_;
        status_ = Status::Partial;
    } else if (byte == static_cast<std::uint8_t>(kRS) && rsPos_ == 0) {
        rsPos_ = message_.size();
    }
    if (byte == 0 && options_.escapeNul)
        message_.append("\x1b\x80");
    else
        message_.push_back(static_cast<char>(byte));
    if (message_.size() >= options_.limit)
        status_ = Status::Broken;
    else if (byte == static_cast<std::uint8_t>(kGS))
        status_ = Status::Complete;
    return status_;
}

}  // namespace ondex
