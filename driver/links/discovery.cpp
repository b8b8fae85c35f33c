#include "links/discovery.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>
#include <thread>

#include "core/event_sink.h"
#include "links/discovery_listen.h"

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

std::string Fail(EventSink& control, int fd, int code, const char* text) {
    if (fd >= 0) ::close(fd);
    control.FireTraceEvent(-code, text);
    return "err " + std::to_string(code);
}

}  // namespace

std::string ListenForTracers(EventSink& control, int udpPort, int listenMs) {
    control.FireTraceEvent(200, "GetIPAddress started.");
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail(control, -1, 203, "WSASocket failed");
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(static_cast<std::uint16_t>(udpPort));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return Fail(control, fd, 204, "bind failed");
    }

    using SteadyClock = std::chrono::steady_clock;
    const auto end = SteadyClock::now() + std::chrono::milliseconds(listenMs);
    std::string result;
    char datagram[1024];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now()).count();
        if (left <= 0) break;
        pollfd pfd{fd, POLLIN, 0};
        const int r = ::poll(&pfd, 1, static_cast<int>(left));
        if (r < 0) {
            if (errno == EINTR) continue;
            control.FireTraceEvent(-206, "WSAWaitForMultipleEvents failed");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (r == 0) continue;
        const ssize_t n = ::recv(fd, datagram, sizeof datagram, 0);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return Fail(control, fd, 205, "WSARecvFrom failed");
        }
        AddAnnouncement(control, std::string_view(datagram, static_cast<std::size_t>(n)), result);
    }
    control.FireTraceEvent(202, "Finished receiving");
    ::close(fd);
    return result;
}

std::string DiscoverTracers(EventSink& control) { return ListenForTracers(control, kDiscoveryPort, kDiscoveryListenMs); }

}  // namespace ondex
