#include "core/event_notifier.h"

#include "breloondex.h"

#include <QSocketNotifier>

namespace lumetra {

// The control's descriptor is readable while events wait.
QObject* WatchControlEvents(OndexControl* control, QObject* parent, std::function<void()> ready) {
    const int fd = ondex_event_fd(control);
    if (fd < 0) return nullptr;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [ready = std::move(ready)] { ready(); });
    return notifier;
}

}  // namespace lumetra
