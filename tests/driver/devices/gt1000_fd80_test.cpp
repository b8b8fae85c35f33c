// GT1000 and FD80 records on hand-made bytes, and the GT1000's block error
// over a scripted tracer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "devices/gt1000/gt1000.h"
#include "core/registry.h"
#include "devices/fd80/fd80_record.h"
#include "devices/gt1000/gt1000_record.h"
#include "scripted_peer.h"

namespace ondex::devices {
namespace {

// Builds a zero-filled record of n bytes. Word stores the low byte first, so Word(at, 2000) puts
// 0xD0 at `at` and 0x07 at `at + 1`. Each setter returns the builder, so calls chain.
struct Bytes {
    std::vector<std::uint8_t> b;
    explicit Bytes(std::size_t n) : b(n, 0) {}
    Bytes& Word(int at, int v) {
        b[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(v & 0xFF);
        b[static_cast<std::size_t>(at + 1)] = static_cast<std::uint8_t>(v >> 8);
        return *this;
    }
    Bytes& Byte(int at, int v) {
        b[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(v);
        return *this;
    }
    RecordView View() const { return RecordView(b.data(), static_cast<int>(b.size())); }
};

TEST(Gt1000Record, CircleWithCurveAndBridge) {
    using namespace gt1000;
    // Both sides a circle of radius 2000 (the start radius holds it, every
    // step is 0); frame distance 120.00 + 300 calibration share, curve 4.00.
    Bytes r(kRecordSize);
    // Only offsets +2 and +3 of each number are set, one byte at a time with the high byte first;
    // the bytes below them stay zero.
    r.Byte(kKind, 'B').Byte(kNumberA + 2, 0x03).Byte(kNumberA + 3, 0xE8);  // A = 1000, big-endian
    r.Byte(kNumberB + 2, 0x07).Byte(kNumberB + 3, 0xD0);  // B = 2000
    // Both sides get the same four words, so every right-side expectation below also holds for the
    // left side, and the checks can sample either side.
    for (int start : {kRightStart, kLeftStart}) {
        r.Word(start, 2000).Word(start + kFrameDistance, 6150).Word(start + kCurve, 400).Word(start + kTilt, 250);
    }
    auto s = std::make_unique<ShapeRecord>();
    // The same ShapeRecord is decoded again after one byte changes, so the second decode has to
    // overwrite what the first one set.
    DecodeGt1000Record(r.View(), 41, *s);
    EXPECT_EQ(s->radiusCount, 1500);
    EXPECT_EQ(s->sides, 3);
    EXPECT_EQ(s->radiusR[0], 2000);
    EXPECT_EQ(s->radiusL[1499], 2000);
    // A 40.00 mm box is the diameter of the radius-2000 circle in hundredths: 2 × 2000 = 4000.
    EXPECT_NEAR(s->hboxR, 40.0, 0.01);
    EXPECT_NEAR(s->vboxL, 40.0, 0.01);
    // 12300 - 300 - 4000 = 8000 hundredths.
    EXPECT_NEAR(s->dbl, 80.0, 0.01);
    // The curve word 400 and the tilt word 250 are read in hundredths, giving 4.00 and 2.50.
    EXPECT_FLOAT_EQ(s->fcrvR, 4.0f);
    EXPECT_FLOAT_EQ(s->ztiltL, 2.5f);
    // The perimeter of the circle, 0.4 % larger for the curve.
    EXPECT_NEAR(s->circR, 2 * M_PI * 20 * 1.004, 0.01);

    // Only the kind byte changes. 'P' gives a bridge of 0 instead of 80.00, and trace kind 1.
    r.Byte(kKind, 'P');
    DecodeGt1000Record(r.View(), 41, *s);
    EXPECT_EQ(s->dbl, 0.0f);
    EXPECT_EQ(s->traceKind, 1);
}

TEST(Gt1000Record, RadiusZeroAlreadyHoldsTheFirstStep) {
    using namespace gt1000;
    Bytes r(kRecordSize);
    // A radius word of 2000 is followed by the signed step bytes 5 and 0xFE (−2). The expectations
    // show that step 0 is already added into radius 0 (2000 + 5 = 2005), and radius 1 is 2005 − 2
    // = 2003.
    r.Word(kRightStart, 2000).Byte(kRightStart + kDiffs, 5).Byte(kRightStart + kDiffs + 1, 0xFE);
    auto s = std::make_unique<ShapeRecord>();
    DecodeGt1000Record(r.View(), 41, *s);
    EXPECT_EQ(s->radiusR[0], 2005);
    EXPECT_EQ(s->radiusR[1], 2003);
    EXPECT_EQ(s->radius128[0], 2003) << "later points of the sector overwrite earlier ones";
    // The kind byte was left at zero, and the decoder reports that as trace kind 9.
    EXPECT_EQ(s->traceKind, 9);
}

TEST(Fd80Record, QuarterTurnReversedDirectionAndTilt) {
    using namespace fd80;
    Bytes r(kRecordSize);
    // Right points 0, 1, 2 ... rise by 1 each (start 1000).
    r.Word(kRightRadii, 1000);
    // Step j sits at offset 1 + j from the start word, just past the word's two bytes. Every step
    // is +1, so point j is 1000 + j.
    for (int j = 1; j < kPoints; ++j) r.Byte(kRightRadii + 1 + j, 1);
    // The left side gets only a start word, so all of its points stay 3000.
    r.Word(kLeftRadii, 3000);
    // Heights: +2.00 mm from point 100 to 300 on the right.
    r.Word(kRightHeights, 500).Byte(kRightHeights + 1 + 150, 100).Byte(kRightHeights + 1 + 250, 100);
    // The box width word 2000 is 20.00 mm. The circumference word 5000, the bridge word 1850 and
    // kind byte 1 drive the circR, dbl and traceKind checks.
    r.Word(kBoxWidthR, 2000).Word(kBoxHeightR, 1500).Word(kDbl, 1850).Word(kCircR, 5000).Byte(kKind, 1);
    auto s = std::make_unique<ShapeRecord>();
    DecodeFd80Record(r.View(), 90, *s);
    EXPECT_EQ(s->radiusCount, 400);
    // radiusR[i] holds point (100 − i) mod 400. Index 0 is point 100, and index 101 wraps round to
    // point 399.
    EXPECT_EQ(s->radiusR[0], 1100);  // point 100
    EXPECT_EQ(s->radiusR[1], 1099);  // point 99: the other way round
    EXPECT_EQ(s->radiusR[101], 1399);  // point 399
    EXPECT_EQ(s->radiusL[7], 3000);
    EXPECT_EQ(s->radius128[0], 1100);
    EXPECT_FLOAT_EQ(s->dbl, 18.5f);
    // The word 5000 becomes 50.00 times pi, about 157.08.
    EXPECT_NEAR(s->circR, 50 * 3.1415926538, 1e-3);
    EXPECT_EQ(s->sides, 3);
    EXPECT_EQ(s->traceKind, 1);
    // The expected tilt is the angle of a 2.00 mm rise over the 20.00 mm box width: atan(0.1) ≈
    // 5.71 degrees.
    EXPECT_NEAR(s->ztiltR, std::atan2(2.0, 20.0) * 180 / M_PI, 1e-4);

    // Zeroing only the circumference word makes the same record report no sides.
    r.Word(kCircR, 0);
    DecodeFd80Record(r.View(), 90, *s);
    EXPECT_EQ(s->sides, 0);
}

TEST(Gt1000Dialogue, AShortEyeBlockIsLeftToTheTraceThread) {
    auto peer = std::make_shared<test::ScriptedPeer>();
    test::PeerScope scope(peer);
    test::EventLog log;
    // The answers are handed out in this order: an ACK byte, 512 bytes, "BT", 19 bytes, then an
    // STX, 1000 bytes and silence.
    peer->Send("\x06").Send(std::string(512, 'i')).Send("BT").Send(std::string(19, 's'));
    peer->Send("\x02").Send(std::string(1000, 'r')).Silence();
    auto driver = Make<GT1000>();
    driver->window = &log;
    driver->SetParams(3, 9600, 8, 0, 0, 0, 0, 0);
    try {
        // Unlike the −31 and −30 in the next test, this failure leaves Trace as a thrown
        // DriverError carrying a numeric code, not as a return value.
        driver->Trace();
        ADD_FAILURE() << "no error raised";
    } catch (const DriverError& e) {
        EXPECT_EQ(e.source, DriverError::Source::Code);
        EXPECT_EQ(e.code, -37);
    }
    // The driver wrote exactly the four bytes C, I, T and S.
    EXPECT_EQ(peer->written, "CITS");
    // The last timeout set on the link is 1800 tenths, which is 180 s.
    EXPECT_EQ(peer->timeoutTenths, 1800);
    EXPECT_EQ(log.Codes().back(), 35);
    EXPECT_FALSE(driver->dataValid);
}

TEST(Gt1000Dialogue, AShortInfoAnswerAndThreeRefusedClears) {
    {
        auto peer = std::make_shared<test::ScriptedPeer>();
        test::PeerScope scope(peer);
        test::EventLog log;
        // Only an ACK and 100 bytes arrive before silence, fewer than the 512 sent in the first
        // test. Trace returns −31 and logs it.
        peer->Send("\x06").Send(std::string(100, 'i')).Silence();
        auto driver = Make<GT1000>();
        driver->window = &log;
        driver->SetParams(3, 9600, 8, 0, 0, 0, 0, 0);
        EXPECT_EQ(driver->Trace(), -31);
        EXPECT_TRUE(log.Has(-31, "Missing expected data -31"));
    }
    // The inner block has ended, so its PeerScope is gone before this second peer is installed.
    auto peer = std::make_shared<test::ScriptedPeer>();
    test::PeerScope scope(peer);
    test::EventLog log;
    // The three C bytes the driver writes are met by a NAK, by nothing, and by a stray 'x'. After
    // the third one, Trace returns −30.
    peer->Send("\x15").Silence().Send("x");
    auto driver = Make<GT1000>();
    driver->window = &log;
    driver->SetParams(3, 9600, 8, 0, 0, 0, 0, 0);
    EXPECT_EQ(driver->Trace(), -30);
    EXPECT_EQ(peer->written, "CCC");
}

}  // namespace
}  // namespace ondex::devices
