#include "breloondex.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/control.h"

struct OndexControl {
    ondex::COndexPlusCtrl control;
};

namespace {
char* Duplicate(const std::string& s) {
    char* out = static_cast<char*>(std::malloc(s.size() + 1));
    if (out) std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}
}  // namespace

extern "C" {

OndexControl* ondex_create(void) {
    try {
        return new OndexControl;
    } catch (...) {
        return nullptr;
    }
}

void ondex_destroy(OndexControl* c) { delete c; }

long long ondex_get(OndexControl* c, int dispid) {
    long long v = 0;
    return c && c->control.GetProperty(dispid, v) ? v : 0;
}

int ondex_put(OndexControl* c, int dispid, long long value) {
    return c && c->control.PutProperty(dispid, value) ? 0 : -1;
}

int ondex_start(OndexControl* c) { return c ? c->control.Start() : -1; }
int ondex_stop(OndexControl* c) { return c ? c->control.Stop() : -1; }

char* ondex_get_data(OndexControl* c, int type) {
    return c ? Duplicate(c->control.GetData(static_cast<short>(type))) : nullptr;
}

int ondex_set_data(OndexControl* c, int type, const char* data) {
    return c ? c->control.SetData(static_cast<short>(type), data ? data : "") : -1;
}

char* ondex_get_ip_tracers(OndexControl* c) { return c ? Duplicate(c->control.GetIPTracers()) : nullptr; }

void ondex_free(char* p) { std::free(p); }

void ondex_on_event(OndexControl* c, OndexEventFn fn, void* user) {
    if (!c) return;
    if (!fn) {
        c->control.OnTraceEvent(nullptr);
        return;
    }
    c->control.OnTraceEvent([fn, user](short code, const std::string& text) { fn(user, code, text.c_str()); });
}

int ondex_running(OndexControl* c) { return c && ondex::g_threadActive ? 1 : 0; }

int ondex_event_fd(OndexControl* c) { return c ? c->control.EventFd() : -1; }
int ondex_dispatch(OndexControl* c, int timeout_ms) { return c ? c->control.Dispatch(timeout_ms) : 0; }

}  // extern "C"
