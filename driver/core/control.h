#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "breloondex.h"
#include "core/event_queue.h"
#include "core/event_sink.h"
#include "core/port_map.h"
#include "core/tracer.h"

namespace ondex {

// Guards each control's current driver and job against its trace thread.
// Re-entrant: an event handler may call GetData while a builder on the same
// thread raises an event.
extern std::recursive_mutex g_driverLock;

// Dispatch ids of the control's properties and methods (the C interface's).
enum Dispid : int {
    kDispTracerTyp = ONDEX_DISPID_TRACER_TYP,
    kDispCharLength = ONDEX_DISPID_CHAR_LENGTH,
    kDispStopLength = ONDEX_DISPID_STOP_LENGTH,
    kDispRate = ONDEX_DISPID_RATE,
    kDispParity = ONDEX_DISPID_PARITY,
    kDispFlowCtrl = ONDEX_DISPID_FLOW_CTRL,
    kDispPort = ONDEX_DISPID_PORT,
    kDispStart = ONDEX_DISPID_START,
    kDispStop = ONDEX_DISPID_STOP,
    kDispGetData = ONDEX_DISPID_GET_DATA,
    kDispIPAddress = ONDEX_DISPID_IP_ADDRESS,
    kDispIPPort = ONDEX_DISPID_IP_PORT,
    kDispGetIPTracers = ONDEX_DISPID_GET_IP_TRACERS,
    kDispSetData = ONDEX_DISPID_SET_DATA,
    kDispIPAddrAlt = ONDEX_DISPID_IP_ADDR_ALT,
    kDispIPPortAlt = ONDEX_DISPID_IP_PORT_ALT,
    kDispSetRecordPath = ONDEX_DISPID_SET_RECORD_PATH,
};

// The control's own rate, for hosts that set none. The desktop client's
// settings page starts from 9600 on purpose: each keeps its own.
inline constexpr std::int32_t kControlDefaultRate = 19200;

// The tracer control: properties, Start/Stop of the trace job, data export.
// All methods run on the host's thread; events posted by the trace thread wait
// in a queue until the host calls Dispatch (or polls EventFd).
class COndexPlusCtrl final : public EventSink {
public:
    // Texts handed to the host are UTF-8.
    using TraceEventHandler = std::function<void(short code, const std::string& text)>;

    COndexPlusCtrl();
    ~COndexPlusCtrl() override;
    COndexPlusCtrl(const COndexPlusCtrl&) = delete;
    COndexPlusCtrl& operator=(const COndexPlusCtrl&) = delete;

    std::atomic<short> TracerTyp{10};
    std::atomic<short> CharLength{8};
    std::atomic<short> StopLength{0};
    std::atomic<std::int32_t> Rate{kControlDefaultRate};
    std::atomic<short> Parity{0};
    std::atomic<short> FlowCtrl{0};
    std::atomic<short> Port{1};
    std::atomic<std::uint32_t> IPAddress{0};
    std::atomic<std::uint32_t> IPPort{0};

    // Properties by dispatch id; false for an id that is no property.
    bool GetProperty(int dispid, long long& value) const;
    bool PutProperty(int dispid, long long value);

    short Start();
    short Stop();
    std::string GetData(int type);
    short SetData(int type, std::string_view data);
    std::string GetIPTracers();

    void OnTraceEvent(TraceEventHandler handler);
    int EventFd() const { return queue_.Fd(); }
    void* EventHandle() const { return queue_.Handle(); }
    // Raises the waiting events on this thread, in posting order; waits up to
    // timeoutMs for the first. Returns how many were raised. A job commits
    // its data before it posts its success (9): GetData in the handler of
    // that event finds the shape even while the job still closes its link.
    int Dispatch(int timeoutMs);

    void PostTraceEvent(int code, const std::string& text) override;
    void FireTraceEvent(int code, const std::string& text) override;
    void CommitData(const TRACER& driver) override;

    // Where port `port` is for the jobs that follow (PortMap::Set).
    bool SetPortConnection(int port, std::string_view text, std::string* error = nullptr) {
        return ports_.Set(port, text, error);
    }
    std::string PortConnection(int port) const override { return ports_.Text(port); }
    // The file the links of the jobs that follow are recorded into; "" records
    // none (unless the environment names a file).
    void SetRecordPath(std::string path) {
        std::lock_guard lock(recordMutex_);
        recordPath_ = std::move(path);
    }
    std::string RecordPath() const override {
        std::lock_guard lock(recordMutex_);
        return recordPath_;
    }
    // The operating system's error behind the last link that failed to open
    // since Start (0: none failed, or none for a system reason).
    int LastOsError() const { return lastOsError_; }
    void LinkOpenFailed(int osError) override { lastOsError_ = osError; }

    int DebugLevel() const { return m_debugLevel; }
    // True while the host's event handler runs (on the host's thread).
    bool InHandler() const { return handlerDepth_ > 0; }
    // True while this control's job runs on its thread (and Stop has not
    // given up on it).
    bool Running() const;
    // The current driver (shared with a trace thread that may still run it).
    std::shared_ptr<TRACER> CurrentDriver() const;

private:
    // One trace job, shared by the control and the job's thread.
    struct Job {
        std::atomic<bool> stop{false};  // the job's stop request, set by Stop
        std::atomic<bool> active{false};  // the thread runs and Stop has not given up on it
        std::atomic<bool> done{false};  // the thread has returned
        // The job's data are complete and its thread no longer writes them:
        // GetData may read its driver while the thread closes the link.
        // Guarded by g_driverLock.
        bool committed = false;
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<Job> job;
    };

    // job refers to the thread's own copy, which keeps the job alive until it returns.
    void TraceThreadProc(const std::shared_ptr<Job>& job);
    void RunJob(const std::shared_ptr<Job>& job);
    std::shared_ptr<Job> CurrentJob() const;
    // The current job's thread runs (under g_driverLock).
    bool JobRunning() const;
    void ReadConfigFile();
    void RunStoredText();
    void ReapWorkers(bool all);
    std::string BuildOutput(TRACER& driver, const ShapeRecord& shape, int type);
    std::string ErrorText(int code, bool fire);

    std::atomic<int> m_debugLevel{0};
    std::shared_ptr<TRACER> m_driver;
    // The job of the last Start, guarded by g_driverLock; a thread publishes
    // its driver only while its job is still the current one.
    std::shared_ptr<Job> m_job;
    std::vector<Worker> m_workers;
    EventQueue queue_;
    TraceEventHandler handler_;
    int handlerDepth_ = 0;  // handlers running on the host's thread
    PortMap ports_;
    std::atomic<int> lastOsError_{0};
    mutable std::mutex recordMutex_;
    std::string recordPath_;
};

}  // namespace ondex
