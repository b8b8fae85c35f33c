/*
 * Checks the OMA conversions. NormalizeOma turns a driver's trace text into a scrambled hex text
 * holding one binary format 3 record of 1000 radii per side. It resamples other point counts,
 * angle lists and units, and mirrors a missing left side. BuildBinaryOma writes that binary layout
 * from polar points and computes the box, and ParseOmaShape reads hex back into 1201-slot point
 * arrays. BinaryToAsciiOma and BuildWebOmaText produce ten-radius ASCII records. RepairFirstRadius
 * and ParseNidekHex are covered with small byte-level cases. Most checks unscramble the output,
 * split it on CR and decode the R= records back to integers.
 */
#include "oma_test_texts.h"
#include "shape/binary_value.h"
#include "shape/hex_text.h"
#include "shape/numbers.h"
#include "shape/oma_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace lumetra {
namespace {

using test::CrLines;
using test::DecodeBinaryRadii;
using test::LinesStarting;

double Rad(double degrees) { return degrees * std::numbers::pi / 180; }
// An outline that is neither left-right nor up-down symmetric.
double Lopsided(double a) { return 25 + 3 * std::cos(Rad(a)) + 2 * std::sin(Rad(a)) + std::sin(Rad(3 * a)); }
// Symmetric both ways, with a period of 180 degrees.
double Oval(double a) { return 22 + 4 * std::cos(Rad(2 * a)); }

// Drops the "R=" prefix and decodes the binary radii. A malformed record fails the test but still
// returns whatever was decoded.
std::vector<int> Decoded(const std::string& rLine) {
    bool ok = false;
    std::vector<int> radii = DecodeBinaryRadii(std::string_view(rLine).substr(2), &ok);
    EXPECT_TRUE(ok) << "malformed binary record";
    return radii;
}

// The parameter is the number of radii per R= line in the driver's text.
class DriverText : public ::testing::TestWithParam<int> {};

TEST_P(DriverText, BecomesOneBinaryRecordOfThousandRadiiASide) {
    const auto right = test::RadiiOf(1000, Lopsided);
    const auto left = test::RadiiOf(1000, Oval);
    // NormalizeOma returns scrambled hex, and UnscrambleHex turns it back into the binary text.
    const std::string text = UnscrambleHex(NormalizeOma(test::DriverOmaText(right, left, GetParam())));
    const auto lines = CrLines(text);
    EXPECT_EQ(LinesStarting(lines, "TRCFMT="), (std::vector<std::string>{"TRCFMT=3;1000;E;R;F", "TRCFMT=3;1000;E;L;F"}));
    const auto records = LinesStarting(lines, "R=");
    ASSERT_EQ(records.size(), 2u);
    // With 1000 points in and 1000 out, every radius must come back exactly.
    EXPECT_EQ(Decoded(records[0]), right);
    EXPECT_EQ(Decoded(records[1]), left);
    // Everything else stays as the driver wrote it.
    EXPECT_EQ(LinesStarting(lines, "Z=").size(), 100u);
    EXPECT_EQ(LinesStarting(lines, "ZTILT="), std::vector<std::string>{"ZTILT=4.50;3.25"});
    EXPECT_EQ(lines.front(), "REQ=FIL");
    EXPECT_EQ(lines.back(), "_ONDEXID=100");
}

INSTANTIATE_TEST_SUITE_P(RecordsOf8And10Values, DriverText, ::testing::Values(8, 10));

// Finer traces than the web's 1000 points a side keep their whole outline:
// every second point of 2000 lies on the 1000 steps.
TEST(NormalizeOmaTest, TraceOfMorePointsThanTheWebTakesKeepsItsWholeOutline) {
    const auto right = test::RadiiOf(2000, Lopsided);
    const auto left = test::RadiiOf(2000, Oval);
    // 2000 input points: output point k is at the same angle as input point 2k, so it must equal
    // that point exactly, with no interpolation.
    const auto records = LinesStarting(CrLines(UnscrambleHex(NormalizeOma(test::DriverOmaText(right, left)))), "R=");
    ASSERT_EQ(records.size(), 2u);
    const auto everySecond = [](const std::vector<int>& radii) {
        std::vector<int> kept;
        for (std::size_t i = 0; i < radii.size(); i += 2) kept.push_back(radii[i]);
        return kept;
    };
    EXPECT_EQ(Decoded(records[0]), everySecond(right));
    EXPECT_EQ(Decoded(records[1]), everySecond(left));
}

TEST(NormalizeOmaTest, BinaryTextOfThousandPointsPassesThroughUnchanged) {
    const std::string once = NormalizeOma(test::DriverOmaText(test::RadiiOf(1000, Lopsided), test::RadiiOf(1000, Oval)));
    const std::string binary = UnscrambleHex(once);
    // Normalizing the unscrambled output again gives the same hex, so NormalizeOma is stable on
    // its own binary result.
    EXPECT_EQ(NormalizeOma(binary), once);
    std::string withLf;
    for (char c : binary) {
        withLf += c;
        if (c == '\r') withLf += '\n';
    }
    // Text with CRLF line ends gives the same result as text with bare CR.
    EXPECT_EQ(NormalizeOma(withLf), once);
    // Unknown formats pass through as well, without their LF.
    EXPECT_EQ(NormalizeOma("TRCFMT=4;400;E;R;F\r\nR=xyz\r\n"), ScrambleHex("TRCFMT=4;400;E;R;F\rR=xyz\r"));
    EXPECT_EQ(NormalizeOma("REQ=FIL\r\nDBL=18\r\n"), ScrambleHex("REQ=FIL\rDBL=18\r"));
    // A trace with zero announced points gives an empty string.
    EXPECT_EQ(NormalizeOma("TRCFMT=1;0;E;R;F\r\nR=2500\r\n"), "");
}

TEST(NormalizeOmaTest, RightOnlyTraceGainsItsMirrorImageAsLeftSide) {
    const auto right = test::RadiiOf(360, Lopsided);
    // The right side only, with 360 points and no left radii.
    const std::string hex = NormalizeOma(test::DriverOmaText(right, {}));
    const auto lines = CrLines(UnscrambleHex(hex));
    EXPECT_EQ(LinesStarting(lines, "TRCFMT="), (std::vector<std::string>{"TRCFMT=3;1000;E;R;F", "TRCFMT=3;1000;E;L;F"}));
    const auto records = LinesStarting(lines, "R=");
    ASSERT_EQ(records.size(), 2u);
    const auto r = Decoded(records[0]);
    const auto l = Decoded(records[1]);
    ASSERT_EQ(r.size(), 1000u);
    ASSERT_EQ(l.size(), 1000u);
    // Left point k must be the right point at 180 - 0.36·k degrees, which is index (1500 - k) %
    // 1000.
    for (int k = 0; k < 1000; ++k) EXPECT_EQ(l[k], r[(1500 - k) % 1000]) << k;  // angle 180 - a

    std::vector<PolarPoint> shapeR(1201), shapeL(1201);
    ParseOmaShape(hex, shapeR, shapeL);
    for (int k = 0; k < 1000; ++k) {
        // After parsing, the mirror agrees within 0.011 mm. Lopsided is matched within 0.05 mm,
        // because 360 points are resampled to 1000.
        EXPECT_NEAR(shapeL[k].radius, shapeR[(1500 - k) % 1000].radius, 0.011) << k;
        EXPECT_NEAR(shapeR[k].radius, Lopsided(0.36 * k), 0.05) << k;
    }
}

TEST(NormalizeOmaTest, RadiusWithLowByteCrIsWrittenOneHundredthLarger) {
    // 0x090D is 2317, or 23.17 mm, and its low byte is 0x0D, the CR byte.
    const std::vector<int> radii(400, 0x090D);
    const auto lines = CrLines(UnscrambleHex(NormalizeOma(test::DriverOmaText(radii, radii))));
    const auto records = LinesStarting(lines, "R=");
    ASSERT_EQ(records.size(), 2u);
    for (const std::string& record : records) {
        EXPECT_EQ(record.find('\n'), std::string::npos);
        const auto values = Decoded(record);
        ASSERT_EQ(values.size(), 1000u);
        // Only the first value, written as a full two-byte radius, is moved up to 0x090E (23.18
        // mm). The following zero steps keep 0x090D, so the bump does not carry forward.
        EXPECT_EQ(values[0], 0x090E);
        EXPECT_EQ(values[1], 0x090D);
        EXPECT_EQ(values[999], 0x090D);
    }
}

TEST(NormalizeOmaTest, OtherFormatsAndUnequalAngles) {
    // Format 2 (two-byte radii), fewer than 1000 points, right side only.
    std::string f2 = "REQ=FIL\r\nTRCFMT=2;4;E;R;F\r\nR=";
    // Four two-byte radii at equal angles, which land at output indices 0, 250, 500 and 750.
    for (int r : {2000, 2500, 3000, 2500}) f2 += EncodeBinaryValue(r, false, 2);
    f2 += "\r\n";
    auto records = LinesStarting(CrLines(UnscrambleHex(NormalizeOma(f2))), "R=");
    ASSERT_EQ(records.size(), 2u);
    auto values = Decoded(records[0]);
    EXPECT_EQ(values[0], 2000);
    EXPECT_EQ(values[250], 2500);
    EXPECT_EQ(values[500], 3000);
    // Index 125 is 45 degrees, halfway between 2000 at 0 degrees and 2500 at 90 degrees, so linear
    // interpolation gives 2250.
    EXPECT_EQ(values[125], 2250);
    // Format 1 with angles in 1/100 degree (U): the recorded angles count.
    const std::string f1u = "TRCFMT=1;4;U;R;F\r\nR=2000;3000;2000;3000\r\nA=0;4500;18000;27000\r\n";
    // The angles 0, 45, 180 and 270 degrees are uneven. The value 3000 recorded at 45 degrees must
    // land on index 125, not on index 250 as equal spacing would give.
    records = LinesStarting(CrLines(UnscrambleHex(NormalizeOma(f1u))), "R=");
    ASSERT_EQ(records.size(), 2u);
    values = Decoded(records[0]);
    EXPECT_EQ(values[125], 3000);  // 45 degrees
    EXPECT_EQ(values[750], 3000);  // 270 degrees
    // Lines other than TRCFMT and R= stay, the angle records too.
    EXPECT_EQ(LinesStarting(CrLines(UnscrambleHex(NormalizeOma(f1u))), "A="), std::vector<std::string>{"A=0;4500;18000;27000"});
}

TEST(NormalizeOmaTest, ShortSideAndFormatFiveCountingDownFrom270Degrees) {
    // Fewer values than TRCFMT announces: the side ends with its values, no zero radii follow.
    auto values =
        Decoded(LinesStarting(CrLines(UnscrambleHex(NormalizeOma("TRCFMT=1;8;E;R;F\r\nR=2000;2000;2000;2000\r\n"))), "R=").at(0));
    // Only 4 of the 8 announced values are present. Every output radius is still 2000, so no zero
    // radii are mixed in.
    EXPECT_EQ(values, std::vector<int>(1000, 2000));
    // Format 5: 1/1000 mm, the points at 270, 180, 90 and 0 degrees.
    values = Decoded(
        LinesStarting(CrLines(UnscrambleHex(NormalizeOma("TRCFMT=5;4;E;R;F\r\nR=20000;30000;20000;30000\r\n"))), "R=").at(0));
    // Format 5 radii are in thousandths of a mm, so 20000 becomes 2000 hundredths.
    ASSERT_EQ(values.size(), 1000u);
    // The values run 270, 180, 90, 0 degrees, so 0 degrees (index 0) and 180 degrees (index 500)
    // get 3000, while 90 and 270 degrees (indices 250 and 750) get 2000. 45 degrees and 315
    // degrees (indices 125 and 875) fall halfway, at 2500.
    EXPECT_EQ(values[0], 3000);
    EXPECT_EQ(values[125], 2500);
    EXPECT_EQ(values[250], 2000);
    EXPECT_EQ(values[500], 3000);
    EXPECT_EQ(values[750], 2000);
    EXPECT_EQ(values[875], 2500);
}

TEST(BuildBinaryOmaTest, LayoutAndBox) {
    // A 25 mm circle given as 1000 points a side.
    const auto circle = test::ShapeOf(1000, [](double) { return 25.0; });
    const BinaryOma binary = BuildBinaryOma(circle, 1000, circle, 1000, 17.5);
    const auto lines = CrLines(binary.text);
    ASSERT_GE(lines.size(), 19u);
    const std::string zeros(250, '\0');
    const std::vector<std::string> head = {
        "\x1C"
        "ANS=001",
        "JOB=\"?\"", "STATUS=0", "TRCFMT=3;1000;E;R;F"};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), head);
    // lines[6] is the left record, which is taken as produced. Both Z records are 250 zero bytes,
    // and DBL is padded to a width of six.
    const std::vector<std::string> tail = {"TRCFMT=3;1000;E;L;F",
                                           lines[6],
                                           "ZFMT=3;250;E;R;F",
                                           "Z=" + zeros,
                                           "ZFMT=3;250;E;L;F",
                                           "Z=" + zeros,
                                           "DBL= 17.50",
                                           "ZTILT=0.00;0.00",
                                           "FCRV=0.00;0.00",
                                           "CIRC=0.00;0.00",
                                           "HBOX=50.00;50.00",
                                           "VBOX=50.00;50.00",
                                           "\x1E"
                                           "CRC=00000",
                                           "\x1D"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()), tail);
    EXPECT_EQ(Decoded(lines[4]), std::vector<int>(1000, 2500));
    EXPECT_NEAR(binary.box.a, 50, 1e-3);
    EXPECT_EQ(CrLines(BuildBinaryOma(circle, 1000, {}, 0, std::nullopt).text)[9], "DBL=0.00");
    // A side of empty slots (a tablet shape drawn for one eye) is not written.
    const BinaryOma oneSide = BuildBinaryOma(circle, 1000, std::vector<PolarPoint>(1000), 1000, std::nullopt);
    // All-zero points count as an empty side: only the right TRCFMT is written, and the box comes
    // from the right side alone.
    EXPECT_EQ(LinesStarting(CrLines(oneSide.text), "TRCFMT="), std::vector<std::string>{"TRCFMT=3;1000;E;R;F"});
    EXPECT_NEAR(oneSide.box.a, 50, 1e-3);
}

