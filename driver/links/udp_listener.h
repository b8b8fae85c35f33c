#pragma once
#include <cstdint>

namespace ondex {

// A UDP socket bound to a local port on any address, for the discovery's
// listening. One file per platform implements it.
class UdpListener {
public:
    UdpListener() = default;
    ~UdpListener();
    UdpListener(const UdpListener&) = delete;
    UdpListener& operator=(const UdpListener&) = delete;

    enum : int { kReceived = 1, kNothing = 0, kWaitFailed = -1, kReceiveFailed = -2 };

    // 0, or the discovery's error number of the failing step: 201 the
    // socket library could not start, 203 no socket, 204 bind failed.
    int Bind(int port);
    // Waits up to timeoutMs for one datagram; on kReceived `size` is set to
    // its length.
    int Receive(char* buffer, int& size, int timeoutMs);

private:
    std::intptr_t socket_ = -1;
    [[maybe_unused]] bool started_ = false;  // Windows: the socket library was started
};

}  // namespace ondex
