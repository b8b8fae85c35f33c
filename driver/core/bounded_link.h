#pragma once
#include <chrono>
#include <memory>

#include "core/link.h"

namespace ondex {

// The longest a job waits for its tracer in all, counted from the moment its
// link begins to open (a passive TCP wait and a connect included): the
// operator's time to start the trace and every answer after it.
inline constexpr std::chrono::milliseconds kDefaultJobWaitLimit{300000};
// The failure code of a job whose tracer stayed silent past the limit.
inline constexpr int kWaitLimitCode = -4244;

// The limit of the jobs that open their links from now on; tests shorten it.
std::chrono::milliseconds JobWaitLimit();
// Installs a limit and returns the previous one.
std::chrono::milliseconds SetJobWaitLimit(std::chrono::milliseconds limit);

// Holds every read of a job to the job's deadline, whatever time-outs the
// protocol sets: a read that would wait past the deadline ends there (with
// fewer bytes, as a time-out), and once the deadline has passed the first
// read that finds no byte throws DriverError::Code(kWaitLimitCode), so that
// a dialogue which goes on reading (a session waiting for its next message)
// ends too. Everything else passes to the link it wraps.
class BoundedLink final : public Link {
public:
    using Clock = std::chrono::steady_clock;

    BoundedLink(std::unique_ptr<Link> link, Clock::time_point deadline);

    int ReadByte(std::uint8_t& byte) override;
    int Read(std::uint8_t* buffer, int n) override;
    int Write(const std::uint8_t* buffer, int n) override { return link_->Write(buffer, n); }
    bool SetTimeouts(int intervalMs, int tenths) override;
    void Purge() override { link_->Purge(); }
    void Cancel() override { link_->Cancel(); }
    void Flush() override { link_->Flush(); }

private:
    // Sets the link's time-outs for the next read; true once the deadline has passed.
    bool Bound();

    std::unique_ptr<Link> link_;
    Clock::time_point deadline_;
    // The protocol's time-outs; links open with a total of 10 s.
    int intervalMs_ = 0;
    int tenths_ = 100;
    int appliedTenths_ = 100;  // what the link holds now
};

}  // namespace ondex
