#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/link.h"

namespace ondex {

// Where a port is, as hosts write it:
//   serial:DEVICE   a serial line ("serial:/dev/ttyUSB0", "serial:COM3")
//   tcp:HOST:PORT   the tracer at the dotted IPv4 address HOST; an empty HOST
//                   or 0.0.0.0 listens on PORT for the tracer to call
//   usb:VID:PID     the USB tracer with these vendor and product ids (hex)
//   gt3:[LIBRARY]   the GT3000 through its maker's library (empty: the default)
struct Connection {
    enum class Kind : std::uint8_t { Serial, Tcp, Usb, Gt3 };

    Kind kind = Kind::Serial;
    std::string path;  // Serial: the device; Gt3: the library, empty for the default
    std::uint32_t address = 0;  // Tcp: most significant byte first; 0 listens
    std::uint16_t tcpPort = 0;  // Tcp
    std::uint16_t vendor = 0;  // Usb
    std::uint16_t product = 0;  // Usb

    bool Listens() const { return kind == Kind::Tcp && address == 0; }
};

// Longest connection text taken.
inline constexpr std::size_t kMaxConnectionText = 1024;

// The connection a text names. Without one, `error` (when given) says what
// is wrong, in a short English phrase.
std::optional<Connection> ParseConnection(std::string_view text, std::string* error = nullptr);

// ParseConnection as the catalog hands it to the control, which keeps the
// host's texts without knowing what they name.
bool CheckConnection(std::string_view text, std::string* error);

// The connection the host gave for the job's port; none when it gave none.
// The control refuses a bad text when the host sets it, so one here comes
// from elsewhere: the open fails with the reason.
std::optional<Connection> NamedConnection(const LinkParams& params);

}  // namespace ondex
