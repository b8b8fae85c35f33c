/*
 * Runs the program's convert command as a child process over a scratch archive of OMA files, a lab
 * export, dBASE tables and an order database, and checks the outputs against what the library's
 * own import reads from the same inputs. MakeArchive writes paths relative to the working
 * directory, and each test holds a ScopedTempDir for its run; ExpectedShapes maps each expected
 * output path to its imported shape. SVG and DXF results are read back with pugixml and dxflib and
 * compared point by point within kTolerance, while OMA outputs must equal the import's upload
 * text. The tests also check summary lines, exit status, locale, output naming and refusals.
 */
#include "convert/dxf_drawing.h"
#include "source_fixtures.h"
#include "sources/oma_file.h"
#include "sources/shape_list.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace lumetra {
namespace {

using namespace lumetra::test;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// Allowed difference in mm for each coordinate and box measure read back from a drawing.
constexpr double kTolerance = 0.01;  // mm

// environment: variables set for the run ("NAME=value ...").
Outcome Lumetra(const std::string& args, const std::string& environment = {}) {
    // Variables go in front of the program path as assignments, e.g. "LANG=de_DE.UTF-8 LC_ALL=
    // <program> convert ...", so they hold only for that one run.
    return RunProgram((environment.empty() ? "" : environment + " ") + test_paths::kLumetraProgram, args);
}

std::string PublicOma(const std::string& name) { return std::string(test_paths::kData) + "/oma-public/lens_protocol/" + name; }

// An archive with every kind of input, a broken file and a file of no kind.
void MakeArchive() {
    // A nested year folder checks that convert walks into subfolders and keeps the relative folder
    // in the output path.
    fs::create_directories("archive/oma/2024");
    fs::copy_file(PublicOma("R1000_1.oma"), "archive/oma/R1000_1.oma");
    fs::copy_file(PublicOma("R360_3.oma"), "archive/oma/2024/R360_3.oma");
    WriteFile("archive/oma/broken.oma", "this is no OMA text\r\n");
    WriteFile("archive/readme.txt", "not a shape");
    fs::create_directories("archive/lab");
    // Two entries share key A7, so the first is skipped and the later one converted; B/2's pattern
    // is cut to 500 characters so it holds too few radii and fails. The second A7 entry writes DBL
    // with a comma.
    WriteFile("archive/lab/orders.dat", "ORDCPYID;ORDNUMBER=A7;PATTERN=" + EllipseHex(20, 20) + ";DBL=16\r\n" +
                                            "ORDCPYID;ORDNUMBER=A7;PATTERN=" + EllipseHex(25, 20) + ";DBL=18,5\r\n" +
                                            "ORDCPYID;ORDNUMBER=B/2;PATTERN=" + EllipseHex(25, 20).substr(0, 500) + "\r\n");
    fs::create_directories("archive/dbf");
    // The header table and the shape table share the order number K1 in ORDNUMB.
    WriteShapelibTable("archive/dbf/order_header.dbf", {{"ORDNUMB", 'C', 10}, {"REFERENCE", 'C', 20}, {"ENTRYDATE", 'C', 8}},
                       {{"K1", "Ref one", "20240131"}});
    WriteTableBytes("archive/dbf/order_shape.dbf", 0x03,
                    {{"ORDNUMB", 'C', 10}, {"FORM", 'C', 2100}, {"HBOX", 'N', 6, 2}, {"VBOX", 'N', 6, 2}, {"DBL", 'N', 5, 2}},
                    {{"K1", DatabaseForm(24, 18), "48.00", "36.00", "17.25"}});
    fs::create_directories("archive/db");
    // Order 2 carries two forms and so gives two outputs, "2-edited" and "2-original"; order 1
    // passes an empty second form and gives one.
    WriteOrderDatabase("archive/db/orders.db3",
                       {{1, "first", "2024-05-06", OrderXml(DatabaseForm(22, 16), "")},
                        {2, "both", "2024-05-07", OrderXml(DatabaseForm(20, 16), DatabaseForm(24, 16))}});
}

// What each output of the archive must show: the shape as the import reads it.
ImportedShape FromOmaFile(const std::string& path) {
    // EXPECT rather than ASSERT: a failed import reports its reason and the caller continues with
    // a default shape.
    ImportedShape shape;
    Reason error;
    EXPECT_TRUE(ImportOmaFileAt(path, shape, error)) << error;
    return shape;
}
ImportedShape FromList(const std::string& path, const std::string& key) {
    ImportedShape shape;
    Reason error;
    EXPECT_TRUE(ChooseShape(ReadShapeList(path), key, shape, error)) << error;
    return shape;
}
// Seven outputs: broken.oma, readme.txt, B/2 and the first A7 entry have none. Names keep the
// input's folder below the archive, and list entries add "_<key>" to the file's base name.
std::map<std::string, ImportedShape> ExpectedShapes(const std::string& extension) {
    return {{"oma/R1000_1." + extension, FromOmaFile("archive/oma/R1000_1.oma")},
            {"oma/2024/R360_3." + extension, FromOmaFile("archive/oma/2024/R360_3.oma")},
            {"lab/orders_A7." + extension, FromList("archive/lab/orders.dat", "A7")},
            {"dbf/orders_K1." + extension, FromList("archive/dbf/order_header.dbf", "K1")},
            {"db/orders_1." + extension, FromList("archive/db/orders.db3", "1")},
            {"db/orders_2-edited." + extension, FromList("archive/db/orders.db3", "2-edited")},
            {"db/orders_2-original." + extension, FromList("archive/db/orders.db3", "2-original")}};
}

// Paths relative to dir, regular files only; a set makes the comparison independent of walk order,
// and any temporary file left behind shows up as an extra entry.
std::set<std::string> FilesBelow(const std::string& dir) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(dir).string());
    }
    return files;
}

