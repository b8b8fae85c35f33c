#pragma once
#include <QObject>

#include <functional>

struct OndexControl;

namespace lumetra {

// Calls ready on parent's thread whenever the control has posted events: a
// notifier child of parent, or null when the control has no wake-up.
QObject* WatchControlEvents(OndexControl* control, QObject* parent, std::function<void()> ready);

}  // namespace lumetra
