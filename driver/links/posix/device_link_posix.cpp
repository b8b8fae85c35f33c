#include "links/device_link.h"
#include "links/posix/usb/usb_link.h"
#include "links/serial_link.h"
#include "links/tcp_link.h"

namespace ondex {

std::unique_ptr<Link> OpenDeviceLink(const LinkParams& params) {
    switch (LinkKindOf(params)) {
        case Connection::Kind::Serial: return std::make_unique<SerialLink>(params);
        case Connection::Kind::Tcp: return std::make_unique<TcpLink>(params);
        case Connection::Kind::Usb:
        case Connection::Kind::Gt3: break;
    }
    return std::make_unique<usb::UsbLink>(params);
}

}  // namespace ondex