template <typename Map>
std::set<std::string> Keys(const Map& map) {
    std::set<std::string> keys;
    for (const auto& [key, value] : map) keys.insert(key);
    return keys;
}

// The outline a drawing must hold for a side, in the drawing's mm, y upwards.
std::vector<PointXy> ExpectedOutline(const ImportedShape& shape, bool right) {
    // The right side is centred at -half and the left at +half; with lensDistance 17 and boxWidth
    // 48, half is 32.5, so the right centre is at x = -32.5. Each side is read as exactly 1000
    // polar points.
    const double half = shape.lensDistance / 2 + shape.boxWidth / 2;
    const double centre = right ? -half : half;
    std::vector<PointXy> points;
    const std::vector<PolarPoint>& side = right ? shape.shapeR : shape.shapeL;
    for (std::size_t i = 0; i < 1000; ++i) {
        const PolarPoint& p = side[i];
        const PointXy xy = ToXy(p.radius, p.angle);
        points.push_back({centre + xy.x, xy.y});
    }
    return points;
}

// An ASSERT in this void helper leaves only the helper; the size checks come first so the index
// loop stays inside both vectors.
void ExpectSameOutline(const std::vector<PointXy>& drawn, const std::vector<PointXy>& expected) {
    ASSERT_EQ(drawn.size(), expected.size());
    ASSERT_EQ(drawn.size(), 1000u);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_NEAR(drawn[i].x, expected[i].x, kTolerance) << "point " << i;
        ASSERT_NEAR(drawn[i].y, expected[i].y, kTolerance) << "point " << i;
    }
}

// A missing polygon gives a null node whose points attribute is empty, so the vector comes back
// empty and ExpectSameOutline's size check fails. Points are read as "x,y x,y ..."; the comma goes
// into a throwaway char.
std::vector<PointXy> SvgOutline(const pugi::xml_document& svg, const char* id) {
    const pugi::xml_node polygon = svg.find_node([id](const pugi::xml_node& n) {
        return std::string(n.name()) == "polygon" && std::string(n.attribute("id").value()) == id;
    });
    std::vector<PointXy> points;
    std::istringstream in(polygon.attribute("points").value());
    double x = 0, y = 0;
    char comma = 0;
    while (in >> x >> comma >> y) points.push_back({x, -y});  // SVG's y runs downwards
    return points;
}

