#include "devices/x92/x92_frame.h"

namespace ondex::devices::x92 {

std::uint16_t Crc16(std::string_view bytes) {
    std::uint16_t crc = 0;
    for (unsigned char c : bytes) {
        crc = static_cast<std::uint16_t>(crc ^ (c << 8));
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

bool NeedsEscape(std::uint8_t b) {
    switch (b) {
        case 0x06:
        case 0x11:
        case 0x13:
        case 0x15:
        case 0x16:
        case 0x17:
        case 0x18:
        case 0x19:
        case 0x1B:
        case 0x1C:
            return true;
        default:
            return false;
    }
}

std::string Frame(std::uint8_t start, std::string_view message) {
    const std::uint16_t crc = Crc16(message);
    std::string body(message);
    body += static_cast<char>(crc & 0xFF);
    body += static_cast<char>(crc >> 8);
    std::string out(1, static_cast<char>(start));
    for (unsigned char c : body) {
        if (NeedsEscape(c)) {
            out += static_cast<char>(kESC);
            out += static_cast<char>(c | 0x80);
        } else {
            out += static_cast<char>(c);
        }
    }
    out += static_cast<char>(kEM);
    return out;
}

std::string Unescape(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<std::uint8_t>(bytes[i]) == kESC) {
            if (++i == bytes.size()) break;
            out += static_cast<char>(static_cast<std::uint8_t>(bytes[i]) - 0x80);
        } else {
            out += bytes[i];
        }
    }
    return out;
}

void Lexer::Reset() {
    inside_ = escaped_ = complete_ = false;
    start_ = 0;
    body_.clear();
}

Lexer::Step Lexer::Feed(std::uint8_t b) {
    if (complete_) Reset();
    if (!inside_) {
        if (b == kEM || b == kESC) return Step::Skipped;
        inside_ = true;
        start_ = b;
        return Step::Inside;
    }
    if (escaped_) {
        escaped_ = false;
        body_ += static_cast<char>(b - 0x80);
        return Step::Inside;
    }
    if (b == kESC) {
        escaped_ = true;
        return Step::Inside;
    }
    if (b == kEM) {
        complete_ = true;
        inside_ = false;
        return Step::Complete;
    }
    body_ += static_cast<char>(b);
    return Step::Inside;
}

std::string_view Lexer::message() const {
    std::string_view all(body_);
    return all.size() >= 2 ? all.substr(0, all.size() - 2) : std::string_view{};
}

bool Lexer::crcOk() const {
    if (body_.size() < 2) return false;
    const std::uint16_t crc = Crc16(message());
    const auto lo = static_cast<std::uint8_t>(body_[body_.size() - 2]);
    const auto hi = static_cast<std::uint8_t>(body_[body_.size() - 1]);
    return lo == (crc & 0xFF) && hi == (crc >> 8);
}

}  // namespace ondex::devices::x92
