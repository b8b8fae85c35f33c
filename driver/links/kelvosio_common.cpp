#include "links/kelvosio.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "links/link_tuning.h"

namespace ondex {

std::string Kelvosio::Dotted(std::uint32_t address) {
    char text[20];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
                  static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF));
    return text;
}

// Ports 98 and 99 are TCP (99 with an address: the driver calls the
// tracer); every other port is a serial line.
Kelvosio::Kelvosio(const LinkParams& params) : portNumber_(params.port) {
    if (params.debugLevel > 0) {
        trace_.Open();
        trace_.Text("Kelvosio open\r\n");
    }
    if (params.port == 99 && params.ipAddress != 0) {
        OpenActive(params);
    } else if (params.port == 98 || params.port == 99) {
        OpenPassive(params);
    } else {
        OpenSerial(params);
    }
}

int Kelvosio::TakeAhead(std::uint8_t* buffer, int n) {
    const int k = std::min(n, aheadLen_ - aheadPos_);
    std::memcpy(buffer, ahead_.data() + aheadPos_, static_cast<std::size_t>(k));
    aheadPos_ += k;
    return k;
}

void Kelvosio::FailRead(int code, int port) {
    trace_.Text("ERROR: rec string\r\n");
    trace_.Close();
    throw KelvosioError{code, port, 7};
}

int Kelvosio::ReadByte(std::uint8_t& byte) {
    {
        // Most bytes of a message are already read ahead.
        std::lock_guard lock(ioMutex_);
        if (aheadPos_ < aheadLen_ && !cancelled_) {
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
    return isTcp_ ? ReadTcp(buffer, n) : ReadSerial(buffer, n);
}

bool Kelvosio::SetTimeouts(int intervalMs, int tenths) {
    intervalMs_ = std::max(intervalMs, 0);
    // Computed wide: a large count of tenths must not wrap round to a short wait.
    totalMs_ = static_cast<int>(std::min<long long>(std::max(tenths, 0) * 100LL, INT_MAX));
    return ApplyTimeouts();
}

void Kelvosio::TraceOpenActive(const LinkParams& params) {
    isTcp_ = true;
    char line[64];
    std::snprintf(line, sizeof line, "open TCPIP ACT\r\nIP : %ld\r\n",
                  static_cast<long>(static_cast<std::int32_t>(params.ipAddress)));
    trace_.Text(line);
}

void Kelvosio::TraceOpenPassive(const LinkParams& params) {
    isTcp_ = true;
    char line[64];
    std::snprintf(line, sizeof line, "open TCPIP PAS\r\nPort : %ld\r\n", static_cast<long>(params.ipPort));
    trace_.Text(line);
}

bool Kelvosio::WaitForCaller(const LinkParams& params, const std::function<bool(int)>& ready) {
    const TcpTiming timing = CurrentTcpTiming();
    constexpr int kSliceMs = 50;
    for (int pass = 0; pass < timing.passiveWaitPasses; ++pass) {
        const auto passEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(timing.passiveWaitMs);
        for (;;) {
            if (params.cancel.Requested()) {
                trace_.Text("CANCELED\r\n");
                return false;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(passEnd - std::chrono::steady_clock::now()).count();
            if (ready(static_cast<int>(std::clamp<long long>(left, 0, kSliceMs)))) {
                trace_.Text("Connection requested...\r\n");
                return true;
            }
            if (left <= kSliceMs) break;
        }
        CurrentClock().SleepMs(timing.passivePauseMs);
    }
    FailOpen("Timeout\r\n", -4243, 98, 1);
}

}  // namespace ondex
