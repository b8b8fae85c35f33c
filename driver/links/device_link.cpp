#include "links/device_link.h"

#include "links/serial_link.h"
#include "links/tcp_link.h"
#include "links/usb/usb_link.h"

namespace ondex {

Connection::Kind LinkKindOf(const LinkParams& params) {
    if (params.connection) return params.connection->kind;
    switch (params.port) {
        case 93:
            return Connection::Kind::Gt3;
        case 95:
            return Connection::Kind::Usb;
        case 98:
        case 99:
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
