// X92 framing, record lookup, numeric fields and outline decoding on small
// hand-made answers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "core/driver_error.h"
#include "devices/x92/x92_answer.h"
#include "devices/x92/x92_frame.h"

namespace ondex::devices::x92 {
namespace {

TEST(X92Frame, EveryControlByteTravelsEscapedAndComesBack) {
    std::string message;
    // The message holds each byte value from 0 to 255 once.
    for (int b = 0; b < 256; ++b) message += static_cast<char>(b);
    const std::string wire = Frame(kFS, message);
    ASSERT_EQ(static_cast<std::uint8_t>(wire.front()), kFS);
    ASSERT_EQ(static_cast<std::uint8_t>(wire.back()), kEM);
    // No control byte inside; ten escapes for the message (the CRC may add some).
    for (std::size_t i = 1; i + 1 < wire.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(wire[i]);
        // Inside the frame, a byte that needs escaping may appear only as ESC itself.
        ASSERT_FALSE(NeedsEscape(c) && c != kESC) << i;
        if (c == kESC) {
            // An ESC is followed by the escaped byte plus 0x80, so subtracting 0x80 must give a
            // byte that needs escaping.
            ASSERT_TRUE(NeedsEscape(static_cast<std::uint8_t>(wire[i + 1] - 0x80))) << i;
        }
    }
    Lexer lexer;
    Lexer::Step last = Lexer::Step::Skipped;
    // A stray end byte 0x19 and a stray ESC 0x1B come before the frame. Reaching Complete with the
    // right message shows that the lexer skips them until the start byte.
    for (char c : std::string("\x19\x1b") + wire) last = lexer.Feed(static_cast<std::uint8_t>(c));
    ASSERT_EQ(last, Lexer::Step::Complete);
    EXPECT_EQ(lexer.start(), kFS);
    EXPECT_EQ(lexer.message(), message);
    EXPECT_TRUE(lexer.crcOk());
    // Unescape keeps the start byte at index 0, so the message is the 256 bytes after it.
    EXPECT_EQ(Unescape(wire).substr(1, 256), message);
}

TEST(X92Frame, KnownCrcAndBytesOfTheClosingMessage) {
    // 0x31C3 is the usual check value of the XMODEM CRC-16 over these nine ASCII digits.
    EXPECT_EQ(Crc16("123456789"), 0x31C3);
    // The two NUL bytes appear raw in the expected frame, so a NUL needs no escape.
    const std::string closing = std::string(16, '0') + std::string(2, '\0');
    const std::uint16_t crc = Crc16(closing);
    std::string expected = "\x17" + closing;
    // The CRC follows the message with its low byte first. A byte that needs escaping becomes ESC
    // followed by the byte with bit 7 set.
    for (std::uint8_t b : {static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8)}) {
        if (NeedsEscape(b))
            expected += {'\x1b', static_cast<char>(b | 0x80)};
        else
            expected += static_cast<char>(b);
    }
    // The frame is start byte 0x17, the message, the CRC, then end byte 0x19.
    EXPECT_EQ(Frame(kETB, closing), expected + "\x19");
}

TEST(X92Frame, ACorruptedCrcIsSeenAndATrailingEscapeDropped) {
    std::string wire = Frame(kFS, "00|021");
    // Index 2 is the second message character, so "00|021" becomes "01|021" while the CRC still
    // belongs to the old text.
    wire[2] = '1';
    Lexer lexer;
    for (char c : wire) lexer.Feed(static_cast<std::uint8_t>(c));
    EXPECT_FALSE(lexer.crcOk());
    // A lone ESC at the end has no byte to restore and is dropped.
    EXPECT_EQ(Unescape("ab\x1b"), "ab");
}

TEST(X92Lookup, ErrorNumbers) {
    // Lines end with LF and then CR.
    const std::string lf("\n\r", 2);
    // The text is: two junk bytes; record 00 with field 02 = "1"; record 02 with field 05 =
    // "52.30" and an empty field 06; record 90 with field 03; then FIN.
    const std::string good = "xx00|021" + lf + "02|05" + "52.30|06" + lf + "90|03" + lf + "FIN";
    // Record 00 starts at index 2 and its "|02" ends at index 6, so 7 is the first value
    // character.
    EXPECT_EQ(FindField(good, "00", "02"), 7u);
    EXPECT_EQ(good.substr(FindField(good, "02", "05"), 5), "52.30");
    struct Case {
        std::string text;
        const char* record;
        const char* field;
        int error;
    };
    // Each case breaks one rule: no leading 00 record; no FIN; record 91 absent; field 05 only on
    // a later line than record 00; field 77 nowhere.
    const Case cases[] = {
        {"02|0552.30" + lf + "FIN", "02", "05", kNoStart},
        {"00|021" + lf + "02|0552.30", "02", "05", kNoEnd},
        {good, "91", "03", kNoRecord},
        {good, "00", "05", kFieldPastLine},
        {good, "02", "77", kNoField},
    };
    for (const Case& c : cases) {
        try {
            FindField(c.text, c.record, c.field);
            ADD_FAILURE() << c.record << "|" << c.field;
        } catch (const DriverError& e) {
            EXPECT_EQ(e.code, c.error) << c.record << "|" << c.field;
        }
    }
}

TEST(X92Lookup, NumericFieldsKeepTheTracersFixedDecimals) {
    struct Case {
        const char* text;
        float divisor;
        bool ok;
        float value;
    };
    // The expectations fit the point being skipped, at most four digits being read, and the result
    // divided by divisor. "5.2" gives 52 / 100 = 0.52, "0123456" gives 0123 / 100 = 1.23, and "*"
    // and the empty text fail.
    const Case cases[] = {{"52.30|", 100, true, 52.30f}, {"150.5|", 10, true, 150.5f}, {"*|", 100, false, 0},
                          {"5.2", 100, true, 0.52f},     {"", 100, false, 0},          {"0123456", 100, true, 1.23f}};
    for (const Case& c : cases) {
        float v = 0;
        EXPECT_EQ(ReadNumber(c.text, 0, c.divisor, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(v, c.value) << c.text;
        }
    }
}

// A block for a circle of radius 2000 (right eye layout), with Z from zAt(angle).
std::string CircleBlock(const std::function<double(double)>& zAt) {
    // Builds 801 points, so the last one, at angle 0 again, closes the outline. Angles run
    // backwards from a full turn, x is −2000 cos a, and Z is taken at every fourth point, giving
    // 201 values.
    std::string b;
    std::vector<int> xs, ys, zs;
    for (int k = 0; k < 801; ++k) {
        const double a = 2 * M_PI * ((800 - k) % 800) / 800.0;
        xs.push_back(static_cast<int>(std::lround(-2000 * std::cos(a))));
        ys.push_back(static_cast<int>(std::lround(2000 * std::sin(a))));
        if (k % 4 == 0) zs.push_back(static_cast<int>(std::lround(zAt(a))));
    }
    const auto put16 = [&](int v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>((v >> 8) & 0xFF);
    };
    // X, Y and Z each have a little-endian 16-bit start followed by signed byte deltas.
    // Neighbouring points lie about 15.7 apart (2π × 2000 / 800), so every X and Y delta fits in a
    // byte.
    put16(xs[0]);
    for (std::size_t k = 1; k < 801; ++k) b += static_cast<char>(xs[k] - xs[k - 1]);
    put16(ys[0]);
    for (std::size_t k = 1; k < 801; ++k) b += static_cast<char>(ys[k] - ys[k - 1]);
    // Z's start is written as 0 whatever zs[0] is, so the stored heights are relative to the first
    // sample; a constant zAt gives all-zero deltas.
    put16(0);
    for (std::size_t j = 1; j < 201; ++j) b += static_cast<char>(zs[j] - zs[j - 1]);
    return b;
}

std::unique_ptr<ShapeRecord> Decode(const std::string& kind, const std::string& measures, const std::string& block,
                                    const char* blockRecord = "90") {
    const std::string lf("\n\r", 2);
    // Record 00 carries the kind digit in field 02 and "BINAIRE" in field 01. Record 02 carries
    // the measures, and field 03 of blockRecord carries the binary block.
    const std::string answer =
        "00|02" + kind + "|01BINAIRE" + lf + "02" + measures + lf + blockRecord + "|03" + block + lf + "FIN";
    auto s = std::make_unique<ShapeRecord>();
    DecodeAnswer(answer, 32, *s);
    return s;
}

TEST(X92Decode, FlatBlockHasNoZAndMeasuresFillFromTheOtherEye) {
    // The measures are field 09 = 50.00, an unreadable field 12 "*", and field 04 "01234", which
    // the circR check expects as 12.3.
    auto s = Decode("1", "|0950.00|12*|0401234", CircleBlock([](double) { return 1000; }));
    EXPECT_EQ(s->sides, 1);
    EXPECT_EQ(s->traceKind, 0);
    // A constant Z leaves no heights, so zCount is 0.
    EXPECT_EQ(s->zCount, 0);
    EXPECT_EQ(s->radiusCount, 1024);
    EXPECT_FLOAT_EQ(s->hboxR, 50.0f) << "a missing field 05 takes the left value";
    EXPECT_FLOAT_EQ(s->dbl, 0.0f);
    EXPECT_FLOAT_EQ(s->circR, 12.3f);
    EXPECT_FLOAT_EQ(s->fcrvR, 0.0f);
    // Every 97th of the 1024 directions must be within 1 of radius 2000.
    for (int f = 0; f < 1024; f += 97) EXPECT_NEAR(s->radiusR[f], 2000, 1) << f;
    // The left eye is the mirror image.
    for (int k = 0; k < 1024; ++k) ASSERT_EQ(s->radiusL[k], s->radiusR[(512 - k + 1024) % 1024]) << k;
}

TEST(X92Decode, PatternAndLeftOnlyChooseTheirBlocks) {
    // Kind "0" takes its block from record 92 and gives trace kind 1. Kind "2" asks for record 91,
    // which this answer lacks.
    auto pattern = Decode("0", "|0550.00", CircleBlock([](double) { return 1000; }), "92");
    EXPECT_EQ(pattern->traceKind, 1);
    EXPECT_EQ(pattern->sides, 1);
    EXPECT_NEAR(pattern->radius128[5], 2000, 1);
    try {
        Decode("2", "|0550.00", CircleBlock([](double) { return 1000; }), "90");
        ADD_FAILURE() << "record 91 is missing";
    } catch (const DriverError& e) {
        EXPECT_EQ(e.code, kNoRecord);
    }
}

TEST(X92Decode, FrameCurveFromASphericalBevel) {
    // Z = 1000 + h cos^2: points (2000, z0), (-2000, z0), (0, 1000) lie on
    // a circle of radius 8750 (1/100 mm): curve 525 / 87.5 = 6.
    const double h = 8750 - std::sqrt(8750.0 * 8750 - 2000.0 * 2000);
    auto s = Decode("1", "", CircleBlock([&](double a) { return 1000 + h * std::cos(a) * std::cos(a); }));
    EXPECT_EQ(s->zCount, 1024);
    EXPECT_NEAR(s->fcrvR, 6.0, 0.1);
    // The bevel is symmetric, so there is no tilt.
    EXPECT_FLOAT_EQ(s->ztiltR, 0.0f);
}

TEST(X92Decode, TiltIsKeptBelow35DegreesOnly) {
    for (double degrees : {20.0, 40.0}) {
        // Since x = −2000 cos a, Z = 1000 + rise × (2000 + x) / 4000 is a plane rising
        // tan(degrees) across the 4000 diameter. 20° gives a rise of about 1456, and 40° about
        // 3356.
        const double rise = 4000 * std::tan(degrees * M_PI / 180);
        auto s = Decode("1", "", CircleBlock([&](double a) { return 1000 + rise * (1 - std::cos(a)) / 2; }));
        // The three curve points lie on a line here: no curve.
        EXPECT_FLOAT_EQ(s->fcrvR, 0.0f);
        // 40° is not below the 35° limit, so its tilt is read as 0.
        EXPECT_NEAR(s->ztiltR, degrees < 35 ? degrees : 0.0, 0.2) << degrees;
    }
}

TEST(X92Decode, PointsThatDoNotSeparateAreReported) {
    try {
        // An all-zero block puts every point at the origin.
        Decode("1", "", std::string(kBlockSize, '\0'));
        ADD_FAILURE();
    } catch (const DriverError& e) {
        EXPECT_EQ(e.source, DriverError::Source::Text);
        EXPECT_EQ(e.text, "Shape data inconsistent!");
    }
}

}  // namespace
}  // namespace ondex::devices::x92
