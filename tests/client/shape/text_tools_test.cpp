/*
 * Tests for the text and number helpers of the shape code: integer, decimal, hex and IPv4 parsing,
 * fixed-width and zero-padded formatting, field splitting in three trimming modes, block-wise
 * decimal writing and replacement. Most tests walk a table of input and expected value and print
 * the input on a failure; the rest check single calls.
 */
#include "shape/numbers.h"
#include "shape/text_tools.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace lumetra {
namespace {

// The table fixes the edge rules: whitespace around the number is ignored, a '$' or '0x' prefix
// reads hex, reading stops at the first non-digit (so "3.7" gives 3), a decimal past INT_MAX gives
// 0 rather than a clamped value, and hex filling 32 bits wraps into the sign, as "$FFFFFFFF" gives
// -1.
TEST(ParseNumbers, IntegersTakeWholeNumbersOrTheirLeadingDigits) {
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"", 0},
        {"   ", 0},
        {" 42 ", 42},
        {"\t-17\r\n", -17},
        {"+8", 8},
        {"12a", 12},
        {"-12a", 12},
        {"abc", 0},
        {"$1F", 31},
        {"0x1f", 31},
        {"-$10", -16},
        {"$1G", 0},
        {"$FFFFFFFF", -1},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", 0},
        {"3.7", 3},
        {"-", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseInt(c.text), c.value) << '"' << c.text << '"';
    // 4294967296 is one past the 32-bit unsigned range, so this shows ParseInt64 keeps the full
    // value while still stopping at the trailing 'x'.
    EXPECT_EQ(ParseInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(ParseInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(ParseInt64("4294967296x"), 4294967296LL);
}

// Places past the sixth are cut, not rounded: "3.1415926" gives 3.141592 and "2.0000009" gives 2,
// because the 9 is the seventh place.
TEST(ParseNumbers, DecimalsTakeCommaOrPointAndAtMostSixPlaces) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},
        {"1.", 1},
        {".5", 0.5},
        {"2.0000009", 2},
        {"12,5", 12.5},
        {"-0.25", -0.25},
        {"3.1415926", 3.141592},
        {" 7 ", 7},
        {"-1,5", -1.5},
        {"abc", 0},
        {"0.000001", 0.000001},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
}

// The whole string must be hex: "09C4" reads as 2500, but a trailing space, a non-hex letter, an
// empty string or nine digits give 0.
TEST(ParseNumbers, HexByteReadsOnlyHexDigits) {
    EXPECT_EQ(HexByte("1F"), 31);
    EXPECT_EQ(HexByte("c4"), 196);
    EXPECT_EQ(HexByte("09C4"), 2500);
    EXPECT_EQ(HexByte(""), 0);
    EXPECT_EQ(HexByte("zz"), 0);
    EXPECT_EQ(HexByte("1 "), 0);
    EXPECT_EQ(HexByte("123456789"), 0);
}

// The width is a minimum: padding is added on the left and nothing is cut, so "123.5" stays whole
// at width 2. A value that rounds to zero loses its sign, so -0.001 gives "0.00".
TEST(FormatNumbers, FixedAndZeroPadded) {
    EXPECT_EQ(FormatFixed(3.14159, 6, 2), "  3.14");
    EXPECT_EQ(FormatFixed(50, 4, 2), "50.00");
    EXPECT_EQ(FormatFixed(123.456, 2, 1), "123.5");
    EXPECT_EQ(FormatFixed(-0.001, 4, 2), "0.00");
    EXPECT_EQ(FormatFixed(-2.5, 6, 2), " -2.50");
    EXPECT_EQ(ZeroPadInt(5, 2), "05");
    EXPECT_EQ(ZeroPadInt(7, 4), "0007");
    EXPECT_EQ(ZeroPadInt(2025, 4), "2025");
    EXPECT_EQ(ZeroPadInt(123456, 3), "123456");
}

