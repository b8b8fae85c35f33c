// Weco record decoding on hand-made records, and the start of the Weco
// dialogue over a scripted tracer.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "core/registry.h"
#include "devices/weco/weco_trc.h"
#include "core/registry.h"
#include "devices/weco/weco_record.h"
#include "scripted_peer.h"

namespace ondex::devices::weco {
namespace {

// A record of '0' characters with the fields a test sets.
struct Rec {
    // The record is text, so an untouched field reads as '0' digits.
    std::string bytes = std::string(kRecordSize, '0');
    Rec& Text(int at, const std::string& t) {
        bytes.replace(static_cast<std::size_t>(at), t.size(), t);
        return *this;
    }
    // Writes v as four upper-case hex digits; for example, 0x2000 | 2048 becomes "2800".
    Rec& Word(int at, int v) {
        char t[8];
        std::snprintf(t, sizeof t, "%04X", v);
        return Text(at, t);
    }
    // Step i of a block sits at 2 × (i + i / 32), so one two-character slot is skipped after every
    // 32 steps. Step 32 lands at offset 66 and step 70 at offset 144.
    Rec& Step(int block, int i, int byte) {
        char t[4];
        std::snprintf(t, sizeof t, "%02X", byte);
        return Text(block + 2 * (i + i / 32), t);
    }
    // Hands all kRecordSize characters to the decoder as bytes, together with 50, the same value
    // the dialogue fixture sets as tracerType.
    std::unique_ptr<ShapeRecord> Decode() const {
        auto s = std::make_unique<ShapeRecord>();
        DecodeWecoRecord(RecordView(reinterpret_cast<const std::uint8_t*>(bytes.data()), kRecordSize), 50, *s);
        return s;
    }
};

TEST(WecoRecord, CodedNumbers) {
    struct Case {
        int b, c, a;
        bool extended;
        int value;
    };
    const Case cases[] = {{1, 2, 3, false, 0},
                          {0xA, 0, 0, true, 1560},
                          {8, 0xC, 5, true, 1345},
                          {8, 6, 0xB, true, 1285},
                          {0xF, 0xF, 0xF, true, 3095}};
    for (const Case& c : cases) {
        const Coded v = DecodeCoded(c.b, c.c, c.a);
        EXPECT_EQ(v.extended, c.extended) << c.b << c.c << c.a;
        // Only extended results have their value compared.
        if (c.extended) {
            EXPECT_EQ(v.value, c.value) << c.b << c.c << c.a;
        }
    }
    EXPECT_EQ(HexDigit('a'), 0) << "lower case is no hex digit here";
    EXPECT_EQ(HexDigit('F'), 15);
}

TEST(WecoRecord, StepScaleFollowsTheFlagByte) {
    // Flag bytes below 128 give 25/2048 mm per step, 128 to 191 give twice that, and 0xC0 and
    // above give four times. The checks sit on both sides of each boundary.
    EXPECT_DOUBLE_EQ(StepScale(0), 25.0 / 2048);
    EXPECT_DOUBLE_EQ(StepScale(127), 25.0 / 2048);
    EXPECT_DOUBLE_EQ(StepScale(128), 25.0 / 1024);
    EXPECT_DOUBLE_EQ(StepScale(191), 25.0 / 1024);
    EXPECT_DOUBLE_EQ(StepScale(0xC0), 25.0 / 512);
}

TEST(WecoRecord, OffsetFreeSamplesAreResampledThroughTheSamples) {
    // Flag 0x20: no offset; w = 2048 puts sample 0 at 25 mm. Step byte 0x80
    // is +128 steps, 0x81 is -127.
    Rec r;
    // Only the right control word and two steps are set. The left control stays "0000", so the
    // left eye counts as untraced.
    r.Word(kRightControl, 0x2000 | 2048).Step(kRightBlock, 0, 0x80).Step(kRightBlock, 1, 0x81);
    auto s = r.Decode();
    EXPECT_EQ(s->sides, 1);
    // Sample 0 lies at position 96 (direction 750 of 1000), sample 48 at 16 (125).
    EXPECT_EQ(s->radiusR[750], 2500);
    // In numbers, 25 − 1.5625 + 1.5503 = 24.9878 mm, which the test expects as 2498 hundredths.
    EXPECT_EQ(s->radiusR[125], 2498);  // 25 - 1.5625 + 1.5503 mm
    // The left eye was not traced: it is the right one mirrored.
    for (int k = 0; k < 1000; ++k) ASSERT_EQ(s->radiusL[(500 - k + 1000) % 1000], s->radiusR[k]) << k;
}

TEST(WecoRecord, TheRightFlagByteScalesBothEyes) {
    Rec r;
    // The right flag 0xE0 is at or above 0xC0, so both eyes use 25/512 mm per step, although the
    // left flag 0x20 alone would give 25/2048.
    r.Word(kRightControl, 0xE000 | 2048).Word(kLeftControl, 0x2000 | 2048);
    // Step 0 of each block is 0x10, which is 16 steps.
    for (int block : {kRightBlock, kLeftBlock}) r.Step(block, 0, 0x10);
    auto s = r.Decode();
    EXPECT_EQ(s->sides, 3);
    // 25 - 16 * 25/512 mm at sample 48 on both eyes.
    EXPECT_EQ(s->radiusR[125], 2421);
    // Index 375 is the mirror of 125 under (500 − k) mod 1000.
    EXPECT_EQ(s->radiusL[(500 - 125 + 1000) % 1000], 2421);
}

TEST(WecoRecord, TheMeasuringOffsetIsRemoved) {
    // Every sample at 80 mm from the centre, measured 55 mm off: a circle of 25 mm.
    Rec r;
    // Flag byte 0 keeps the measuring offset in. With no steps every sample is alike, so all 1000
    // radii and all 128 entries of radius128 come out near 2500.
    r.Word(kRightControl, 2048);  // (4096 - 2048) * 50 / 4096 = 25, + 55 = 80
    auto s = r.Decode();
    for (int k = 0; k < 1000; ++k) ASSERT_NEAR(s->radiusR[k], 2500, 1) << k;
    for (int k = 0; k < 128; ++k) ASSERT_NEAR(s->radius128[k], 2500, 1) << k;
}

TEST(WecoRecord, MeasuresKindAndBridge) {
    Rec r;
    // The bridge, box and circumference fields are decimal text, unlike the hex control words:
    // "0185" gives 18.5, "0523" gives 52.3 and "1500" gives 150.0.
    r.Word(kRightControl, 2048).Text(kOption, "7").Text(kDbl, "0185");
    r.Text(kRightBlock + kBoxWidth, "0523").Text(kRightBlock + kBoxHeight, "0381").Text(kRightBlock + kCircumference, "1500");
    // Curve field 1285 = 40 * 32 + 5: curve value 40 * 25/512 mm, tilt 5.
    r.Text(kRightBlock + kCurveHigh, "8").Text(kRightBlock + kCurveMid, "6").Text(kRightBlock + kCurveLow, "B");
    // Pattern marks 500 and 1500 make a frame.
    r.Text(kRightBlock + 271, "3").Text(kRightBlock + 273, "5").Text(kRightBlock + 275, "C");
    r.Text(kRightBlock + 272, "8").Text(kRightBlock + 274, "C").Text(kRightBlock + 269, "5");
    auto s = r.Decode();
    EXPECT_EQ(s->traceKind, 0);
    EXPECT_FLOAT_EQ(s->dbl, 18.5f);
    EXPECT_FLOAT_EQ(s->hboxR, 52.3f);
    EXPECT_FLOAT_EQ(s->vboxL, 38.1f) << "the left eye takes the right block";
    // This is 150.0 plus the curve share 40 × 25/512 ≈ 1.953 mm. With option "4" below, that share
    // disappears.
    EXPECT_NEAR(s->circR, 150.0 + 40 * 25.0 / 512, 1e-4);
    EXPECT_FLOAT_EQ(s->ztiltR, 5.0f);
    // All samples alike: no curvature term, so no frame curve.
    EXPECT_FLOAT_EQ(s->fcrvR, -1.0f);
    // Steps at samples 10 and 70 make the samples differ, which yields a curvature term and a
    // positive frame curve.
    r.Step(kRightBlock, 10, 0x20).Step(kRightBlock, 70, 0xE0);
    EXPECT_GT(r.Decode()->fcrvR, 0.0f);

    // Under option "4", tilt drops to 0, frame curve to −1, and the circumference loses the curve
    // share.
    r.Text(kOption, "4");  // neither field valid (bit 2 alone)
    s = r.Decode();
    EXPECT_FLOAT_EQ(s->ztiltR, 0.0f);
    EXPECT_FLOAT_EQ(s->fcrvR, -1.0f);
    EXPECT_FLOAT_EQ(s->circR, 150.0f);
    // Zeroing these three pattern-mark characters turns the record from kind 0 into kind 1.
    r.Text(kRightBlock + 271, "0").Text(kRightBlock + 273, "0").Text(kRightBlock + 275, "0");
    EXPECT_EQ(r.Decode()->traceKind, 1);
}

// Each Trace call builds a fresh driver. Members are built in declaration order, so peer exists
// before scope is made from it. They are destroyed in reverse, so the driver, which points at log,
// goes first.
class WecoDialogue : public ::testing::Test {
protected:
    int Trace() {
        driver = Make<WecoTrc>();
        driver->window = &log;
        driver->tracerType = 50;
        driver->SetParams(3, 9600, 8, 0, 0, 0, 0, 0);
        return driver->Trace();
    }
    std::shared_ptr<ondex::test::ScriptedPeer> peer = std::make_shared<ondex::test::ScriptedPeer>();
    ondex::test::PeerScope scope{peer};
    ondex::test::EventLog log;
    std::unique_ptr<TRACER> driver;
};

TEST_F(WecoDialogue, TenSilentWaitsThenMissingData) {
    // The logged codes 30 to 39 are the ten waits, with 39 being the tenth; −31 follows them.
    for (int i = 0; i < 10; ++i) peer->Silence();
    EXPECT_EQ(Trace(), -31);
    std::vector<int> expected = {5, 8, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, -31};
    EXPECT_EQ(log.Codes(), expected);
    EXPECT_TRUE(log.Has(39, "Waiting for start of transmision (10/10)."));
    EXPECT_TRUE(log.Has(-31, "Missing expected data -31"));
    // The last link timeout is 120 tenths, which is 12 s.
    EXPECT_EQ(peer->timeoutTenths, 120);
    EXPECT_EQ(peer->cancels, 1) << "the link is closed";
}

TEST_F(WecoDialogue, AWrongFirstByteEndsAtOnce) {
    // This answer has 925 characters and starts with 'X', not with the carriage return that the
    // accepted record in the next test starts with. Trace ends with −32 and writes nothing.
    peer->Send("X" + std::string(924, '0'));
    EXPECT_EQ(Trace(), -32);
    EXPECT_EQ(log.Codes().back(), -32);
    EXPECT_EQ(peer->written, "");
}

TEST_F(WecoDialogue, ErrorNumber26IsNoError) {
    // The record has 925 characters: CR, "WE2", then 921 '0's. Offset 907 holds the error number
    // "0026" and offset 157 holds "0800".
    std::string record = "\r" + std::string("WE2") + std::string(921, '0');
    record.replace(907, 4, "0026");
    record.replace(157, 4, "0800");
    peer->Send(record);
    EXPECT_EQ(Trace(), 0);
    // The only byte written is the ACK 0x06 that accepts the record.
    EXPECT_EQ(peer->written, "\x06");
    EXPECT_TRUE(log.Has(9, "Data successfully received."));
}

}  // namespace
}  // namespace ondex::devices::weco
