#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "links/udp_listener.h"

namespace ondex {

UdpListener::~UdpListener() {
    if (socket_ >= 0) ::close(static_cast<int>(socket_));
}

int UdpListener::Bind(int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return 203;
    socket_ = fd;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return 204;
    return 0;
}

int UdpListener::Receive(char* buffer, int& size, int timeoutMs) {
    const int fd = static_cast<int>(socket_);
    pollfd pfd{fd, POLLIN, 0};
    const int r = ::poll(&pfd, 1, timeoutMs);
    if (r < 0) return errno == EINTR ? kNothing : kWaitFailed;
    if (r == 0) return kNothing;
    const ssize_t n = ::recv(fd, buffer, static_cast<std::size_t>(size), 0);
    if (n < 0) return errno == EAGAIN || errno == EINTR ? kNothing : kReceiveFailed;
    size = static_cast<int>(n);
    return kReceived;
}

}  // namespace ondex
