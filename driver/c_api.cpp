#include "breloondex.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "catalog.h"
#include "core/control.h"
#include "core/event_texts.h"
#include "core/port_map.h"
#include "core/registry.h"
#include "core/system_error.h"
#include "links/tracer_links.h"

struct OndexControl {
    ondex::COndexPlusCtrl control;
    // Calls of the C interface on this control that have not returned: an
    // event handler runs inside one, and a destroy it asks for waits for it.
    int calls = 0;
    bool destroyRequested = false;
};

namespace {
char* Duplicate(const std::string& s) {
    char* out = static_cast<char*>(std::malloc(s.size() + 1));
    if (out) std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

// Runs one call of the C interface: a C host never sees a C++ exception, it
// gets `failed` instead (also for a null control).
template <typename Result, typename Fn>
Result Guarded(OndexControl* c, Result failed, Fn&& fn) noexcept {
    if (!c) return failed;
    struct Call {
        OndexControl* c;
        explicit Call(OndexControl* control) : c(control) { ++c->calls; }
        ~Call() {
            if (--c->calls == 0 && c->destroyRequested) ondex_destroy(c);
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
    } call(c);
    try {
        return fn(c->control);
    } catch (...) {
        return failed;
    }
}
// The bits of the C interface are those of the records.
constexpr bool Same(unsigned c, unsigned record) { return c == record; }
static_assert(Same(ONDEX_LINK_SERIAL, ondex::kSerialLink) && Same(ONDEX_LINK_TCP_ACTIVE, ondex::kTcpActiveLink) &&
              Same(ONDEX_LINK_TCP_PASSIVE, ondex::kTcpPassiveLink) && Same(ONDEX_LINK_USB_GT3, ondex::kGt3UsbLink) &&
              Same(ONDEX_LINK_USB_GT5, ondex::kGt5UsbLink));
static_assert(Same(ONDEX_OPTION_FLOW_CTRL_ZERO, ondex::kFlowCtrlZero) && Same(ONDEX_OPTION_TEST_MODE, ondex::kTestMode) &&
              Same(ONDEX_OPTION_CRC_OFF_BY_MARKER, ondex::kCrcOffByMarker) &&
              Same(ONDEX_OPTION_SCRAMBLED_WIRE, ondex::kScrambledWire) &&
              Same(ONDEX_OPTION_ASCII_FORMATS, ondex::kAsciiFormats) && Same(ONDEX_OPTION_DRILL_FORMAT, ondex::kDrillFormat));
static_assert(Same(ONDEX_TESTED_SIMULATOR, ondex::kSimulatorTested) && Same(ONDEX_TESTED_SESSION, ondex::kSessionTested) &&
              Same(ONDEX_TESTED_HARDWARE, ondex::kHardwareTested));

// The catalog's records in the C interface's form, made once.
const std::vector<OndexTracerType>& TracerTypes() {
    static const std::vector<OndexTracerType> types = [] {
        ondex::UseProductCatalog();
        std::vector<OndexTracerType> out;
        for (const ondex::TracerCapability& t : ondex::InstalledCatalog().tracerTypes) {
            out.push_back({t.number, t.name, t.family->protocol, t.family->className, t.links, t.line.rate, t.line.charLength,
                           t.line.parity, t.line.stopLength, t.line.flowCtrl, t.options, t.tested, t.model.secondName,
                           t.model.controlFile, t.model.offered ? 1 : 0});
        }
        return out;
    }();
    return types;
}
}  // namespace

extern "C" {

const char* ondex_version(void) { return BRELOONDEX_VERSION_STRING; }

const char* ondex_strerror(int code) { return ondex::EventText(code); }

const OndexTracerType* ondex_tracer_type(int index) {
    try {
        const std::vector<OndexTracerType>& types = TracerTypes();
        if (index < 0 || static_cast<std::size_t>(index) >= types.size()) return nullptr;
        return &types[static_cast<std::size_t>(index)];
    } catch (...) {
        return nullptr;
    }
}

OndexControl* ondex_create(void) {
    try {
        ondex::UseProductCatalog();
        return new OndexControl;
    } catch (...) {
        return nullptr;
    }
}

void ondex_destroy(OndexControl* c) {
    if (!c) return;
    c->destroyRequested = true;
    if (c->calls > 0) return;  // from a handler: the outermost call deletes it
    // Handlers raised while it stops its job find a call running, so that a
    // second destroy from them does not delete it twice.
    ++c->calls;
    try {
        delete c;
    } catch (...) {
    }
}

long long ondex_get(OndexControl* c, int dispid) {
    return Guarded(c, 0LL, [&](ondex::COndexPlusCtrl& k) {
        long long v = 0;
        return k.GetProperty(dispid, v) ? v : 0LL;
    });
}

int ondex_put(OndexControl* c, int dispid, long long value) {
    return Guarded(c, -1, [&](ondex::COndexPlusCtrl& k) { return k.PutProperty(dispid, value) ? 0 : -1; });
}

int ondex_start(OndexControl* c) {
    return Guarded(c, -1, [](ondex::COndexPlusCtrl& k) { return static_cast<int>(k.Start()); });
}

int ondex_stop(OndexControl* c) {
    return Guarded(c, -1, [](ondex::COndexPlusCtrl& k) { return static_cast<int>(k.Stop()); });
}

char* ondex_get_data(OndexControl* c, int type) {
    return Guarded(c, static_cast<char*>(nullptr), [&](ondex::COndexPlusCtrl& k) { return Duplicate(k.GetData(type)); });
}

int ondex_set_data(OndexControl* c, int type, const char* data) {
    return Guarded(c, -1, [&](ondex::COndexPlusCtrl& k) { return static_cast<int>(k.SetData(type, data ? data : "")); });
}

char* ondex_get_ip_tracers(OndexControl* c) {
    return Guarded(c, static_cast<char*>(nullptr), [](ondex::COndexPlusCtrl& k) { return Duplicate(k.GetIPTracers()); });
}

void ondex_free(char* p) { std::free(p); }

int ondex_set_port_path(OndexControl* c, int port, const char* connection) {
    return Guarded(c, -1,
                   [&](ondex::COndexPlusCtrl& k) { return k.SetPortConnection(port, connection ? connection : "") ? 0 : -1; });
}

char* ondex_get_port_path(OndexControl* c, int port) {
    return Guarded(c, static_cast<char*>(nullptr), [&](ondex::COndexPlusCtrl& k) {
        const std::string text = k.PortConnection(port);
        return text.empty() ? nullptr : Duplicate(text);
    });
}

char* ondex_check_port_path(const char* connection) {
    try {
        std::string error;
        if (ondex::PortMap::Check(connection ? connection : "", &error)) return nullptr;
        return Duplicate(error);
    } catch (...) {
        return nullptr;
    }
}

int ondex_set_record_path(OndexControl* c, const char* path) {
    return Guarded(c, -1, [&](ondex::COndexPlusCtrl& k) {
        k.SetRecordPath(path ? path : "");
        return 0;
    });
}

int ondex_last_os_error(OndexControl* c, char* text, size_t size) {
    if (text && size > 0) *text = '\0';
    return Guarded(c, 0, [&](ondex::COndexPlusCtrl& k) {
        const int error = k.LastOsError();
        if (text && size > 0 && error != 0) {
            const std::string described = ondex::SystemErrorText(error);
            const std::size_t n = std::min(described.size(), size - 1);
            std::memcpy(text, described.data(), n);
            text[n] = '\0';
        }
        return error;
    });
}

void ondex_on_event(OndexControl* c, OndexEventFn fn, void* user) {
    Guarded(c, 0, [&](ondex::COndexPlusCtrl& k) {
        if (!fn)
            k.OnTraceEvent(nullptr);
        else
            k.OnTraceEvent([fn, user](short code, const std::string& text) { fn(user, code, text.c_str()); });
        return 0;
    });
}

int ondex_running(OndexControl* c) {
    return Guarded(c, 0, [](ondex::COndexPlusCtrl& k) { return k.Running() ? 1 : 0; });
}

int ondex_event_fd(OndexControl* c) {
    return Guarded(c, -1, [](ondex::COndexPlusCtrl& k) { return k.EventFd(); });
}

void* ondex_event_handle(OndexControl* c) {
    return Guarded(c, static_cast<void*>(nullptr), [](ondex::COndexPlusCtrl& k) { return k.EventHandle(); });
}

int ondex_dispatch(OndexControl* c, int timeout_ms) {
    return Guarded(c, 0, [&](ondex::COndexPlusCtrl& k) { return k.Dispatch(timeout_ms); });
}

}  // extern "C"
