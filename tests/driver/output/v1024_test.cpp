/*
 * Checks the 1024-point output text: 2048 five-character "%04d;" radius fields, the right block
 * then the left, followed by a 59-character trailer, 10299 characters in all. `Build1024` runs a
 * `V1024` builder on a shape and returns its buffer as text, and `Field` and `Four` locate and
 * format single fields. The cases cover the raised events, resampling 512 points to 1024, building
 * a missing side as the mirror of the other, cutting values to four digits, and the scaled trailer
 * measures.
 */
#include "output/v1024.h"

#include <gtest/gtest.h>

#include <string>

#include "shapes.h"

namespace ondex::test {
namespace {

std::string Build1024(const ShapeRecord& s, RecordingSink& sink) {
    V1024 b(sink);
    b.LoadShape(s);
    // `EXPECT` rather than `ASSERT`, so a failed build still returns its text for the field
    // checks.
    EXPECT_EQ(b.Build(), 0);
    return std::string(reinterpret_cast<const char*>(b.buf.get()), static_cast<std::size_t>(b.len));
}

// Radius field d of the right (0) or left (1) block.
std::string Field(const std::string& text, int side, int d) { return text.substr((side * 1024 + d) * 5, 5); }

// Zero-padded to four digits plus ';', matching one field; 5 gives "0005;".
std::string Four(int v) {
    char f[16];
    std::snprintf(f, sizeof f, "%04d;", v);
    return f;
}

TEST(V1024, EventsAndFixedLayout) {
    RecordingSink sink;
    auto s = Ellipse(400, 2600, 2000);
    std::string text = Build1024(*s, sink);
    ASSERT_EQ(text.size(), 10299u);
    // Every field ends at its fifth character, so the layout holds whatever the radii are.
    for (int f = 0; f < 2048; ++f) ASSERT_EQ(text[f * 5 + 4], ';') << f;
    ASSERT_EQ(sink.fired.size(), 2u);
    EXPECT_EQ(sink.fired[0], std::make_pair(50, std::string("Create virtual 1024 tracer ...")));
    EXPECT_EQ(sink.fired[1], std::make_pair(51, std::string("Building 1024 data...")));
    EXPECT_TRUE(sink.posted.empty());
}

// Per case: the stored outline and the fields expected at some positions.
TEST(V1024, SamplingMirroringAndWidth) {
    struct Expect {
        int side, d, value;
    };
    struct Case {
        const char* name;
        int n;
        int sides;
        int (*right)(int i);
        int (*left)(int i);
        std::vector<Expect> fields;
    };
    auto ramp = [](int i) { return 3000 + 3 * i; };
    auto rampL = [](int i) { return 2000 + i; };
    const Case cases[] = {
        {"1024 points are the stored radii",
         1024,
         3,
         ramp,
         rampL,
         {{0, 0, 3000}, {0, 1, 3003}, {0, 1023, 3000 + 3 * 1023}, {1, 0, 2000}, {1, 700, 2700}}},
        {"512 points: odd positions are rounded means, 1023 closes the outline",
         512,
         3,
         ramp,
         rampL,
         {{0, 0, 3000}, {0, 2, 3003}, {0, 1, 3002}, {0, 3, 3005}, {0, 1023, 3767}, {1, 1, 2001}, {1, 1023, 2256}}},
        {"right only: the left block reads the right one from 512 backwards",
         1024,
         1,
         ramp,
         rampL,
         {{1, 0, 3000 + 3 * 512},
          {1, 1, 3000 + 3 * 511},
          {1, 512, 3000},
          {1, 513, 3000 + 3 * 1023},
          {1, 1023, 3000 + 3 * 513},
          {0, 5, 3015}}},
        {"left only: the right block is the mirrored left",
         1024,
         2,
         ramp,
         rampL,
         {{0, 0, 2512}, {0, 512, 2000}, {0, 1023, 2513}, {1, 5, 2005}}},
        {"no side: zeros", 1024, 0, ramp, rampL, {{0, 0, 0}, {0, 1023, 0}, {1, 0, 0}, {1, 1023, 0}}},
        {"a radius of 100 mm keeps its first four digits",
         1024,
         1,
         [](int) { return 10000; },
         rampL,
         {{0, 0, 1000}, {1, 300, 1000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = NewShape();
        s->radiusCount = c.n;
        s->sides = c.sides;
        for (int i = 0; i < c.n; ++i) {
            s->radiusR[i] = c.right(i);
            s->radiusL[i] = c.left(i);
        }
        RecordingSink sink;
        std::string text = Build1024(*s, sink);
        ASSERT_EQ(text.size(), 10299u);
        for (const Expect& e : c.fields) EXPECT_EQ(Field(text, e.side, e.d), Four(e.value)) << e.side << "/" << e.d;
        if (c.sides == 0) {
            std::string zeros;
            for (int f = 0; f < 2048; ++f) zeros += "0000;";
            EXPECT_EQ(text.substr(0, 10240), zeros);
        }
    }
}

TEST(V1024, MirroredBlockIsTheOtherSideReadBackwards) {
    RecordingSink sink;
    auto s = Ellipse(360, 2600, 1900, 1);
    for (int i = 0; i < 360; ++i) s->radiusR[i] += i;  // no symmetry to hide a wrong direction
    std::string text = Build1024(*s, sink);
    // The mirror index (512 - d + 1024) % 1024 holds for each d, and here it also holds when
    // resampling from 360 points.
    for (int d = 0; d < 1024; ++d) ASSERT_EQ(Field(text, 1, d), Field(text, 0, (512 - d + 1024) % 1024)) << d;
}

TEST(V1024, Trailer) {
    RecordingSink sink;
    auto s = Circle(1024, 2500);
    s->traceKind = 1;
    s->ztiltR = 2.0f;
    s->ztiltL = 3.25f;
    s->fcrvR = 4.5f;
    s->fcrvL = 0.0f;
    s->hboxR = 52.3f;
    s->hboxL = 1000.0f;  // 10000 keeps "1000"
    s->vboxR = 40.0f;
    s->vboxL = 0.04f;
    s->dbl = 18.25f;
    s->circR = 150.004f;
    s->circL = 1.234f;
    std::string text = Build1024(*s, sink);
    // The trailer starts with P for trace kind 1. Four-digit fields hold tenths: 2.0 gives 0020,
    // 52.3 gives 0523, 18.25 gives 0182 and 0.04 gives 0000. The two circumference fields hold
    // hundredths in five digits: 150.004 gives 15000.
    EXPECT_EQ(text.substr(10240), "P;0020;0032;0045;0000;0523;1000;0400;0000;0182;15000;00123;");

    s->traceKind = 0;
    // Trace kind 0 gives F.
    EXPECT_EQ(Build1024(*s, sink).substr(10240, 2), "F;");
}

}  // namespace
}  // namespace ondex::test
