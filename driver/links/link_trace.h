#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace ondex {

// The binary trace file of one link: status lines and every byte sent and
// received, in the order they passed. Written from the trace thread and from
// the thread that cancels the link, hence the lock.
class LinkTrace {
public:
    LinkTrace() = default;
    ~LinkTrace();
    LinkTrace(const LinkTrace&) = delete;
    LinkTrace& operator=(const LinkTrace&) = delete;

    // Opens "Ondex.<local time>.log" in the state folder for appending;
    // a file that cannot be opened leaves the trace off.
    void Open();
    bool IsOpen();
    // Cheap check without the lock, for the per-byte path; Bytes checks again.
    bool MaybeOpen() const { return open_.load(std::memory_order_relaxed); }
    void Text(const std::string& text);
    void Bytes(const std::uint8_t* data, std::size_t n);
    void Close();

private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::atomic<bool> open_{false};
};

}  // namespace ondex
