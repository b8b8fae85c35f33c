#pragma once
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace ondex {

struct PostedEvent {
    int code;
    std::string text;  // 8-bit text as the poster gave it
};

// Events posted from the trace thread, waiting to be raised on the host's
// thread. Its descriptor is readable exactly while events wait, so a host
// can put it into its own poll, epoll or Qt event loop.
class EventQueue {
public:
    EventQueue();
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    void Post(int code, std::string text);
    std::optional<PostedEvent> Take();
    // Waits up to timeoutMs (negative: no limit) until an event waits.
    bool WaitReadable(int timeoutMs) const;
    int Fd() const { return fd_; }

private:
    mutable std::mutex mutex_;
    std::deque<PostedEvent> events_;
    int fd_;
};

}  // namespace ondex
