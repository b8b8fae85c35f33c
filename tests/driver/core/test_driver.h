#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/control.h"
#include "core/registry.h"
#include "core/tracer.h"
#include "support/temp_dir.h"

namespace ondex::test {

// A device driver whose job and shape the test decides.
class ScriptedDriver : public TRACER {
public:
    std::function<int(ScriptedDriver&)> job;
    std::function<int(ShapeRecord&)> shape;
    int GetShape(ShapeRecord& s) override { return shape ? shape(s) : (dataValid ? 0 : -99); }
    int Trace() override { return job ? job(*this) : 0; }
    void SetData(const std::string& bytes);
};

// Installs the factory of scripted drivers for the lifetime of the object:
// every tracer type then creates a ScriptedDriver configured by `configure`.
class ScriptedFactory {
public:
    explicit ScriptedFactory(std::function<void(ScriptedDriver&)> configure);
    ~ScriptedFactory();
    // The settings the last created driver saw when its job started.
    struct Seen {
        int port, rate, charLength, parity, stopLength, flowCtrl, tracerType, debugLevel;
        bool testMode;
    };
    static Seen LastSeen();
};

// A clock with a fixed time whose sleeps return at once.
class FakeClock : public Clock {
public:
    explicit FakeClock(LocalTime t) : now_(t) {}
    LocalTime Now() const override { return now_; }
    void SleepMs(int) const override {}

private:
    LocalTime now_;
};

// Collects every event raised by a control, in order.
struct EventRecorder {
    std::vector<std::pair<int, std::string>> events;
    void Attach(COndexPlusCtrl& c) {
        c.OnTraceEvent([this](short code, const std::string& text) { events.emplace_back(code, text); });
    }
    bool Has(int code, const std::string& text) const {
        for (auto& e : events)
            if (e.first == code && e.second == text) return true;
        return false;
    }
};

// Raises posted events until the job thread has ended and nothing waits.
void DrainJob(COndexPlusCtrl& c);

// A one-shot gate a job can wait on.
class Gate {
public:
    void Open();
    void Wait();
    bool WaitFor(int ms);

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

}  // namespace ondex::test
