#include "links/link_tuning.h"

#include <mutex>

namespace ondex {
namespace {
std::mutex g_timingMutex;
TcpTiming g_timing;
}  // namespace

TcpTiming CurrentTcpTiming() {
    std::lock_guard lock(g_timingMutex);
    return g_timing;
}

TcpTiming SetTcpTiming(const TcpTiming& timing) {
    std::lock_guard lock(g_timingMutex);
    TcpTiming previous = g_timing;
    g_timing = timing;
    return previous;
}

}  // namespace ondex
