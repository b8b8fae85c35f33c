#pragma once
#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/event_sink.h"
#include "core/link.h"

namespace ondex::test {

// A clock fixed at 2026-03-04 05:06:07 that still sleeps for real, so that
// the link trace has a known name.
class FixedClock final : public Clock {
public:
    LocalTime Now() const override { return {2026, 3, 4, 5, 6, 7}; }
    void SleepMs(int ms) const override;
};

class ScopedFixedClock {
public:
    ScopedFixedClock();
    ~ScopedFixedClock();

private:
    std::shared_ptr<const Clock> previous_;
};

inline constexpr char kTraceName[] = "Ondex.20260304050607.log";

// The link error that `operation` throws; a test failure when it throws none.
KelvosioError LinkErrorOf(const std::function<void()>& operation);

struct Event {
    int code;
    std::string text;
};

class RecordingSink final : public EventSink {
public:
    void PostTraceEvent(int code, const std::string& text) override { events.push_back({code, text}); }
    void FireTraceEvent(int code, const std::string& text) override { events.push_back({code, text}); }
    bool Has(int code) const;
    std::vector<Event> events;
};

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Winsock for the test's own side of a connection.
class WinsockSession {
public:
    WinsockSession();
    ~WinsockSession();
};

inline constexpr std::uint32_t kLoopback = 0x7F000001;

// A listening loopback TCP socket on a free port.
class Listener {
public:
    Listener();
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    SOCKET Accept() const;
    std::uint16_t port() const { return port_; }

private:
    SOCKET socket_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
};

std::uint16_t FreeTcpPort();
int FreeUdpPort();
// Connects to a loopback port, retrying while nobody listens yet.
SOCKET ConnectTo(std::uint16_t port);
std::string ReceiveBytes(SOCKET s, std::size_t n);
void SendBytes(SOCKET s, const std::string& bytes);
void SendDatagram(int port, const std::string& text);

// Handles the process holds: a closed link gives back all of its own.
DWORD HandleCount();

}  // namespace ondex::test
