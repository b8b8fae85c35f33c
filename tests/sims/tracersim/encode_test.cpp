#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "decode.h"
#include "encode.h"
#include "shape.h"
#include "wire.h"

namespace tracersim {
namespace {

TEST(WireTest, CrcIsXmodem) {
    EXPECT_EQ(Crc16("abc"), 40406);
    EXPECT_EQ(Crc16(""), 0);
    EXPECT_EQ(Crc16("123456789"), 0x31C3);
}

TEST(WireTest, ControlBytesAreEscapedInBinaryData) {
    EXPECT_EQ(EscapeBinary(std::string("A\x1C\r\n\x1B\x00\x80;", 8)),
              std::string("A\x1B\x9C\x1B\x8D\x1B\x8A\x1B\x9B\x1B\x80\x80;", 13));
}

TEST(EncodeTest, EveryFormatDecodesToTheValues) {
    const std::vector<std::vector<int>> series = {
        Resample(MakeOutline(ShapeKind::Frame, 1000).radii, 400),
        Resample(MakeOutline(ShapeKind::RoundedRect, 1000).radii, 512),
        {2500, 2500, 2500, 2500, 2500, 2500, 2500, 2500},
        {100, 30000, 29990, 29000, 28900, 28903, 28909, 28920, 10, 266, 522, 778},
    };
    for (const auto& values : series) {
        for (int format = 1; format <= 4; ++format) {
            if (format == 3 && values.front() == 100) continue;  // steps too large for 8-bit differences
            SCOPED_TRACE(format);
            const std::string records = "TRCFMT=" + std::to_string(format) + ";" + std::to_string(values.size()) + ";E;R;F\r\n" +
                                        DataRecords("R", format, values);
            EXPECT_EQ(test::SideValues(records, "TRCFMT", "R", "R"), values);
        }
    }
}

TEST(EncodeTest, AsciiRecordsCarryTenValuesEach) {
    std::vector<int> values(23, 7);
    const std::string records = DataRecords("Z", 1, values);
    EXPECT_EQ(records.rfind("Z=7;7;7;7;7;7;7;7;7;7\r\nZ=", 0), 0u);
    EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 3);
}

TEST(EncodeTest, PackedFormatSwitchesModesOnlyWhenNeeded) {
    // One 16-bit value, the switch to 8 bits, the switch to 4 bits, then nibbles.
    const std::string packed = PackValues({1000, 1010, 1020, 1030, 1040});
    EXPECT_EQ(test::Unpack(packed, 5), (std::vector<int>{1000, 1010, 1020, 1030, 1040}));
    EXPECT_LE(packed.size(), 9u);
}

TEST(EncodeTest, ValuesAFormatCannotCarryAreRefused) {
    EXPECT_THROW(DataRecords("R", 3, {2500, 2700}), std::invalid_argument);
    EXPECT_THROW(DataRecords("R", 2, {-1}), std::invalid_argument);
    EXPECT_THROW(DataRecords("R", 5, {1}), std::invalid_argument);
}

TEST(ShapeTest, GeneratedOutlinesArePositiveAndSized) {
    for (ShapeKind kind : {ShapeKind::Circle, ShapeKind::Ellipse, ShapeKind::RoundedRect, ShapeKind::Frame}) {
        const Outline o = MakeOutline(kind, 360);
        ASSERT_EQ(o.radii.size(), 360u);
        ASSERT_EQ(o.z.size(), 360u);
        for (int r : o.radii) EXPECT_GT(r, 1000);
        for (int z : o.z) EXPECT_GT(z, 0);
        EXPECT_GT(BoxWidth(o.radii), 40);
        EXPECT_LT(BoxWidth(o.radii), 60);
    }
    const Outline circle = MakeOutline(ShapeKind::Circle, 720);
    EXPECT_NEAR(BoxWidth(circle.radii), 50.0, 0.05);
    EXPECT_NEAR(BoxHeight(circle.radii), 50.0, 0.05);
    EXPECT_NEAR(Circumference(circle.radii), 157.08, 0.1);
}

// Radii about the box centre: the extents are even on both sides of it.
TEST(ShapeTest, GeneratedOutlinesAreCentredOnTheirBox) {
    for (ShapeKind kind : {ShapeKind::Circle, ShapeKind::Ellipse, ShapeKind::RoundedRect, ShapeKind::Frame}) {
        const std::vector<int> r = MakeOutline(kind, 1000).radii;
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const double a = 2 * 3.14159265358979 * static_cast<double>(i) / static_cast<double>(r.size());
            minX = std::min(minX, r[i] * std::cos(a));
            maxX = std::max(maxX, r[i] * std::cos(a));
            minY = std::min(minY, r[i] * std::sin(a));
            maxY = std::max(maxY, r[i] * std::sin(a));
        }
        EXPECT_NEAR(maxX + minX, 0, 4) << static_cast<int>(kind);  // 1/100 mm
        EXPECT_NEAR(maxY + minY, 0, 4) << static_cast<int>(kind);
    }
}

TEST(ShapeTest, MirrorPutsPointIAtOneAndAHalfNMinusI) {
    const std::vector<int> r = Resample(MakeOutline(ShapeKind::Frame, 1000).radii, 8);
    const std::vector<int> m = Mirror(r);
    EXPECT_EQ(m[4], r[0]);
    EXPECT_EQ(m[3], r[1]);
    EXPECT_EQ(m[5], r[7]);
    EXPECT_EQ(Mirror(m), r);
}

TEST(ShapeTest, OmaFileRadiiAreLoaded) {
    const std::string path = ::testing::TempDir() + "/shape.oma";
    std::ofstream(path) << "JOB=1\r\nTRCFMT=1;10;E;R;F\r\nR=2500;2510;2520;2530;2540\r\nR=2550;2560;2570;2580;2590\r\n"
                        << "TRCFMT=1;10;E;L;F\r\nR=1;1;1;1;1;1;1;1;1;1\r\n";
    const Outline o = LoadOmaOutline(path);
    EXPECT_EQ(o.radii, (std::vector<int>{2500, 2510, 2520, 2530, 2540, 2550, 2560, 2570, 2580, 2590}));
    std::ofstream(path) << "JOB=1\r\n";
    EXPECT_THROW(LoadOmaOutline(path), std::runtime_error);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace tracersim
