// Nidek record decoding on small hand-made records, serial and LAN rules.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "devices/nidek/nidek_record.h"

namespace ondex::devices {
namespace {

// A record with a constant first radius and the given differences.
struct Rec {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(2072, 0);
    bool be;
    explicit Rec(bool bigEndian) : be(bigEndian) {}
    Rec& Word(int at, int v) {
        bytes[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(be ? v >> 8 : v & 0xFF);
        bytes[static_cast<std::size_t>(at + 1)] = static_cast<std::uint8_t>(be ? v & 0xFF : v >> 8);
        return *this;
    }
    Rec& Byte(int at, int v) {
        bytes[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(v);
        return *this;
    }
    std::unique_ptr<ShapeRecord> Decode(const NidekRecordRules& rules, int length = 2072) const {
        auto s = std::make_unique<ShapeRecord>();
        DecodeNidekRecord(RecordView(bytes.data(), length), rules, 10, *s);
        return s;
    }
};

TEST(NidekRecord, SerialRadiiStartAtTheWordAndMirrorIntoTheLeftSide) {
    Rec r(true);
    r.Byte(0, 'F').Word(6, 2000).Byte(8, 5).Byte(9, 0xFB).Byte(1007, 99);  // 1007 is not a difference here
    r.Word(1012, 15000).Word(1014, 16500);
    auto s = r.Decode(kNidekSerialRules);
    EXPECT_EQ(s->radiusCount, 1000);
    EXPECT_EQ(s->radiusR[0], 2000);
    EXPECT_EQ(s->radiusR[1], 2005);
    EXPECT_EQ(s->radiusR[2], 2000);
    EXPECT_EQ(s->radiusR[999], 2000);
    // Left: mirrored and scaled by the circumference ratio 1.1, fraction dropped.
    EXPECT_EQ(s->radiusL[500], 2200);
    EXPECT_EQ(s->radiusL[499], 2205);
    EXPECT_EQ(s->sides, 3);
    EXPECT_FLOAT_EQ(s->circR, 150.0f);
    EXPECT_FLOAT_EQ(s->circL, 165.0f);
    EXPECT_NEAR(s->hboxL, s->hboxR * 1.1f, 1e-3);
    EXPECT_EQ(s->traceKind, 0);
}

TEST(NidekRecord, LanRadiusZeroAlreadyIncludesTheFirstDifference) {
    Rec r(false);
    r.Byte(0, 'P').Word(6, 2000).Byte(8, 5).Byte(9, 0xFB).Byte(1007, 7);
    r.Word(1012, 40).Word(1014, 45000);  // 40 is not above 50: no scaling
    auto s = r.Decode(kNidekLanRules);
    EXPECT_EQ(s->radiusR[0], 2005);
    EXPECT_EQ(s->radiusR[1], 2000);
    EXPECT_EQ(s->radiusR[999], 2007);
    EXPECT_EQ(s->radiusL[500], 2005);
    EXPECT_EQ(s->radius128[0], 2000) << "the first-radius word, not radius 0";
    EXPECT_EQ(s->sides, 2);
    EXPECT_FLOAT_EQ(s->circR, 0.4f) << "the LAN decoding copies no circumference";
    EXPECT_EQ(s->traceKind, 1);
}

TEST(NidekRecord, ZeroCircumferencesGiveNoSidesAndAPlainMirror) {
    Rec r(true);
    r.Word(6, 2500).Byte(20, 10);
    auto s = r.Decode(kNidekSerialRules);
    EXPECT_EQ(s->sides, 0);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(s->radiusL[(500 - i + 1000) % 1000], s->radiusR[i]) << i;
    EXPECT_EQ(s->traceKind, 9);
}

TEST(NidekRecord, OneCircumferenceStandsInForTheOtherOnTheSerialLine) {
    Rec r(true);
    r.Word(6, 2500).Word(1012, 2500);
    auto s = r.Decode(kNidekSerialRules);
    EXPECT_EQ(s->sides, 1);
    EXPECT_FLOAT_EQ(s->circL, 25.0f);
}

TEST(NidekRecord, BridgeRules) {
    // A circle of radius 2500: box width 50.00 mm; frame distance 68.00 mm.
    struct Case {
        bool lan;
        char kind;
        int dblWord;
        float dbl;
    };
    const Case cases[] = {
        {false, 'F', 0, 18.0f},  // frame: distance minus box width
        {false, 'P', 0, 0.0f},  // a pattern never has one on the serial line
        {true, 'F', 1750, 17.5f},  // the LAN word wins
        {true, 'F', 50, 18.0f},  // below 1 mm: from the distance
        {true, 'P', 50, 0.5f},  // ... but only for frames
    };
    for (const Case& c : cases) {
        Rec r(!c.lan);
        r.Byte(0, c.kind).Word(6, 2500).Word(4, 6800).Word(1030, c.dblWord);
        if (!c.lan) r.Word(1030, 0);
        auto s = r.Decode(c.lan ? kNidekLanRules : kNidekSerialRules);
        EXPECT_NEAR(s->dbl, c.dbl, 0.02) << c.lan << c.kind << c.dblWord;
    }
    Rec wide(true);
    wide.Byte(0, 'F').Word(6, 2500).Word(4, 5050);  // distance barely above the box: below 1 mm
    EXPECT_EQ(wide.Decode(kNidekSerialRules)->dbl, 0.0f);
}

TEST(NidekRecord, MeasuresAndACutOffRecordReadAsZero) {
    Rec r(true);
    r.Byte(2, 55).Byte(3, 42).Word(6, 2000).Word(1012, 15000);
    auto s = r.Decode(kNidekSerialRules);
    EXPECT_FLOAT_EQ(s->ztiltR, 5.5f);
    EXPECT_FLOAT_EQ(s->ztiltL, 5.5f);
    EXPECT_FLOAT_EQ(s->fcrvR, 4.2f);
    auto cut = r.Decode(kNidekSerialRules, 500);  // the circumferences are missing
    EXPECT_EQ(cut->sides, 0);
    EXPECT_EQ(cut->radiusR[999], 2000);
}

}  // namespace
}  // namespace ondex::devices
