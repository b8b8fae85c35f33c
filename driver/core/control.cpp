#include "core/control.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/ansi.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/driver_log.h"
#include "core/files.h"
#include "hex_codec.h"
#include "core/numeric.h"
#include "core/property_range.h"
#include "core/registry.h"

namespace ondex {

std::recursive_mutex g_driverLock;

namespace {

constexpr char kConfigFile[] = "BreloOndex.cfg";
constexpr char kEventLog[] = "OndexPlus.log";
constexpr char kRawCopy[] = "OndexIN.bin";

// Compact text: box width, height and DBL in 1/100 mm, then 128 radii.
std::string CompactText(const ShapeRecord& s) {
    char head[64];
    std::snprintf(head, sizeof head, "%04d%04d%04d", TruncToInt(s.hboxR * 100), TruncToInt(s.vboxR * 100),
                  TruncToInt(s.dbl * 100));
    std::string out(head);
    char field[16];
    for (int r : s.radius128) {
        std::snprintf(field, sizeof field, "%4d", r);
        out += field;
    }
    return out;
}

}  // namespace

COndexPlusCtrl::COndexPlusCtrl() {
    if (diagnostics::DebugMarkerPresent()) m_debugLevel = diagnostics::kMarkerDebugLevel;
}

COndexPlusCtrl::~COndexPlusCtrl() {
    // Only this control's job is stopped. Stop cancels the link; the worker
    // then returns promptly and is joined.
    if (Running()) Stop();
    ReapWorkers(true);
}

std::shared_ptr<COndexPlusCtrl::Job> COndexPlusCtrl::CurrentJob() const {
    std::lock_guard lock(g_driverLock);
    return m_job;
}

bool COndexPlusCtrl::Running() const {
    std::shared_ptr<Job> job = CurrentJob();
    return job && job->active;
}

bool COndexPlusCtrl::JobRunning() const { return m_job && m_job->active && !m_job->done; }

bool COndexPlusCtrl::GetProperty(int dispid, long long& value) const {
    switch (dispid) {
        case kDispTracerTyp:
            value = TracerTyp;
            return true;
        case kDispCharLength:
            value = CharLength;
            return true;
        case kDispStopLength:
            value = StopLength;
            return true;
        case kDispRate:
            value = Rate;
            return true;
        case kDispParity:
            value = Parity;
            return true;
        case kDispFlowCtrl:
            value = FlowCtrl;
            return true;
        case kDispPort:
            value = Port;
            return true;
        case kDispIPAddress:
        case kDispIPAddrAlt:
            value = IPAddress;
            return true;
        case kDispIPPort:
        case kDispIPPortAlt:
            value = IPPort;
            return true;
        default:
            return false;
    }
}

bool COndexPlusCtrl::PutProperty(int dispid, long long v) {
    if (!PropertyValueAllowed(dispid, v)) return false;
    switch (dispid) {
        case kDispTracerTyp:
            TracerTyp = static_cast<short>(v);
            return true;
        case kDispCharLength:
            CharLength = static_cast<short>(v);
            return true;
        case kDispStopLength:
            StopLength = static_cast<short>(v);
            return true;
        case kDispRate:
            Rate = static_cast<std::int32_t>(v);
            return true;
        case kDispParity:
            Parity = static_cast<short>(v);
            return true;
        case kDispFlowCtrl:
            FlowCtrl = static_cast<short>(v);
            return true;
        case kDispPort:
            Port = static_cast<short>(v);
            return true;
        case kDispIPAddress:
        case kDispIPAddrAlt:
            IPAddress = static_cast<std::uint32_t>(v);
            return true;
        case kDispIPPort:
        case kDispIPPortAlt:
            IPPort = static_cast<std::uint32_t>(v);
            return true;
        default:
            return false;
    }
}

void COndexPlusCtrl::OnTraceEvent(TraceEventHandler handler) { handler_ = std::move(handler); }

void COndexPlusCtrl::PostTraceEvent(int code, const std::string& text) { queue_.Post(code, text); }

void COndexPlusCtrl::FireTraceEvent(int code, const std::string& text) {
    std::string utf8 = AnsiToUtf8(text);
    if (m_debugLevel >= 1) AppendToFile(StatePath(kEventLog), EventLogLine(CurrentClock().Now(), code, utf8));
    // An event raised by a call the handler makes is not raised again: a
    // handler that stops on every failure would otherwise stop on its own
    // Stop's events until the stack runs out.
    if (!handler_ || InHandler()) return;
    // A copy: the handler may replace itself (OnTraceEvent) while it runs.
    const TraceEventHandler handler = handler_;
    struct Depth {
        int& n;
        explicit Depth(int& depth) : n(++depth) {}
        ~Depth() { --n; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
    } depth(handlerDepth_);
    handler(static_cast<short>(code), utf8);
}

int COndexPlusCtrl::Dispatch(int timeoutMs) {
    // The waiting events stay queued for the dispatch after the handler's.
    if (InHandler()) return 0;
    if (!queue_.WaitReadable(timeoutMs)) return 0;
    int raised = 0;
    while (auto e = queue_.Take()) {
        FireTraceEvent(e->code, e->text);
        ++raised;
    }
    return raised;
}

void COndexPlusCtrl::CommitData(const TRACER& driver) {
    std::lock_guard lock(g_driverLock);
    // Only the running job's own driver commits: a thread that Stop gave up
    // on no longer owns the control's driver, and an import runs no job.
    if (JobRunning() && m_driver.get() == &driver) m_job->committed = true;
}

std::shared_ptr<TRACER> COndexPlusCtrl::CurrentDriver() const {
    std::lock_guard lock(g_driverLock);
    return m_driver;
}

void COndexPlusCtrl::ReadConfigFile() {
    const std::optional<std::string> text = ReadFileStart(DriveCPath(kConfigFile), 4096);
    if (!text) return;
    LinkSettings s{TracerTyp, Port, Rate, CharLength, Parity, StopLength, FlowCtrl, IPAddress, IPPort};
    int debug = m_debugLevel;
    ApplyConfigLine(*text, s, debug);
    TracerTyp = s.tracerTyp;
    Port = s.port;
    Rate = s.rate;
    CharLength = s.charLength;
    Parity = s.parity;
    StopLength = s.stopLength;
    FlowCtrl = s.flowCtrl;
    IPAddress = s.ipAddress;
    IPPort = s.ipPort;
    m_debugLevel = debug;
    FireTraceEvent(ONDEX_EVENT_INFO, "Parameter from cfg file imported!");
}

void COndexPlusCtrl::RunStoredText() {
    const std::optional<std::string> content = ReadFileStart(ConfigPath(diagnostics::kReplayFile), kBufferSize);
    if (!content) return;
    FireTraceEvent(ONDEX_EVENT_STARTED, "Shape from file.");
    SetData(TracerTyp - diagnostics::kReplayTypeBase, Utf16LeToUtf8(*content));
}

short COndexPlusCtrl::Start() {
    if (InHandler()) return ONDEX_REFUSED_IN_HANDLER;
    lastOsError_ = 0;
    FireTraceEvent(ONDEX_EVENT_STARTED, "Tracer started");
    // Without its folders the driver would trace with settings other than
    // those service staff put in place: no job at all is sounder.
    if (const std::string missing = MissingFoldersText(); !missing.empty()) {
        FireTraceEvent(ONDEX_EVENT_FAILED_WITH_TEXT, missing);
        return -1;
    }
    if (Running()) {
        Stop();
        if (Running()) {
            FireTraceEvent(ONDEX_EVENT_THREAD_ACTIVE, "Tracer thread already active.");
            return -1;
        }
    }
    if (diagnostics::DebugMarkerPresent()) m_debugLevel = diagnostics::kMarkerDebugLevel;
    ReadConfigFile();
    if (diagnostics::ReplaysStoredText(TracerTyp)) {
        RunStoredText();
        return 0;
    }
    if (const diagnostics::StopLengthSwitch split = diagnostics::SplitStopLength(StopLength); split.debugLevel >= 0) {
        m_debugLevel = split.debugLevel;
        StopLength = split.stopLength;
    }
    LinkSettings s{TracerTyp, Port, Rate, CharLength, Parity, StopLength, FlowCtrl, IPAddress, IPPort};
    FireTraceEvent(ONDEX_EVENT_INFO, StartBanner(s, m_debugLevel));

    ReapWorkers(false);
    auto job = std::make_shared<Job>();
    // Set here rather than on the thread's first step so that a Stop right
    // after Start always sees the job and waits for it.
    job->active = true;
    {
        std::lock_guard lock(g_driverLock);
        m_job = job;
    }
    try {
        m_workers.reserve(m_workers.size() + 1);  // a joinable thread must not be dropped by a failed push
        m_workers.push_back({std::thread(&COndexPlusCtrl::TraceThreadProc, this, job), job});
    } catch (...) {
        job->active = false;
        job->done = true;
        FireTraceEvent(ONDEX_EVENT_THREAD_FAILED, "Creating of tracer-thread failed.");
        return 0;
    }
    FireTraceEvent(ONDEX_EVENT_THREAD_CREATED, "Tracer-thread created.");
    return 0;
}

short COndexPlusCtrl::Stop() {
    FireTraceEvent(ONDEX_EVENT_STOP_STEP, "Stop() called.");
    std::shared_ptr<Job> job = CurrentJob();
    // The job's thread copies its stop request into the driver it publishes;
    // a driver published before this line is reached below.
    if (job) job->stop = true;
    std::shared_ptr<TRACER> driver = CurrentDriver();
    if (driver) driver->RequestStop();
    // The thread is waited for whether or not its driver exists yet: a job
    // still building its driver ends as promptly as one that runs it.
    const auto running = [&] { return job && job->active; };
    if (driver || running()) {
        bool ended = false;
        for (int sleeps = 0;; ++sleeps) {
            if (!running()) {
                ended = sleeps <= 26;
                break;
            }
            if (sleeps == 27) {
                FireTraceEvent(ONDEX_EVENT_STOP_STEP, "Thread still active.");
                job->active = false;
                break;
            }
            CurrentClock().SleepMsUnless(200, [&] { return !running(); });
        }
        if (ended) FireTraceEvent(ONDEX_EVENT_STOP_STEP, "Thread ended.");
    }
    {
        std::lock_guard lock(g_driverLock);
        if (m_driver) {
            // A trace thread still inside the job keeps its own reference; the
            // driver is destroyed when the last one lets go.
            m_driver.reset();
            FireTraceEvent(ONDEX_EVENT_STOP_STEP, "Cleanup.");
        }
    }
    FireTraceEvent(ONDEX_EVENT_STOPPED, "Tracer stopped .");
    return 0;
}

void COndexPlusCtrl::ReapWorkers(bool all) {
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (all || it->job->done) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void COndexPlusCtrl::TraceThreadProc(const std::shared_ptr<Job>& job) {
    RunJob(job);
    job->active = false;
    job->done = true;
}

namespace {
// -n in 32-bit wrap-around arithmetic: no overflow for the most negative value.
int Negated(int n) { return static_cast<int>(0u - static_cast<unsigned>(n)); }

// A failure inside the job becomes its event: a code n as -n, a text as
// itself (once the job runs; while its driver is made, as any other
// failure), a link error or anything else as -444.
template <typename Fn>
bool CatchJobFailures(Fn&& fn, EventSink& sink, bool textsToo) {
    constexpr char kText[] = "Tracefunction stopped with error!";
    try {
        fn();
        return true;
    } catch (const DriverError& e) {
        if (e.source == DriverError::Source::Code) {
            sink.PostTraceEvent(Negated(e.code), kText);
        } else if (e.source == DriverError::Source::Text && textsToo) {
            sink.PostTraceEvent(ONDEX_EVENT_FAILED_WITH_TEXT, e.text);
        } else {
            sink.PostTraceEvent(ONDEX_EVENT_FAILED, kText);
        }
    } catch (...) {
        sink.PostTraceEvent(ONDEX_EVENT_FAILED, kText);
    }
    return false;
}
}  // namespace

void COndexPlusCtrl::RunJob(const std::shared_ptr<Job>& job) {
    std::shared_ptr<TRACER> driver;
    bool built = CatchJobFailures(
        [&] {
            {
                std::lock_guard lock(g_driverLock);
                if (m_job != job) return;  // a thread given up on leaves the next job alone
                m_driver.reset();
            }
            FlowCtrl = diagnostics::JobFlowCtrl(FlowCtrl);
            int type = TracerTyp;
            const TracerCapability* entry = FindTracerType(type);
            if (entry && entry->Has(kFlowCtrlZero)) FlowCtrl = 0;
            std::unique_ptr<TRACER> made;
            if (auto hook = CurrentDriverOverride()) made = hook(type);
            if (!made && entry) made = entry->family->make(*entry);
            if (!made) {
                if (!entry) PostTraceEvent(ONDEX_EVENT_UNSUPPORTED, "Unsupported tracertype.");
                return;
            }
            if (entry && entry->Has(kTestMode)) made->testMode = true;
            std::lock_guard lock(g_driverLock);
            if (m_job != job) return;
            driver = std::move(made);
            m_driver = driver;
            // A Stop that came before the driver existed still ends its job.
            // Checked after the driver is visible: a Stop that read no driver
            // had set the job's flag before it took the lock.
            if (job->stop) driver->stopRequest = true;
        },
        *this, false);
    if (!built || !driver) return;

    CatchJobFailures(
        [&] {
            {
                std::lock_guard lock(g_driverLock);
                if (!m_driver || m_job != job) return;
            }
            driver->window = this;
            driver->debugLevel = m_debugLevel;
            driver->tracerType = TracerTyp;
            driver->SetParams(Port, Rate, CharLength, Parity, StopLength, FlowCtrl, IPAddress, IPPort);
            int result = driver->Trace();
            if (result == 0) {
                WriteWholeFile(StatePath(kRawCopy), std::string_view(reinterpret_cast<const char*>(driver->buf.get()),
                                                                     static_cast<std::size_t>(driver->len)));
            } else if (result == kCancelCode) {
                PostTraceEvent(ONDEX_EVENT_CANCELLED, "Tracefunction cancled!");
            } else {
                PostTraceEvent(ONDEX_EVENT_JOB_FAILED, "Tracefunction stopped with error!");
            }
        },
        *this, true);
}

std::string COndexPlusCtrl::ErrorText(int code, bool fire) {
    char text[80];
    std::snprintf(text, sizeof text, "Tracefunction stopped with error %d!", code);
    if (fire) FireTraceEvent(ONDEX_EVENT_OUTPUT_FAILED, text);
    return text;
}

std::string COndexPlusCtrl::BuildOutput(TRACER& driver, const ShapeRecord& shape, int type) {
    auto bytes = [](const TRACER& t) {
        return std::string_view(reinterpret_cast<const char*>(t.buf.get()), static_cast<std::size_t>(t.len));
    };
    switch (type) {
        case diagnostics::kCompactOutput:
            return CompactText(shape);
        case diagnostics::kRawScrambledOutput:
            return ScrambleHex(bytes(driver));
        case diagnostics::kTestTextOutput:
            FireTraceEvent(ONDEX_EVENT_INFO, "Generating test data.");
            return "This is test data.";
        default:
            break;
    }
    const BuilderEntry* entry = FindBuilder(type);
    if (!entry || !entry->make) {
        FireTraceEvent(ONDEX_EVENT_UNSUPPORTED, "Unsupported output type.");
        return ErrorText(ONDEX_EVENT_UNSUPPORTED, true);
    }
    std::unique_ptr<TRACER> builder = entry->make(*this, type);
    if (entry->copyTracerType) builder->tracerType = driver.tracerType;
    builder->LoadShape(shape);
    int rc = builder->Build();
    if (rc == kCancelCode) return ErrorText(rc, false);
    if (rc != 0) return ErrorText(rc, true);
    // Encoded straight from the builder's buffer: no copy of the text.
    const std::string_view out = bytes(*builder);
    bool writeCopy = entry->debugFile && m_debugLevel > entry->debugMinLevel;
    if (writeCopy && entry->debugBeforeEncode) WriteWholeFile(StatePath(entry->debugFile), out);
    std::string encoded = entry->encoding == OutputEncoding::Scrambled ? ScrambleHex(out) : AnsiToUtf8(out);
    if (writeCopy && !entry->debugBeforeEncode) WriteWholeFile(StatePath(entry->debugFile), out);
    return encoded;
}

std::string COndexPlusCtrl::GetData(int type) {
    std::lock_guard lock(g_driverLock);
    if (!m_driver) return "No valid tracer object";
    // The running job's thread writes its driver's data until it commits
    // them with its success: until then the driver is not touched from here.
    if (JobRunning() && !m_job->committed) return ErrorText(ONDEX_EVENT_LINK_ERROR, true);
    // Keep the driver alive even if an event handler replaces it meanwhile.
    std::shared_ptr<TRACER> driver = m_driver;
    try {
        auto shape = std::make_unique<ShapeRecord>();  // value-initialised: all zero
        int rc = driver->GetShape(*shape);
        if (rc == kCancelCode) return ErrorText(rc, false);
        if (rc != 0) return ErrorText(rc, true);
        return BuildOutput(*driver, *shape, type);
    } catch (...) {
        return ErrorText(ONDEX_EVENT_FAILED, false);
    }
}

short COndexPlusCtrl::SetData(int type, std::string_view data) {
    // An import from a handler would replace the driver whose import or
    // output raised the event.
    if (InHandler()) return ONDEX_REFUSED_IN_HANDLER;
    std::lock_guard lock(g_driverLock);
    // An import would replace the driver that the running job reports to.
    if (JobRunning()) {
        FireTraceEvent(ONDEX_EVENT_THREAD_ACTIVE, "Tracer thread already active.");
        return -1;
    }
    const ImporterEntry* entry = FindImporter(type);
    if (!entry || !entry->import) {
        FireTraceEvent(ONDEX_EVENT_UNSUPPORTED, "Unsupported format type.");
        return -22;
    }
    // The size first: a text beyond the importer's buffer is refused before
    // it costs a converted copy, and the current driver stays.
    if (Utf8ToAnsiLength(data) > entry->maxText) {
        FireTraceEvent(ONDEX_EVENT_INPUT_TOO_LONG, "Input string ecxeeds expected size.");
        return ONDEX_EVENT_INPUT_TOO_LONG;
    }
    try {
        ImportContext ctx{*this, m_debugLevel, type};
        // The importer replaces the current driver when the import succeeds;
        // a failed one leaves the driver that was there.
        return static_cast<short>(entry->import(ctx, Utf8ToAnsi(data), m_driver));
    } catch (...) {
        FireTraceEvent(ONDEX_EVENT_IMPORT_FAILED, "ERROR -87.");
        return ONDEX_EVENT_IMPORT_FAILED;
    }
}

std::string COndexPlusCtrl::GetIPTracers() {
    const auto discover = InstalledCatalog().discoverTracers;
    return discover ? discover(*this) : std::string();
}

}  // namespace ondex
