// Drawing numbers must read exactly as the general fixed conversion writes them.
#include "convert/drawing_numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace lumetra {
namespace {

// std::to_chars with fixed format and a precision gives the exactly rounded decimal text; 400
// characters hold any finite double in fixed notation with up to 6 decimals.
std::string General(double value, int decimals) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return {buffer, result.ptr};
}

// ToFixed writes into a kFixedChars buffer and returns the end pointer; the tests require its text
// to match General's character for character.
std::string Fast(double value, int decimals) {
    char buffer[kFixedChars];
    return {buffer, ToFixed(buffer, value, decimals)};
}

// A drawing's number: the general conversion without a sign on a zero.
std::string Drawn(double value) {
    // E.g. -0.0004 at 3 decimals gives "-0.000", which becomes "0.000".
    std::string text = General(value, 3);
    return text == "-0.000" ? "0.000" : text;
}

TEST(FixedNumberTest, EqualsTheGeneralConversion) {
    // Exact ties (0.0625, 2.5), values just beside them, negative zero,
    // tiny negatives, carries into the whole part and the fast path's bound.
    const double cases[] = {0,
                            -0.0,
                            0.0625,
                            -0.0625,
                            2.5,
                            3.5,
                            0.0005,
                            0.0015,
                            1.0005,
                            0.12345,
                            -1e-9,
                            -0.0004,
                            0.9999995,
                            9.9995,
                            -9.9995,
                            99.9999999,
                            12.345,
                            23.455,
                            37.52,
                            51.25,
                            -18.5,
                            1e6,
                            1099511.6277759,
                            1099511.6277761,
                            655.35,
                            1e-300,
                            123456789.123456789,
                            std::nextafter(0.5, 1.0),
                            std::nextafter(0.5, 0.0)};
    for (const double value : cases) {
        for (int decimals = 0; decimals <= 6; ++decimals) {
            EXPECT_EQ(Fast(value, decimals), General(value, decimals)) << value << " with " << decimals;
        }
        EXPECT_EQ(FormatMm(value), Drawn(value)) << value;
    }
    // A fixed seed makes the 200000 values the same on every run, so a failure repeats.
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> mm(-700, 700);
    std::uniform_int_distribution<int> hundredths(-70000, 70000);
    for (int i = 0; i < 200000; ++i) {
        // Outline values are mostly hundredths of a mm, converted and scaled.
        const double value = i % 2 ? mm(random) : hundredths(random) / 100.0;
        const int decimals = i % 2 ? 3 : 6;
        // ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(Fast(value, decimals), General(value, decimals)) << value;
        if (decimals == 3) {
            ASSERT_EQ(FormatMm(value), Drawn(value)) << value;
        }
    }
}

TEST(FixedNumberTest, ValuesOutsideFixedNotationStillFit) {
    // Outside the fixed range the fast path returns exponent form, "inf" or "-nan", and still fits
    // its buffer.
    EXPECT_EQ(Fast(1e300, 3), "1e+300");
    EXPECT_EQ(Fast(std::numeric_limits<double>::infinity(), 3), "inf");
    EXPECT_EQ(Fast(-std::numeric_limits<double>::quiet_NaN(), 3), "-nan");
}

TEST(FixedNumberTest, DrawingsShowNoNegativeZero) {
    EXPECT_EQ(FormatMm(-0.0001), "0.000");
    // -0.0005001 lies beyond the half, so it rounds to -0.001 and keeps its sign.
    EXPECT_EQ(FormatMm(-0.0005001), "-0.001");
    std::string out = "x=";
    // AppendMm appends after the existing text; -12.3456 at 2 decimals rounds to -12.35.
    AppendMm(out, -12.3456, 2);
    EXPECT_EQ(out, "x=-12.35");
}

}  // namespace
}  // namespace lumetra