// The first field fills the top byte and missing fields count as 0, so "10.1" gives 0x0A010000.
// The result is signed, hence the casts where the top bit is set.
TEST(ParseNumbers, IPv4AddressesMostSignificantFieldFirst) {
    EXPECT_EQ(static_cast<std::uint32_t>(IPv4ToInt("192.168.0.1")), 0xC0A80001u);
    EXPECT_EQ(IPv4ToInt("10.1"), 0x0A010000);
    EXPECT_EQ(IPv4ToInt(""), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(IPv4ToInt(" 255 . 255 . 255 . 255 ")), 0xFFFFFFFFu);
}

// On the same text, Trimmed strips both ends of each field, LeftTrimmed only the start, and Raw
// neither. The empty field between ";;" stays in every mode, while the blank tail after the last
// separator gives no field. Capacity 2 keeps the first two fields and returns 2.
TEST(SplitFieldsTest, VariantsDifferInTrimming) {
    const struct {
        const char* text;
        const char* separator;
        SplitMode mode;
        int capacity;
        std::vector<std::string> fields;
    } cases[] = {
        {" a ; b ;; c ; ", ";", SplitMode::Trimmed, 10, {"a", "b", "", "c"}},
        {" a ; b ;; c ; ", ";", SplitMode::LeftTrimmed, 10, {"a ", "b ", "", "c "}},
        {" a ; b ;; c ; ", ";", SplitMode::Raw, 10, {" a ", " b ", "", " c "}},
        {" a ; b ;; c ; ", ";", SplitMode::Trimmed, 2, {"a", "b"}},
        {"a;b;c  x", ";", SplitMode::LeftTrimmed, 10, {"a", "b", "c  x"}},
        {"   ", ";", SplitMode::Trimmed, 10, {}},
        {"R=1\r\n\r\nR=2\r\n", "\r", SplitMode::Trimmed, 10, {"R=1", "R=2"}},
        {"R=1\r\n\r\nR=2 \rX \r\n", "\r", SplitMode::LeftTrimmed, 10, {"R=1", "R=2 ", "X"}},
        {"R=1\r\n\r\nR=2", "\r", SplitMode::Raw, 10, {"R=1", "\n", "\nR=2"}},
        {"a::b::", "::", SplitMode::Trimmed, 10, {"a", "b"}},
    };
    std::vector<std::string_view> fields;
    for (const auto& c : cases) {
        EXPECT_EQ(SplitFields(c.text, c.separator, fields, c.capacity, c.mode), static_cast<int>(c.fields.size())) << c.text;
        EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()), c.fields) << c.text;
    }
    // An empty separator gives the whole text as one field, and capacity 0 gives none.
    EXPECT_EQ(SplitFields("a;b", "", fields, 5), 1);
    EXPECT_EQ(SplitFields("a;b", ";", fields, 0), 0);
}

// Whole numbers written in blocks read as std::to_string writes them, across
// the four-digit fast path's edges and beyond, and across the blocks' ends.
TEST(TextTools, DecimalsWrittenInBlocksReadAsToString) {
    std::vector<long long> values = {std::numeric_limits<long long>::min(), -10000, -1, 10000, 99999, 123456789012LL,
                                     std::numeric_limits<long long>::max()};
    for (long long v = 0; v < 10000; ++v) values.push_back(v);
    std::string expected = "R=";
    for (long long v : values) expected += std::to_string(v) + ';';

    std::string out = "R=";
    {
        BlockAppender block(out);
        for (long long v : values) {
            block.Decimal(v);
            block.Put(';');
        }
    }
    EXPECT_EQ(out, expected);

    // Each piece gets 21 bytes: the minimum long long needs 20 characters (a sign and 19 digits),
    // plus the ';'. The callback returns the end of what it wrote.
    out = "R=";
    AppendPieces(out, values.size(), 21, [&values](char* at, std::size_t i) {
        at = PutDecimal(at, values[i]);
        *at++ = ';';
        return at;
    });
    EXPECT_EQ(out, expected);
}

// Replacement goes on after the inserted text, so "aaa" doubles once instead of growing without
// end. An empty pattern changes nothing, and CommaToDot turns only the first comma into a point.
TEST(TextTools, ReplaceAndCommaToDot) {
    EXPECT_EQ(ReplaceAll("a\nb\n\nc", "\n", ""), "abc");
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(CommaToDot("1,5,6"), "1.5,6");
}

}  // namespace
}  // namespace lumetra
