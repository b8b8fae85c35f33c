#include "core/event_notifier.h"

#include "breloondex.h"

#include <QWinEventNotifier>

namespace lumetra {

// The control's event object is signalled while events wait.
QObject* WatchControlEvents(OndexControl* control, QObject* parent, std::function<void()> ready) {
    void* handle = ondex_event_handle(control);
    if (!handle) return nullptr;
    auto* notifier = new QWinEventNotifier(handle, parent);
    QObject::connect(notifier, &QWinEventNotifier::activated, parent, [ready = std::move(ready)] { ready(); });
    return notifier;
}

}  // namespace lumetra
