/*
 * Tests the source readers on files the fixtures write into a ScopedTempDir: OMA files through
 * ImportOmaFileAt, and a lab export, dBase tables with and without memo files and SQLite order
 * databases through ReadShapeList. A list is read first and a shape is then chosen from it by key
 * with ChooseShape, so the reader tests check both the list lines and the chosen shape. Tests
 * write bare file names yet read the same files through dir.path(), so they need the temporary
 * folder to be the current one. Box sizes follow from the ellipse fixtures: half axes 25 and 20
 * give a shape 50 by 40 mm.
 */
#include "source_fixtures.h"
#include "sources/dbf_orders.h"
#include "sources/lab_export.h"
#include "sources/oma_file.h"
#include "sources/shape_list.h"
#include "sources/sqlite_orders.h"
#include "shape/file_tools.h"
#include "shape/hex_text.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <sqlite3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace lumetra {
namespace {

using namespace lumetra::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Only the list lines, in list order, for matching with ElementsAre.
std::vector<std::string> Lines(const ShapeList& list) {
    std::vector<std::string> lines;
    for (const ShapeEntry& entry : list.entries) lines.push_back(entry.listLine);
    return lines;
}

// A failed choice is recorded with its reason, but the default shape is still returned, so the
// test goes on and the later checks fail on it.
ImportedShape Choose(const ShapeList& list, const std::string& key) {
    ImportedShape shape;
    Reason error;
    EXPECT_TRUE(ChooseShape(list, key, shape, error)) << error;
    return shape;
}

// Counts and radii outside what an outline may hold are refused by name,
// never read as a shape (all radii 2147483647 once made a circle of 83.64 mm).
TEST(OmaFile, AbsurdCountsAndRadiiAreRefusedByValue) {
    ondex::test::ScopedTempDir dir;
    // A minimal OMA text with one TRCFMT record and its R radii; "1;4" asks for format 1 with four
    // radii.
    const auto side = [](const std::string& format, const std::string& radii) {
        return "REQ=FIL\r\nDBL=18.00\r\nTRCFMT=" + format + ";E;R;F\r\nR=" + radii + "\r\n";
    };
    const std::string big = "2147483647;2147483647;2147483647;2147483647";
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {side("1;4", big), "no outline could be read: radius 2147483647 (1/100 mm) outside 0 to 10000"},
        {side("1;4", "2500;2500;-5;2500"), "no outline could be read: radius -5 (1/100 mm) outside 0 to 10000"},
        {side("1;1", "2500"), "no outline could be read: TRCFMT announces 1 radii, outside 3 to 4096"},
        {side("1;2147483647", "2500;2500;2500;2500"),
         "no outline could be read: TRCFMT announces 2147483647 radii, outside 3 to 4096"},
        {side("6;4", "2500;2500;2500;2500"), "no outline could be read: radius format 6 (TRCFMT) is not supported"},
    };
    // Each case must be refused with exactly the listed text, not merely fail.
    for (const Case& c : cases) {
        WriteFile("absurd.oma", c.text);
        ImportedShape read;
        Reason error;
        EXPECT_FALSE(ImportOmaFileAt("absurd.oma", read, error)) << c.text;
        EXPECT_EQ(error.English(), c.error) << c.text;
    }
    // Both ends of the radius range, 10000 and 0, are taken, so the range 0 to 10000 includes its
    // bounds.
    WriteFile("plausible.oma", side("1;4", "10000;0;2500;2500"));
    ImportedShape read;
    Reason error;
    EXPECT_TRUE(ImportOmaFileAt("plausible.oma", read, error)) << error;
}