TEST(BuildBinaryOmaTest, LargeStepsAreCarriedOverAndRoundingDoesNotDrift) {
    // A 10 mm rise at 180 degrees. After the first radius, each value is stored as a signed
    // one-byte step.
    auto jump = test::ShapeOf(1000, [](double a) { return a < 180 ? 20.0 : 30.0; });
    auto values = Decoded(CrLines(BuildBinaryOma(jump, 1000, {}, 0, 0.0).text)[4]);
    ASSERT_EQ(values.size(), 1000u);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(values[i], 2000);
    // The rise of 1000 hundredths is spread over steps of at most 127. Seven steps bring 2000 to
    // 2889 at index 506, and index 507 reaches 3000 with a step of 111.
    for (int i = 500; i < 507; ++i) EXPECT_EQ(values[i] - values[i - 1], 127) << i;
    for (int i = 507; i < 1000; ++i) EXPECT_EQ(values[i], 3000) << i;
    // Falling back by 10 mm in one step and 0.13 mm (low byte 0x0D) at the start.
    jump = test::ShapeOf(1000, [](double a) { return a < 180 ? 23.17 : 13.17; });
    values = Decoded(CrLines(BuildBinaryOma(jump, 1000, {}, 0, 0.0).text)[4]);
    // The first radius, 2317, has the CR low byte and is written as 2318. Index 1 steps back to
    // 2317.
    EXPECT_EQ(values[0], 2318);
    EXPECT_EQ(values[1], 2317);
    // The fall of 10 mm goes in steps of at most 128, and from index 508 on the radius holds 1317.
    EXPECT_EQ(values[500], 2317 - 128);
    for (int i = 508; i < 1000; ++i) EXPECT_EQ(values[i], 1317) << i;

    // The radius grows 0.004 mm per point. Each stored value must be the rounding of its own
    // radius, so rounding errors in the steps never add up.
    const auto creeping = test::ShapeOf(1000, [](double a) { return 20 + 0.004 * (a / 0.36); });
    values = Decoded(CrLines(BuildBinaryOma(creeping, 1000, {}, 0, 0.0).text)[4]);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(values[i], std::nearbyint((20 + 0.004 * i) * 100)) << i;
}

