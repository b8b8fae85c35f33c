#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "core/link.h"
#include "links/link_trace.h"
#ifndef _WIN32
#include "links/posix/unique_fd.h"
#endif

namespace ondex {

// The device link of a driver: a serial line or a TCP connection behind the
// blocking byte operations of Link. Every wait is on the device and on a
// cancel object, so Cancel from another thread ends it at once.
// Failures throw KelvosioError by value.
//
// The read-ahead buffer, the read dispatch and the time-out bookkeeping are
// shared (kelvosio_common.cpp); each platform folder holds the calls on the
// port and the socket:
// - POSIX (posix/kelvosio*.cpp): a serial line or socket polled together
//   with an eventfd.
// - Win32 (win32/kelvosio*.cpp): a COM port opened for overlapped use or a
//   Winsock 2 socket, waited on together with a cancel event. Codes are Win32
//   system errors for the serial line and negated Winsock errors for TCP.
// The USB ports 93 and 95 are links of their own (links/usb), which
// OpenDeviceLink chooses.
class Kelvosio final : public Link {
public:
    explicit Kelvosio(const LinkParams& params);
    ~Kelvosio() override;
    Kelvosio(const Kelvosio&) = delete;
    Kelvosio& operator=(const Kelvosio&) = delete;

    int ReadByte(std::uint8_t& byte) override;
    int Read(std::uint8_t* buffer, int n) override;
    int Write(const std::uint8_t* buffer, int n) override;
    bool SetTimeouts(int intervalMs, int tenths) override;
    void Purge() override;
    void Cancel() override;

    bool IsTcp() const { return isTcp_; }
    // False after a cancelled passive wait or after Cancel.
    bool Connected();

private:
    enum class WaitResult { Ready, TimedOut, Cancelled, Failed };

    // Shared (kelvosio_common.cpp).
    int TakeAhead(std::uint8_t* buffer, int n);
    [[noreturn]] void FailRead(int code, int port);
    static std::string Dotted(std::uint32_t address);
    void TraceOpenActive(const LinkParams& params);
    void TraceOpenPassive(const LinkParams& params);
    // Waits for a tracer to call, in passes of short slices so that a stop
    // request ends the wait within one slice; `ready(ms)` waits up to ms for
    // a caller on the listening socket. False after a stop request; no
    // caller at all fails the open.
    bool WaitForCaller(const LinkParams& params, const std::function<bool(int)>& ready);

    // Per platform.
    void OpenSerial(const LinkParams& params);
    void OpenActive(const LinkParams& params);
    void OpenPassive(const LinkParams& params);
    [[noreturn]] void FailOpen(const std::string& traceLine, int code, int port, int kind);
    int ReadSerial(std::uint8_t* buffer, int n);
    int ReadTcp(std::uint8_t* buffer, int n);
    // Hands the time-outs of SetTimeouts to the port where it keeps them.
    bool ApplyTimeouts();

#ifdef _WIN32
    bool StartSockets();
    void CloseAll();
    WaitResult WaitFor(void* event, int timeoutMs);
    int WriteSerial(const std::uint8_t* buffer, int n);
    void WriteTcp(const std::uint8_t* buffer, int n);
#else
    void RaiseModemLines();
    // Waits until fd_ is ready for `events`; timeoutMs < 0 waits without end.
    WaitResult WaitFor(short events, int timeoutMs);
#endif

    LinkTrace trace_;
    bool isTcp_ = false;
    int portNumber_ = 0;
#ifdef _WIN32
    void* handle_ = nullptr;       // the COM port (HANDLE), null when closed
    void* readEvent_ = nullptr;    // overlapped read; for TCP the socket's network events
    void* writeEvent_ = nullptr;   // overlapped write
    void* cancelEvent_ = nullptr;  // set by Cancel
    std::uintptr_t socket_ = ~std::uintptr_t{0};
    bool socketsStarted_ = false;
#else
    UniqueFd fd_;
    UniqueFd cancelFd_;
#endif
    std::atomic<bool> cancelled_{false};
    // Held by every operation on the port or socket; Cancel takes it only
    // after waking the operation through the cancel object.
    std::mutex ioMutex_;
    int intervalMs_ = 0;
    int totalMs_ = 0;
    bool peerClosed_ = false;
    std::array<std::uint8_t, 4096> ahead_{};
    int aheadPos_ = 0;
    int aheadLen_ = 0;
};

}  // namespace ondex