// An OMA file is read only as far as its import needs; the result is that of
// the whole text. The cases put what decides the import where a reader that
// stops too early or counts lines wrongly would miss it.
TEST(OmaFile, ALongFileImportsAsItsWholeText) {
    ondex::test::ScopedTempDir dir;
    // Every case is built around this file; its own DBL is the 15 the first case expects.
    const std::string shape = ReadFile(std::string(test_paths::kData) + "/oma-public/lens_protocol/R1000_1.oma");
    const std::string note = "_NOTE=" + std::string(120, 'x') + "\r\n";
    // Repeats the 128-byte note line (6 + 120 + CRLF) until at least bytes are reached, so notes(2
    // << 20) holds 16384 lines.
    const auto notes = [&note](std::size_t bytes) {
        std::string text;
        while (text.size() < bytes) text += note;
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        double dbl;  // 0: no outline
    };
    // A dbl of 21.5 means the late DBL record was taken; 15 means the base file's value stayed.
    const Case cases[] = {
        {"comments up to 2 MB", shape + notes(2 << 20), 15},
        // Blank lines are no lines to the import: the DBL record still counts.
        {"a record behind 1000 blank lines", shape + std::string(1000, '\n') + "DBL=21.5\n" + notes(200 << 10), 21.5},
        {"a record behind 300 kB of long lines",
         shape + std::string(300, 'y') + "\r\n" + std::string(300 << 10, 'y') + "\r\nDBL=21.5\n" + notes(200 << 10), 21.5},
        {"a record behind 1000 lines", shape + notes(1000 * note.size()) + "DBL=21.5\n" + notes(200 << 10), 15},
        {"no format in the first 1000 lines", notes(1200 * note.size()) + shape + notes(3 << 19), 0},
    };
    for (const Case& c : cases) {
        WriteFile("long.oma", c.text);
        // The expectation is the in-memory import of the whole text with CRLF line ends, so the
        // file import must agree with it however far it reads.
        std::string whole = c.text;
        MakeLinesCrLf(whole);
        ImportedShape expected;
        ASSERT_TRUE(ImportOmaShape(whole, expected)) << c.name;
        ImportedShape read;
        Reason error;
        const bool taken = ImportOmaFileAt("long.oma", read, error);
        // With no TRCFMT in the first 1000 lines even the whole-text import finds no right side,
        // and the file import must name the reason.
        if (c.dbl == 0) {
            EXPECT_FALSE(SidePresent(expected.shapeR)) << c.name;
            EXPECT_FALSE(taken) << c.name;
            EXPECT_EQ(error.English(), "no outline could be read (no TRCFMT record in its first 1000 lines)") << c.name;
            continue;
        }
        ASSERT_TRUE(taken) << c.name << ": " << error;
        EXPECT_DOUBLE_EQ(read.lensDistance, c.dbl) << c.name;
        // The scrambled hex and the web text must match as well, not only the DBL.
        EXPECT_EQ(read.shapeOmaHex, expected.shapeOmaHex) << c.name;
        EXPECT_EQ(read.webOmaText, expected.webOmaText) << c.name;
    }
}

const std::vector<DbfColumn> kHeaderColumns = {{"ORDNUMB", 'C', 10}, {"REFERENCE", 'C', 20}, {"ENTRYDATE", 'C', 8}};

// The header table both DBF tests share, keys k1 and K2 with their references and entry dates,
// written with shapelib into dir.
void WriteHeaderTable(const std::string& dir) {
    WriteShapelibTable(dir + "/order_header.dbf", kHeaderColumns, {{"k1", "Ref one", "20240131"}, {"K2", "Ref two", "20240201"}});
}

TEST(LabExport, RecordsByPrefixAndTheLastOfEqualNumbersWins) {
    ondex::test::ScopedTempDir dir;
    // The NOTE line and the line opening with a space must not appear among the list lines; " A7 "
    // is trimmed to the key A7.
    WriteFile("orders.DAT", "ORDCPYID;ORDNUMBER=A7;PATTERN=" + EllipseHex(20, 20) +
                                ";FRAMEWIDTH=40;FRAMEHEIGHT=40;DBL=16;OFLD:1=Smith;OFLD:2=Ray\r\n"
                                "NOTE;ORDNUMBER=B9;PATTERN=" +
                                EllipseHex(20, 20) +
                                "\r\n"
                                " ORDCPYID;ORDNUMBER=B8\r\n"
                                "ORDCPYID;ORDNUMBER= A7 ;PATTERN=" +
                                EllipseHex(25, 20) + ";FRAMEWIDTH=99;FRAMEHEIGHT=98;DBL=18,5;OFLD:7=x;OFLD:8=ignored\n");
    const ShapeList list = ReadShapeList("orders.DAT");
    ASSERT_EQ(list.error.English(), "");
    EXPECT_FALSE(list.cut);
    // Each line shows the OFLD values in eight comma-separated slots by number; the OFLD:8 value
    // "ignored" is not expected in its slot.
    EXPECT_THAT(Lines(list), ElementsAre("A7 | Smith,Ray,,,,,,", "A7 | ,,,,,,x,"));
    // The listed box is the record's FRAMEWIDTH, 99, not the outline's 50.
    EXPECT_DOUBLE_EQ(list.entries[1].boxingA, 99);
    // Both lines have the key A7; the second record is taken, its box from its points.
    const ImportedShape shape = Choose(list, KeyOfListLine(list.entries[0].listLine));
    EXPECT_NEAR(shape.boxWidth, 50, 0.05);
    EXPECT_NEAR(shape.boxHeight, 40, 0.05);
    // DBL=18,5 with a decimal comma reads as 18.5 and is written back below as " 18.50".
    EXPECT_DOUBLE_EQ(shape.lensDistance, 18.5);
    const std::string binary = UnscrambleHex(shape.shapeOmaHex);
    // The scrambled OMA holds both sides, R and L, each of 1000 radii in format 3.
    EXPECT_THAT(binary, HasSubstr("TRCFMT=3;1000;E;R;F\r"));
    EXPECT_THAT(binary, HasSubstr("TRCFMT=3;1000;E;L;F\r"));
    EXPECT_THAT(binary, HasSubstr("DBL= 18.50\r"));
    EXPECT_THAT(shape.webOmaText, HasSubstr("HBOX=50.00;50.00\r\nVBOX=40.00;40.00\r\n"));
    EXPECT_EQ(shape.webOmaHex, HexEncode(shape.webOmaText));
}

