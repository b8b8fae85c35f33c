#include "links/device_link.h"
#include "links/kelvosio.h"

namespace ondex {

std::unique_ptr<Link> OpenDeviceLink(const LinkParams& params) { return std::make_unique<Kelvosio>(params); }

}  // namespace ondex
