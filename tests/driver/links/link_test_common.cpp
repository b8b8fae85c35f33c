/*
 * Shared helpers for the link tests. A clock reports a fixed time but sleeps for real, and a
 * scoped object swaps it in as the process clock. A sink records trace events. Further helpers
 * capture the KelvosioError an operation throws, one of them timing a read that Cancel ends from a
 * second thread.
 */
#include "link_test_common.h"

#include <gtest/gtest.h>

#include <thread>

namespace ondex::test {

void FixedClock::SleepMs(int ms) const { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

ScopedFixedClock::ScopedFixedClock() : previous_(SetClock(std::make_shared<FixedClock>())) {}
// Puts back the clock that was active before construction, so the fixed clock does not outlast the
// test that installed it.
ScopedFixedClock::~ScopedFixedClock() { SetClock(previous_); }

bool RecordingSink::Has(int code) const {
    for (const Event& e : events) {
        if (e.code == code) return true;
    }
    return false;
}

KelvosioError LinkErrorOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const KelvosioError& e) {
        return e;
    }
    ADD_FAILURE() << "no link error";
    return KelvosioError{0, 0, 0};
}

CancelledRead ReadCancelledAfter(Link& link, int afterMs) {
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        link.Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    std::uint8_t byte = 0;
    const KelvosioError error = LinkErrorOf([&] { link.ReadByte(byte); });
    // Joined before returning so the stopper thread, which holds `link` by reference, never
    // outlives the caller's link.
    stopper.join();
    return {error, SecondsSince(start)};
}

}  // namespace ondex::test
