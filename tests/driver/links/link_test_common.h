#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/event_sink.h"
#include "core/link.h"

// What the link tests of every platform share; link_test_support.h (POSIX)
// and tests/windows/win32_test_support.h add the test's side of the port.
namespace ondex::test {

// A clock fixed at 2026-03-04 05:06:07 that still sleeps for real, so that
// the link trace has a known name.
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

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A one-byte read that Cancel from another thread ends after `afterMs`: the
// error it ended with and the seconds it took.
struct CancelledRead {
    KelvosioError error;
    double seconds;
};
CancelledRead ReadCancelledAfter(Link& link, int afterMs);

}  // namespace ondex::test