TEST(DbfOrders, ShapelibTablesListEachOrderOnceWithItsLastFiftyRecord) {
    ondex::test::ScopedTempDir dir;
    WriteHeaderTable(dir.path());
    // 2 + 252 = 254 characters; the third k1 row's form differs only in starting with "60".
    const std::string form = "50" + std::string(252, 'A');
    WriteShapelibTable("order_shape.dbf",
                       {{"ORDNUMB", 'C', 10}, {"FORM", 'C', 254}, {"HBOX", 'N', 6, 2}, {"VBOX", 'N', 6, 2}, {"DBL", 'N', 5, 2}},
                       {{"k1", form, "40", "30", "16"},
                        {"K1", form, "41", "31", "17"},
                        {"k1", "60" + form.substr(2), "42", "32", "18"},
                        {"zz", form, "43", "33", "19"},
                        {"k2", form, "45", "35", "20"}});
    // Any .dbf of the directory stands for the two tables.
    const ShapeList list = ReadShapeList(dir.path() + "/order_header.dbf");
    ASSERT_EQ(list.error.English(), "");
    // Keys match whatever their case: the k1, K1 and k1 rows all belong to header k1, the list
    // shows the header's spelling, and zz, which has no header row, is not listed.
    EXPECT_THAT(Lines(list), ElementsAre("K2 | Ref two (20240201)", "k1 | Ref one (20240131)"));
    // The k1 entry takes the K1 row (41, 31, 17): the last k1 row starts with 60 and is passed
    // over for the last one starting with 50.
    EXPECT_DOUBLE_EQ(list.entries[1].boxingA, 41);
    EXPECT_DOUBLE_EQ(list.entries[1].boxingB, 31);
    EXPECT_DOUBLE_EQ(list.entries[1].stegbreite, 17);
    // A dBase III character field holds at most 254 characters: too few for a shape.
    ImportedShape shape;
    Reason error;
    EXPECT_FALSE(ChooseShape(list, "k1", shape, error));
    // 254 characters less the twelve skipped leave 242 digits: four for the first radius and two
    // for each of 119 more, 120 radii.
    EXPECT_THAT(error.English(), HasSubstr("holds 120 radii (242 hex digits); 1000 radii (2002 digits) are needed"));
    EXPECT_TRUE(shape.shapeOmaHex.empty());
    // A stray decimal count on a dBase III character field that would
    // overrun the record as a length high byte is ignored.
    std::string bytes = ReadFile("order_shape.dbf");
    // Byte 17 of the first descriptor, at 32, is the ORDNUMB decimal count; read as a length high
    // byte it would make that field 1 * 256 + 10 = 266 bytes, more than the record.
    bytes[32 + 17] = 1;
    WriteFile("order_shape.dbf", bytes);
    EXPECT_EQ(Lines(ReadShapeList("order_shape.dbf")), Lines(list));
}

