#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "core/link.h"
#include "links/link_trace.h"

namespace ondex {

// How a wait on a device and the link's cancel object ended.
enum class LinkWait { Ready, TimedOut, Cancelled, Failed };

// What the byte-stream links (SerialLink, TcpLink) share: the link's trace
// file, the read-ahead buffer, the read and write time-outs and the read
// that keeps them, and the cancel flag. Every wait of a link is on its
// device and on a cancel object, so Cancel from another thread ends it at
// once. Failures throw KelvosioError by value.
class Kelvosio : public Link {
public:
    ~Kelvosio() override = default;
    Kelvosio(const Kelvosio&) = delete;
    Kelvosio& operator=(const Kelvosio&) = delete;

    int ReadByte(std::uint8_t& byte) override;
    int Read(std::uint8_t* buffer, int n) override;
    bool SetTimeouts(int intervalMs, int tenths) override;

    // False after a cancelled passive wait or after Cancel.
    virtual bool Connected() = 0;

protected:
    // Opens the trace file when the debug level asks for one.
    explicit Kelvosio(const LinkParams& params);

    // Read with ioMutex_ held and n > 0.
    virtual int ReadLocked(std::uint8_t* buffer, int n) = 0;
    // Hands the time-outs of SetTimeouts to the device where it keeps them.
    virtual bool ApplyTimeouts() { return true; }

    // What a fill of the read-ahead gives besides a count of bytes.
    static constexpr int kFillTimedOut = 0, kFillPeerClosed = -1;
    // Waits up to waitMs (negative: without end) and reads what is there into
    // `space`, at most `size` bytes: the count, kFillTimedOut or
    // kFillPeerClosed. Throws on failure.
    using Filler = std::function<int(int waitMs, std::uint8_t* space, int size)>;

    // Reads n bytes by the time-out rules: at most the total read time-out
    // (0: without end), and once a byte came, no longer than the interval
    // time-out after the last one. Returns the bytes read, fewer than n when
    // a time-out passed or the peer closed (which sets *peerClosed).
    int ReadTimed(std::uint8_t* buffer, int n, const Filler& fill, bool* peerClosed = nullptr);
    void DropAhead() { aheadPos_ = aheadLen_ = 0; }
    bool AheadEmpty() const { return aheadPos_ >= aheadLen_; }
    // Milliseconds a write of n bytes may take: 1 s per byte.
    static long long WriteTimeoutMs(int n) { return 1000LL * (n > 0 ? n : 0); }
    [[noreturn]] void FailRead(int code, int port);
    static std::string Dotted(std::uint32_t address);

    LinkTrace trace_;
    int portNumber_ = 0;
    std::atomic<bool> cancelled_{false};
    // Held by every operation on the device; Cancel takes it only after
    // waking the operation through the cancel object.
    std::mutex ioMutex_;
    int intervalMs_ = 0;
    int totalMs_ = 0;

private:
    int TakeAhead(std::uint8_t* buffer, int n);

    std::array<std::uint8_t, 4096> ahead_{};
    int aheadPos_ = 0;
    int aheadLen_ = 0;
};

}  // namespace ondex
