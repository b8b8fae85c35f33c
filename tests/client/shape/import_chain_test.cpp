/*
 * Checks the path from an OMA trace file to the imported shape. ImportOmaShape must give the box
 * size, the lens distance and a web text that carries both sides as ten-radius ASCII records,
 * together with a hex copy of that text. ImportOmaFile and ParseBinaryOma are tried on mirrored
 * and pass-through layouts. A small reader of format 1 files serves as the oracle for a directory
 * of public OMA files. The last tests compare ReadBackBinaryOma, which fills parsed sides straight
 * from point lists, with parsing the text that BuildBinaryOma writes, slot by slot, over fixed and
 * random outlines.
 */
#include "sources/oma_file.h"
#include "oma_test_texts.h"
#include "shape/file_tools.h"
#include "shape/hex_text.h"
#include "shape/numbers.h"
#include "shape/oma_shape.h"
#include "shape/text_tools.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// Reads the file in binary mode, so CR and LF reach the oracle exactly as they are stored.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ImportChain, CircleFromAnOmaFile) {
    ondex::test::ScopedTempDir dir;
    // 36 lines of ten radii give 360 equal-angle points of 2500 hundredths, a 25 mm circle, so the
    // box should be 50 by 50 mm.
    std::string file = "JOB=42\nTRCFMT=1;360;E;R;F\n";
    for (int line = 0; line < 36; ++line) file += "R=2500;2500;2500;2500;2500;2500;2500;2500;2500;2500\n";
    // The lens distance is written with a decimal comma, and the test expects it to be read as
    // 18.5.
    file += "DBL=18,5\n";
    dir.Write("circle.oma", file);
    ImportedShape shape;
    ASSERT_TRUE(ImportOmaShape(ReadTextFile("circle.oma"), shape));
    EXPECT_EQ(FormatFixed(shape.boxWidth, 4, 2), "50.00");
    EXPECT_EQ(FormatFixed(shape.boxHeight, 4, 2), "50.00");
    EXPECT_DOUBLE_EQ(shape.lensDistance, 18.5);
    EXPECT_EQ(shape.webOmaHex, HexEncode(shape.webOmaText));
    const auto sides = test::ReadAsciiSides(shape.webOmaText);
    // The 360 file points come back as 100 records of ten, 1000 points a side, and the missing
    // left side is filled in.
    EXPECT_EQ(sides.recordsR, 100);
    EXPECT_EQ(sides.recordsL, 100);
    EXPECT_EQ(sides.right, std::vector<int>(1000, 2500));
    EXPECT_EQ(sides.left, std::vector<int>(1000, 2500));
    const auto lines = test::CrLines(shape.webOmaText);
    // HBOX repeats one width for both sides and uses two decimals, and DBL is rewritten with two
    // decimals too.
    EXPECT_EQ(test::LinesStarting(lines, "HBOX="), std::vector<std::string>{"HBOX=50.00;50.00"});
    EXPECT_EQ(test::LinesStarting(lines, "DBL="), std::vector<std::string>{"DBL=18.50"});
}

TEST(ImportChain, FileImportOfOtherLayouts) {
    // Left side only: the right one is its mirror image.
    ImportedOma imported = ImportOmaFile("TRCFMT=1;4;E;L;F\r\nR=2000;3000;2500;3000\r\nDBL=17\r\n");
    // The left side is given at 4 equal angles (0, 90, 180 and 270 degrees). The right side is its
    // mirror: the right point at angle a is the left point at 180 - a.
    std::vector<PolarPoint> right(1201), left(1201);
    ParseBinaryOma(imported.binary, right, left);
    EXPECT_DOUBLE_EQ(left[0].radius, 20);
    // right[500] sits at 180 degrees and mirrors left[0], the first value 2000, so its radius is
    // 20 mm.
    EXPECT_DOUBLE_EQ(right[500].radius, 20);
    // right[0] sits at 0 degrees and mirrors the left point at 180 degrees, the third value 2500,
    // so its radius is 25 mm.
    EXPECT_DOUBLE_EQ(right[0].radius, 25);
    // The 20 mm and 25 mm points on the horizontal axis alone span 45 mm.
    EXPECT_GT(imported.box.a, 45);
    EXPECT_DOUBLE_EQ(imported.dbl, 17);
    // Binary formats other than 2 pass through.
    const std::string binary = "TRCFMT=3;2;E;R;F\r\nR=\xC4\x1B\x89\x1B\x80\r\nDBL=16\r\n";
    // A format 3 text comes back only with its LF removed. No box is computed for it, but DBL is
    // still read.
    imported = ImportOmaFile(binary);
    EXPECT_EQ(imported.binary, ReplaceAll(binary, "\n", ""));
    EXPECT_EQ(imported.box.a, 0);
    EXPECT_DOUBLE_EQ(imported.dbl, 16);
    // No radii, no shape.
    EXPECT_EQ(ImportOmaFile("TRCFMT=1;360;E;R;F\r\nDBL=16\r\n").binary, "");
    // With no R= lines at all, the binary is empty, as checked above. Empty input makes
    // ImportOmaShape fail.
    ImportedShape shape;
    EXPECT_FALSE(ImportOmaShape("", shape));
}

