#pragma once
#include <string>

namespace ondex {

class EventSink;

inline constexpr int kDiscoveryPort = 33511;
inline constexpr int kDiscoveryListenMs = 7000;

// DiscoverTracers on another UDP port and for another listening time; tests
// use it to stay off the real port and to be quick.
std::string ListenForTracers(EventSink& control, int udpPort, int listenMs);

}  // namespace ondex
