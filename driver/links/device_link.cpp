#include "links/device_link.h"

#include "links/kelvosio.h"
#include "links/usb/usb_link.h"

namespace ondex {

std::unique_ptr<Link> OpenDeviceLink(const LinkParams& params) {
    if (params.port == 93 || params.port == 95) return std::make_unique<usb::UsbLink>(params);
    return std::make_unique<Kelvosio>(params);
}

}  // namespace ondex
