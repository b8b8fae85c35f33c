#include "sources/oma_file.h"
#include "oma_test_texts.h"
#include "shape/file_tools.h"
#include "shape/hex_text.h"
#include "shape/numbers.h"
#include "shape/oma_shape.h"
#include "shape/text_tools.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

namespace lumetra {
namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ImportChain, CircleFromAnOmaFile) {
    ondex::test::ScopedTempDir dir;
    std::string file = "JOB=42\nTRCFMT=1;360;E;R;F\n";
    for (int line = 0; line < 36; ++line) file += "R=2500;2500;2500;2500;2500;2500;2500;2500;2500;2500\n";
    file += "DBL=18,5\n";
    dir.Write("circle.oma", file);
    ImportedShape shape;
    ASSERT_TRUE(ImportOmaShape(ReadTextFile("circle.oma"), shape));
    EXPECT_EQ(FormatFixed(shape.boxWidth, 4, 2), "50.00");
    EXPECT_EQ(FormatFixed(shape.boxHeight, 4, 2), "50.00");
    EXPECT_DOUBLE_EQ(shape.lensDistance, 18.5);
    EXPECT_EQ(shape.webOmaHex, HexEncode(shape.webOmaText));
    const auto sides = test::ReadAsciiSides(shape.webOmaText);
    EXPECT_EQ(sides.recordsR, 100);
    EXPECT_EQ(sides.recordsL, 100);
    EXPECT_EQ(sides.right, std::vector<int>(1000, 2500));
    EXPECT_EQ(sides.left, std::vector<int>(1000, 2500));
    const auto lines = test::CrLines(shape.webOmaText);
    EXPECT_EQ(test::LinesStarting(lines, "HBOX="), std::vector<std::string>{"HBOX=50.00;50.00"});
    EXPECT_EQ(test::LinesStarting(lines, "DBL="), std::vector<std::string>{"DBL=18.50"});
}

TEST(ImportChain, FileImportOfOtherLayouts) {
    // Left side only: the right one is its mirror image.
    ImportedOma imported = ImportOmaFile("TRCFMT=1;4;E;L;F\r\nR=2000;3000;2500;3000\r\nDBL=17\r\n");
    std::vector<PolarPoint> right(1201), left(1201);
    ParseBinaryOma(imported.binary, right, left);
    EXPECT_DOUBLE_EQ(left[0].radius, 20);
    EXPECT_DOUBLE_EQ(right[500].radius, 20);
    EXPECT_DOUBLE_EQ(right[0].radius, 25);
    EXPECT_GT(imported.box.a, 45);
    EXPECT_DOUBLE_EQ(imported.dbl, 17);
    // Binary formats other than 2 pass through.
    const std::string binary = "TRCFMT=3;2;E;R;F\r\nR=\xC4\x1B\x89\x1B\x80\r\nDBL=16\r\n";
    imported = ImportOmaFile(binary);
    EXPECT_EQ(imported.binary, ReplaceAll(binary, "\n", ""));
    EXPECT_EQ(imported.box.a, 0);
    EXPECT_DOUBLE_EQ(imported.dbl, 16);
    // No radii, no shape.
    EXPECT_EQ(ImportOmaFile("TRCFMT=1;360;E;R;F\r\nDBL=16\r\n").binary, "");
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
    FileOracle o;
    std::vector<int>* side = nullptr;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("TRCFMT=", 0) == 0) {
            o.format = std::stoi(line.substr(7));
            side = line.find(";R;") != std::string::npos ? &o.right : &o.left;
        } else if (line.rfind("R=", 0) == 0 && side && o.format == 1) {
            std::istringstream values(line.substr(2));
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
    const fs::path root = fs::path(LUMETRA_TEST_DATA_DIR) / "oma-public";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".oma") continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        const FileOracle oracle = ReadOracle(FileText(entry.path()));
        ImportedShape shape;
        ASSERT_TRUE(ImportOmaShape(ReadTextFile(entry.path().string()), shape));
        if (oracle.format != 1) {
            // A radius encoding the client does not read: no outline, nothing made up.
            EXPECT_FALSE(SidePresent(shape.shapeR));
            EXPECT_EQ(shape.boxWidth, 0);
            continue;
        }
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
        EXPECT_NEAR(shape.boxWidth, maxX - minX, 0.02);
        EXPECT_NEAR(shape.boxHeight, maxY - minY, 0.02);
        if (oracle.hbox > 0) {
            EXPECT_NEAR(shape.boxWidth, oracle.hbox, 0.02);
            EXPECT_NEAR(shape.boxHeight, oracle.vbox, 0.02);
        }
        // The web text carries both sides; each is the other's mirror image
        // where the file's sides are.
        const auto sides = test::ReadAsciiSides(shape.webOmaText);
        ASSERT_EQ(sides.right.size(), 1000u);
        ASSERT_EQ(sides.left.size(), 1000u);
        for (int k = 0; k < 1000; ++k) EXPECT_NEAR(sides.left[k], sides.right[(1500 - k) % 1000], 2) << k;
    }
    EXPECT_EQ(files, 8);
}

// Other OMA writers put a whole side on one R= line: the radii give the
// same shape whatever the layout of their lines.
TEST(ImportChain, RadiusLinesOfAnyLengthGiveTheSameShape) {
    for (const char* name : {"R1000_1.oma", "R360_3.oma"}) {
        SCOPED_TRACE(name);
        const std::string text = ReadTextFile(std::string(LUMETRA_TEST_DATA_DIR) + "/oma-public/lens_protocol/" + name);
        std::string joined;
        std::size_t longest = 0;
        bool inRadii = false;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line, '\r');) {
            while (!line.empty() && line.front() == '\n') line.erase(0, 1);
            const bool radii = line.rfind("R=", 0) == 0;
            if (radii && inRadii)
                joined += ";" + line.substr(2);
            else
                joined += (joined.empty() ? "" : "\r\n") + line;
            inRadii = radii;
            if (radii) longest = std::max(longest, joined.size() - joined.rfind('\n'));
        }
        ASSERT_GT(longest, 1400u) << "a side on one line";
        ImportedShape tenALine, wholeSide;
        ASSERT_TRUE(ImportOmaShape(text, tenALine));
        ASSERT_TRUE(ImportOmaShape(joined, wholeSide));
        EXPECT_EQ(wholeSide.webOmaText, tenALine.webOmaText);
        EXPECT_DOUBLE_EQ(wholeSide.boxWidth, tenALine.boxWidth);
        EXPECT_DOUBLE_EQ(wholeSide.boxHeight, tenALine.boxHeight);
    }
}

}  // namespace
}  // namespace lumetra
