#include <winsock2.h>
#include <windows.h>

#include "links/udp_listener.h"

namespace ondex {

UdpListener::~UdpListener() {
    if (socket_ != -1) closesocket(static_cast<SOCKET>(socket_));
    if (started_) WSACleanup();
}

int UdpListener::Bind(int port) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 201;
    started_ = true;
    const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return 203;
    socket_ = static_cast<std::intptr_t>(s);
    // Without this a second program could take over the port on Windows.
    const BOOL exclusive = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(static_cast<u_short>(port));
    if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return 204;
    return 0;
}

int UdpListener::Receive(char* buffer, int& size, int timeoutMs) {
    const SOCKET s = static_cast<SOCKET>(socket_);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    const int r = ::select(0, &readable, nullptr, nullptr, &wait);
    if (r == SOCKET_ERROR) return kWaitFailed;
    if (r == 0) return kNothing;
    const int n = ::recv(s, buffer, size, 0);
    if (n == SOCKET_ERROR) {
        // A datagram longer than the buffer is cut, as the announcement's limit says.
        if (WSAGetLastError() == WSAEMSGSIZE) return kReceived;
        return kReceiveFailed;
    }
    size = n;
    return kReceived;
}

}  // namespace ondex
