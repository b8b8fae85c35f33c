// Hex forms and text conversions at the control's boundary.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/ansi.h"
#include "hex_codec.h"

namespace ondex {
namespace {

TEST(HexCodec, ScrambledHexUsesARunningCounterAndRoundTripsEveryByte) {
    std::string all;
    for (int k = 0; k < 600; ++k) all += static_cast<char>(k & 0xFF);
    std::string hex = ScrambleHex(all);
    ASSERT_EQ(hex.size(), 1200u);
    EXPECT_EQ(hex.substr(0, 6), "5A5A5E");  // byte k XOR (0x5A + k)
    EXPECT_EQ(UnscrambleHex(hex), all);
    EXPECT_EQ(PlainHex("abc"), "616263");
    EXPECT_EQ(DecodeHex("616263"), "abc");
    EXPECT_EQ(DecodeHex("6a6B"), "\x6a\x6b");
    for (const char* bad : {"6", "6G", "zz", "61 62"}) {
        EXPECT_FALSE(UnscrambleHex(bad).has_value()) << bad;
        EXPECT_FALSE(DecodeHex(bad).has_value()) << bad;
    }
}

// The encoder works sixteen bytes at a time: every length around the block
// size and every start of the counter must give what the byte rule gives.
TEST(HexCodec, BlockEncodingMatchesTheByteRuleForEveryLengthAndCounterWrap) {
    std::string bytes;
    for (int k = 0; k < 600; ++k) bytes += static_cast<char>((k * 151 + 7) & 0xFF);
    for (std::size_t offset : {0u, 1u, 200u}) {
        for (std::size_t n = 0; n <= 100 + offset; ++n) {
            const std::string_view part = std::string_view(bytes).substr(offset, n);
            std::string scrambled, plain;
            unsigned counter = 0x5A;
            char pair[3];
            for (unsigned char b : part) {
                std::snprintf(pair, sizeof pair, "%02X", b ^ (counter++ & 0xFF));
                scrambled += pair;
                std::snprintf(pair, sizeof pair, "%02X", b);
                plain += pair;
            }
            ASSERT_EQ(ScrambleHex(part), scrambled) << "length " << n;
            ASSERT_EQ(PlainHex(part), plain) << "length " << n;
        }
    }
}

TEST(AnsiText, Windows1252RoundTripsThroughUtf8) {
    struct Case {
        std::string ansi, utf8;
    } cases[] = {
        {"abc", "abc"},       {"\x80", "\xE2\x82\xAC"}, {"\xE9\xFC", "\xC3\xA9\xC3\xBC"},
        {"\x9F", "\xC5\xB8"}, {"\x81", "\xC2\x81"},  // no character in the code page: kept as the C1 control
    };
    for (const Case& k : cases) {
        EXPECT_EQ(AnsiToUtf8(k.ansi), k.utf8);
        EXPECT_EQ(Utf8ToAnsi(k.utf8), k.ansi);
    }
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST(AnsiText, UnmappableAndMalformedUtf8BecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToAnsi("\xE4\xB8\xAD"), "?");  // a CJK character
    EXPECT_EQ(Utf8ToAnsi("a\xC3"), "a?");  // cut sequence
    EXPECT_EQ(Utf8ToAnsi("\xFF\x41"), "?A");
    EXPECT_EQ(Utf8ToAnsi("\xC3\x41"), "?A");
}

TEST(Utf16, LittleEndianPairsAndSurrogates) {
    EXPECT_EQ(Utf16LeToUtf8(std::string("A\0\xE9\0", 4)), "A\xC3\xA9");
    EXPECT_EQ(Utf16LeToUtf8(std::string("\x3D\xD8\x00\xDE", 4)), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16LeToUtf8(std::string("\x00\xD8"
                                        "A",
                                        3)),
              "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace ondex
