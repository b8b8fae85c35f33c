#include "scramble_start.h"
#include "shape/binary_value.h"
#include "shape/hex_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace lumetra {
namespace {

std::string AllBytes(int repeat) {
    std::string bytes;
    for (int r = 0; r < repeat; ++r) {
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

TEST(HexText, EveryByteSurvivesTheScrambleRoundTrip) {
    const std::string bytes = AllBytes(3);  // longer than one turn of the counter
    const std::string hex = ScrambleHex(bytes);
    ASSERT_EQ(hex.size(), bytes.size() * 2);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(UnscrambleHex(hex), bytes);
    EXPECT_EQ(HexEncode(std::string("\x00\x7F\x80\xFF", 4)), "007F80FF");
}

TEST(HexText, CounterStartsAtTheDriversValue) {
    const char expected[3] = {"0123456789ABCDEF"[ondex::kScrambleStart >> 4], "0123456789ABCDEF"[ondex::kScrambleStart & 0x0F],
                              0};
    EXPECT_EQ(ScrambleHex(std::string(1, '\0')), expected);
    // A text scrambled by the driver with its start value reads back here.
    std::string driverHex;
    for (int i = 0; i < 4; ++i) {
        const unsigned b = static_cast<unsigned char>("OMA!"[i]) ^ static_cast<unsigned char>(ondex::kScrambleStart + i);
        driverHex += "0123456789ABCDEF"[b >> 4];
        driverHex += "0123456789ABCDEF"[b & 0x0F];
    }
    EXPECT_EQ(UnscrambleHex(driverHex), "OMA!");
}

TEST(HexText, LineBreaksBetweenPairsAreSkipped) {
    const std::string bytes = AllBytes(1);
    const std::string hex = ScrambleHex(bytes);
    std::string broken = "\r\n";
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        broken += hex.substr(i, 2);
        if (i % 14 == 0) broken += "\r\n";
        if (i % 22 == 0) broken += "\n\r";
    }
    EXPECT_EQ(UnscrambleHex(broken), bytes);
    // A lone last digit is read on its own; a pair that is not hex reads as 0.
    EXPECT_EQ(UnscrambleHex(hex + "7"), bytes + static_cast<char>(7 ^ static_cast<std::uint8_t>(ondex::kScrambleStart)));
    EXPECT_EQ(UnscrambleHex(hex + "\r"), bytes);
    EXPECT_EQ(UnscrambleHex("ZZ"), std::string(1, static_cast<char>(ondex::kScrambleStart)));
}

TEST(BinaryValue, EncodingsAndTheirDecoding) {
    const struct {
        int value;
        bool isSigned;
        int byteCount;
        std::string bytes;
        int decoded;
        int escapes;
    } cases[] = {
        {13, false, 2, "\x0E\x1B\x80", 14, 1},  // no CR byte: 0.13 mm is stored as 0.14 mm
        {-1, true, 1, "\xFF", -1, 0},
        {5, true, 1, "\x1B\x85", 5, 1},
        {0, true, 1, "\x1B\x80", 0, 1},
        {127, true, 1, "\x1B\xFF", 127, 1},
        {-128, true, 1, "\x80", -128, 0},
        {2500, false, 2, "\xC4\x1B\x89", 2500, 1},
        {2317, false, 2, "\x0E\x1B\x89", 2318, 1},  // low byte 0x0D
        {40000, false, 2, "\x40\x9C", 40000, 0},
        {300, true, 1, "\x1B\xFF", 127, 1},  // out of range: clamped
        {-300, true, 1, "\x80", -128, 0},
        {70000, false, 2, "\xFF\xFF", 65535, 0},
    };
    for (const auto& c : cases) {
        const std::string bytes = EncodeBinaryValue(c.value, c.isSigned, c.byteCount);
        EXPECT_EQ(bytes, c.bytes) << c.value;
        const DecodedValue d = DecodeBinaryValue(bytes + "\xC4\xC4", c.byteCount, c.isSigned);
        EXPECT_EQ(d.value, c.decoded) << c.value;
        EXPECT_EQ(d.escapes, c.escapes) << c.value;
        EXPECT_TRUE(d.complete);
    }
}

TEST(BinaryValue, DecodingStopsAtTheEndOfTheText) {
    EXPECT_FALSE(DecodeBinaryValue("", 1, true).complete);
    EXPECT_FALSE(DecodeBinaryValue("\x1B", 1, true).complete);
    EXPECT_FALSE(DecodeBinaryValue("\xC4\x1B", 2, false).complete);
    EXPECT_FALSE(DecodeBinaryValue("\xC4", 2, false).complete);
    // ESC followed by ESC is the byte 27 itself.
    const DecodedValue d = DecodeBinaryValue("\x1B\x1B", 1, true);
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.value, 27);
    EXPECT_EQ(d.escapes, 0);
    // Both bytes escaped: four characters for one two-byte value.
    const DecodedValue both = DecodeBinaryValue("\x1B\x81\x1B\x82", 2, false);
    EXPECT_EQ(both.value, 0x0201);
    EXPECT_EQ(both.escapes, 2);
    // ESC before a byte below 128 (never written) still subtracts 128 in byte arithmetic.
    const DecodedValue low = DecodeBinaryValue("\x1B\x05", 1, true);
    EXPECT_EQ(low.value, 5 - 128);
    EXPECT_EQ(low.escapes, 1);
    EXPECT_EQ(DecodeBinaryValue("\xC4\x1B\x05", 2, false).value, 0xC4 + 256 * 0x85);
}

}  // namespace
}  // namespace lumetra
