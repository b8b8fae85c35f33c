// A whole OMA job over the GT3000's port: the stand-in library relays to a
// pseudo-terminal where the tracer is simulated.
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "breloondex.h"
#include "core/registry.h"
#include "links/usb/gt3_port.h"
#include "scripted_peer.h"
#include "support/platform.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "tracer_sim.h"
#include "transport.h"

namespace ondex::usb {
namespace {

TEST(Gt3Job, AnOmaJobRunsOverTheLibrary) {
    test::ScopedTempDir dir;
    tracersim::PtyTransport pty;
    test::SetEnv(kGt3LibraryVariable, test_paths::kGt3Fake);
    test::SetEnv("GT3_FAKE_PORT", pty.SlavePath());
    tracersim::SimConfig config;
    config.count = 400;
    config.zCount = 200;
    config.replyTimeoutMs = 20000;
    auto sim = std::async(std::launch::async, [&] { return tracersim::TracerSim(config).Run(pty); });

    test::EventLog log;
    const TracerCapability* type = FindTracerType(43);
    std::unique_ptr<TRACER> driver = type->family->make(*type);
    driver->window = &log;
    driver->tracerType = 43;
    driver->SetParams(ONDEX_PORT_USB_GT3, 9600, 8, 0, 0, 0, 0, 0);
    const int result = driver->Trace();
    const tracersim::SessionResult r = sim.get();
    test::UnsetEnv("GT3_FAKE_PORT");
    test::UnsetEnv(kGt3LibraryVariable);
    ASSERT_EQ(result, 0) << r.error;
    ASSERT_TRUE(r.completed) << r.error;
    auto shape = std::make_unique<ShapeRecord>();
    ASSERT_EQ(driver->GetShape(*shape), 0);
    EXPECT_EQ(shape->radiusR[0], r.shape.right[0]);
    EXPECT_EQ(shape->radiusR[123], r.shape.right[123]);
}

}  // namespace
}  // namespace ondex::usb
