#pragma once
#include <memory>

#include "core/link.h"

namespace ondex {

// Opens the real link the settings name: serial port, TCP or USB.
// Throws KelvosioError when it cannot.
std::unique_ptr<Link> OpenDeviceLink(const LinkParams& params);

}  // namespace ondex
