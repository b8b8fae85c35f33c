#pragma once
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "core/wakeup.h"

namespace ondex {

struct PostedEvent {
    int code;
    std::string text;  // 8-bit text as the poster gave it
};

// Events posted from the trace thread, waiting to be raised on the host's
// thread. Its wake-up mark (descriptor or event handle) is set exactly while
// events wait, so a host can put it into its own poll, epoll, Qt or Win32
// event loop.
class EventQueue {
public:
    EventQueue() = default;
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    void Post(int code, std::string text);
    std::optional<PostedEvent> Take();
    // Waits up to timeoutMs (negative: no limit) until an event waits.
    bool WaitReadable(int timeoutMs) const;
    int Fd() const { return wakeup_.Fd(); }
    void* Handle() const { return wakeup_.Handle(); }

private:
    mutable std::mutex mutex_;
    std::deque<PostedEvent> events_;
    Wakeup wakeup_;
};

}  // namespace ondex
