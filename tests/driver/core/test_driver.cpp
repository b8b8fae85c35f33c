#include "test_driver.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace ondex::test {
namespace {
std::mutex g_mutex;
std::function<void(ScriptedDriver&)> g_configure;
ScriptedFactory::Seen g_seen{};

class RecordingDriver : public ScriptedDriver {
public:
    int Trace() override {
        {
            std::lock_guard lock(g_mutex);
            g_seen = {port, rate, charLength, parity, stopLength, flowCtrl, tracerType, debugLevel, testMode};
        }
        return ScriptedDriver::Trace();
    }
};

std::unique_ptr<TRACER> Make(int) {
    auto d = std::make_unique<RecordingDriver>();
    std::lock_guard lock(g_mutex);
    if (g_configure) g_configure(*d);
    return d;
}
}  // namespace

void ScriptedDriver::SetData(const std::string& bytes) {
    std::memcpy(buf.get(), bytes.data(), bytes.size());
    len = static_cast<int>(bytes.size());
    dataValid = true;
}

ScriptedFactory::ScriptedFactory(std::function<void(ScriptedDriver&)> configure) {
    std::lock_guard lock(g_mutex);
    g_configure = std::move(configure);
    SetDriverOverride(&Make);
}

ScriptedFactory::~ScriptedFactory() {
    SetDriverOverride(nullptr);
    std::lock_guard lock(g_mutex);
    g_configure = nullptr;
}

ScriptedFactory::Seen ScriptedFactory::LastSeen() {
    std::lock_guard lock(g_mutex);
    return g_seen;
}

void DrainJob(COndexPlusCtrl& c) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((c.Running() || c.Dispatch(0) > 0) && std::chrono::steady_clock::now() < deadline) c.Dispatch(20);
    c.Dispatch(0);
}

void Gate::Open() {
    std::lock_guard lock(m_);
    open_ = true;
    cv_.notify_all();
}
void Gate::Wait() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return open_; });
}
bool Gate::WaitFor(int ms) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return open_; });
}

}  // namespace ondex::test
