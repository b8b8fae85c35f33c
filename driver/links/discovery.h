#pragma once
#include <string>

namespace ondex {

class EventSink;

// Listens for tracer announcements on UDP and lists them (GetIPTracers).
std::string DiscoverTracers(EventSink& control);

}  // namespace ondex