TEST(DbfOrders, LongCharacterFieldIsReadWholeAndTheFieldsBehindItStayInPlace) {
    ondex::test::ScopedTempDir dir;
    WriteHeaderTable(dir.path());
    // A FORM width of 2100 needs the 16-bit character length that WriteTableBytes stores, beyond
    // the 254 of the shapelib table.
    WriteTableBytes("order_shape.dbf", 0x03,
                    {{"ORDNUMB", 'C', 10}, {"FORM", 'C', 2100}, {"HBOX", 'N', 6, 2}, {"VBOX", 'N', 6, 2}, {"DBL", 'N', 5, 2}},
                    {{"K1", DatabaseForm(25, 20), "51.30", "30.10", "18.25"}});
    // ReadDbfOrders is given the shape table itself; the header table beside it still supplies
    // k1's reference and date.
    const ShapeList list = ReadDbfOrders(dir.path() + "/order_shape.dbf");
    ASSERT_EQ(list.error.English(), "");
    ASSERT_THAT(Lines(list), ElementsAre("k1 | Ref one (20240131)"));
    EXPECT_DOUBLE_EQ(list.entries[0].boxingA, 51.3);
    EXPECT_DOUBLE_EQ(list.entries[0].stegbreite, 18.25);
    // The twelve leading characters are dropped and the right-hand padding of the 2100-wide field
    // is not kept, leaving the bare 2002-digit string.
    EXPECT_EQ(list.entries[0].shapeData, EllipseHex(25, 20));
    const ImportedShape shape = Choose(list, "k1");
    // The chosen box comes from the radii, 50 by 40, not from HBOX 51.30.
    EXPECT_NEAR(shape.boxWidth, 50, 0.05);
    EXPECT_NEAR(shape.boxHeight, 40, 0.05);
    EXPECT_DOUBLE_EQ(shape.lensDistance, 18.25);
}

struct MemoCase {
    const char* name;
    unsigned char version;
    const char* memoFile;
    int fieldWidth;  // 10 digits, or 4 bytes binary (Visual FoxPro)
};

TEST(DbfOrders, MemoFieldsOfDbaseAndFoxProTables) {
    // dBase III pairs with a .dbt of 512-byte blocks, the FoxPro variants with memo files of
    // 64-byte blocks; the upper-case ORDER_SHAPE.FPT must still be found.
    for (const MemoCase& c : {MemoCase{"dBase III", 0x83, "order_shape.dbt", 10}, MemoCase{"FoxPro", 0xF5, "ORDER_SHAPE.FPT", 10},
                              MemoCase{"Visual FoxPro", 0x30, "order_shape.fpt", 4}}) {
        SCOPED_TRACE(c.name);
        ondex::test::ScopedTempDir dir;
        WriteHeaderTable(dir.path());
        std::vector<std::string> refs;
        // The middle text "7000" is no shape, so for K2 the row pointing at the 30 by 20 ellipse
        // is the one expected to be taken.
        const std::vector<std::string> texts = {DatabaseForm(25, 20), "7000", DatabaseForm(30, 20)};
        WriteFile(c.memoFile, c.version == 0x83 ? DbaseMemoFile(texts, refs) : FoxProMemoFile(texts, 64, refs));
        if (c.fieldWidth == 4) {
            for (std::string& ref : refs) {
                // Visual FoxPro holds the block number as four little-endian bytes; only the two
                // low bytes are set, enough for blocks 8, 40 and 41.
                const unsigned block = static_cast<unsigned>(std::stoul(ref));
                ref = std::string{static_cast<char>(block), static_cast<char>(block >> 8), 0, 0};
            }
        }
        const std::vector<DbfColumn> columns = {
            {"ORDNUMB", 'C', 10}, {"FORM", 'M', c.fieldWidth}, {"HBOX", 'N', 6, 2}, {"VBOX", 'N', 6, 2}, {"DBL", 'N', 5, 2}};
        // The last K2 row has an empty memo reference: spaces, or four zero bytes for Visual
        // FoxPro.
        WriteTableBytes(
            "order_shape.dbf", c.version, columns,
            {{"k1", refs[0], "50", "40", "16"},
             {"K2", refs[1], "60", "40", "17"},
             {"K2", refs[2], "60", "40", "18"},
             {"K2", std::string(static_cast<std::size_t>(c.fieldWidth), c.fieldWidth == 4 ? '\0' : ' '), "1", "1", "1"}});
        const ShapeList list = ReadShapeList(dir.path() + "/order_header.dbf");
        ASSERT_EQ(list.error.English(), "");
        ASSERT_THAT(Lines(list), ElementsAre("K2 | Ref two (20240201)", "k1 | Ref one (20240131)"));
        // A DBL of 18 shows K2 took the row with the third text, not the one with "7000" (17) or
        // the empty one (1).
        EXPECT_DOUBLE_EQ(list.entries[0].stegbreite, 18);
        // The 30 by 20 ellipse gives 60; k1's 25 by 20 gives 50.
        EXPECT_NEAR(Choose(list, "K2").boxWidth, 60, 0.05);
        EXPECT_NEAR(Choose(list, "k1").boxWidth, 50, 0.05);
    }
}

