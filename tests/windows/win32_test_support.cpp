#include "win32_test_support.h"

#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <thread>

namespace ondex::test {

WinsockSession::WinsockSession() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) ADD_FAILURE() << "WSAStartup failed";
}
WinsockSession::~WinsockSession() { WSACleanup(); }

namespace {
sockaddr_in LoopbackAddress(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(kLoopback);
    a.sin_port = htons(port);
    return a;
}
}  // namespace

Listener::Listener() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = LoopbackAddress(0);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(socket_, 4);
    int size = sizeof a;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
}

Listener::~Listener() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
}

SOCKET Listener::Accept() const { return ::accept(socket_, nullptr, nullptr); }

std::uint16_t FreeTcpPort() {
    Listener l;
    return l.port();
}

int FreeUdpPort() {
    const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in a = LoopbackAddress(0);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int size = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    closesocket(s);
    return ntohs(a.sin_port);
}

SOCKET ConnectTo(std::uint16_t port) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        const sockaddr_in a = LoopbackAddress(port);
        if (::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return s;
        closesocket(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return INVALID_SOCKET;
}

std::string ReceiveBytes(SOCKET s, std::size_t n) {
    std::string out(n, '\0');
    std::size_t got = 0;
    while (got < n) {
        const int k = ::recv(s, out.data() + got, static_cast<int>(n - got), 0);
        if (k <= 0) break;
        got += static_cast<std::size_t>(k);
    }
    out.resize(got);
    return out;
}

void SendBytes(SOCKET s, const std::string& bytes) { ::send(s, bytes.data(), static_cast<int>(bytes.size()), 0); }

void SendDatagram(int port, const std::string& text) {
    const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const sockaddr_in a = LoopbackAddress(static_cast<std::uint16_t>(port));
    ::sendto(s, text.data(), static_cast<int>(text.size()), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    closesocket(s);
}

DWORD HandleCount() {
    DWORD n = 0;
    GetProcessHandleCount(GetCurrentProcess(), &n);
    return n;
}

}  // namespace ondex::test
