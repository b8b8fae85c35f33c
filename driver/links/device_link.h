#pragma once
#include <memory>

#include "core/link.h"
#include "links/connection.h"

namespace ondex {

// The kind of link a job opens: that of the host's connection for the port
// when it gave one, else what the port number stands for (enum
// OndexSpecialPort); any other number is a serial line (where an illegal
// number fails). Throws LinkOpenFailure for a connection text that names no link.
Connection::Kind LinkKindOf(const LinkParams& params);

// Opens the real link of that kind. Throws KelvosioError when it cannot (the
// USB links throw their error text).
std::unique_ptr<Link> OpenDeviceLink(const LinkParams& params);

}  // namespace ondex
