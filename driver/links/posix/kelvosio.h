#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/link.h"
#include "links/link_trace.h"

namespace ondex {

// Owns one file descriptor; closes it on destruction.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Reset(int fd = -1);

private:
    int fd_ = -1;
};

// The device link of a driver: a serial line or a TCP connection behind the
// blocking byte operations of Link. Every wait is a poll on the device and
// on a cancel descriptor, so Cancel from another thread ends it at once.
// Failures throw KelvosioError by value.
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
    void RaiseModemLines();
    [[noreturn]] void FailOpen(const std::string& traceLine, int code, int port, int kind);

    // Waits until fd_ is ready for `events`; timeoutMs < 0 waits without end.
    WaitResult WaitFor(short events, int timeoutMs);
    int ReadSerial(std::uint8_t* buffer, int n);
    int ReadTcp(std::uint8_t* buffer, int n);
    int TakeAhead(std::uint8_t* buffer, int n);
    [[noreturn]] void FailRead(int code, int port);

    LinkTrace trace_;
    bool isTcp_ = false;
    int portNumber_ = 0;
    UniqueFd fd_;
    UniqueFd cancelFd_;
    std::atomic<bool> cancelled_{false};
    // Held by every operation on fd_; Cancel takes it only after waking the
    // operation through the cancel descriptor.
    std::mutex ioMutex_;
    int intervalMs_ = 0;
    int totalMs_ = 0;
    bool peerClosed_ = false;
    std::array<std::uint8_t, 4096> ahead_{};
    int aheadPos_ = 0;
    int aheadLen_ = 0;
};

}  // namespace ondex