struct FileOracle {
    int format = 0;
    std::vector<int> right, left;
    double hbox = 0, vbox = 0;
};

// Reads a format 1 file directly: the reference for what the chain must give.
FileOracle ReadOracle(const std::string& text) {
    // The format, the radii of each side in hundredths of a millimetre, and the HBOX/VBOX values,
    // which stay 0 when the file has no such line.
    FileOracle o;
    // Stays null until a TRCFMT line appears, so any R= line before the first TRCFMT is ignored.
    std::vector<int>* side = nullptr;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("TRCFMT=", 0) == 0) {
            // std::stoi stops at the first ';', so only the format number is read.
            o.format = std::stoi(line.substr(7));
            // Any TRCFMT line without ";R;" counts as the left side.
            side = line.find(";R;") != std::string::npos ? &o.right : &o.left;
        } else if (line.rfind("R=", 0) == 0 && side && o.format == 1) {
            // Only format 1 radii are collected, so for every other format both vectors stay
            // empty.
            std::istringstream values(line.substr(2));
            // getline on '\n' leaves a CR at the end of the last field, and std::stoi ignores it.
            for (std::string v; std::getline(values, v, ';');) side->push_back(std::stoi(v));
        } else if (line.rfind("HBOX=", 0) == 0) {
            o.hbox = std::stod(line.substr(5));
        } else if (line.rfind("VBOX=", 0) == 0) {
            o.vbox = std::stod(line.substr(5));
        }
    }
    return o;
}

TEST(ImportChain, PublicOmaFilesGiveTheBoxOfTheirOwnRadii) {
    const fs::path root = fs::path(test_paths::kData) / "oma-public";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".oma") continue;
        ++files;
        // Each failure is labelled with the file's name.
        SCOPED_TRACE(entry.path().filename().string());
        const FileOracle oracle = ReadOracle(FileText(entry.path()));
        ImportedShape shape;
        ASSERT_TRUE(ImportOmaShape(ReadTextFile(entry.path().string()), shape));
        if (oracle.format != 1) {
            // A radius encoding the client does not read: no outline, nothing made up.
            EXPECT_FALSE(SidePresent(shape.shapeR));
            // An unread format must give an empty right side and a zero box, not a made-up
            // outline.
            EXPECT_EQ(shape.boxWidth, 0);
            continue;
        }
        // The oracle box comes from the file's right radii at equal angles 2π·i/n, in hundredths
        // converted to mm. For example, a 2500 circle spans -25 to 25 on both axes, giving 50 by
        // 50.
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        const double n = static_cast<double>(oracle.right.size());
        for (std::size_t i = 0; i < oracle.right.size(); ++i) {
            const double a = 2 * std::numbers::pi * static_cast<double>(i) / n;
            const double r = oracle.right[i] / 100.0;
            minX = std::min(minX, r * std::cos(a));
            maxX = std::max(maxX, r * std::cos(a));
            minY = std::min(minY, r * std::sin(a));
            maxY = std::max(maxY, r * std::sin(a));
        }
        // Allows 0.02 mm for rounding and resampling to 1000 points.
        EXPECT_NEAR(shape.boxWidth, maxX - minX, 0.02);
        EXPECT_NEAR(shape.boxHeight, maxY - minY, 0.02);
        // Checked against the file's own HBOX/VBOX only where the file has them.
        if (oracle.hbox > 0) {
            EXPECT_NEAR(shape.boxWidth, oracle.hbox, 0.02);
            EXPECT_NEAR(shape.boxHeight, oracle.vbox, 0.02);
        }
        // The web text carries both sides; each is the other's mirror image
        // where the file's sides are.
        const auto sides = test::ReadAsciiSides(shape.webOmaText);
        // The web text always holds 1000 points a side, whatever the count in the file.
        ASSERT_EQ(sides.right.size(), 1000u);
        ASSERT_EQ(sides.left.size(), 1000u);
        // Point k is at 0.36·k degrees, and its mirror 180 - 0.36·k falls on index (500 - k) mod
        // 1000, written (1500 - k) % 1000 to stay positive. For example, k = 600 maps to 900. The
        // tolerance is 2 hundredths.
        for (int k = 0; k < 1000; ++k) EXPECT_NEAR(sides.left[k], sides.right[(1500 - k) % 1000], 2) << k;
    }
    // Exactly 8 .oma files are expected, so adding or removing a data file changes this count.
    EXPECT_EQ(files, 8);
}

