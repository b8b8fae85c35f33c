// Turning a parsed OMA job into the shape record.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "oma/oma_drivers.h"
#include "oma/tracer_oma.h"
#include "support/test_paths.h"

namespace ondex {
namespace {

// A finished job: the given messages parsed as if they had been received.
template <typename Driver>
struct Job {
    // Members are initialised before this body runs, so `*shape` is already a fresh record. Every
    // message is parsed in order first. `dataValid` and `tracerType` are set only afterwards, just
    // before `GetShape`, and the tests read them back from the record, as with the 53 checked in
    // `MissingLeftSideIsTheMirrorOfTheRight`.
    explicit Job(const std::vector<std::string>& messages, bool valid = true) {
        for (const std::string& m : messages) driver.parser.ParseMessage(m);
        driver.dataValid = valid;
        driver.tracerType = 53;
        rc = driver.GetShape(*shape);
    }
    Driver driver;
    std::unique_ptr<ShapeRecord> shape = std::make_unique<ShapeRecord>();
    int rc = 0;
};

// A `TracerOMA` whose `Trace` does nothing and returns 0, so these tests reach only the base
// class's `GetShape`.
class PlainOma final : public TracerOMA {
public:
    int Trace() override { return 0; }
};

// FS, records, GS: a message without a CRC record.
std::string Framed(const std::string& records) { return "\x1c" + records + "\x1d"; }

// ASCII radius record values r(i) for i = 0 .. n-1.
template <typename F>
std::string Values(int n, F r) {
    std::string out;
    // The first value gets no separator: n = 3 with r(i) = 2000 + i gives "2000;2001;2002".
    for (int i = 0; i < n; ++i) out += (i ? ";" : "") + std::to_string(r(i));
    return out;
}

TEST(OmaShape, RefusedWithoutValidDataAnswer) {
    const std::string data = Framed("ANS=TRC\r\nTRCFMT=1;2;E;R\r\nR=5;6\r\n");
    const std::string ini = Framed("ANS=INI\r\n");
    // `GetShape` refuses data that is flagged invalid, and data followed by an `ANS=INI` message.
    // The plain type gives -99 both ways, `GENOMA` gives -92 and -93 for the two cases, and
    // `INDOOMA` gives -99.
    EXPECT_EQ(Job<PlainOma>({data}, false).rc, -99);
    EXPECT_EQ(Job<PlainOma>({data, ini}).rc, -99);
    EXPECT_EQ(Job<GENOMA>({data}, false).rc, -92);
    EXPECT_EQ(Job<GENOMA>({data, ini}).rc, -93);
    EXPECT_EQ(Job<INDOOMA>({data, ini}).rc, -99);
    // The same trace data, valid and with no `INI` answer after it, is accepted.
    EXPECT_EQ(Job<PlainOma>({data}).rc, 0);
}

TEST(OmaShape, MissingLeftSideIsTheMirrorOfTheRight) {
    const int n = 512;
    Job<PlainOma> job({Framed("ANS=TRC\r\nTRCFMT=1;512;E;B\r\nR=" + Values(n, [](int i) { return 2000 + i; }) + "\r\n")});
    const ShapeRecord& s = *job.shape;
    ASSERT_EQ(job.rc, 0);
    EXPECT_EQ(s.sides, 1);
    EXPECT_EQ(s.radiusCount, n);
    // The left index is (3n/2 - i) % n. For i = 0 that is 768 % 512 = 256 = n/2; for i = 256 it is
    // 512 % 512 = 0.
    EXPECT_EQ(s.radiusL[n / 2], s.radiusR[0]);
    for (int i = 0; i < n; ++i) ASSERT_EQ(s.radiusL[(3 * n / 2 - i) % n], s.radiusR[i]) << i;
    // The coarse table takes every n/128 = 4th right radius: entry 1 is radius 4 and entry 127 is
    // radius 508.
    EXPECT_EQ(s.radius128[0], s.radiusR[0]);
    EXPECT_EQ(s.radius128[1], s.radiusR[4]);
    EXPECT_EQ(s.radius128[127], s.radiusR[508]);
    EXPECT_EQ(s.tracerType, 53);
    // The format records here do not end in P; in `MissingRightSideIsMirroredFromTheLeft` they do,
    // and `traceKind` is 1.
    EXPECT_EQ(s.traceKind, 0);
}

TEST(OmaShape, MissingRightSideIsMirroredFromTheLeft) {
    const int n = 128;
    Job<PlainOma> job({Framed("ANS=TRC\r\nTRCFMT=1;128;E;L;P\r\nR=" + Values(n, [](int i) { return 3000 - i; }) +
                              "\r\nZFMT=1;128;E;L;P\r\nZ=" + Values(n, [](int i) { return i + 1; }) + "\r\n")});
    const ShapeRecord& s = *job.shape;
    ASSERT_EQ(job.rc, 0);
    EXPECT_EQ(s.sides, 2);
    EXPECT_EQ(s.radiusL[5], 2995);
    EXPECT_EQ(s.radiusR[64], 3000);
    // With n = 128 the mirror index is (192 - i) % 128. Left 5 lands at right 59 and left 0 lands
    // at right 64, hence 3000 at 64.
    EXPECT_EQ(s.radiusR[(192 - 5) % n], 2995);
    // The coarse table follows the mirrored left side.
    for (int k = 0; k < 128; ++k) EXPECT_EQ(s.radius128[k], s.radiusR[k]) << k;
    // Z values are i + 1, so index 7 holds 8.
    EXPECT_EQ(s.zL[7], 8);
    EXPECT_EQ(s.zR[7], 0) << "right heights stay empty";
    EXPECT_EQ(s.traceKind, 1);
}

TEST(OmaShape, BoxesDerivedFromTheOutlineWhenNotSent) {
    const int n = 360;
    auto circle = [](int) { return 2500; };
    // A circle of radius 2500 spans 5000 across, which the boxes report as 50. Box values of 0 are
    // derived from it, while the sent left VBOX of 41.5 is kept.
    Job<PlainOma> job({Framed("ANS=TRC\r\nHBOX=0;0\r\nVBOX=0;41.5\r\nTRCFMT=1;360;E;B\r\nR=" + Values(n, circle) + "\r\n")});
    const ShapeRecord& s = *job.shape;
    EXPECT_NEAR(s.hboxR, 50, 0.01);
    EXPECT_NEAR(s.hboxL, 50, 0.01);
    EXPECT_NEAR(s.vboxR, 50, 0.01);
    EXPECT_FLOAT_EQ(s.vboxL, 41.5f);

    // Without any radii the derived sizes are 0, and each side takes the other's.
    Job<PlainOma> fill({Framed("ANS=TRC\r\nHBOX=0;48\r\nVBOX=30;0\r\nCIRC=0;140\r\n")});
    EXPECT_FLOAT_EQ(fill.shape->hboxR, 48);
    EXPECT_FLOAT_EQ(fill.shape->vboxL, 30);
    EXPECT_FLOAT_EQ(fill.shape->circR, 140);
}

// 40 points at radius 2500: heights give the curve through (2500, z0),
// (-2500, z20) and (0, z30).
std::string CurveJob(int z0, int z20, int z30, const std::string& extra = "") {
    const int n = 40;
    // Point j lies at j × 9 degrees, so j = 0, 20 and 30 fall at 0, 180 and 270 degrees. Every
    // other height is 100, the same as z0 and z20 in the flat case.
    auto z = [&](int j) { return j == 0 ? z0 : j == 20 ? z20 : j == 30 ? z30 : 100; };
    return Framed("ANS=TRC\r\n" + extra + "TRCFMT=1;40;E;B\r\nR=" + Values(n, [](int) { return 2500; }) +
                  "\r\nZFMT=1;40;E;B\r\nZ=" + Values(n, z) + "\r\n");
}

TEST(OmaShape, FrameCurveAndTiltFromHeights) {
    // Circle through (2500, 0), (-2500, 0), (0, 500) has radius 6500.
    Job<PlainOma> curve({CurveJob(100, 100, 600)});
    // Relative to the base height 100, the points are 0, 0 and 500 high. The centre (0, c) solves
    // 2500² + c² = (500 - c)², giving c = -6000 and radius 6500, that is 65 mm. The expected curve
    // is 525 divided by that.
    EXPECT_NEAR(curve.shape->fcrvR, 525.0 / 65, 1e-4);
    EXPECT_NEAR(curve.shape->fcrvL, 525.0 / 65, 1e-4);
    EXPECT_FLOAT_EQ(curve.shape->ztiltR, 0);

    // 882 / 5000 is a tilt of about 10 degrees on the right; the mirrored
    // left side leans the other way, so it takes the right value.
    Job<PlainOma> tilt({CurveJob(982, 100, 600, "FCRV=5\r\n")});
    // The right and left ends differ by 982 - 100 = 882 across 5000, and atan(882 / 5000) ≈ 10.0°.
    // The sent FCRV is kept rather than derived.
    EXPECT_NEAR(tilt.shape->ztiltR, 10.0, 0.01);
    EXPECT_FLOAT_EQ(tilt.shape->ztiltL, tilt.shape->ztiltR);
    EXPECT_FLOAT_EQ(tilt.shape->fcrvR, 5);

    Job<PlainOma> steep({CurveJob(2987, 100, 600, "FCRV=5\r\n")});
    // 2987 - 100 = 2887, and 2887 / 5000 ≈ tan 30°.
    EXPECT_FLOAT_EQ(steep.shape->ztiltR, 0) << "30 degrees is no tilt";

    Job<PlainOma> sent({CurveJob(982, 100, 600, "ZTILT=2;3\r\nFCRV=4\r\n")});
    // Sent `ZTILT` values are kept as they are, per side.
    EXPECT_FLOAT_EQ(sent.shape->ztiltR, 2);
    EXPECT_FLOAT_EQ(sent.shape->ztiltL, 3);
}

TEST(OmaShape, FlatHeightsGiveNoCurve) {
    // `ZFMT` 2 with 80 bytes for 40 values gives two bytes per height; all zero means flat.
    std::string zeros(80, '\0');
    Job<PlainOma> job({Framed("ANS=TRC\r\nTRCFMT=1;40;E;B\r\nR=" + Values(40, [](int) { return 2500; }) +
                              "\r\nZFMT=2;40;E;B\r\nZ=" + zeros + "\r\n")});
    EXPECT_EQ(job.shape->zCount, 40);
    EXPECT_FLOAT_EQ(job.shape->fcrvR, 0);
    EXPECT_FLOAT_EQ(job.shape->fcrvL, 0);
    EXPECT_FLOAT_EQ(job.shape->ztiltR, 0);
}

TEST(OmaShape, DrillRecordsAndFrameTypeTravelAlong) {
    Job<PlainOma> job({Framed("ANS=TRC\r\nFTYP=3\r\nDRILLE=R;1;2\r\n")});
    // The `DRILLE` record travels on unchanged, line ending included.
    EXPECT_STREQ(job.shape->extraRecords, "DRILLE=R;1;2\r\n");
    EXPECT_EQ(job.shape->ftyp, 3);
    EXPECT_EQ(job.shape->traceKind, 9) << "no format record";

    std::string many;
    // 20 records of 68 characters each make 1360 characters of drill text.
    for (int i = 0; i < 20; ++i) many += "DRILL=" + std::string(60, 'x') + "\r\n";
    Job<PlainOma> big({Framed("ANS=TRC\r\n" + many)});
    EXPECT_EQ(big.driver.parser.drillText.size() >= 1024, true);
    // Once the collected drill text reaches at least 1024 characters, `extraRecords` stays empty.
    EXPECT_STREQ(big.shape->extraRecords, "");
}

TEST(OmaShape, GenericDriverCopiesWhatWasSent) {
    Job<GENOMA> job({Framed("ANS=TRC\r\nHBOX=0;0\r\nCIRC3D=151;152\r\nDRILL=1\r\nFTYP=2\r\nTRCFMT=1;40;E;R\r\nR=" +
                            Values(40, [](int) { return 2500; }) +
                            "\r\nZFMT=1;40;E;R\r\nZ=" + Values(40, [](int j) { return j == 30 ? 600 : 100; }) + "\r\n")});
    const ShapeRecord& s = *job.shape;
    ASSERT_EQ(job.rc, 0);
    // Although only R was sent, the generic driver reports sides 3. It also derives no curve from
    // the varying heights, copies `CIRC3D`, and passes on neither `DRILL` nor `FTYP`.
    EXPECT_EQ(s.sides, 3);
    EXPECT_FLOAT_EQ(s.fcrvR, 0);
    EXPECT_FLOAT_EQ(s.circ3dR, 151);
    EXPECT_FLOAT_EQ(s.circ3dL, 152);
    EXPECT_STREQ(s.extraRecords, "");
    EXPECT_EQ(s.ftyp, 0);
    EXPECT_EQ(s.radiusL[20], 2500) << "mirrored all the same";
    EXPECT_EQ(s.radius128[0], 2500);
}

// The generic types copy what the tracer sent, except a box it did not send
// (or sent as 0): that comes from the outline, as for the other types.
TEST(OmaShape, GenericTypesTakeAMissingBoxFromTheOutline) {
    const std::string circle = "TRCFMT=1;40;E;R\r\nR=" + Values(40, [](int) { return 2500; }) + "\r\n";
    struct Case {
        std::string box;
        float hboxR, hboxL, vboxR, vboxL;
    } cases[] = {
        {"", 50, 50, 50, 50},
        {"HBOX=0;0\r\nVBOX=0.00;0.00\r\n", 50, 50, 50, 50},
        {"HBOX=48.5;47\r\nVBOX=30;0\r\n", 48.5f, 47, 30, 50},
    };
    // Each case runs through `GENOMA` and `INDOOMA` alike. Boxes that are absent or 0 (even
    // written "0.00") come out as 50, from the radius-2500 circle; sent values are kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Job<GENOMA> generic({Framed("ANS=TRC\r\n" + c.box + circle)});
        Job<INDOOMA> indo({Framed("ANS=TRC\r\n" + c.box + circle)});
        for (const ShapeRecord* s : {generic.shape.get(), indo.shape.get()}) {
            EXPECT_NEAR(s->hboxR, c.hboxR, 1e-4);
            EXPECT_NEAR(s->hboxL, c.hboxL, 1e-4);
            EXPECT_NEAR(s->vboxR, c.vboxR, 1e-4);
            EXPECT_NEAR(s->vboxL, c.vboxL, 1e-4);
        }
    }
}

std::string ReadFixture(const std::string& name) {
    // Opened in binary so line endings stay as stored. A missing file yields an empty string,
    // which the check that follows catches.
    std::ifstream in(std::string(test_paths::kData) + "/oma-public/lens_protocol/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OmaShape, PublicFilesBoxSizesMatchTheirOwn) {
    for (const char* name : {"R360_3.oma", "STHKFMT.oma"}) {
        SCOPED_TRACE(name);
        const std::string file = ReadFixture(name);
        ASSERT_FALSE(file.empty());
        OMAParser own;
        // Parsing the untouched file gives its own box records as the reference values.
        own.ParseMessage(Framed(file));
        ASSERT_GT(own.hbox.right, 1);
        // Without its box records the sizes come from the radii alone.
        std::string stripped, line;
        std::istringstream lines(file);
        // `rfind(prefix, 0)` tests only the start of the line. `getline` leaves any '\r' on the
        // line, so appending '\n' keeps CRLF endings.
        while (std::getline(lines, line))
            if (line.rfind("HBOX=", 0) != 0 && line.rfind("VBOX=", 0) != 0) stripped += line + "\n";
        Job<PlainOma> job({Framed("ANS=TRC\n" + stripped)});
        ASSERT_EQ(job.rc, 0);
        EXPECT_EQ(job.shape->sides, 3);
        EXPECT_EQ(job.shape->radiusCount, 360);
        // The tolerance is just over 0.01, one step of a two-decimal box value.
        EXPECT_NEAR(job.shape->hboxR, own.hbox.right, 0.011);
        EXPECT_NEAR(job.shape->vboxR, own.vbox.right, 0.011);
        EXPECT_NEAR(job.shape->hboxL, own.hbox.left, 0.011);
        EXPECT_NEAR(job.shape->vboxL, own.vbox.left, 0.011);
        EXPECT_NEAR(job.shape->circR, own.circ.right, 1e-3);
        EXPECT_EQ(job.shape->traceKind, 0);
    }
}

}  // namespace
}  // namespace ondex
