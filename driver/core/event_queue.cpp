#include "core/event_queue.h"

namespace ondex {

void EventQueue::Post(int code, std::string text) {
    std::lock_guard lock(mutex_);
    events_.push_back({code, std::move(text)});
    if (events_.size() == 1) wakeup_.Set();
}

std::optional<PostedEvent> EventQueue::Take() {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return std::nullopt;
    PostedEvent e = std::move(events_.front());
    events_.pop_front();
    if (events_.empty()) wakeup_.Clear();
    return e;
}

bool EventQueue::WaitReadable(int timeoutMs) const { return wakeup_.Wait(timeoutMs); }

}  // namespace ondex
