// A job recorded through the C interface replays with `ondex replay` to the
// events and shape the host saw, whether the tracer delivered or failed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <sstream>

#include "e2e_host.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "tracer_sim.h"
#include "transport.h"

namespace e2e {
namespace {

using tracersim::Fault;

constexpr int kRecordingComPort = 5;

struct Replayed {
    int status;
    std::string out;
};

Replayed RunReplay(const std::string& args) {
    const std::string cmd = std::string(test_paths::kOndexProgram) + " replay " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char chunk[4096];
    std::size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, p)) > 0) out.append(chunk, n);
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The host's events after the job's thread started, in the replay's form.
std::string EventLines(const Host& host) {
    std::string out;
    bool started = false;
    for (const Event& e : host.events()) {
        if (started) out += "event " + std::to_string(e.code) + " " + e.text + "\n";
        if (e.code == 1 && e.text == "Tracer-thread created.") started = true;
    }
    return out;
}

class RecordedJob : public ::testing::TestWithParam<Fault> {};

TEST_P(RecordedJob, ReplaysToTheHostsEventsAndShape) {
    ondex::test::ScopedTempDir dir;
    tracersim::PtyTransport link;
    setenv(("BRELOONDEX_COM" + std::to_string(kRecordingComPort)).c_str(), link.SlavePath().c_str(), 1);
    const std::string session = dir.path() + "/job.session";
    std::string compact;
    std::string events;
    {
        Host host;
        host.RecordInto(session.c_str());
        host.Set(ONDEX_DISPID_TRACER_TYP, 13);
        host.Set(ONDEX_DISPID_PORT, kRecordingComPort);
        host.Set(ONDEX_DISPID_RATE, 115200);
        host.Start();
        ASSERT_TRUE(host.WaitForEvent(8, 10)) << host.Dump();
        tracersim::SimConfig config;
        config.fault = GetParam();
        config.nakCount = 2;
        config.replyTimeoutMs = 20000;
        auto sim = std::async(std::launch::async, [&] { return tracersim::TracerSim(config).Run(link); });
        ASSERT_TRUE(host.WaitForEnd(60)) << host.Dump();
        link.Interrupt();
        sim.get();
        events = EventLines(host);
        compact = host.GetData(0);
    }
    unsetenv(("BRELOONDEX_COM" + std::to_string(kRecordingComPort)).c_str());

    struct stat st {};
    ASSERT_EQ(stat(session.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const Replayed r = RunReplay(session);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.substr(0, events.size()), events) << r.out;
    EXPECT_NE(r.out.find("getdata 0 " + compact + "\n"), std::string::npos) << r.out;

    // The replay's own outputs are its golden file; a changed line fails the comparison.
    dir.Write("job.golden", r.out);
    EXPECT_EQ(RunReplay(session + " --golden " + dir.path() + "/job.golden").status, 0);
    std::string changed = r.out;
    changed.replace(changed.find("event "), 6, "event 1");
    dir.Write("changed.golden", changed);
    const Replayed differs = RunReplay(session + " --golden " + dir.path() + "/changed.golden");
    EXPECT_EQ(differs.status, 1);
    EXPECT_NE(differs.out.find("line 1 differs"), std::string::npos) << differs.out;
}

INSTANTIATE_TEST_SUITE_P(Faults, RecordedJob, ::testing::Values(Fault::None, Fault::BadCrc, Fault::Nak, Fault::Drop),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Fault::None:
                                     return std::string("Delivered");
                                 case Fault::BadCrc:
                                     return std::string("BadCrc");
                                 case Fault::Nak:
                                     return std::string("Nak");
                                 default:
                                     return std::string("Drop");
                             }
                         });

}  // namespace
}  // namespace e2e