struct DxfPolyline {
    std::string layer;
    int flags = 0;
    std::vector<PointXy> points;
};
// Collects polylines in file order; each vertex is appended to the polyline begun last, and the
// layer is taken from the attributes current at that polyline.
class DxfReader : public DL_CreationAdapter {
public:
    void addPolyline(const DL_PolylineData& data) override { polylines.push_back({getAttributes().getLayer(), data.flags, {}}); }
    void addVertex(const DL_VertexData& data) override { polylines.back().points.push_back({data.x, data.y}); }
    std::vector<DxfPolyline> polylines;
};

// With --jobs 2 two workers convert at once; exit status 1 means at least one input failed. The
// counts are 7 converted, 1 skipped (the first A7) and 2 failed (broken.oma and B/2).
TEST(ConvertCommand, ConvertsEveryKindOfInputAndReportsEachFailureAlone) {
    ondex::test::ScopedTempDir dir;
    MakeArchive();
    Outcome o = Lumetra("convert archive --to svg --out out --jobs 2");
    EXPECT_EQ(o.status, 1);
    EXPECT_THAT(
        o.out,
        HasSubstr("failed  archive/oma/broken.oma: no outline could be read (no TRCFMT record in its first 1000 lines)\n"));
    EXPECT_THAT(o.out, HasSubstr("failed  archive/lab/orders.dat [B/2]: shape B/2: the radius string holds 249 radii"));
    EXPECT_THAT(o.out, HasSubstr("skipped archive/lab/orders.dat [A7]: a later entry has the same key\n"));
    EXPECT_THAT(o.out, HasSubstr("converted 7, skipped 1, failed 2 in "));
    // readme.txt, found while walking a folder, is left out of the report entirely.
    EXPECT_THAT(o.out, Not(HasSubstr("readme")));

    // Under a German locale the summary is German, its numbers keep the point.
    o = Lumetra("convert archive --to svg --out de --jobs 2", "LANG=de_DE.UTF-8 LC_ALL= LC_MESSAGES= LANGUAGE=");
    EXPECT_EQ(o.status, 1);
    EXPECT_THAT(o.out, HasSubstr("\u00fcbersprungen archive/lab/orders.dat [A7]: "));
    EXPECT_THAT(o.out, HasSubstr("fehlgeschlagen archive/oma/broken.oma: "));
    EXPECT_THAT(o.out,
                ContainsRegex("umgewandelt 7, \u00fcbersprungen 1, fehlgeschlagen 2 in [0-9]+\\.[0-9] s \\([0-9]+ Formen/s\\)"));

    // Exactly the outputs of the good shapes: nothing of the broken ones, no temporary files.
    const std::map<std::string, ImportedShape> expected = ExpectedShapes("svg");
    // Equality of the whole set: every good shape has its file and nothing else was written.
    EXPECT_EQ(FilesBelow("out"), Keys(expected));
    for (const auto& [name, shape] : expected) {
        SCOPED_TRACE(name);
        pugi::xml_document svg;
        ASSERT_TRUE(svg.load_file(("out/" + name).c_str()));
        ExpectSameOutline(SvgOutline(svg, "outline-R"), ExpectedOutline(shape, true));
        ExpectSameOutline(SvgOutline(svg, "outline-L"), ExpectedOutline(shape, false));
        const pugi::xml_node box =
            svg.find_node([](const pugi::xml_node& n) { return std::string(n.attribute("id").value()) == "box-L"; });
        EXPECT_NEAR(box.attribute("width").as_double(), shape.boxWidth, kTolerance);
        EXPECT_NEAR(box.attribute("height").as_double(), shape.boxHeight, kTolerance);
        // The left box begins half the lens distance to the right of the middle.
        EXPECT_NEAR(box.attribute("x").as_double(), shape.lensDistance / 2, kTolerance);
        EXPECT_THAT(svg.child("svg").attribute("width").value(), testing::EndsWith("mm"));
        // The measures name each side's circumference: the length of its drawn outline.
        const std::string measures =
            svg.find_node([](const pugi::xml_node& n) { return std::string(n.attribute("id").value()) == "measures"; })
                .child_value();
        for (const char* side : {"R", "L"}) {
            const std::vector<PointXy> outline = SvgOutline(svg, side[0] == 'R' ? "outline-R" : "outline-L");
            double length = 0;
            for (std::size_t i = 0; i < outline.size(); ++i) {
                const PointXy& a = outline[i];
                const PointXy& b = outline[(i + 1) % outline.size()];
                length += std::hypot(a.x - b.x, a.y - b.y);
            }
            // The measures text holds "   CR <length>" and "   CL <length>"; at + 5 points at the
            // space after the side letter, which stod skips. The 0.05 margin is looser because the
            // length sums 1000 segments of rounded points, closed by the modulo back to point 0.
            const std::size_t at = measures.find(std::string("   C") + side + " ");
            ASSERT_NE(at, std::string::npos) << measures;
            EXPECT_NEAR(std::stod(measures.substr(at + 5)), length, 0.05) << measures;
        }
    }

    // A second run skips what is there; --force replaces it.
    const std::string first = ReadFile("out/lab/orders_A7.svg");
    WriteFile("out/lab/orders_A7.svg", "changed");
    o = Lumetra("convert archive --to svg --out out");
    EXPECT_THAT(o.out, HasSubstr("skipped archive/oma/R1000_1.oma: out/oma/R1000_1.svg exists (--force replaces it)"));
    EXPECT_THAT(o.out, HasSubstr("converted 0, skipped 8, failed 2 in "));
    EXPECT_EQ(ReadFile("out/lab/orders_A7.svg"), "changed");
    // Converting archive/lab alone writes out/orders_A7.svg without the "lab/" folder, and it must
    // equal the first run's text.
    o = Lumetra("convert archive/lab --to svg --out out --force");
    EXPECT_THAT(o.out, HasSubstr("converted 1, skipped 1, failed 1 in "));
    EXPECT_EQ(ReadFile("out/orders_A7.svg"), first);
}

