#include "links/device_link.h"

namespace ondex {

Connection::Kind LinkKindOf(const LinkParams& params) {
    if (params.connection) return params.connection->kind;
    switch (params.port) {
        case 93: return Connection::Kind::Gt3;
        case 95: return Connection::Kind::Usb;
        case 98:
        case 99: return Connection::Kind::Tcp;
        default: return Connection::Kind::Serial;
    }
}

}  // namespace ondex
