// A tracer that takes the TCP connection and then says nothing: every
// protocol ends its job with its own failure event within the job's wait
// limit (shortened here), and a protocol's own read time-out applies over
// TCP as over a serial line.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/bounded_link.h"
#include "core/control.h"
#include "link_test_common.h"
#include "support/loopback.h"
#include "support/temp_dir.h"

namespace ondex {
namespace {

using namespace std::chrono_literals;

// Listens on a free loopback port, takes every caller and keeps the
// connections open without a word.
class SilentTracer {
public:
    SilentTracer() { listener_ = test::BindLoopback(SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, port_); }
    ~SilentTracer() {
        for (int fd : accepted_) close(fd);
        close(listener_);
    }
    // Accepts the callers that wait now.
    void Take() {
        for (;;) {
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) return;
            accepted_.push_back(fd);
        }
    }
    std::string Connection() const { return "tcp:127.0.0.1:" + std::to_string(port_); }
    int listener() const { return listener_; }

private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> accepted_;
};

struct JobEnd {
    std::vector<test::Event> events;
    double seconds = 0;
    bool ended = false;
};

// Runs one job of `type` against the silent tracer on Port 1, which the
// host maps to it; gives up after `patience`.
JobEnd RunSilentJob(int type, std::chrono::milliseconds patience) {
    SilentTracer tracer;
    COndexPlusCtrl control;
    JobEnd end;
    control.OnTraceEvent([&](short code, const std::string& text) { end.events.push_back({code, text}); });
    EXPECT_TRUE(control.SetPortConnection(1, tracer.Connection()));
    control.Port = 1;
    control.TracerTyp = static_cast<short>(type);
    const auto start = std::chrono::steady_clock::now();
    control.Start();
    while (std::chrono::steady_clock::now() - start < patience) {
        tracer.Take();
        control.Dispatch(20);
        if (!control.Running()) {
            end.ended = true;
            break;
        }
    }
    end.seconds = test::SecondsSince(start);
    control.Dispatch(0);
    return end;
}

std::string Dump(const std::vector<test::Event>& events) {
    std::string out;
    for (const auto& e : events) out += std::to_string(e.code) + " " + e.text + "\n";
    return out;
}

bool Has(const std::vector<test::Event>& events, int code, const std::string& text) {
    for (const auto& e : events)
        if (e.code == code && e.text == text) return true;
    return false;
}

struct SilentCase {
    const char* name;
    int type;
    int code;  // the protocol's failure event
    const char* text;  // ... and its text
};

// With a limit of 1.5 s a protocol whose first read would wait longer ends
// on its own step (the read is cut at the limit), and one that reads again
// ends on the limit's code, -4244.
const SilentCase kCases[] = {
    {"NidekSerial", 10, -30, "Missing expected data -30"},
    {"NidekLan", 14, -210, "Missing expected data -32"},
    {"EssilorX92", 32, -4244, "Missing expected data -4244"},
    {"Gt1000", 41, -4244, "Missing expected data -4244"},
    {"Weco", 50, -4244, "Missing expected data -4244"},
    {"Fd80", 90, -30, "Missing expected data -30"},
    {"Excelon", 95, -4244, "Syntax error -4244 in OMA protokoll ..."},
    {"OmaPhi", 11, -4244, "Error in OMA prot -4244"},
    {"OmaGeneric", 13, -4244, "Error in OMA prot -4244"},
    {"OmaIndo", 21, -4244, "Error in OMA prot -4244"},
    {"OmaETess", 36, -4244, "Error in OMA prot -4244"},
    {"OmaGt3000", 43, -4244, "Error in OMA prot -4244"},
    {"OmaGt5000", 46, -4244, "Error in OMA prot -4244"},
    {"OmaWeco", 51, -4244, "Syntax error -4244 in OMA protokoll ..."},
    {"OmaFr50", 60, -4244, "Error in OMA prot -4244"},
    {"OmaBriotSfn2", 71, -4244, "Error in OMA prot -4244"},
    {"OmaSessionOpenedByTheDriver", 75, -4244, "Error in OMA prot -4244"},
};

class SilentTracerTest : public ::testing::TestWithParam<SilentCase> {
protected:
    void SetUp() override { previous_ = SetJobWaitLimit(kLimit); }
    void TearDown() override { SetJobWaitLimit(previous_); }
    static constexpr std::chrono::milliseconds kLimit{1500};
    test::ScopedTempDir dir;
    std::chrono::milliseconds previous_{};
};

TEST_P(SilentTracerTest, JobEndsWithItsFailureEventWithinTheLimit) {
    const SilentCase& c = GetParam();
    const JobEnd end = RunSilentJob(c.type, 20s);
    ASSERT_TRUE(end.ended) << "still waiting after 20 s\n" << Dump(end.events);
    // The limit, the last short read after it and the dialogue's own pauses.
    EXPECT_LT(end.seconds, 3.0) << Dump(end.events);
    EXPECT_TRUE(Has(end.events, c.code, c.text)) << Dump(end.events);
    EXPECT_FALSE(Has(end.events, 9, "Data successfully received.")) << Dump(end.events);
}

INSTANTIATE_TEST_SUITE_P(EveryProtocol, SilentTracerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

// Without a shortened limit the serial Nidek dialogue's own 5 s read
// time-out ends the job over TCP too; the TCP read used to wait for ever.
TEST(SilentTracer, ProtocolReadTimeoutAppliesOverTcp) {
    test::ScopedTempDir dir;
    const JobEnd end = RunSilentJob(10, 20s);
    ASSERT_TRUE(end.ended) << Dump(end.events);
    EXPECT_GE(end.seconds, 4.9);
    EXPECT_LT(end.seconds, 7.0);
    EXPECT_TRUE(Has(end.events, -30, "Missing expected data -30")) << Dump(end.events);
}

}  // namespace
}  // namespace ondex
