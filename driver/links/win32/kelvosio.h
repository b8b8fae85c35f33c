#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/link.h"
#include "links/link_trace.h"

namespace ondex {

// The device link of a driver on Windows: a COM port opened for overlapped
// use, or a Winsock 2 TCP connection. Every wait is on the operation's event
// and on a cancel event, so Cancel from another thread ends it at once.
// Failures throw KelvosioError by value; codes are Win32 system errors for
// the serial line and negated Winsock errors for TCP.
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

    void OpenSerial(const LinkParams& params);
    void OpenActive(const LinkParams& params);
    void OpenPassive(const LinkParams& params);
    bool StartSockets();
    [[noreturn]] void FailOpen(const std::string& traceLine, int code, int port, int kind);
    void CloseAll();

    WaitResult WaitFor(void* event, int timeoutMs);
    int ReadSerial(std::uint8_t* buffer, int n);
    int ReadTcp(std::uint8_t* buffer, int n);
    int WriteSerial(const std::uint8_t* buffer, int n);
    void WriteTcp(const std::uint8_t* buffer, int n);
    int TakeAhead(std::uint8_t* buffer, int n);
    [[noreturn]] void FailRead(int code, int port);

    LinkTrace trace_;
    bool isTcp_ = false;
    int portNumber_ = 0;
    void* handle_ = nullptr;       // the COM port (HANDLE), null when closed
    void* readEvent_ = nullptr;    // overlapped read; for TCP the socket's network events
    void* writeEvent_ = nullptr;   // overlapped write
    void* cancelEvent_ = nullptr;  // set by Cancel
    std::uintptr_t socket_ = ~std::uintptr_t{0};
    bool socketsStarted_ = false;
    std::atomic<bool> cancelled_{false};
    // Held by every operation on the port or socket; Cancel takes it only
    // after waking the operation through the cancel event.
    std::mutex ioMutex_;
    int intervalMs_ = 0;
    int totalMs_ = 0;
    bool peerClosed_ = false;
    std::array<std::uint8_t, 4096> ahead_{};
    int aheadPos_ = 0;
    int aheadLen_ = 0;
};

}  // namespace ondex
