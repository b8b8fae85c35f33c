#include "links/connection.h"

#include <algorithm>
#include <charconv>

namespace ondex {
namespace {

using namespace std::string_view_literals;

// A whole text of digits in `base`, within [low, high].
std::optional<unsigned> Number(std::string_view text, int base, std::size_t maxDigits, unsigned low, unsigned high) {
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// Four dotted numbers 0 to 255, most significant first.
std::optional<std::uint32_t> Dotted(std::string_view text) {
    std::uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = part < 3 ? text.find('.') : text.size();
        if (dot == std::string_view::npos) return std::nullopt;
        const auto value = Number(text.substr(0, dot), 10, 3, 0, 255);
        if (!value) return std::nullopt;
        address = address << 8 | *value;
        text.remove_prefix(std::min(dot + 1, text.size()));
    }
    return address;
}

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

bool ParseTcp(std::string_view rest, Connection& c, std::string* error) {
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return Fail(error, "tcp needs HOST:PORT");
    const auto port = Number(rest.substr(colon + 1), 10, 5, 1, 65535);
    if (!port) return Fail(error, "the TCP port must be a number from 1 to 65535");
    const std::string_view host = rest.substr(0, colon);
    // An empty host listens, as the address 0 of the IPAddress property does.
    const auto address = host.empty() ? std::optional<std::uint32_t>(0) : Dotted(host);
    if (!address) return Fail(error, "the host must be a dotted IPv4 address such as 192.168.1.20");
    c.address = *address;
    c.tcpPort = static_cast<std::uint16_t>(*port);
    return true;
}

bool ParseUsb(std::string_view rest, Connection& c, std::string* error) {
    const std::size_t colon = rest.find(':');
    const auto vendor = colon == std::string_view::npos ? std::nullopt : Number(rest.substr(0, colon), 16, 4, 0, 0xFFFF);
    const auto product = vendor ? Number(rest.substr(colon + 1), 16, 4, 0, 0xFFFF) : std::nullopt;
    if (!product) return Fail(error, "usb needs VID:PID, two hexadecimal numbers of up to four digits");
    c.vendor = static_cast<std::uint16_t>(*vendor);
    c.product = static_cast<std::uint16_t>(*product);
    return true;
}

}  // namespace

std::optional<Connection> ParseConnection(std::string_view text, std::string* error) {
    if (text.size() > kMaxConnectionText) {
        Fail(error, "the text is too long");
        return std::nullopt;
    }
    if (std::any_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; })) {
        Fail(error, "the text holds a control character");
        return std::nullopt;
    }
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        Fail(error, "the text must begin with serial:, tcp:, usb: or gt3:");
        return std::nullopt;
    }
    const std::string_view scheme = text.substr(0, colon), rest = text.substr(colon + 1);
    Connection c;
    bool ok = true;
    if (scheme == "serial"sv) {
        c.kind = Connection::Kind::Serial;
        c.path = rest;
        ok = !rest.empty() || Fail(error, "serial needs the device, such as serial:/dev/ttyUSB0");
    } else if (scheme == "tcp"sv) {
        c.kind = Connection::Kind::Tcp;
        ok = ParseTcp(rest, c, error);
    } else if (scheme == "usb"sv) {
        c.kind = Connection::Kind::Usb;
        ok = ParseUsb(rest, c, error);
    } else if (scheme == "gt3"sv) {
        c.kind = Connection::Kind::Gt3;
        c.path = rest;
    } else {
        ok = Fail(error, "the text must begin with serial:, tcp:, usb: or gt3:");
    }
    if (!ok) return std::nullopt;
    return c;
}

bool CheckConnection(std::string_view text, std::string* error) { return ParseConnection(text, error).has_value(); }

std::optional<Connection> NamedConnection(const LinkParams& params) {
    if (params.connection.empty()) return std::nullopt;
    std::string error;
    auto connection = ParseConnection(params.connection, &error);
    if (!connection) throw LinkOpenFailure("connection \"" + params.connection + "\": " + error);
    return connection;
}

}  // namespace ondex
