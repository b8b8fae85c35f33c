#pragma once
#include "core/trace_control.h"

struct OndexControl;

namespace lumetra {

// Hosts the driver control in-process. The control's wake-up (a descriptor
// on Linux, an event object on Windows) sits in the Qt event loop, so the
// trace job's events arrive on this object's thread without polling.
class OndexHost final : public TraceControl {
    Q_OBJECT
public:
    explicit OndexHost(QObject* parent = nullptr);
    ~OndexHost() override;

    void put(int dispid, long long value) override;
    bool setPortPath(int port, const std::string& connection) override;
    void setRecordPath(const std::string& path) override;
    void start() override;
    void stop() override;
    std::string getData(int type) override;
    bool running() const override;
    void dispatchPending() override;
    int lastOpenError(const std::string& device) const override;

private:
    static void onEvent(void* user, int code, const char* text);

    OndexControl* control_;
    QObject* notifier_ = nullptr;
};

}  // namespace lumetra
