// Device links and discovery are not built yet: every real link fails to open
// as a port that cannot be opened, and discovery reports that its socket could
// not be bound.
#include "core/event_sink.h"
#include "links/device_link.h"
#include "links/discovery.h"

namespace ondex {

std::unique_ptr<Link> OpenDeviceLink(const LinkParams& params) { throw KelvosioError{-110, params.port, 1}; }

std::string DiscoverTracers(EventSink& control) {
    control.FireTraceEvent(200, "GetIPAddress started.");
    control.FireTraceEvent(-204, "bind failed");
    return "err 204";
}

}  // namespace ondex
