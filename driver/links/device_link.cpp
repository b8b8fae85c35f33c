#include "links/device_link.h"

#include "breloondex.h"
#include "links/serial_link.h"
#include "links/tcp_link.h"
#include "links/usb/usb_link.h"

namespace ondex {

Connection::Kind LinkKindOf(const LinkParams& params) {
    if (const auto named = NamedConnection(params)) return named->kind;
    switch (params.port) {
        case ONDEX_PORT_USB_GT3:
            return Connection::Kind::Gt3;
        case ONDEX_PORT_USB_GT5:
            return Connection::Kind::Usb;
        case ONDEX_PORT_TCP_PASSIVE:
        case ONDEX_PORT_TCP_ACTIVE:
            return Connection::Kind::Tcp;
        default:
            return Connection::Kind::Serial;
    }
}

std::unique_ptr<Link> OpenDeviceLink(const LinkParams& params) {
    switch (LinkKindOf(params)) {
        case Connection::Kind::Serial:
            return std::make_unique<SerialLink>(params);
        case Connection::Kind::Tcp:
            return std::make_unique<TcpLink>(params);
        case Connection::Kind::Usb:
        case Connection::Kind::Gt3:
            break;
    }
    return std::make_unique<usb::UsbLink>(params);
}

}  // namespace ondex
