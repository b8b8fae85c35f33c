#pragma once
#include <memory>

#include "core/link.h"

namespace ondex {

// The kind of link a job opens: that of the host's connection for the port
// when it gave one, else what the port number stands for: 93 the GT3000
// through its maker's library, 95 the GT5000 on USB, 98 and 99 TCP, any
// other a serial line (where an illegal number fails).
Connection::Kind LinkKindOf(const LinkParams& params);

// Opens the real link of that kind. Throws KelvosioError when it cannot (the
// USB links throw their error text).
std::unique_ptr<Link> OpenDeviceLink(const LinkParams& params);

}  // namespace ondex