TEST(ParseOmaShapeTest, ReadsSidesMeasuresAndTheFinalSingleByteStep) {
    auto right = test::ShapeOf(1000, [](double) { return 25.0; });
    // A step of -10 hundredths as the record's very last byte.
    right[999].radius = 24.9;  // the last step is a single byte at the very end
    std::string text = BuildBinaryOma(right, 1000, {}, 0, 0.0).text;
    // The tilt uses a decimal comma for the left value. FCRV gets a single value, which the test
    // expects to go to the right side only.
    text.replace(text.find("ZTILT=0.00;0.00"), 15, "ZTILT=4.5;-3,25");
    text.replace(text.find("FCRV=0.00;0.00"), 14, "FCRV=6");
    std::vector<PolarPoint> shapeR(1201), shapeL(1201);
    const ParsedOmaShape parsed = ParseOmaShape(ScrambleHex(text), shapeR, shapeL);
    EXPECT_DOUBLE_EQ(shapeR[999].radius, 24.9);
    EXPECT_DOUBLE_EQ(shapeR[998].radius, 25.0);
    // Left slot 501 sits at 180.36 degrees. Its mirror, 180 - 180.36 = -0.36, is the same as
    // 359.64 degrees, which is right index 999.
    EXPECT_DOUBLE_EQ(shapeL[501].radius, 24.9);  // mirrored: 180 - 359.64
    EXPECT_DOUBLE_EQ(parsed.ztiltR, 4.5);
    EXPECT_DOUBLE_EQ(parsed.ztiltL, -3.25);
    EXPECT_DOUBLE_EQ(parsed.fcrvR, 6);
    EXPECT_DOUBLE_EQ(parsed.fcrvL, 0);
    EXPECT_NEAR(parsed.box.a, 50, 0.001);
    // Slot 1000 holds the closing point at 360 degrees. From slot 1001 on, a radius of -1 marks
    // the slot empty.
    EXPECT_EQ(shapeR[1000].angle, 360);  // the closing point stays behind the 1000 points
    EXPECT_EQ(shapeR[1001].radius, -1);
}

