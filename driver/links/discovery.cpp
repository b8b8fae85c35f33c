#include "links/discovery.h"

#include <chrono>
#include <string_view>
#include <thread>

#include "core/event_sink.h"
#include "links/discovery_listen.h"
#include "links/udp_listener.h"
#include "ondex_events.h"

namespace ondex {
namespace {

// Value behind `key` up to the first CR, LF, RS or GS; false when the key is missing.
bool FieldValue(std::string_view datagram, std::string_view key, std::string& value) {
    const std::size_t at = datagram.find(key);
    if (at == std::string_view::npos) return false;
    const std::size_t begin = at + key.size();
    const std::size_t end = datagram.find_first_of(std::string_view("\r\n\x1E\x1D", 4), begin);
    value = std::string(datagram.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    return true;
}

std::string ModelType(std::string_view datagram) {
    if (datagram.find("E-TESS") != std::string_view::npos) return "36";
    if (datagram.find("TESS") != std::string_view::npos) return "37";
    if (datagram.find("BLUE") != std::string_view::npos) return "38";
    return "00";
}

bool ContainsEntry(std::string_view list, std::string_view entry) {
    std::size_t begin = 0;
    while (begin <= list.size()) {
        std::size_t end = list.find(';', begin);
        if (end == std::string_view::npos) end = list.size();
        if (list.substr(begin, end - begin) == entry) return true;
        begin = end + 1;
    }
    return false;
}

void AddAnnouncement(EventSink& control, std::string_view datagram, std::string& result) {
    if (datagram.find("DEV=TRC") == std::string_view::npos) return;
    std::string ip;
    std::string port;
    if (!FieldValue(datagram, "IP=", ip)) control.FireTraceEvent(-211, "Error 211");
    if (!FieldValue(datagram, "PORT=", port)) control.FireTraceEvent(-211, "Error 211");
    const std::string entry = ModelType(datagram) + ":" + ip + ":" + port;
    // Whole entries are compared, so a tracer whose entry happens to be the
    // beginning of another one is still listed.
    if (!result.empty() && ContainsEntry(result, entry)) return;
    if (!result.empty()) result += ";";
    result += entry;
}

std::string Fail(EventSink& control, int code, const char* text) {
    control.FireTraceEvent(-code, text);
    return "err " + std::to_string(code);
}

}  // namespace

std::string ListenForTracers(EventSink& control, int udpPort, int listenMs) {
    control.FireTraceEvent(ONDEX_EVENT_DISCOVERY, "GetIPAddress started.");
    UdpListener socket;
    switch (socket.Bind(udpPort)) {
        case 0:
            break;
        case 201:
            return Fail(control, 201, "WSAStartup failed with error");
        case 204:
            return Fail(control, 204, "bind failed");
        default:
            return Fail(control, 203, "WSASocket failed");
    }

    using SteadyClock = std::chrono::steady_clock;
    const auto end = SteadyClock::now() + std::chrono::milliseconds(listenMs);
    std::string result;
    char datagram[1024];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now()).count();
        if (left <= 0) break;
        int size = sizeof datagram;
        const int r = socket.Receive(datagram, size, static_cast<int>(left));
        if (r == UdpListener::kWaitFailed) {
            control.FireTraceEvent(-206, "WSAWaitForMultipleEvents failed");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (r == UdpListener::kReceiveFailed) return Fail(control, 205, "WSARecvFrom failed");
        if (r == UdpListener::kReceived)
            AddAnnouncement(control, std::string_view(datagram, static_cast<std::size_t>(size)), result);
    }
    control.FireTraceEvent(202, "Finished receiving");
    return result;
}

std::string DiscoverTracers(EventSink& control) { return ListenForTracers(control, kDiscoveryPort, kDiscoveryListenMs); }

}  // namespace ondex
