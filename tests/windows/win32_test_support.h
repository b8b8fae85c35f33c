#pragma once
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "driver/links/link_test_common.h"

namespace ondex::test {

// Winsock for the test's own side of a connection.
class WinsockSession {
public:
    WinsockSession();
    ~WinsockSession();
};

inline constexpr std::uint32_t kLoopback = 0x7F000001;

// A listening loopback TCP socket on a free port.
class Listener {
public:
    Listener();
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    SOCKET Accept() const;
    std::uint16_t port() const { return port_; }

private:
    SOCKET socket_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
};

std::uint16_t FreeTcpPort();
int FreeUdpPort();
// Connects to a loopback port, retrying while nobody listens yet.
SOCKET ConnectTo(std::uint16_t port);
std::string ReceiveBytes(SOCKET s, std::size_t n);
void SendBytes(SOCKET s, const std::string& bytes);
void SendDatagram(int port, const std::string& text);

// Handles the process holds: a closed link gives back all of its own.
DWORD HandleCount();

}  // namespace ondex::test
