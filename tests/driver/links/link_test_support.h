#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/event_sink.h"
#include "core/link.h"

namespace ondex::test {

// A pseudo-terminal whose slave is published as BRELOONDEX_COM<port>. The
// slave descriptor stays open so that the line settings a link makes can be
// read back through it.
class PtyPort {
public:
    explicit PtyPort(int port);
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    int master() const { return master_; }
    int slave() const { return slave_; }
    const std::string& path() const { return path_; }
    void Send(const std::string& bytes) const;
    // Bytes that arrive on the master within timeoutMs, until `count` came.
    std::string Receive(std::size_t count, int timeoutMs) const;
    void CloseMaster();

private:
    int port_;
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// A clock fixed at 2026-03-04 05:06:07 that still sleeps for real.
class FixedClock final : public Clock {
public:
    LocalTime Now() const override { return {2026, 3, 4, 5, 6, 7}; }
    void SleepMs(int ms) const override;
};

// Installs FixedClock for the lifetime of the object.
class ScopedFixedClock {
public:
    ScopedFixedClock();
    ~ScopedFixedClock();

private:
    std::shared_ptr<const Clock> previous_;
};

inline constexpr char kTraceName[] = "Ondex.20260304050607.log";

// The link error that `operation` throws; a test failure (and an empty error)
// when it throws none.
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

// Number of open descriptors of this process.
int OpenDescriptorCount();

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace ondex::test
