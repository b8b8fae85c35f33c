// The Excelon's radius-and-angle outlines into the shape record, and the
// driver's handling of the session's ends, over a scripted tracer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "devices/excelon/excelon_shape.h"
#include "devices/excelon/huvitz_excelon.h"
#include "scripted_peer.h"

namespace ondex::devices::excelon {
namespace {

// A circle of `radius` (1/1000 mm) around (cx, cy), as n points at the
// tracer's equal angles (1/10000 radian).
Side Circle(double radius, int n, double cx = 0, double cy = 0) {
    Side s;
    s.hasData = true;
    for (int j = 0; j < n; ++j) {
        const double a = 2 * M_PI * j / n;
        const double x = cx + radius * std::cos(a), y = cy + radius * std::sin(a);
        double angle = std::atan2(y, x);
        if (angle < 0) angle += 2 * M_PI;
        s.radii.push_back(static_cast<int>(std::lround(std::hypot(x, y))));
        s.angles.push_back(static_cast<int>(std::lround(angle * 10000)));
    }
    return s;
}

std::unique_ptr<ShapeRecord> Decode(const Answer& a, int type = 97) {
    auto s = std::make_unique<ShapeRecord>();
    DecodeAnswer(a, type, *s);
    return s;
}

TEST(ExcelonShape, AnOffCentreCircleIsRecentred) {
    Answer a;
    a.count = 720;
    a.right = Circle(25000, 720, 3000, -2000);
    a.right.circ = 157.1f;
    a.ftype = 2;
    auto s = Decode(a);
    for (int i = 0; i < 1000; i += 37) ASSERT_NEAR(s->radiusR[i], 2500, 1) << i;
    EXPECT_NEAR(s->hboxR, 50.0, 0.05);
    EXPECT_EQ(s->sides, 1);
    EXPECT_FLOAT_EQ(s->circL, 157.1f) << "the left measures take the right ones";
    EXPECT_EQ(s->traceKind, 0);
    EXPECT_EQ(s->radiusCount, 1000);
}

TEST(ExcelonShape, BridgeFromTheFrameDistanceElseTheLayout) {
    Answer a;
    a.count = 720;
    a.right = Circle(25000, 720);
    a.left = Circle(25500, 720);
    a.fpd = 6800;
    auto s = Decode(a);
    EXPECT_NEAR(s->dbl, 17.5, 0.02);
    EXPECT_EQ(s->sides, 3);
    a.fpd = 5000;  // below 1 mm: the layout value
    a.layout = 3.5f;
    EXPECT_FLOAT_EQ(Decode(a)->dbl, 3.5f);
    a.layout = 0;
    EXPECT_FLOAT_EQ(Decode(a)->dbl, 0.0f) << "a negative bridge becomes 0";
}

TEST(ExcelonShape, KindFromFtype) {
    Answer a;
    for (auto [ftype, kind] : {std::pair{1, 0}, std::pair{4, 0}, std::pair{5, 1}, std::pair{0, 9}}) {
        a.ftype = ftype;
        EXPECT_EQ(Decode(a)->traceKind, kind) << ftype;
    }
    EXPECT_EQ(Decode(a)->sides, 0);
}

TEST(ExcelonShape, LeftOnlyDataStandsInForTheRightByType) {
    // The left side: radius 20 mm except a bump of 30 mm around the
    // tracer's angle 3 pi/2.
    Answer a;
    a.count = 720;
    a.left.hasData = true;
    for (int j = 0; j < 720; ++j) {
        const double angle = 2 * M_PI * j / 720;
        a.left.radii.push_back(std::abs(angle - 1.5 * M_PI) < 0.05 ? 30000 : 20000);
        a.left.angles.push_back(static_cast<int>(std::lround(angle * 10000)));
    }
    // The left side itself, and the right side of type 97, at 3 pi/2 - t.
    EXPECT_EQ(RadiusAt(a, false, 0, 97), 3000);
    EXPECT_EQ(RadiusAt(a, true, 0, 97), 3000);
    EXPECT_EQ(RadiusAt(a, false, 0, 95), 3000);
    // The right side of type 95 at t + pi/2.
    EXPECT_EQ(RadiusAt(a, true, 0, 95), 2000);
    EXPECT_EQ(RadiusAt(a, true, M_PI, 95), 3000);
    auto s = Decode(a, 95);
    EXPECT_EQ(s->sides, 2);
    // Both outputs read the same tracer direction there.
    EXPECT_EQ(s->radiusR[500], s->radiusL[0]);
}

TEST(ExcelonShape, PointsThatDoNotSeparateGiveZero) {
    Answer a;
    a.count = 10;
    a.right.hasData = true;
    a.right.radii.assign(10, 20000);
    a.right.angles.assign(10, 1000);
    EXPECT_EQ(RadiusAt(a, true, 0, 97), 0);
}

class ExcelonDriver : public ::testing::Test {
protected:
    int Trace() {
        driver.window = &log;
        driver.tracerType = 97;
        driver.SetParams(3, 9600, 8, 0, 0, 0, 0, 0);
        return driver.Trace();
    }
    std::shared_ptr<ondex::test::ScriptedPeer> peer = std::make_shared<ondex::test::ScriptedPeer>();
    ondex::test::PeerScope scope{peer};
    ondex::test::EventLog log;
    Huvitz_Excelon driver;
};

TEST_F(ExcelonDriver, AStopEndsAsCancelledWithoutAnEventOfItsOwn) {
    peer->Send(
        "\x1c"
        "REQ=TRC\rJOB=\r\x1d");
    peer->onDry = [this] { driver.stopRequest = true; };
    EXPECT_EQ(Trace(), kCancelCode);
    for (const auto& e : log.events) EXPECT_GE(e.code, 0) << e.text;
    EXPECT_EQ(peer->cancels, 1) << "the link is closed";
}

TEST_F(ExcelonDriver, AnIniAnswerHoldsNoShape) {
    peer->Send(
        "\x1c"
        "ANS=INI\rJOB=1\r\x1d");
    EXPECT_EQ(Trace(), 0);
    EXPECT_TRUE(driver.dataValid);
    ShapeRecord shape{};
    EXPECT_EQ(driver.GetShape(shape), -99);
}

TEST_F(ExcelonDriver, LinkErrorsAreReportedAsMinus100) {
    peer->openError = KelvosioError{-110, 3, 1};
    EXPECT_EQ(Trace(), -100);
    EXPECT_TRUE(log.Has(-100, "Sio Error -110"));
}

}  // namespace
}  // namespace ondex::devices::excelon