// The text style that the dimension style refers to (group 340), and the
// handle of the text style record "Standard"; empty when there is none.
std::pair<std::string, std::string> DimensionTextStyle(const std::string& dxf) {
    // DXF text is pairs of lines, a group code then its value; group 0 starts a record, and within
    // a STYLE record group 5 (handle) comes before group 2 (name), so the handle seen last belongs
    // to "Standard".
    std::istringstream in(dxf);
    std::string code, value, record, handle, styleHandle, dimensionStyle;
    while (std::getline(in, code) && std::getline(in, value)) {
        const int group = std::stoi(code);
        if (group == 0) record = value;
        if (record == "STYLE" && group == 5) handle = value;
        if (record == "STYLE" && group == 2 && value == "Standard") styleHandle = handle;
        if (record == "DIMSTYLE" && group == 340) dimensionStyle = value;
    }
    return {dimensionStyle, styleHandle};
}

TEST(ConvertCommand, DxfDrawingsReadBackWithTheShapeOnNamedLayers) {
    ondex::test::ScopedTempDir dir;
    MakeArchive();
    // Without broken.oma only B/2 fails, so the counts become 7, 1, 1.
    fs::remove("archive/oma/broken.oma");
    Outcome o = Lumetra("convert archive --to dxf --out out");
    EXPECT_EQ(o.status, 1) << o.out;  // the lab export's short shape
    EXPECT_THAT(o.out, HasSubstr("converted 7, skipped 1, failed 1 in "));
    const std::map<std::string, ImportedShape> expected = ExpectedShapes("dxf");
    EXPECT_EQ(FilesBelow("out"), Keys(expected));
    for (const auto& [name, shape] : expected) {
        SCOPED_TRACE(name);
        DxfReader reader;
        DL_Dxf dxf;
        ASSERT_TRUE(dxf.in("out/" + name, &reader));
        std::map<std::string, std::vector<DxfPolyline>> byLayer;
        for (const DxfPolyline& p : reader.polylines) byLayer[p.layer].push_back(p);
        // Each outline layer holds one polyline; bit 1 of its flags marks it closed.
        ASSERT_EQ(byLayer[kDxfOutlineLayerR].size(), 1u);
        ASSERT_EQ(byLayer[kDxfOutlineLayerL].size(), 1u);
        EXPECT_EQ(byLayer[kDxfOutlineLayerR][0].flags & 1, 1) << "the outline is closed";
        ExpectSameOutline(byLayer[kDxfOutlineLayerR][0].points, ExpectedOutline(shape, true));
        ExpectSameOutline(byLayer[kDxfOutlineLayerL][0].points, ExpectedOutline(shape, false));
        // The box layer holds two polylines, the right side's first; box[0] and box[2] are
        // opposite corners, so their difference gives width and height.
        ASSERT_EQ(byLayer[kDxfBoxLayer].size(), 2u);
        const std::vector<PointXy>& box = byLayer[kDxfBoxLayer][1].points;  // the left side's
        ASSERT_EQ(box.size(), 4u);
        EXPECT_NEAR(box[2].x - box[0].x, shape.boxWidth, kTolerance);
        EXPECT_NEAR(box[2].y - box[0].y, shape.boxHeight, kTolerance);
        EXPECT_NEAR(box[0].x, shape.lensDistance / 2, kTolerance);
        // The dimension style's group 340 value must be the very handle of the Standard text style
        // record.
        const auto [dimensionStyle, styleHandle] = DimensionTextStyle(ReadFile("out/" + name));
        EXPECT_FALSE(styleHandle.empty());
        EXPECT_EQ(dimensionStyle, styleHandle) << "the dimension style refers to the text style record";
    }
}

