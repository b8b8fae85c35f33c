#pragma once

namespace ondex {

// Waiting times of the TCP links. The defaults are the product's; tests
// shorten them so that the time-out paths run in seconds.
struct TcpTiming {
    int passiveWaitPasses = 100;  // passes of the passive wait for the tracer
    int passiveWaitMs = 1000;  // longest wait for a caller in one pass
    int passivePauseMs = 50;  // pause after a pass without a caller
    int connectTimeoutMs = 10000;  // active connect
    // Keep-alive of a connection: the first probe after this many idle
    // seconds, then one every interval; the connection fails after the
    // count of unanswered probes (on Windows the system's count, 10).
    int keepAliveIdleS = 10;
    int keepAliveIntervalS = 5;
    int keepAliveProbes = 3;
};

TcpTiming CurrentTcpTiming();
// Installs new timings and returns the previous ones.
TcpTiming SetTcpTiming(const TcpTiming& timing);

}  // namespace ondex
