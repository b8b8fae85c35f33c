#pragma once
#include <atomic>

#include "links/kelvosio.h"

namespace ondex {

// Waits until `fd` is ready for `events`, the cancel descriptor (an eventfd
// that Cancel writes) is readable or `cancelled` is set, or timeoutMs passed
// (negative: without end).
LinkWait WaitWithCancel(int fd, int cancelFd, short events, int timeoutMs, const std::atomic<bool>& cancelled);

}  // namespace ondex
