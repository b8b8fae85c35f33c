#pragma once
#include <QObject>
#include <QString>

#include <string>

class QSocketNotifier;
struct OndexControl;

namespace lumetra {

// Hosts the driver control in-process. The control's event descriptor sits
// in the Qt event loop, so the trace job's events arrive on this object's
// thread, in posting order, as the signal traceEvent.
class OndexHost : public QObject {
    Q_OBJECT
public:
    explicit OndexHost(QObject* parent = nullptr);
    ~OndexHost() override;

    void put(int dispid, long long value);
    void start();
    void stop();
    // Empty when the control gives nothing.
    std::string getData(int type);
    bool running() const;
    // Raises the events that wait now (the notifier may not have fired yet).
    void dispatchPending();

signals:
    void traceEvent(int code, const QString& text);

private:
    static void onEvent(void* user, int code, const char* text);

    OndexControl* control_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace lumetra