// Other OMA writers put a whole side on one R= line: the radii give the
// same shape whatever the layout of their lines.
TEST(ImportChain, RadiusLinesOfAnyLengthGiveTheSameShape) {
    for (const char* name : {"R1000_1.oma", "R360_3.oma"}) {
        SCOPED_TRACE(name);
        const std::string text = ReadTextFile(std::string(test_paths::kData) + "/oma-public/lens_protocol/" + name);
        std::string joined;
        std::size_t longest = 0;
        bool inRadii = false;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line, '\r');) {
            while (!line.empty() && line.front() == '\n') line.erase(0, 1);
            const bool radii = line.rfind("R=", 0) == 0;
            // An R= line that follows another R= line is appended to it with ';', without its "R="
            // prefix. Any other line starts a new CRLF line.
            if (radii && inRadii)
                joined += ";" + line.substr(2);
            else
                joined += (joined.empty() ? "" : "\r\n") + line;
            inRadii = radii;
            // Measures the length of the current joined line, from its last LF.
            if (radii) longest = std::max(longest, joined.size() - joined.rfind('\n'));
        }
        // Makes sure at least one side really ended up on a single long line, so the comparison
        // below covers that layout.
        ASSERT_GT(longest, 1400u) << "a side on one line";
        ImportedShape tenALine, wholeSide;
        ASSERT_TRUE(ImportOmaShape(text, tenALine));
        ASSERT_TRUE(ImportOmaShape(joined, wholeSide));
        // The two layouts must give identical web text and boxes, not merely close ones.
        EXPECT_EQ(wholeSide.webOmaText, tenALine.webOmaText);
        EXPECT_DOUBLE_EQ(wholeSide.boxWidth, tenALine.boxWidth);
        EXPECT_DOUBLE_EQ(wholeSide.boxHeight, tenALine.boxHeight);
    }
}

// Two 1000-point sides, radius by point index in mm.
struct FineSides {
    // 1000 points a side, one every 0.36 degrees, filled in by Fine.
    std::vector<PolarPoint> right = std::vector<PolarPoint>(1000), left = std::vector<PolarPoint>(1000);
};
// Builds both sides from functions of the point index. Point k gets the radius the function
// returns and the angle 0.36·k degrees.
template <typename R, typename L>
FineSides Fine(R radiusR, L radiusL) {
    FineSides f;
    for (int k = 0; k < 1000; ++k) {
        f.right[k] = {radiusR(k), 0.36 * k};
        f.left[k] = {radiusL(k), 0.36 * k};
    }
    return f;
}

