#include "output/vphimo1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "shapes.h"

namespace ondex::test {
namespace {

std::string BuildMO1(const ShapeRecord& s, int tracerType, RecordingSink& sink) {
    auto b = VPhiMO1::Make(sink, 35);
    b->tracerType = tracerType;
    b->LoadShape(s);
    EXPECT_EQ(b->Build(), 0);
    return std::string(reinterpret_cast<const char*>(b->buf.get()), static_cast<std::size_t>(b->len));
}

struct Point {
    int x, y;
};

// The 801 points of a side block, as a reader walks them.
std::vector<Point> Walk(const std::string& out, int block) {
    auto byte = [&](int i) { return static_cast<std::uint8_t>(out[block + i]); };
    int x = static_cast<std::int16_t>(byte(0) | byte(1) << 8);
    int y = static_cast<std::int16_t>(byte(802) | byte(803) << 8);
    std::vector<Point> pts{{x, y}};
    for (int j = 1; j < 801; ++j) {
        x += static_cast<std::int8_t>(byte(1 + j));
        y += static_cast<std::int8_t>(byte(803 + j));
        pts.push_back({x, y});
    }
    return pts;
}

TEST(VPhiMO1, TemplateAndFilledFields) {
    RecordingSink sink;
    auto s = Circle(400, 2500);
    s->dbl = 18.25f;
    s->circR = 150.0f;
    s->circL = 149.5f;
    std::string out = BuildMO1(*s, 35, sink);
    ASSERT_EQ(out.size(), 4627u);
    const std::pair<int, std::string> fields[] = {
        {252, std::string(28, '0')},
        {280, "1"},
        {281, "1825"},
        {285, "5000"},
        {289, "5000"},
        {293, std::string(15, '0')},
        {308, "MD"},
        {310, "3"},
        {311, "00000+00000000"},
        {325, "2P3"},
        {328, "15000"},
        {333, "14950"},
        {338, "5000"},
        {342, "5000"},
        {346, "1825"},
        {350, "1+000+000+000+000"},
        {367, std::string(30, '0')},
        {397, std::string(1, '\0')},
        {398, "+000000002"},
        {408, "5000"},
        {412, "5000"},
        {416, "10010100120000000"},
        {4045, "0"},
        {4046, std::string(511, '\0')},
        {4557, "0103"},
        {4561, "              000077"},
        {4581, "01010011590101001159"},
        {4601, "+000+000+000+000**1+000FIN"},
    };
    for (const auto& [offset, text] : fields) EXPECT_EQ(out.substr(offset, text.size()), text) << offset;
    for (int block : {VPhiMO1::kRightBlock, VPhiMO1::kLeftBlock}) {
        EXPECT_EQ(out.substr(block + 1604, 2), std::string("\xB0\x04", 2));
        EXPECT_EQ(out.substr(block + 1606, 200), std::string(200, '\0'));
    }
    ASSERT_EQ(sink.fired.size(), 2u);
    EXPECT_EQ(sink.fired[0], std::make_pair(50, std::string("Create virtual MO1 tracer ...")));
    EXPECT_EQ(sink.fired[1], std::make_pair(51, std::string("Building MO1 data...")));
}

TEST(VPhiMO1, DigitGroupsKeepTheLastEntryOfEachGroup) {
    RecordingSink sink;
    auto s = Circle(400, 2500);
    for (int k = 0; k < 128; ++k) s->radius128[k] = 100 + k;
    s->radius128[127] = 1234;  // four digits keep the first three
    std::string out = BuildMO1(*s, 35, sink);
    EXPECT_EQ(out.substr(0, 7), "0084103");
    EXPECT_EQ(out.substr(7, 7), "3571123");
    EXPECT_EQ(out.substr(18 * 7, 7), "1884167");
    EXPECT_EQ(out.substr(35 * 7, 7), "0196107");
    for (char c : out.substr(0, 252)) ASSERT_TRUE(c >= '0' && c <= '9');
}

TEST(VPhiMO1, SideBlocks) {
    // A circle: every point of both blocks lies on it, and the box is its diameter.
    RecordingSink sink;
    auto circle = Circle(400, 2500);
    std::string out = BuildMO1(*circle, 35, sink);
    for (int block : {VPhiMO1::kRightBlock, VPhiMO1::kLeftBlock}) {
        auto pts = Walk(out, block);
        // The own side starts at step 400: radius index 199, 179.1 degrees.
        EXPECT_EQ(pts[0].x, 2499);
        EXPECT_EQ(pts[0].y, 39);
        for (const Point& p : pts) ASSERT_NEAR(std::hypot(p.x, p.y), 2500.0, 2.0);
    }

    // Right only: the right block walks its own radii from step 400, the left
    // block takes the steps in order with mirrored angles.
    auto ramp = NewShape();
    ramp->radiusCount = 400;
    ramp->sides = 1;
    for (int i = 0; i < 400; ++i) ramp->radiusR[i] = 2000 + i;
    out = BuildMO1(*ramp, 35, sink);
    auto right = Walk(out, VPhiMO1::kRightBlock);
    EXPECT_EQ(right[0].x, 2198);
    EXPECT_EQ(right[0].y, 34);
    auto left = Walk(out, VPhiMO1::kLeftBlock);
    EXPECT_EQ(left[0].x, 2000);  // radius 0 at the mirrored 180 degrees
    EXPECT_EQ(left[0].y, 0);
    EXPECT_EQ(left[2].x, 2000);
    EXPECT_EQ(left[3].x, 2000);  // radius 1 at 179.1 degrees
    EXPECT_EQ(left[3].y, 31);
    EXPECT_EQ(right[400].x, -2000);  // step 0 of the own side: radius 0 at 0 degrees
    EXPECT_EQ(right[400].y, 0);

    // Left only: the roles swap.
    auto leftOnly = NewShape();
    leftOnly->radiusCount = 400;
    leftOnly->sides = 2;
    for (int i = 0; i < 400; ++i) leftOnly->radiusL[i] = 2000 + i;
    std::string swapped = BuildMO1(*leftOnly, 35, sink);
    EXPECT_EQ(swapped.substr(VPhiMO1::kRightBlock, 1806), out.substr(VPhiMO1::kLeftBlock, 1806));
    EXPECT_EQ(swapped.substr(VPhiMO1::kLeftBlock, 1806), out.substr(VPhiMO1::kRightBlock, 1806));
}

TEST(VPhiMO1, FlagsCircumferencesAndTracerType) {
    struct Case {
        const char* name;
        int sides, traceKind, tracerType;
        float dbl;
        std::string flag, circ1, circ2, dblField, typeField;
    };
    const Case cases[] = {
        {"pattern, right only", 1, 1, 35, 18.5f, "0", "15000", "15000", "1850", "000077"},
        {"frame, left only", 2, 0, 36, 0.0f, "3", "14950", "14950", "0000", "000078"},
        {"no side", 0, 2, -1, 123.45f, "0", "14950", "15000", "1234", "000041"},
        {"large tracer type keeps its first digits", 3, 0, 1234567, 20.0f, "3", "15000", "14950", "2000", "123460"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Circle(400, 2500, c.sides);
        s->traceKind = c.traceKind;
        s->circR = 150.0f;
        s->circL = 149.5f;
        s->dbl = c.dbl;
        RecordingSink sink;
        std::string out = BuildMO1(*s, c.tracerType, sink);
        EXPECT_EQ(out.substr(310, 1), c.flag);
        EXPECT_EQ(out.substr(328, 5), c.circ1);
        EXPECT_EQ(out.substr(333, 5), c.circ2);
        EXPECT_EQ(out.substr(281, 4), c.dblField);
        EXPECT_EQ(out.substr(346, 4), c.dblField);
        EXPECT_EQ(out.substr(4575, 6), c.typeField);
        EXPECT_EQ(out.substr(285, 4), "5000");
        EXPECT_EQ(out.substr(4581, 4), "0101");
    }
}

}  // namespace
}  // namespace ondex::test
