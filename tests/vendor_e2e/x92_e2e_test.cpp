// Essilor X92 tracers (types 32, 34) through the C interface against the
// simulated tracer on a pseudo-terminal.
#include <gtest/gtest.h>

#include <cmath>

#include "vendor_job.h"

namespace e2e {
namespace {

using vendorsim::Eyes;
using vendorsim::Fault;

vendorsim::Config X92Config() {
    vendorsim::Config c;
    c.family = vendorsim::Family::X92;
    c.replyTimeoutMs = 20000;
    return c;
}

struct Case {
    int type;
    Eyes eyes;
    bool pattern;
    bool noticeFirst;
    Fault fault;
    friend void PrintTo(const Case& c, std::ostream* os) {
        *os << c.type << NameOf(c.eyes) << c.pattern << c.noticeFirst << NameOf(c.fault);
    }
};

class X92Job : public ::testing::TestWithParam<Case> {};

TEST_P(X92Job, DeliversTheTracedShape) {
    const Case p = GetParam();
    vendorsim::Config c = X92Config();
    c.eyes = p.eyes;
    c.pattern = p.pattern;
    c.noticeFirst = p.noticeFirst;
    c.fault = p.fault;
    VendorJob job(p.type, c);
    job.Start();
    ASSERT_TRUE(job.Completed());
    Host& host = job.host();
    ASSERT_EQ(host.Count(9, "Data successfully received."), 1) << job.Events();
    EXPECT_EQ(host.Has(32), p.noticeFirst) << job.Events();

    const Compact got = ParseCompact(host.GetData(0));
    ASSERT_EQ(got.coarse.size(), 128u) << host.GetData(0);
    // Both eyes are traced from the same outline, the left one mirrored: the
    // coarse table always shows the right eye's outline.
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR(got.coarse[static_cast<std::size_t>(k)], RadiusAt(c.outline.radii, 2 * M_PI * k / 128), 4) << k;
    EXPECT_NEAR(got.hbox, tracersim::BoxWidth(c.outline.radii) * 100, 2);
    EXPECT_NEAR(got.vbox, tracersim::BoxHeight(c.outline.radii) * 100, 2);
    EXPECT_NEAR(got.dbl, p.pattern ? 0 : 1850, 1);
}

INSTANTIATE_TEST_SUITE_P(Variants, X92Job,
                         ::testing::Values(Case{32, Eyes::Both, false, false, Fault::None},
                                           Case{34, Eyes::Right, false, true, Fault::None},
                                           Case{32, Eyes::Left, false, false, Fault::BadSum},
                                           Case{34, Eyes::Both, true, false, Fault::None}),
                         [](const auto& i) {
                             return "Type" + std::to_string(i.param.type) + NameOf(i.param.eyes) +
                                    (i.param.pattern ? "Pattern" : "") + (i.param.noticeFirst ? "NoticeFirst" : "") +
                                    NameOf(i.param.fault);
                         });

TEST(X92Failures, AnAnswerWithoutAJobFailsInGetData) {
    vendorsim::Config c = X92Config();
    c.fault = Fault::Garbage;
    VendorJob job(32, c);
    job.Start();
    ASSERT_TRUE(job.Finish()) << job.Events();
    ASSERT_TRUE(job.host().Has(9)) << job.Events();
    // The answer holds no "00|" record: GetShape raises 176.
    EXPECT_EQ(job.host().GetData(0), "Tracefunction stopped with error -444!");
}

TEST(X92Failures, ACutOffAnswerEndsWithMissingData) {
    vendorsim::Config c = X92Config();
    c.fault = Fault::Short;
    VendorJob job(32, c);
    job.Start();
    ASSERT_TRUE(job.Finish()) << job.Events();
    EXPECT_EQ(job.host().Count(-31, "Missing expected data -31"), 1) << job.Events();
    EXPECT_FALSE(job.host().Has(9));
}

TEST(X92Failures, StopWhileWaitingForTheAnswer) {
    vendorsim::Config c = X92Config();
    c.fault = Fault::Silence;
    VendorJob job(34, c);
    job.Start();
    ASSERT_TRUE(job.host().WaitForEvent(31, 10)) << job.Events();
    EXPECT_LT(job.host().Stop(), 1.0);
    ASSERT_TRUE(job.Finish(10)) << job.Events();
    ExpectCancelled(job.host());
}

}  // namespace
}  // namespace e2e