// The sides read back without the text are the text's, slot by slot, with
// the same box; where the text would change a value the read-back declines.
void ExpectReadBackAsTheText(const FineSides& f, bool readBack) {
    // 1201 slots, as the parsers fill them: the 1000 points followed by the closing point and the
    // empty slots.
    std::vector<PolarPoint> textR(1201), textL(1201), backR(1201), backL(1201);
    // The reference is the text BuildBinaryOma writes with DBL 18.5, parsed back with
    // ParseBinaryOma.
    const ParsedOmaShape text = ParseBinaryOma(BuildBinaryOma(f.right, 1000, f.left, 1000, 18.5).text, textR, textL);
    ParsedOmaShape back;
    // The read-back must accept or decline exactly as the case expects. When it declines, nothing
    // else is compared.
    ASSERT_EQ(ReadBackBinaryOma(f.right, f.left, backR, backL, back), readBack);
    if (!readBack) return;
    // Every slot is compared with exact equality, including those after the 1000 points.
    for (std::size_t k = 0; k < 1201; ++k) {
        ASSERT_EQ(backR[k].radius, textR[k].radius) << k;
        ASSERT_EQ(backR[k].angle, textR[k].angle) << k;
        ASSERT_EQ(backL[k].radius, textL[k].radius) << k;
        ASSERT_EQ(backL[k].angle, textL[k].angle) << k;
    }
    EXPECT_EQ(back.box.a, text.box.a);
    EXPECT_EQ(back.box.b, text.box.b);
    EXPECT_EQ(back.ztiltR, text.ztiltR);
    EXPECT_EQ(back.fcrvL, text.fcrvL);
}

TEST(ImportChain, SidesReadBackWithoutTheTextAsTheTextGivesThem) {
    // wavy swings 4 mm around base and adds 0.003·(k % 7) mm, so most radii fall between
    // hundredths and must be rounded. from replaces only the radius at index 0.
    const auto wavy = [](double base) { return [base](int k) { return base + 4 * std::sin(k * 0.0126) + 0.003 * (k % 7); }; };
    const auto from = [](double first, auto rest) { return [first, rest](int k) { return k == 0 ? first : rest(k); }; };
    const struct {
        const char* what;
        FineSides sides;
        bool readBack;
    } cases[] = {
        {"an outline", Fine(wavy(25), wavy(24.5)), true},
        {"jumps beyond a step", Fine([](int k) { return k % 2 ? 15.0 : 60.0; }, wavy(20)), true},
        {"no right side: mirrored", Fine([](int) { return 0.0; }, wavy(22)), true},
        {"no sides", Fine([](int) { return -1.0; }, [](int) { return 0.0; }), true},
        {"first radius 10 mm", Fine(from(10.0, wavy(12)), wavy(20)), true},
        {"first radius 100 mm", Fine(from(100.0, wavy(90)), wavy(20)), true},
        {"first low byte CR, written one up", Fine(from(0x0A0D / 100.0, wavy(26)), wavy(20)), true},
        {"first low byte the escape", Fine(from(0x0A1B / 100.0, wavy(26)), wavy(20)), true},
        {"radii below 0, ending at -1 mm (empty slots)", Fine(from(10.0, [](int) { return -1.0; }), wavy(20)), true},
        {"first radius below 10 mm", Fine(wavy(20), from(9.99, wavy(12))), false},
        {"first radius above 100 mm", Fine(from(100.01, wavy(90)), wavy(20)), false},
    };
    // The last two cases, a first radius just below 10 mm or just above 100 mm, are the ones where
    // the read-back must decline.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectReadBackAsTheText(c.sides, c.readBack);
    }
    // Random sides, steps of every size, and first radii around the bounds.
    std::mt19937 random(5);
    // A fixed seed makes the run repeatable. The range runs from below 0 to above 100 mm, so first
    // radii fall on both sides of the bounds.
    std::uniform_real_distribution<double> mm(-2, 120);
    std::uniform_int_distribution<int> kind(0, 2);
    for (int i = 0; i < 300; ++i) {
        FineSides f = Fine(wavy(mm(random)), wavy(mm(random)));
        for (PolarPoint& p : f.right) {
            // About a third of the right radii are replaced by random values, giving steps of
            // every size.
            if (kind(random) == 0) p.radius = mm(random);
        }
        // Where the read-back takes a side, it must give the text's points.
        std::vector<PolarPoint> backR(1201), backL(1201);
        ParsedOmaShape back;
        // Only the sides that the read-back accepts are compared. Declines are not checked here.
        if (ReadBackBinaryOma(f.right, f.left, backR, backL, back)) ExpectReadBackAsTheText(f, true);
    }
}

}  // namespace
}  // namespace lumetra
