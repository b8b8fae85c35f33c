#include "links/kelvosio.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>

namespace ondex {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, at least 0.
int MsLeft(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(std::min<long long>(left, INT_MAX)) : 0;
}

}  // namespace

Kelvosio::Kelvosio(const LinkParams& params) : portNumber_(params.port) {
    if (params.debugLevel > 0) {
        trace_.Open();
        trace_.Text("Kelvosio open\r\n");
    }
}

std::string Kelvosio::Dotted(std::uint32_t address) {
    char text[20];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
                  static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF));
    return text;
}

void Kelvosio::FailRead(int code, int port) {
    trace_.Text("ERROR: rec string\r\n");
    trace_.Close();
    throw KelvosioError{code, port, 7};
}

int Kelvosio::TakeAhead(std::uint8_t* buffer, int n) {
    const int k = std::min(n, aheadLen_ - aheadPos_);
    std::memcpy(buffer, ahead_.data() + aheadPos_, static_cast<std::size_t>(k));
    aheadPos_ += k;
    return k;
}

int Kelvosio::ReadByte(std::uint8_t& byte) {
    {
        // Most bytes of a message are already read ahead.
        std::lock_guard lock(ioMutex_);
        if (!AheadEmpty() && !cancelled_) {
            byte = ahead_[static_cast<std::size_t>(aheadPos_++)];
            trace_.Bytes(&byte, 1);
            return 1;
        }
    }
    return Read(&byte, 1) == 1 ? 1 : -1;
}

int Kelvosio::Read(std::uint8_t* buffer, int n) {
    if (n <= 0) return 0;
    std::lock_guard lock(ioMutex_);
    return ReadLocked(buffer, n);
}

bool Kelvosio::SetTimeouts(int intervalMs, int tenths) {
    intervalMs_ = std::max(intervalMs, 0);
    // Computed wide: a large count of tenths must not wrap round to a short wait.
    totalMs_ = static_cast<int>(std::min<long long>(std::max(tenths, 0) * 100LL, INT_MAX));
    return ApplyTimeouts();
}

int Kelvosio::ReadTimed(std::uint8_t* buffer, int n, const Filler& fill, bool* peerClosed) {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(totalMs_);
    int got = 0;
    while (got < n) {
        if (!AheadEmpty()) {
            got += TakeAhead(buffer + got, n - got);
            continue;
        }
        // A total of 0 waits for the whole count; the interval limit applies
        // once the first byte is in.
        int wait = totalMs_ > 0 ? MsLeft(deadline) : -1;
        if (got > 0 && intervalMs_ > 0) wait = wait < 0 ? intervalMs_ : std::min(wait, intervalMs_);
        if (wait == 0) break;
        const int k = fill(wait, ahead_.data(), static_cast<int>(ahead_.size()));
        if (k == kFillTimedOut) break;
        if (k == kFillPeerClosed) {
            if (peerClosed) *peerClosed = true;
            break;
        }
        aheadPos_ = 0;
        aheadLen_ = k;
    }
    trace_.Bytes(buffer, static_cast<std::size_t>(got));
    return got;
}

}  // namespace ondex
