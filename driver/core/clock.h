#pragma once
#include <functional>
#include <memory>

namespace ondex {

struct LocalTime {
    int year, month, day, hour, minute, second;
};

// Time and sleeping as the control and the links see them; tests install a
// clock of their own to fix time stamps and to skip long waits.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime Now() const = 0;
    virtual void SleepMs(int ms) const = 0;
    // Sleeps like SleepMs but may return as soon as `done` holds. The system
    // clock looks every few milliseconds; a test clock sleeps as it likes.
    virtual void SleepMsUnless(int ms, const std::function<bool()>& done) const {
        (void)done;
        SleepMs(ms);
    }
};

// The process-wide clock: the system's unless a test replaced it.
const Clock& CurrentClock();
// Installs a clock (nullptr restores the system clock); returns the previous one.
std::shared_ptr<const Clock> SetClock(std::shared_ptr<const Clock> clock);

}  // namespace ondex