TEST(ParseOmaShapeTest, FirstRadiusOutsideTenToHundredMillimetresIsIgnored) {
    const auto small = test::ShapeOf(1000, [](double) { return 5.0; });
    const auto oval = test::ShapeOf(1000, Oval);
    std::vector<PolarPoint> shapeR(1201), shapeL(1201);
    // A right side of 5 mm is dropped, so the right side becomes the mirror of the oval left side.
    ParseOmaShape(ScrambleHex(BuildBinaryOma(small, 1000, oval, 1000, 0.0).text), shapeR, shapeL);
    for (int k = 0; k < 1000; ++k) EXPECT_NEAR(shapeR[k].radius, shapeL[(1500 - k) % 1000].radius, 1e-9);
    // shapeR[0] mirrors left index 500, at 180 degrees, where Oval gives 22 + 4·cos(360°) = 26.
    EXPECT_NEAR(shapeR[0].radius, 26, 0.01);
    // With both first radii out of range, there is no side and the box is 0.
    const ParsedOmaShape nothing = ParseOmaShape(ScrambleHex(BuildBinaryOma(small, 1000, small, 1000, 0.0).text), shapeR, shapeL);
    EXPECT_FALSE(SidePresent(shapeR));
    EXPECT_FALSE(SidePresent(shapeL));
    EXPECT_EQ(nothing.box.a, 0);
}

