// Whole trace jobs through the C interface against the tracer simulator:
// every OMA tracer type over a pseudo-terminal, and TCP in both roles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "hex_codec.h"
#include "e2e_host.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "tracer_sim.h"
#include "transport.h"

namespace e2e {
namespace {

using tracersim::Fault;
using tracersim::Role;
using tracersim::Sides;

constexpr int kTypesComPort = 3;

struct TypeCase {
    int type;
    Role role;
    int format;  // announced by the tracer; only the generic driver follows it
    Sides sides;
};

std::string Name(const ::testing::TestParamInfo<TypeCase>& info) { return "Type" + std::to_string(info.param.type); }

tracersim::SimConfig Config(const TypeCase& c) {
    tracersim::SimConfig config;
    config.role = c.role;
    config.format = c.format;
    config.zFormat = c.format;
    config.count = 400;
    config.zCount = 200;
    config.sides = c.sides;
    config.scrambled = c.type == 46;
    config.replyTimeoutMs = 20000;
    config.outline = tracersim::MakeOutline(tracersim::ShapeKind::Frame, 1000);
    return config;
}

class TracerTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TracerTypeTest, TraceOverAPseudoTerminalDeliversTheShape) {
    const TypeCase c = GetParam();
    ondex::test::ScopedTempDir dir;
    tracersim::PtyTransport link;
    setenv(("BRELOONDEX_COM" + std::to_string(kTypesComPort)).c_str(), link.SlavePath().c_str(), 1);
    tracersim::SessionResult result;
    {
        Host host;
        host.Set(ONDEX_DISPID_TRACER_TYP, c.type);
        host.Set(ONDEX_DISPID_PORT, kTypesComPort);
        host.Set(ONDEX_DISPID_RATE, 115200);
        host.Start();
        // The operator presses START once the driver asks for it.
        ASSERT_TRUE(host.WaitForEvent(c.role == Role::HostDriven ? 5 : 8, 10)) << host.Dump();
        auto sim = std::async(std::launch::async, [&] { return tracersim::TracerSim(Config(c)).Run(link); });
        const bool ended = host.WaitForEnd(60);
        if (!ended) link.Interrupt();
        result = sim.get();
        ASSERT_TRUE(ended) << host.Dump();
        ASSERT_TRUE(result.completed) << result.error << "\n" << host.Dump();
        ASSERT_TRUE(host.Has(9)) << host.Dump();
        EXPECT_FALSE(host.Has(-999)) << host.Dump();
        EXPECT_EQ(host.GetData(0), ExpectedCompact(result.shape));
        // The OMA text of the shape (scrambled hex), with the box the tracer sent.
        const std::string oma = ondex::UnscrambleHex(host.GetData(100)).value_or("not scrambled hex");
        EXPECT_EQ(oma.rfind("REQ=FIL\r\n", 0), 0u) << oma.substr(0, 80);
        EXPECT_NE(oma.find("\r\nHBOX=" + result.shape.hbox + "\r\n"), std::string::npos) << oma;
    }
    unsetenv(("BRELOONDEX_COM" + std::to_string(kTypesComPort)).c_str());
    EXPECT_EQ(result.badCrcsSeen, 0);
}

// Generic driver types follow the announced format; the others ask for
// their own fixed formats (ASCII, differential or packed).
INSTANTIATE_TEST_SUITE_P(
    OmaTypes, TracerTypeTest,
    ::testing::Values(TypeCase{13, Role::TracerDriven, 1, Sides::Both}, TypeCase{53, Role::TracerDriven, 2, Sides::Right},
                      TypeCase{80, Role::TracerDriven, 3, Sides::Left}, TypeCase{100, Role::TracerDriven, 4, Sides::Single},
                      TypeCase{11, Role::TracerDriven, 1, Sides::Both}, TypeCase{12, Role::TracerDriven, 1, Sides::Right},
                      TypeCase{31, Role::TracerDriven, 1, Sides::Left}, TypeCase{33, Role::TracerDriven, 1, Sides::Single},
                      TypeCase{21, Role::TracerDriven, 1, Sides::Both}, TypeCase{36, Role::TracerDriven, 1, Sides::Both},
                      TypeCase{37, Role::TracerDriven, 1, Sides::Right}, TypeCase{38, Role::TracerDriven, 1, Sides::Left},
                      TypeCase{39, Role::TracerDriven, 1, Sides::Both}, TypeCase{96, Role::TracerDriven, 1, Sides::Single},
                      TypeCase{136, Role::TracerDriven, 1, Sides::Both}, TypeCase{43, Role::TracerDriven, 1, Sides::Both},
                      TypeCase{44, Role::TracerDriven, 1, Sides::Right}, TypeCase{45, Role::TracerDriven, 1, Sides::Both},
                      TypeCase{46, Role::TracerDriven, 1, Sides::Both}, TypeCase{51, Role::TracerDriven, 1, Sides::Both},
                      TypeCase{72, Role::TracerDriven, 1, Sides::Left}, TypeCase{73, Role::TracerDriven, 1, Sides::Right},
                      TypeCase{74, Role::TracerDriven, 1, Sides::Single}, TypeCase{60, Role::TracerDriven, 1, Sides::Both},
                      TypeCase{71, Role::TracerDriven, 1, Sides::Both}, TypeCase{75, Role::HostDriven, 1, Sides::Both},
                      TypeCase{76, Role::HostDriven, 1, Sides::Right}, TypeCase{77, Role::HostDriven, 1, Sides::Left}),
    Name);

TEST(RecordedShapeTest, OutlineFromAnOmaFileArrivesUnchanged) {
    ondex::test::ScopedTempDir dir;
    tracersim::PtyTransport link;
    setenv(("BRELOONDEX_COM" + std::to_string(kTypesComPort)).c_str(), link.SlavePath().c_str(), 1);
    tracersim::SimConfig config = Config({13, Role::TracerDriven, 4, Sides::Both});
    config.outline = tracersim::LoadOmaOutline(std::string(test_paths::kData) + "/oma-public/lens_protocol/R1000_2.oma");
    config.count = config.zCount = static_cast<int>(config.outline.radii.size());
    Host host;
    host.Set(ONDEX_DISPID_TRACER_TYP, 13);
    host.Set(ONDEX_DISPID_PORT, kTypesComPort);
    host.Start();
    ASSERT_TRUE(host.WaitForEvent(8, 10)) << host.Dump();
    auto sim = std::async(std::launch::async, [&] { return tracersim::TracerSim(config).Run(link); });
    const bool ended = host.WaitForEnd(60);
    if (!ended) link.Interrupt();
    const tracersim::SessionResult result = sim.get();
    ASSERT_TRUE(ended) << host.Dump();
    ASSERT_TRUE(result.completed) << result.error;
    EXPECT_EQ(result.shape.right, config.outline.radii);
    EXPECT_EQ(host.GetData(0), ExpectedCompact(result.shape));
    unsetenv(("BRELOONDEX_COM" + std::to_string(kTypesComPort)).c_str());
}

class TcpJobTest : public ::testing::Test {
protected:
    ondex::test::ScopedTempDir dir;
};

TEST_F(TcpJobTest, ActiveRoleConnectsToTheTracer) {
    tracersim::TcpListener listener(0);
    tracersim::SimConfig config = Config({13, Role::TracerDriven, 2, Sides::Both});
    auto sim = std::async(std::launch::async, [&] {
        auto link = listener.Accept(20000);
        return link ? tracersim::TracerSim(config).Run(*link) : tracersim::SessionResult{};
    });
    Host host;
    host.Set(ONDEX_DISPID_TRACER_TYP, 13);
    host.Set(ONDEX_DISPID_PORT, ONDEX_PORT_TCP_ACTIVE);
    host.Set(ONDEX_DISPID_IP_ADDRESS, 0x7F000001);
    host.Set(ONDEX_DISPID_IP_PORT, listener.Port());
    host.Start();
    ASSERT_TRUE(host.WaitForEnd(60)) << host.Dump();
    const tracersim::SessionResult result = sim.get();
    ASSERT_TRUE(result.completed) << result.error << "\n" << host.Dump();
    ASSERT_TRUE(host.Has(9)) << host.Dump();
    EXPECT_EQ(host.GetData(0), ExpectedCompact(result.shape));
}

TEST_F(TcpJobTest, PassiveRoleAcceptsTheTracer) {
    int port = 0;
    {
        tracersim::TcpListener probe(0);  // a port that is free right now
        port = probe.Port();
    }
    tracersim::SimConfig config = Config({13, Role::TracerDriven, 4, Sides::Right});
    auto sim = std::async(std::launch::async, [&] {
        auto link = tracersim::ConnectTcp("127.0.0.1", port, 20000);
        return link ? tracersim::TracerSim(config).Run(*link) : tracersim::SessionResult{};
    });
    Host host;
    host.Set(ONDEX_DISPID_TRACER_TYP, 13);
    host.Set(ONDEX_DISPID_PORT, ONDEX_PORT_TCP_PASSIVE);
    host.Set(ONDEX_DISPID_IP_PORT, port);
    host.Start();
    ASSERT_TRUE(host.WaitForEnd(60)) << host.Dump();
    const tracersim::SessionResult result = sim.get();
    ASSERT_TRUE(result.completed) << result.error << "\n" << host.Dump();
    ASSERT_TRUE(host.Has(9)) << host.Dump();
    EXPECT_EQ(host.GetData(0), ExpectedCompact(result.shape));
}

}  // namespace
// Hosts fetch the shape in their handler of event 9, before the job's thread
// has quite ended: the job commits its data before it posts the event.
TEST(SuccessEventTest, HandlerOfTheSuccessEventFetchesTheShape) {
    ondex::test::ScopedTempDir dir;
    struct Seen {
        OndexControl* control = nullptr;
        std::string compact;
        bool success = false;
    } seen;
    for (int round = 0; round < 5; ++round) {
        tracersim::PtyTransport link;
        setenv(("BRELOONDEX_COM" + std::to_string(kTypesComPort)).c_str(), link.SlavePath().c_str(), 1);
        seen = Seen{};
        seen.control = ondex_create();
        ondex_on_event(
            seen.control,
            [](void* user, int code, const char*) {
                auto* s = static_cast<Seen*>(user);
                if (code != 9) return;
                s->success = true;
                char* text = ondex_get_data(s->control, 0);
                s->compact = text ? text : "";
                ondex_free(text);
            },
            &seen);
        ondex_put(seen.control, ONDEX_DISPID_TRACER_TYP, 13);
        ondex_put(seen.control, ONDEX_DISPID_PORT, kTypesComPort);
        const tracersim::SimConfig config = Config({13, Role::TracerDriven, 1, Sides::Both});
        auto sim = std::async(std::launch::async, [&] { return tracersim::TracerSim(config).Run(link); });
        ondex_start(seen.control);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!seen.success && std::chrono::steady_clock::now() < giveUp) ondex_dispatch(seen.control, 100);
        if (!seen.success) link.Interrupt();
        const tracersim::SessionResult result = sim.get();
        ondex_destroy(seen.control);
        unsetenv(("BRELOONDEX_COM" + std::to_string(kTypesComPort)).c_str());
        ASSERT_TRUE(seen.success) << "round " << round;
        ASSERT_TRUE(result.completed) << result.error;
        EXPECT_EQ(seen.compact, ExpectedCompact(result.shape)) << "round " << round;
    }
}

}  // namespace e2e
