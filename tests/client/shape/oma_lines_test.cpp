#include "shape/oma_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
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

// Plain lines (one to four digits between semicolons) are read in one pass;
// every line must give what the field reading gives, which a blank in front
// of the values forces (the fields are trimmed, so it changes nothing else).
TEST(SideValues, PlainRadiusLinesReadAsTheFieldReadingReadsThem) {
    const auto radii = [](const std::string& values) {
        const std::vector<std::string_view> lines = {"TRCFMT=1;400;E;R;F", values};
        return ReadSideValues(lines, SideReader::Import).radiiR;
    };
    std::vector<std::string> cases = {"2500",    "2500;2501;7", "2500;",      "2500;;2501", ";2500", "",      ";",
                                      "12345;1", "00001;2",     "2500; 2501", "25x0;1",     "-5;5",  "1;2;3;"};
    // More fields than a line keeps: of every length, and of four digits each closed by a semicolon.
    std::string full, fourDigits;
    for (int i = 0; i < 4097; ++i) {
        full += std::to_string(i % 10000) + (i < 4096 ? ";" : "");
        fourDigits += std::to_string(1000 + i) + ";";
    }
    cases.push_back(full);
    cases.push_back(fourDigits);
    std::mt19937 random(7);
    const char* pieces[] = {"0", "7", "25", "250", "2500", "9999", "10000", ";", ";", ";", ";;", " ", "-", "x"};
    for (int i = 0; i < 2000; ++i) {
        std::string line;
        for (int n = std::uniform_int_distribution(1, 12)(random); n > 0; --n) line += pieces[random() % std::size(pieces)];
        cases.push_back(line);
    }
    for (const std::string& values : cases) {
        EXPECT_EQ(radii("R=" + values), radii("R= " + values)) << values;
    }
    EXPECT_EQ(radii("R=" + full).size(), 4096u);
    EXPECT_EQ(radii("R=" + fourDigits).size(), 4096u);
    EXPECT_EQ(radii("R=2500;;2501"), (std::vector<int>{2500, 0, 2501}));
}

}  // namespace
}  // namespace lumetra::oma