TEST(RepairFirstRadiusTest, BothVariants) {
    const std::string r25 = EncodeBinaryValue(2500, false, 2);  // 25 mm
    // The continuation of a record split at its CR byte: an escaped step pair for 23.17 mm,
    // followed by one more step.
    const std::string cut = "\x1B\x89\x1B\x80";  // the rest of "CR ESC 0x89" (23.17 mm) and a step
    const struct {
        RepairVariant variant;
        std::string value, next, repaired;
    } cases[] = {
        {RepairVariant::A, r25, "X", r25},
        {RepairVariant::A, "", r25, r25},
        {RepairVariant::A, "", cut, "\r" + cut},
        {RepairVariant::A, EncodeBinaryValue(500, false, 2), "", ""},  // 5 mm
        {RepairVariant::A, EncodeBinaryValue(15000, false, 2), "", ""},  // 150 mm
        {RepairVariant::A, "", "", ""},
        {RepairVariant::B, r25, "X", r25},
        {RepairVariant::B, "", cut, "\r" + cut},
        {RepairVariant::B, EncodeBinaryValue(1200, false, 2), "", "\r\x1B" + EncodeBinaryValue(1200, false, 2)},
        {RepairVariant::B, "", "\xFF\xFF", "\r\xFF\xFF"},  // above 300 mm from the next line
        {RepairVariant::B, "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RepairFirstRadius(c.variant, c.value, c.next), c.repaired)
            << (c.variant == RepairVariant::A ? "A " : "B ") << HexEncode(c.value) << " / " << HexEncode(c.next);
    }
}

TEST(BinaryToAsciiOmaTest, LogTextOfBinaryOma) {
    const auto circle = test::ShapeOf(1000, [](double) { return 25.0; });
    // Builds the log text from a binary text with both sides as 25 mm circles and DBL 17.5.
    const auto lines = CrLines(BinaryToAsciiOma(BuildBinaryOma(circle, 1000, circle, 1000, 17.5).text, 17.5));
    const std::vector<std::string> head = {"REQ=FIL", "DEV=TRC", "JOB=?", "OMAV=3.07", "DO=B", "TRCFMT=1;1000;E;R;F"};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), head);
    // 100 records of ten a side, so 200 R= lines for the two sides.
    EXPECT_EQ(LinesStarting(lines, "R=").size(), 200u);
    EXPECT_EQ(lines[6], "R=2500;2500;2500;2500;2500;2500;2500;2500;2500;2500");
    EXPECT_EQ(LinesStarting(lines, "DBL="), std::vector<std::string>{"DBL= 17.50"});
    // The ANS, STATUS, ZFMT, Z and CRC lines do not appear in the log text.
    for (const char* dropped : {"Z=", "ZFMT=", "STATUS=", "CRC=", "ANS="}) EXPECT_TRUE(LinesStarting(lines, dropped).empty());

    // A short left record is filled up with its last value; DBL is appended.
    const std::string text = "ANS=001\rJOB=\"?\"\rTRCFMT=3;25;E;L;F\rR=" + EncodeBinaryValue(2500, false, 2) +
                             EncodeBinaryValue(1, true, 1) + EncodeBinaryValue(-2, true, 1) + "\r";
    // 25 points are announced, but the record holds only 2500, a step of +1 and a step of -2. This
    // gives 2500, 2501 and 2499, and the rest is filled with 2499.
    const std::string ascii = BinaryToAsciiOma(text, 0);
    // DO=L follows from the text having only a left side. Lines end in CRLF, and DBL is padded to
    // a width of six.
    EXPECT_EQ(ascii,
              "REQ=FIL\r\nDEV=TRC\r\nJOB=?\r\nOMAV=3.07\r\nDO=L\r\nTRCFMT=1;25;E;L;F\r\n"
              "R=2500;2501;2499;2499;2499;2499;2499;2499;2499;2499\r\n"
              "R=2499;2499;2499;2499;2499;2499;2499;2499;2499;2499\r\n"
              "R=2499;2499;2499;2499;2499\r\nDBL=  0.00\r\n");
    // An absurd point count is not filled up without bound.
    const auto huge = test::ReadAsciiSides(BinaryToAsciiOma("TRCFMT=3;2000000000;E;R;F\rR=\xC4\x1B\x89\r", 0));
    // A point count of two billion yields only 4096 values.
    EXPECT_EQ(huge.right.size(), 4096u);
}

