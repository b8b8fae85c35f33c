// The job's wait limit over whatever link the job opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/bounded_link.h"

namespace ondex {
namespace {

using namespace std::chrono_literals;

// Answers each read from a queue at once; records the time-outs it is given.
class QueueLink final : public Link {
public:
    std::deque<std::string> reads;  // one entry per read; "" reads nothing
    std::vector<std::pair<int, int>> timeouts;

    int ReadByte(std::uint8_t& byte) override { return Read(&byte, 1) == 1 ? 1 : -1; }
    int Read(std::uint8_t* buffer, int n) override {
        if (reads.empty()) return 0;
        std::string next = std::move(reads.front());
        reads.pop_front();
        const int k = std::min<int>(n, static_cast<int>(next.size()));
        std::copy_n(next.begin(), k, buffer);
        return k;
    }
    int Write(const std::uint8_t*, int) override { return 1; }
    bool SetTimeouts(int intervalMs, int tenths) override {
        timeouts.emplace_back(intervalMs, tenths);
        return true;
    }
    void Purge() override {}
    void Cancel() override {}
};

struct Bounded {
    explicit Bounded(std::chrono::milliseconds left) {
        auto owned = std::make_unique<QueueLink>();
        inner = owned.get();
        link = std::make_unique<BoundedLink>(std::move(owned), BoundedLink::Clock::now() + left);
    }
    QueueLink* inner;
    std::unique_ptr<BoundedLink> link;
};

int WaitLimitCodeOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const DriverError& e) {
        return e.source == DriverError::Source::Code ? e.code : 0;
    }
    return 0;
}

TEST(BoundedLinkTest, ReadsWaitNoLongerThanTheTimeLeft) {
    Bounded b(100s);
    std::uint8_t buffer[4];
    // A total within the time left reaches the link as it is, once.
    b.link->SetTimeouts(20, 50);
    b.link->Read(buffer, 4);
    b.link->Read(buffer, 4);
    EXPECT_EQ(b.inner->timeouts, (std::vector<std::pair<int, int>>{{20, 50}}));
    // Without a total, or with a longer one, the read ends at the limit.
    b.inner->timeouts.clear();
    b.link->SetTimeouts(120, 0);
    b.link->Read(buffer, 4);
    b.link->SetTimeouts(0, 1800);
    b.link->Read(buffer, 4);
    ASSERT_EQ(b.inner->timeouts.size(), 4u);
    EXPECT_EQ(b.inner->timeouts[1].first, 120);
    EXPECT_GE(b.inner->timeouts[1].second, 990);
    EXPECT_LE(b.inner->timeouts[1].second, 1000);
    EXPECT_EQ(b.inner->timeouts[3].first, 0);
    EXPECT_LE(b.inner->timeouts[3].second, 1000);
}

TEST(BoundedLinkTest, PastTheLimitBytesStillFlowAndTheFirstEmptyReadEndsTheJob) {
    Bounded b(50ms);
    b.link->SetTimeouts(0, 300);
    std::this_thread::sleep_for(80ms);
    b.inner->reads = {"A", "BC", "", "D", ""};
    std::uint8_t byte = 0;
    EXPECT_EQ(b.link->ReadByte(byte), 1);
    EXPECT_EQ(byte, 'A');
    std::uint8_t buffer[4];
    EXPECT_EQ(b.link->Read(buffer, 4), 2);
    // The shortest wait for what may still come.
    EXPECT_EQ(b.inner->timeouts.back(), (std::pair<int, int>{0, 1}));
    EXPECT_EQ(WaitLimitCodeOf([&] { b.link->Read(buffer, 4); }), kWaitLimitCode);
    EXPECT_EQ(b.link->Read(buffer, 4), 1);
    EXPECT_EQ(WaitLimitCodeOf([&] { b.link->ReadByte(byte); }), kWaitLimitCode);
}

TEST(BoundedLinkTest, ReadsBeforeTheLimitReportTimeOutsAsTheyAre) {
    Bounded b(100s);
    b.inner->reads = {"", ""};
    std::uint8_t byte = 0;
    EXPECT_EQ(b.link->ReadByte(byte), -1);
    std::uint8_t buffer[4];
    EXPECT_EQ(b.link->Read(buffer, 4), 0);
}

}  // namespace
}  // namespace ondex
