#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "core/wakeup.h"

namespace ondex {
namespace {
int FdOf(void* native) { return static_cast<int>(reinterpret_cast<std::intptr_t>(native)); }
}  // namespace

Wakeup::Wakeup() {
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) throw std::runtime_error("eventfd failed");
    // The shared interface keeps a native handle as a pointer; here it holds the descriptor.
    native_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(fd));  // NOLINT(performance-no-int-to-ptr)
}

Wakeup::~Wakeup() { close(FdOf(native_)); }

void Wakeup::Set() {
    std::uint64_t one = 1;
    // Only fails when the counter would overflow, which one pending mark cannot do.
    [[maybe_unused]] ssize_t n = write(FdOf(native_), &one, sizeof one);
}

void Wakeup::Clear() {
    std::uint64_t count;
    [[maybe_unused]] ssize_t n = read(FdOf(native_), &count, sizeof count);
}

bool Wakeup::Wait(int timeoutMs) const {
    pollfd p{FdOf(native_), POLLIN, 0};
    for (;;) {
        const int r = poll(&p, 1, timeoutMs);
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

int Wakeup::Fd() const { return FdOf(native_); }
void* Wakeup::Handle() const { return nullptr; }

}  // namespace ondex