TEST(BuildWebOmaTest, TenRadiiARecordAndTheMeasures) {
    const auto circle = test::ShapeOf(1000, [](double) { return 25.0; });
    // The values go to ZTILT 2.50;-1.00, FCRV 4.00;4.25, HBOX and VBOX 50.00 and DBL 18.00, as the
    // tail below shows.
    const WebOmaMeasures m{2.5, -1, 4, 4.25, 50, 50, 18};
    const std::string text = BuildWebOmaText(circle, 1000, circle, 1000, m);
    EXPECT_EQ(BuildWebOma(circle, 1000, circle, 1000, m), HexEncode(text));
    const auto lines = CrLines(text);
    // 5 head lines, then per side a TRCFMT line and 100 R= lines, then 6 measure lines.
    ASSERT_EQ(lines.size(), 5u + 2 * 101 + 6);
    EXPECT_EQ(text.substr(0, 38), "REQ=FIL\r\nDEV=TRC\r\nJOB=?\r\nOMAV=3.07\r\nDO");
    const auto sides = test::ReadAsciiSides(text);
    EXPECT_EQ(sides.recordsR, 100);
    EXPECT_EQ(sides.recordsL, 100);
    EXPECT_EQ(sides.right, std::vector<int>(1000, 2500));
    // The perimeter of the closed outline: 1000 chords of the circle.
    const std::string circ = FormatFixed(2000 * 25 * std::sin(std::numbers::pi / 1000), 5, 2);
    const std::vector<std::string> tail = {"DBL=18.00",        "ZTILT=2.50;-1.00", "FCRV=4.00;4.25", "CIRC=" + circ + ";" + circ,
                                           "HBOX=50.00;50.00", "VBOX=50.00;50.00"};
    EXPECT_EQ(std::vector<std::string>(lines.end() - 6, lines.end()), tail);
    EXPECT_EQ(circ, "157.08");

    const auto part = test::ShapeOf(360, [](double) { return 20.0; });
    const std::vector<PolarPoint> absent(1000);
    // A 360-point right side with an empty left side.
    const auto rightOnly = CrLines(BuildWebOmaText(part, 360, absent, 1000, m));
    // Only the right TRCFMT is written, with 36 records of ten.
    EXPECT_EQ(LinesStarting(rightOnly, "R=").size(), 36u);
    EXPECT_EQ(LinesStarting(rightOnly, "TRCFMT="), std::vector<std::string>{"TRCFMT=1;360;E;R;F"});
    const std::string circLine = LinesStarting(rightOnly, "CIRC=").at(0);
    // The left perimeter is written as 0.00.
    EXPECT_EQ(circLine.substr(circLine.find(';')), ";0.00");
}