// An order's edited and original shapes: two lines told apart, each chosen by its own key.
TEST(SqliteOrders, BothTracerNodesGiveTwoLinesOfTheirOwn) {
    ondex::test::ScopedTempDir dir;
    // The third order's binaries have format OMA, not NIDEK, and it is expected to give no list
    // line.
    WriteOrderDatabase("orders.DB3", {{1, "first", "2024-05-06 07:08:09.123", OrderXml(DatabaseForm(25, 20), "")},
                                      {2, "second", "2024-06-01", OrderXml(DatabaseForm(20, 20), DatabaseForm(30, 20))},
                                      {3, "other", "2024-06-02",
                                       "<order><tracerData><binaries format=\"OMA\">" + DatabaseForm(20, 20) +
                                           "</binaries></tracerData></order>"}});
    const std::string before = ReadFile("orders.DB3");
    const ShapeList list = ReadShapeList("orders.DB3");
    ASSERT_EQ(list.error.English(), "");
    // Order 2, with both tracer nodes, gives an edited and an original line; order 1's date is
    // shown without its milliseconds.
    EXPECT_THAT(Lines(list), ElementsAre("2-edited | second (2024-06-01)", "2-original | second (2024-06-01)",
                                         "1 | first (2024-05-06 07:08:09)"));
    // The frame measures are OrderXml's fixed values, whose decimal commas 51,5 and 17,5 read as
    // 51.5 and 17.5.
    EXPECT_DOUBLE_EQ(list.entries[0].boxingA, 51.5);
    EXPECT_DOUBLE_EQ(list.entries[0].boxingB, 33.25);
    EXPECT_DOUBLE_EQ(list.entries[0].stegbreite, 17.5);
    // 2-original is the 30 by 20 ellipse, 60 by 40; 2-edited is the 20 by 20 one, 40 wide.
    const ImportedShape shape = Choose(list, "2-original");
    EXPECT_NEAR(shape.boxWidth, 60, 0.05);
    EXPECT_NEAR(shape.boxHeight, 40, 0.05);
    EXPECT_NEAR(Choose(list, "2-edited").boxWidth, 40, 0.05);
    EXPECT_NEAR(Choose(list, "1").boxWidth, 50, 0.05);
    // Read-only: the database is unchanged and no journal was left beside it.
    EXPECT_EQ(ReadFile("orders.DB3"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);  // with drive_c
}

TEST(SqliteOrders, ReferenceAndDateFromTheXmlWhenTheTableHasNoSuchColumns) {
    ondex::test::ScopedTempDir dir;
    // A table of another program version: the XML holds the reference and date.
    std::string xml = OrderXml(DatabaseForm(25, 20), "");
    // The reference and a Date node inside meta are placed ahead of the frame.
    xml.insert(xml.find("<frame>"), "<reference>R-77</reference><meta><Date>2023-01-02T03:04:05Z</Date></meta>");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open("q.db3", &db), SQLITE_OK);
        // This table has only OID and XML, with OID as text, so the ' 9 ' inserted below keeps its
        // spaces.
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE ClientOrder (OID TEXT, XML TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO ClientOrder VALUES (' 9 ', ?)", -1, &insert, nullptr), SQLITE_OK);
        sqlite3_bind_text(insert, 1, xml.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    const ShapeList list = ReadShapeList("q.db3");
    ASSERT_EQ(list.error.English(), "");
    // The key keeps the spaces of ' 9 ', the date from the XML loses its trailing Z, and the
    // reference comes from the XML too.
    EXPECT_THAT(Lines(list), ElementsAre(" 9  | R-77 (2023-01-02T03:04:05)"));
    // KeyOfListLine must give back the key with its spaces for the choice to find the shape.
    EXPECT_NEAR(Choose(list, KeyOfListLine(list.entries[0].listLine)).boxWidth, 50, 0.05);
}

}  // namespace
}  // namespace lumetra
