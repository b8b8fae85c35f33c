// Weco tracers (type 50) through the C interface against the simulated
// tracer on a pseudo-terminal, and the Weco record through SetData.
#include <gtest/gtest.h>

#include <cmath>

#include "hex_codec.h"
#include "vendor_job.h"

namespace e2e {
namespace {

using vendorsim::Eyes;
using vendorsim::Fault;

vendorsim::Config WecoConfig() {
    vendorsim::Config c;
    c.family = vendorsim::Family::Weco;
    c.replyTimeoutMs = 20000;
    return c;
}

// 128 samples of a wheel round the frame give the outline back to about a
// tenth of a millimetre (the wheel cannot follow the outline between its
// samples), and the boxes to the tenth the record holds.
void ExpectShape(Host& host, const vendorsim::Config& c) {
    const Compact got = ParseCompact(host.GetData(0));
    ASSERT_EQ(got.coarse.size(), 128u) << host.GetData(0);
    double worst = 0;
    for (int k = 0; k < 128; ++k) {
        // Entry k holds the last of the 1000 directions before k * 2 pi / 128.
        const double angle = 2 * M_PI * (std::ceil(1000.0 * k / 128) - 1) / 1000;
        worst = std::max(worst, std::abs(got.coarse[static_cast<std::size_t>(k)] -
                                         RadiusAt(c.outline.radii, angle < 0 ? angle + 2 * M_PI : angle)));
    }
    EXPECT_LT(worst, 20) << "largest radius error in 1/100 mm";
    EXPECT_NEAR(got.hbox, tracersim::BoxWidth(c.outline.radii) * 100, 6);
    EXPECT_NEAR(got.vbox, tracersim::BoxHeight(c.outline.radii) * 100, 6);
    EXPECT_EQ(got.dbl, std::lround(c.dbl * 100));
}

struct Case {
    Eyes eyes;
    bool pattern;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << NameOf(c.eyes) << c.pattern; }
};

class WecoJob : public ::testing::TestWithParam<Case> {};

TEST_P(WecoJob, DeliversTheTracedShape) {
    vendorsim::Config c = WecoConfig();
    c.eyes = GetParam().eyes;
    c.pattern = GetParam().pattern;
    VendorJob job(50, c);
    job.Start(8);
    ASSERT_TRUE(job.Completed());
    Host& host = job.host();
    ASSERT_EQ(host.Count(9, "Data successfully received."), 1) << job.Events();
    EXPECT_EQ(host.Count(30, "Waiting for start of transmision ( 1/10)."), 1) << job.Events();
    EXPECT_EQ(host.Count(99, "Datablock received."), 3);
    ExpectShape(host, c);
    EXPECT_EQ(ondex::UnscrambleHex(host.GetData(1)).value_or(""), job.result().record);
}

INSTANTIATE_TEST_SUITE_P(Eyes, WecoJob,
                         ::testing::Values(Case{Eyes::Both, false}, Case{Eyes::Right, false}, Case{Eyes::Left, true}),
                         [](const auto& i) { return NameOf(i.param.eyes) + (i.param.pattern ? "Pattern" : ""); });

TEST(WecoFailures, WrongBytesAndTracerErrors) {
    struct FailureCase {
        Fault fault;
        int step;
        int code;
    };
    for (const FailureCase& f :
         {FailureCase{Fault::Garbage, 0, -32}, FailureCase{Fault::Garbage, 1, -34}, FailureCase{Fault::Error, 9, -1012}}) {
        vendorsim::Config c = WecoConfig();
        c.fault = f.fault;
        c.faultStep = f.step;
        VendorJob job(50, c);
        job.Start(8);
        ASSERT_TRUE(job.Finish()) << job.Events();
        EXPECT_EQ(job.host().Count(f.code, "Missing expected data " + std::to_string(f.code)), 1) << job.Events();
        EXPECT_EQ(job.host().Has(-1012), f.fault == Fault::Error);
        EXPECT_FALSE(job.host().Has(9)) << job.Events();
    }
    vendorsim::Config c = WecoConfig();
    c.fault = Fault::Error;
    VendorJob job(50, c);
    job.Start(8);
    ASSERT_TRUE(job.Finish()) << job.Events();
    EXPECT_EQ(job.host().Count(-1012, "Tracer reports error : 0012"), 1) << job.Events();
}

TEST(WecoFailures, StopWhileWaitingForTheStart) {
    vendorsim::Config c = WecoConfig();
    c.fault = Fault::Silence;
    VendorJob job(50, c);
    job.Start(30);
    EXPECT_LT(job.host().Stop(), 1.0);
    ASSERT_TRUE(job.Finish(10)) << job.Events();
    ExpectCancelled(job.host());
}

TEST(WecoImport, SetDataTakesTheRecordAsHex) {
    ondex::test::ScopedTempDir dir;
    vendorsim::Config c = WecoConfig();
    Host host;
    ASSERT_EQ(host.SetData(50, ondex::PlainHex(vendorsim::WecoRecord(c))), 0);
    host.Dispatch();
    EXPECT_EQ(host.Count(9, "Data imported."), 1) << host.Dump();
    ExpectShape(host, c);
}

}  // namespace
}  // namespace e2e
