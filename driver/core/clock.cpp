#include "core/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace ondex {
namespace {

class SystemClock final : public Clock {
public:
    LocalTime Now() const override {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    }
    void SleepMs(int ms) const override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void SleepMsUnless(int ms, const std::function<bool()>& done) const override {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

std::shared_ptr<const Clock> SystemInstance() {
    static const auto clock = std::make_shared<const SystemClock>();
    return clock;
}

std::atomic<std::shared_ptr<const Clock>>& Slot() {
    static std::atomic<std::shared_ptr<const Clock>> slot{SystemInstance()};
    return slot;
}

}  // namespace

const Clock& CurrentClock() {
    // The installed clocks live as long as the process or the test that set them.
    thread_local std::shared_ptr<const Clock> held;
    held = Slot().load();
    return *held;
}

std::shared_ptr<const Clock> SetClock(std::shared_ptr<const Clock> clock) {
    return Slot().exchange(clock ? std::move(clock) : SystemInstance());
}

}  // namespace ondex