// Keys of one list that give one output name: the names are made unique in
// the list's order, whatever the workers' timing, and the summary says so.
TEST(ConvertCommand, KeysOfOneNameGetSuffixesInListOrder) {
    ondex::test::ScopedTempDir dir;
    // Two 100-character keys that differ only in the last character both come out as "orders_"
    // plus the 100 k's, as the expected file names show.
    const std::string longKey(100, 'k');
    const auto line = [](const std::string& key, int width) {
        return "ORDCPYID;ORDNUMBER=" + key + ";PATTERN=" + EllipseHex(width, 20) + ";DBL=16\r\n";
    };
    fs::create_directories("lab");
    fs::create_directories("one");
    // "a/b" and "a_b" both give orders_a_b; with two workers the later entry must still be the one
    // suffixed "~2", in list order.
    WriteFile("lab/orders.dat", line("a/b", 20) + line("a_b", 22) + line(longKey + "1", 24) + line(longKey + "2", 26));
    WriteFile("one/a.dat", line("a_b", 22));
    WriteFile("one/b.dat", line(longKey + "2", 26));
    Outcome o = Lumetra("convert lab --to svg --out out --jobs 2");
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_THAT(o.out, HasSubstr("renamed lab/orders.dat [a_b]: written as orders_a_b~2.svg: an earlier shape of the "
                                 "input has the name orders_a_b\n"));
    EXPECT_THAT(o.out, HasSubstr("renamed lab/orders.dat [" + longKey + "2]: written as orders_" + longKey + "~2.svg"));
    EXPECT_THAT(o.out, HasSubstr("converted 4, skipped 0, failed 0 in "));
    EXPECT_EQ(FilesBelow("out"), (std::set<std::string>{"orders_a_b.svg", "orders_a_b~2.svg", "orders_" + longKey + ".svg",
                                                        "orders_" + longKey + "~2.svg"}));
    // Each suffixed name holds the later entry's shape.
    ASSERT_EQ(Lumetra("convert one --to svg --out alone").status, 0);
    EXPECT_EQ(ReadFile("out/orders_a_b~2.svg"), ReadFile("alone/a_a_b.svg"));
    EXPECT_EQ(ReadFile("out/orders_" + longKey + "~2.svg"), ReadFile("alone/b_" + longKey + ".svg"));
    EXPECT_NE(ReadFile("out/orders_a_b.svg"), ReadFile("out/orders_a_b~2.svg"));
}

