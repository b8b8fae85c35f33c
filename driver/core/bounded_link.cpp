#include "core/bounded_link.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace ondex {
namespace {
std::atomic<long long> g_limitMs{kDefaultJobWaitLimit.count()};
}  // namespace

std::chrono::milliseconds JobWaitLimit() { return std::chrono::milliseconds(g_limitMs.load()); }

std::chrono::milliseconds SetJobWaitLimit(std::chrono::milliseconds limit) {
    return std::chrono::milliseconds(g_limitMs.exchange(limit.count()));
}

BoundedLink::BoundedLink(std::unique_ptr<Link> link, Clock::time_point deadline) : link_(std::move(link)), deadline_(deadline) {}

bool BoundedLink::SetTimeouts(int intervalMs, int tenths) {
    intervalMs_ = intervalMs;
    tenths_ = tenths;
    appliedTenths_ = tenths;
    return link_->SetTimeouts(intervalMs, tenths);
}

bool BoundedLink::Bound() {
    const long long leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    // Past the deadline a read still takes what is there, in the shortest wait.
    const long long leftTenths = std::clamp<long long>((leftMs + 99) / 100, 1, INT_MAX);
    const int wanted = tenths_ <= 0 || tenths_ > leftTenths ? static_cast<int>(leftTenths) : tenths_;
    if (wanted != appliedTenths_) {
        link_->SetTimeouts(intervalMs_, wanted);
        appliedTenths_ = wanted;
    }
    return leftMs <= 0;
}

int BoundedLink::ReadByte(std::uint8_t& byte) {
    const bool late = Bound();
    const int r = link_->ReadByte(byte);
    if (r != 1 && late) throw DriverError::Code(kWaitLimitCode);
    return r;
}

int BoundedLink::Read(std::uint8_t* buffer, int n) {
    const bool late = Bound();
    const int r = link_->Read(buffer, n);
    if (r <= 0 && n > 0 && late) throw DriverError::Code(kWaitLimitCode);
    return r;
}

}  // namespace ondex
