// Stop at every wait of every vendor dialogue: the tracer falls silent at
// one step of its dialogue, the host stops the job while the driver waits
// there, and the job ends as cancelled at once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "vendor_job.h"

namespace e2e {
namespace {

struct StopCase {
    const char* family;
    vendorsim::Family simFamily;
    int type;
    int silentStep;
    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.family << " step " << c.silentStep; }
};

std::vector<StopCase> Cases() {
    using F = vendorsim::Family;
    std::vector<StopCase> out;
    const auto add = [&](const char* name, F f, int type, int steps) {
        for (int k = 0; k < steps; ++k) out.push_back({name, f, type, k});
    };
    add("Nidek", F::Nidek, 10, 14);
    add("NidekLan", F::NidekLan, 14, 3);  // after the data the closing exchange is not waited for
    add("X92", F::X92, 32, 1);
    add("Weco", F::Weco, 50, 5);
    add("Gt1000", F::Gt1000, 41, 7);
    add("Fd80", F::Fd80, 90, 2);
    add("Excelon", F::Excelon, 97, 2);
    return out;
}

class StopAtEveryWait : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopAtEveryWait, EndsTheJobAsCancelled) {
    const StopCase c = GetParam();
    vendorsim::Config config;
    config.family = c.simFamily;
    config.fault = vendorsim::Fault::Silence;
    config.faultStep = c.silentStep;
    config.replyTimeoutMs = 20000;
    VendorJob job(c.type, config, c.simFamily == vendorsim::Family::NidekLan ? VendorJob::Wire::TcpActive : VendorJob::Wire::Pty);
    job.Start(5, "Opening serial port.");
    // Every step before the silent one takes well under this (the GT1000's
    // pauses included); every wait at the silent one lasts 5 s or more.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(job.host().Running()) << job.Events();
    EXPECT_LT(job.host().Stop(), 1.0);
    ASSERT_TRUE(job.Finish(10)) << job.Events();
    ExpectCancelled(job.host());
}

INSTANTIATE_TEST_SUITE_P(Families, StopAtEveryWait, ::testing::ValuesIn(Cases()),
                         [](const auto& i) { return std::string(i.param.family) + "Step" + std::to_string(i.param.silentStep); });

}  // namespace
}  // namespace e2e
