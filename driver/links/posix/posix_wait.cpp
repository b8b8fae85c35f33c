#include "links/posix/posix_wait.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

#include "links/posix/unique_fd.h"

namespace ondex {

void UniqueFd::Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

LinkWait WaitWithCancel(int fd, int cancelFd, short events, int timeoutMs, const std::atomic<bool>& cancelled) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
        }
        const int r = ::poll(fds, 2, wait);
        if (r < 0) {
            if (errno == EINTR) continue;
            return LinkWait::Failed;
        }
        if (fds[1].revents != 0 || cancelled) return LinkWait::Cancelled;
        if (r == 0) return LinkWait::TimedOut;
        if (fds[0].revents != 0) return LinkWait::Ready;
    }
}

}  // namespace ondex
