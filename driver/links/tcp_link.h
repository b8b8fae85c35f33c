#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "links/kelvosio.h"
#ifndef _WIN32
#include "links/posix/unique_fd.h"
#endif

namespace ondex {

// The link over a TCP connection to the tracer, in the role the target
// gives: active (the driver connects to the address) or passive (the driver
// listens on the port and accepts one tracer). The target is the host's TCP
// connection for the port, else IPAddress and IPPort (address 0 listens).
// Reads keep the read time-outs as on a serial line; keep-alive probes find
// a peer that went away without closing.
// - POSIX (posix/tcp_link_posix.cpp): a socket polled with an eventfd.
// - Win32 (win32/tcp_link_win32.cpp): a Winsock 2 socket whose network events
//   are waited on with a cancel event. Codes are negated socket errors.
class TcpLink final : public Kelvosio {
public:
    explicit TcpLink(const LinkParams& params);
    ~TcpLink() override;

    int Write(const std::uint8_t* buffer, int n) override;
    void Purge() override {}
    void Cancel() override;
    bool Connected() override;

private:
    int ReadLocked(std::uint8_t* buffer, int n) override;
    void OpenActive(const LinkParams& params, std::uint32_t address, std::uint16_t port);
    void OpenPassive(const LinkParams& params, std::uint16_t port);
    [[noreturn]] void FailOpen(const std::string& traceLine, int code, int port, int osError);
    // Waits for a tracer to call, in passes of short slices so that a stop
    // request ends the wait within one slice; `ready(ms)` waits up to ms for
    // a caller on the listening socket. False after a stop request; no
    // caller at all fails the open.
    bool WaitForCaller(const LinkParams& params, const std::function<bool(int)>& ready);
    // Keep-alive and no delay on the connected socket.
    void TuneSocket();

    bool peerClosed_ = false;  // a receive saw the end of the stream
    bool closeReported_ = false;  // ... and a read has returned 0 bytes for it
#ifdef _WIN32
    bool StartSockets();
    void CloseAll();
    LinkWait WaitFor(int timeoutMs);

    void* netEvent_ = nullptr;  // the socket's network events
    void* cancelEvent_ = nullptr;  // set by Cancel
    std::uintptr_t socket_ = ~std::uintptr_t{0};
    bool socketsStarted_ = false;
#else
    LinkWait WaitFor(short events, int timeoutMs);

    UniqueFd fd_;
    UniqueFd cancelFd_;
#endif
};

}  // namespace ondex
