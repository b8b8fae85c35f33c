#include "shape/oma_lines.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace lumetra::oma {
namespace {

// Each field counts as it reads once right-aligned in four (radius) or five
// (angle) characters; a longer field keeps those before its last character.
TEST(SideValues, FieldsReadAsRightAlignedInTheirWidth) {
    const std::vector<std::string_view> lines = {
        "TRCFMT=1;9;U;R;F",
        "R=12;1234;12345;123456;-12345;-5;;$1F;2500",
        "A=12;123456;3,5;0;100;200;300;400;35999",
    };
    const SideValues s = ReadSideValues(lines, SideReader::Import);
    EXPECT_EQ(s.radiiR, (std::vector<int>{12, 1234, 1234, 2345, 1234, -5, 0, 31, 2500}));
    EXPECT_EQ(s.anglesR, (std::vector<double>{12, 12345, 3.5, 0, 100, 200, 300, 400, 35999}));
    EXPECT_TRUE(s.unequal);
    EXPECT_TRUE(s.radiiL.empty());

    std::vector<PolarPoint> points(12);
    ASSERT_EQ(SidePoints(s.radiiR, s.anglesR, s.unequal, 9, false, points), 9u);
    EXPECT_DOUBLE_EQ(points[3].radius, 23.45);
    EXPECT_DOUBLE_EQ(points[3].angle, 0.0);
    EXPECT_DOUBLE_EQ(points[8].radius, 25.0);
    EXPECT_DOUBLE_EQ(points[8].angle, 359.99);
    // Equal steps from the count; never more points than values.
    ASSERT_EQ(SidePoints(s.radiiR, {}, false, 12, false, points), 9u);
    EXPECT_DOUBLE_EQ(points[2].angle, 60.0);
}

}  // namespace
}  // namespace lumetra::oma