TEST(ConvertCommand, PathsFromStandardInputSidesPicturesAndRefusals) {
    ondex::test::ScopedTempDir dir;
    MakeArchive();
    // One side only, inputs named on standard input.
    WriteFile("list.txt", "archive/oma/R1000_1.oma\r\n\narchive/db/orders.db3\n");
    Outcome o = Lumetra("convert - --to oma --out web --side L <list.txt");
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_THAT(o.out, HasSubstr("converted 4, skipped 0, failed 0 in "));
    const std::string web = ReadFile("web/R1000_1.oma");
    // --side L writes only the left trace, so no record names R; the HBOX record still carries two
    // values.
    EXPECT_THAT(web, HasSubstr("TRCFMT=1;1000;E;L;F\r\n"));
    EXPECT_THAT(web, Not(HasSubstr(";R;")));
    EXPECT_THAT(web, HasSubstr("HBOX=51.00;51.00\r\n"));
    EXPECT_EQ(FilesBelow("web"),
              (std::set<std::string>{"R1000_1.oma", "orders_1.oma", "orders_2-edited.oma", "orders_2-original.oma"}));

    // Both sides: for every kind of input, the very text that the window's import uploads.
    o = Lumetra("convert archive --to oma --out both");
    // Status 1 because broken.oma and B/2 still fail; the OMA outputs must equal webOmaText byte
    // for byte.
    EXPECT_EQ(o.status, 1) << o.out;
    const std::map<std::string, ImportedShape> expected = ExpectedShapes("oma");
    EXPECT_EQ(FilesBelow("both"), Keys(expected));
    for (const auto& [name, shape] : expected) {
        EXPECT_EQ(ReadFile("both/" + name), shape.webOmaText) << name;
        EXPECT_THAT(shape.webOmaText, HasSubstr("TRCFMT=1;1000;E;L;F\r\n")) << name;
    }

    // The shape view's picture at the size asked for.
    o = Lumetra("convert archive/oma/R1000_1.oma --to png --out pictures --size 300x200");
    EXPECT_EQ(o.status, 0) << o.out;
    const std::string png = ReadFile("pictures/R1000_1.png");
    ASSERT_GT(png.size(), 24u);
    // A PNG starts with one non-ASCII byte then "PNG"; bytes 16 to 23 are the header's big-endian
    // width and height, 0x12c = 300 and 0xc8 = 200.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\x2c\0\0\0\xc8", 8));  // 300 x 200

    // An output that would be its own input, a missing path and a file of no kind.
    o = Lumetra("convert archive/oma/R1000_1.oma none.oma archive/readme.txt --to oma");
    EXPECT_EQ(o.status, 1);
    EXPECT_THAT(o.out, HasSubstr("failed  archive/oma/R1000_1.oma: the output archive/oma/R1000_1.oma would replace "
                                 "the input; give --out\n"));
    EXPECT_THAT(o.out, HasSubstr("failed  none.oma: no such file or folder\n"));
    EXPECT_THAT(o.out, HasSubstr("failed  archive/readme.txt: not a kind of file convert takes"));
    EXPECT_EQ(ReadFile("archive/oma/R1000_1.oma"), ReadFile(PublicOma("R1000_1.oma")));
    // --force replaces outputs, never the input.
    o = Lumetra("convert archive/oma/R1000_1.oma --to oma --force");
    EXPECT_EQ(o.status, 1);
    EXPECT_THAT(o.out, HasSubstr("failed  archive/oma/R1000_1.oma: the output archive/oma/R1000_1.oma would replace "
                                 "the input; give --out\n"));
    EXPECT_EQ(ReadFile("archive/oma/R1000_1.oma"), ReadFile(PublicOma("R1000_1.oma")));

    // Two inputs of the same name into one folder: the second does not overwrite the first.
    fs::copy_file(PublicOma("R360_1.oma"), "archive/R1000_1.oma");
    o = Lumetra("convert archive/oma/R1000_1.oma archive/R1000_1.oma --to svg --out same --jobs 1");
    EXPECT_EQ(o.status, 1);
    EXPECT_THAT(o.out, HasSubstr("failed  archive/R1000_1.oma: the output same/R1000_1.svg is that of another input "
                                 "of this run\n"));

    // Usage errors.
    EXPECT_EQ(Lumetra("convert archive --to bmp").status, 2);
    o = Lumetra("convert archive --to svg --side X");
    EXPECT_EQ(o.status, 2);
    EXPECT_THAT(o.err, HasSubstr("--side X: give R, L or both"));
}

}  // namespace
}  // namespace lumetra
