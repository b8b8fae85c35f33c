#include "links/tcp_link.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/clock.h"
#include "links/connection.h"
#include "links/link_tuning.h"
#include "breloondex.h"

namespace ondex {

// The host's TCP connection for the port, else IPAddress and IPPort: the
// active port with an address calls the tracer, the passive port (and the
// active one with address 0) listens.
TcpLink::TcpLink(const LinkParams& params) : Kelvosio(params) {
    auto named = NamedConnection(params);
    if (named && named->kind != Connection::Kind::Tcp) named.reset();
    const std::uint32_t address = named ? named->address : params.port == ONDEX_PORT_TCP_ACTIVE ? params.ipAddress : 0;
    const auto port = static_cast<std::uint16_t>(named ? named->tcpPort : params.ipPort);
    char line[64];
    if (address != 0) {
        std::snprintf(line, sizeof line, "open TCPIP ACT\r\nIP : %ld\r\n", static_cast<long>(static_cast<std::int32_t>(address)));
        trace_.Text(line);
        OpenActive(params, address, port);
    } else {
        std::snprintf(line, sizeof line, "open TCPIP PAS\r\nPort : %ld\r\n", static_cast<long>(port));
        trace_.Text(line);
        OpenPassive(params, port);
    }
    SetTimeouts(0, 100);
}

bool TcpLink::WaitForCaller(const LinkParams& params, const std::function<bool(int)>& ready) {
    const TcpTiming timing = CurrentTcpTiming();
    constexpr int kSliceMs = 50;
    for (int pass = 0; pass < timing.passiveWaitPasses; ++pass) {
        const auto passEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(timing.passiveWaitMs);
        for (;;) {
            if (params.cancel.Requested()) {
                trace_.Text("CANCELED\r\n");
                return false;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(passEnd - std::chrono::steady_clock::now()).count();
            if (ready(static_cast<int>(std::clamp<long long>(left, 0, kSliceMs)))) {
                trace_.Text("Connection requested...\r\n");
                return true;
            }
            if (left <= kSliceMs) break;
        }
        CurrentClock().SleepMs(timing.passivePauseMs);
    }
    FailOpen("Timeout\r\n", ONDEX_EVENT_NO_TRACER_CONNECTED, ONDEX_PORT_TCP_PASSIVE, 0);
}

}  // namespace ondex
