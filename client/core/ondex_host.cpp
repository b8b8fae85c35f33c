#include "core/ondex_host.h"

#include "breloondex.h"
#include "core/event_notifier.h"

namespace lumetra {

OndexHost::OndexHost(QObject* parent) : TraceControl(parent), control_(ondex_create()) {
    ondex_on_event(control_, &OndexHost::onEvent, this);
    notifier_ = WatchControlEvents(control_, this, [this] { dispatchPending(); });
}

OndexHost::~OndexHost() {
    delete notifier_;
    notifier_ = nullptr;
    // Events raised while the control stops a running job have no listener any more.
    ondex_on_event(control_, nullptr, nullptr);
    ondex_destroy(control_);
}

void OndexHost::onEvent(void* user, int code, const char* text) {
    emit static_cast<OndexHost*>(user)->traceEvent(code, QString::fromUtf8(text ? text : ""));
}

void OndexHost::put(int dispid, long long value) { ondex_put(control_, dispid, value); }
bool OndexHost::setPortPath(int port, const std::string& connection) {
    return ondex_set_port_path(control_, port, connection.c_str()) == 0;
}
void OndexHost::setRecordPath(const std::string& path) { ondex_set_record_path(control_, path.c_str()); }
void OndexHost::start() { ondex_start(control_); }
void OndexHost::stop() { ondex_stop(control_); }
bool OndexHost::running() const { return ondex_running(control_) != 0; }
void OndexHost::dispatchPending() { ondex_dispatch(control_, 0); }

int OndexHost::lastOpenError(const std::string& /*device*/) const {
    // The control keeps the system's error of the open that failed in its job.
    return ondex_last_os_error(control_, nullptr, 0);
}

std::string OndexHost::getData(int type) {
    char* text = ondex_get_data(control_, type);
    std::string out = text ? text : "";
    ondex_free(text);
    return out;
}

}  // namespace lumetra
