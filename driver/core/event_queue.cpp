#include "core/event_queue.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ondex {

EventQueue::EventQueue() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) throw std::runtime_error("eventfd failed");
}

EventQueue::~EventQueue() { close(fd_); }

void EventQueue::Post(int code, std::string text) {
    std::lock_guard lock(mutex_);
    events_.push_back({code, std::move(text)});
    if (events_.size() == 1) {
        std::uint64_t one = 1;
        // Only fails when the counter would overflow, which one pending mark cannot do.
        [[maybe_unused]] ssize_t n = write(fd_, &one, sizeof one);
    }
}

std::optional<PostedEvent> EventQueue::Take() {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return std::nullopt;
    PostedEvent e = std::move(events_.front());
    events_.pop_front();
    if (events_.empty()) {
        std::uint64_t count;
        [[maybe_unused]] ssize_t n = read(fd_, &count, sizeof count);
    }
    return e;
}

bool EventQueue::WaitReadable(int timeoutMs) const {
    pollfd p{fd_, POLLIN, 0};
    for (;;) {
        int r = poll(&p, 1, timeoutMs);
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

}  // namespace ondex