TEST(ParseNidekHexTest, FirstRadiusThenSignedSteps) {
    std::vector<PolarPoint> points(10);
    // 09C4 is the first radius, 2500. The bytes 01, FF and 80 are signed steps of +1, -1 and -128,
    // giving 25.00, 25.01, 25.00 and 23.72 mm.
    EXPECT_EQ(ParseNidekHex("09C401FF80", points), 4);
    const double radii[] = {25.00, 25.01, 25.00, 23.72};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(points[i].radius, radii[i], 1e-9);
        // The 4 points share 360 degrees, so they are 90 degrees apart.
        EXPECT_DOUBLE_EQ(points[i].angle, 90.0 * i);
    }
    // The slot after the last point gets the radius -1.
    EXPECT_EQ(points[4].radius, -1);
    std::vector<PolarPoint> two(2);
    EXPECT_EQ(ParseNidekHex("09C401FF8", two), 3);  // an odd digit is no step; the span bounds the writes
    // Empty input still counts 1 point and writes a radius of 0.
    EXPECT_EQ(ParseNidekHex("", two), 1);
    EXPECT_EQ(two[0].radius, 0);
    // 9000 hex digits give a count of only 2049.
    EXPECT_EQ(ParseNidekHex(std::string(9000, 'F'), points), 2049);
}

}  // namespace
}  // namespace lumetra
