/*
 * Tests that broken input to the shape-list readers gives a readable reason and an empty list. The
 * inputs cover missing or non-regular files, damaged DBF tables and memo files, unusable SQLite
 * databases, views and virtual tables, bad or outsized order XML, over-large memo texts, slow or
 * cancelled database reads, and radius strings that ChooseShape refuses. Each case builds its
 * files in a fresh ScopedTempDir with the helpers here and from the fixtures, then checks the
 * English reason by substring. Further tests cover the 10,000-entry cut for each source kind, and
 * the order and depth bound of the XML node search.
 */
#include "source_fixtures.h"
#include "sources/order_xml.h"
#include "sources/shape_list.h"
#include "sources/sqlite_orders.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace lumetra {
namespace {

using namespace lumetra::test;
using ::testing::HasSubstr;

// Column layouts of the two tables the DBF reader pairs: order_header.dbf with REFERENCE, and
// order_shape.dbf with FORM. In kMemoShape, FORM is a memo field ('M'), so its rows hold a block
// reference instead of the radius text.
const std::vector<DbfColumn> kHeader = {{"ORDNUMB", 'C', 10}, {"REFERENCE", 'C', 20}, {"ENTRYDATE", 'C', 8}};
const std::vector<DbfColumn> kShape = {
    {"ORDNUMB", 'C', 10}, {"FORM", 'C', 2014}, {"HBOX", 'N', 6, 2}, {"VBOX", 'N', 6, 2}, {"DBL", 'N', 5, 2}};
const std::vector<DbfColumn> kMemoShape = {
    {"ORDNUMB", 'C', 10}, {"FORM", 'M', 10}, {"HBOX", 'N', 6, 2}, {"VBOX", 'N', 6, 2}, {"DBL", 'N', 5, 2}};

// The header row's ORDNUMB "A1" matches the shape rows written by the cases, so the two tables
// join.
void HeaderTable() { WriteShapelibTable("order_header.dbf", kHeader, {{"A1", "r", "20240101"}}); }

// The 0x83 version byte is the DBF mark of a dBase III table with a memo file. The single shape
// row puts ref in FORM. An empty memoBytes leaves order_shape.dbt unwritten, which is how the
// missing-memo case is built.
void MemoTable(const std::string& memoBytes, const std::string& ref) {
    HeaderTable();
    WriteTableBytes("order_shape.dbf", 0x83, kMemoShape, {{"A1", ref, "50", "40", "16"}});
    if (!memoBytes.empty()) WriteFile("order_shape.dbt", memoBytes);
}

// Results are not checked. With a schema that lacks ClientOrder or its columns, or where
// ClientOrder is a view, the insert simply fails and the file holds only the schema under test. A
// successful insert gives one row with OID 5, the number the XML reasons name.
void Database(const char* schema, const std::string& xml) {
    sqlite3* db = nullptr;
    sqlite3_open("o.db3", &db);
    sqlite3_exec(db, schema, nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO ClientOrder (OID, XML) VALUES (5, ?)", -1, &insert, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(insert, 1, xml.data(), static_cast<int>(xml.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
    }
    // sqlite3_finalize accepts a null statement and does nothing, so this runs whether or not the
    // prepare succeeded.
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// make builds the files in the current directory, file is what ReadShapeList opens, and message
// must appear in the English reason.
struct BadSource {
    const char* name;
    std::function<void()> make;
    const char* file;
    const char* message;
};

// Every bad source gives its message and no entry at all.
TEST(BadSources, GiveAClearMessageAndNothingToChoose) {
    // form is a valid radius text for a DBF row. DbaseMemoFile stores it as a memo block and fills
    // refs with that block's reference, as the memo cases put in FORM.
    const std::string form = DatabaseForm(25, 20);
    std::vector<std::string> refs;
    const std::string memo = DbaseMemoFile({form}, refs);
    // Many cases open order_header.dbf although the damage is in order_shape.dbf or its memo file:
    // the reader goes from one table to the other, and the reason names the damaged file. In the
    // huge-XML case, 4194319 is kMaxOrderXmlBytes (4194304, by the message) plus the 15 bytes of
    // the <order> and </order> tags.
    const BadSource cases[] = {
        {"missing file", [] {}, "none.dat", "no such file"},
        {"directory", [] { std::filesystem::create_directory("dir.dat"); }, "dir.dat", "not a regular file"},
        {"lab record without number", [] { WriteFile("x.dat", "ORDCPYID;ORDNUMBER=1\r\nORDCPYID;PATTERN=00\r\n"); }, "x.dat",
         "line 2: an order record without ORDNUMBER="},
        {"unknown kind", [] { WriteFile("x.txt", "ORDCPYID;ORDNUMBER=1"); }, "x.txt", "not a file type"},
        {"header table missing", [] { WriteTableBytes("order_shape.dbf", 3, kShape, {}); }, "order_shape.dbf",
         "order_header.dbf is missing"},
        {"shape table without FORM",
         [] {
             HeaderTable();
             // The shape table lacks FORM and has no rows, so the reason comes from the layout
             // check alone.
             WriteShapelibTable("order_shape.dbf", {{"ORDNUMB", 'C', 10}, {"HBOX", 'N', 6, 2}}, {});
         },
         "order_header.dbf", "order_shape.dbf: the table has no field FORM"},
        {"header table without REFERENCE",
         [] {
             // Here only the header table is faulty: it lacks REFERENCE while the shape table is
             // complete.
             WriteShapelibTable("order_header.dbf", {{"ORDNUMB", 'C', 10}}, {});
             WriteTableBytes("order_shape.dbf", 3, kShape, {});
         },
         "order_header.dbf", "order_header.dbf: the table has no field REFERENCE"},
        {"not a table",
         [] {
             HeaderTable();
             // Five bytes are too short to hold a DBF header.
             WriteFile("order_shape.dbf", "hello");
         },
         "order_header.dbf", "order_shape.dbf: not a DBF table"},
        {"field outside the record",
         [] {
             HeaderTable();
             WriteTableBytes("order_shape.dbf", 3, kShape, {});
             std::string bytes = ReadFile("order_shape.dbf");
             bytes[10] = 20;  // record length 20
             bytes[11] = 0;
             WriteFile("order_shape.dbf", bytes);
         },
         "order_header.dbf", "the fields need 250 bytes but a record has 20"},
        {"truncated table",
         [&] {
             HeaderTable();
             WriteTableBytes("order_shape.dbf", 3, kShape, {{"A1", form, "1", "1", "1"}, {"A1", form, "1", "1", "1"}});
             std::string bytes = ReadFile("order_shape.dbf");
             // The header still announces two records, but the last 1000 bytes of their data are
             // gone.
             WriteFile("order_shape.dbf", bytes.substr(0, bytes.size() - 1000));
         },
         "order_header.dbf", "announces 2 records but the file ends before them"},
        {"memo file missing", [&] { MemoTable("", refs[0]); }, "order_header.dbf", "its memo file order_shape.dbt is missing"},
        {"memo file truncated", [&] { MemoTable(memo.substr(0, 700), refs[0]); }, "order_header.dbf",
         "order_shape.dbf record 1: memo block 1 runs past the end of the memo file"},
        {"memo block beyond the memo file", [&] { MemoTable(memo, "        99"); }, "order_header.dbf",
         "memo block 99 runs past the end"},
        {"memo field without a number", [&] { MemoTable(memo, "   12x    "); }, "order_header.dbf",
         "the memo field holds no block number"},
        {"memo file shorter than its header", [&] { MemoTable(memo.substr(0, 100), refs[0]); }, "order_header.dbf",
         "shorter than its header"},
        {"broken database", [] { WriteFile("o.db3", std::string(4096, 'x')); }, "o.db3", "file is not a database"},
        {"database without the table", [] { Database("CREATE TABLE Other (OID, XML)", ""); }, "o.db3",
         "no such table: ClientOrder"},
        {"table without XML", [] { Database("CREATE TABLE ClientOrder (OID, Data)", ""); }, "o.db3",
         "the table ClientOrder has no column XML"},
        {"malformed XML", [] { Database("CREATE TABLE ClientOrder (OID, XML)", "<order><tracerData>"); }, "o.db3",
         "order 5: malformed XML"},
        // Only a real table is read: a view computes its rows, here without end.
        {"view", [] { Database("CREATE TABLE T (OID, XML); CREATE VIEW ClientOrder AS SELECT * FROM T", ""); }, "o.db3",
         "ClientOrder is a view, not a table"},
        {"recursive view",
         [] {
             // The view's recursion has no bound, so the expected reason shows that the object's
             // kind is checked before any row is selected.
             Database(
                 "CREATE VIEW ClientOrder AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                 "SELECT i AS OID, hex(zeroblob(1000)) AS XML FROM n",
                 "");
         },
         "o.db3", "ClientOrder is a view, not a table"},
        {"virtual table", [] { Database("CREATE VIRTUAL TABLE ClientOrder USING fts5(OID, XML)", ""); }, "o.db3",
         "ClientOrder is a virtual table"},
        {"memo file is a FIFO",
         [&] {
             MemoTable("", refs[0]);
             // ASSERT_EQ inside the lambda returns only from the lambda, so if mkfifo fails, the
             // read still runs and its message check fails.
             ASSERT_EQ(::mkfifo("order_shape.dbt", 0600), 0);
         },
         "order_header.dbf", "order_shape.dbt: not a regular file"},
        {"huge XML",
         [] { Database("CREATE TABLE ClientOrder (OID, XML)", "<order>" + std::string(kMaxOrderXmlBytes, ' ') + "</order>"); },
         "o.db3", "order 5: its XML has 4194319 bytes; at most 4194304 are read"},
    };
    // Each case gets its own temporary directory, so no file from one case reaches the next;
    // SCOPED_TRACE names the case in any failure.
    for (const BadSource& c : cases) {
        SCOPED_TRACE(c.name);
        ondex::test::ScopedTempDir dir;
        c.make();
        const ShapeList list = ReadShapeList(c.file);
        EXPECT_THAT(list.error.English(), HasSubstr(c.message));
        EXPECT_TRUE(list.entries.empty());
    }
}

TEST(BadSources, MemoBlocksAreReadOnceAndWithinTheirBound) {
    // 1100 records of one order: without a cache the one 60 KB memo text
    // would be read 1100 times, beyond the bound of the memo bytes read.
    ondex::test::ScopedTempDir dir;
    std::vector<std::string> refs;
    // The padding and "end" after the form still let it parse as the 25 by 20 ellipse, as the
    // check below expects.
    const std::string big = DatabaseForm(25, 20) + std::string(60 * 1024, ' ') + "end";
    HeaderTable();
    WriteFile("order_shape.dbt", DbaseMemoFile({big}, refs));
    // All 1100 rows share ORDNUMB and memo reference, so they give one entry and a single block to
    // read.
    const std::vector<DbfRow> same(1100, DbfRow{"A1", refs[0], "50", "40", "16"});
    WriteTableBytes("order_shape.dbf", 0x83, kMemoShape, same);
    ShapeList list = ReadShapeList("order_header.dbf");
    ASSERT_EQ(list.error.English(), "");
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].shapeData, EllipseHex(25, 20));

    // As many different blocks are refused once their texts pass the bound.
    const std::vector<std::string> texts(1100, big);
    // Now each row has its own block: 1100 texts of over 61,440 bytes come to more than 67,584,000
    // bytes, past the 67,108,864 bytes of 64 MB.
    WriteFile("order_shape.dbt", DbaseMemoFile(texts, refs));
    std::vector<DbfRow> distinct;
    for (const std::string& ref : refs) distinct.push_back({"A1", ref, "50", "40", "16"});
    WriteTableBytes("order_shape.dbf", 0x83, kMemoShape, distinct);
    list = ReadShapeList("order_header.dbf");
    EXPECT_THAT(list.error.English(), HasSubstr("order_shape.dbf: its memo texts exceed 64 MB"));
    EXPECT_TRUE(list.entries.empty());
}

TEST(BadSources, SlowDatabaseReadsEndInTheirTimeOrOnCancel) {
    // An ordinary table whose generated column (added after the rows, so that
    // inserting does not compute it) costs about a millisecond a row.
    ondex::test::ScopedTempDir dir;
    Database(
        "CREATE TABLE ClientOrder (OID INTEGER, XML TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
        "INSERT INTO ClientOrder (OID, XML) SELECT i, '<o/>' FROM n;"
        "ALTER TABLE ClientOrder ADD COLUMN slow AS (length(replace(hex(zeroblob(30000 + OID % 2)), '0', '1')))",
        "");
    // About 200,000 rows at about a millisecond each cannot finish within 300 ms, so the time
    // bound ends the read.
    SqliteBounds bounds;
    bounds.time = std::chrono::milliseconds(300);
    ShapeList list = ReadSqliteOrders("o.db3", bounds);
    EXPECT_EQ(list.error.English(), "reading the orders took longer than 300 ms; given up");
    // A cancel flag already set before the call ends the read under the default bounds.
    std::atomic<bool> cancel{true};
    list = ReadSqliteOrders("o.db3", {}, &cancel);
    EXPECT_EQ(list.error.English(), "reading the orders was cancelled");
    EXPECT_TRUE(list.entries.empty());
}

// Each radius string is handed to ChooseShape in a one-entry list. A refusal must return false
// with a reason and must leave the output shape untouched.
TEST(BadSources, RadiusStringsThatAreNoShape) {
    const std::string good = EllipseHex(25, 20);
    std::string notHex = good;
    // Index 101 is character 102 in the one-based count the reason uses.
    notHex[101] = 'G';
    const std::string shrinking = "0001" + std::string(1998, 'F');  // 0.01 mm, then -0.01 mm a step
    struct Case {
        std::string data;
        const char* message;
    };
    // The counts follow a four-digit first radius and two digits for each further one: 1000 digits
    // give 1 + 996 / 2 = 499 radii, and a valid string plus "00" gives 1001.
    for (const Case& c : {Case{good.substr(0, 1000), "holds 499 radii (1000 hex digits)"}, Case{good + "00", "holds 1001 radii"},
                          Case{"", "holds 0 radii"}, Case{notHex, "not hex (character 102)"},
                          Case{" " + good.substr(1), "not hex (character 1)"}, Case{shrinking, "runs to 0.00 mm at point 1"},
                          Case{"2EE0" + std::string(1998, '0'), "first radius lies outside 10-100 mm"}}) {
        SCOPED_TRACE(c.message);
        ShapeList list;
        list.entries.push_back({"K", c.data, "NIDEK", 1, 1, 1, {}, "K | "});
        ImportedShape shape;
        shape.boxWidth = 7;
        Reason error;
        EXPECT_FALSE(ChooseShape(list, "K", shape, error));
        EXPECT_THAT(error.English(), HasSubstr(c.message));
        EXPECT_EQ(shape.boxWidth, 7);  // left as it was
        EXPECT_TRUE(shape.shapeOmaHex.empty());
    }
    // An empty list has no entry for the key, and the reason names the missing key.
    ShapeList list;
    ImportedShape shape;
    Reason error;
    EXPECT_FALSE(ChooseShape(list, "K", shape, error));
    EXPECT_EQ(error.English(), "no shape K in the list");
}

// The list holds at most 10,000 entries and says when it was cut.
TEST(BadSources, OutsizedSourcesAreCutAtTheListCapacity) {
    ondex::test::ScopedTempDir dir;
    std::string dat;
    // i runs from 0 to 10000, so there are 10,001 records, one over the capacity; the last one
    // kept is 9999.
    for (int i = 0; i <= 10000; ++i) dat += "ORDCPYID;ORDNUMBER=" + std::to_string(i) + ";PATTERN=0BB8\r\n";
    WriteFile("big.dat", dat);
    ShapeList list = ReadShapeList("big.dat");
    EXPECT_TRUE(list.cut);
    EXPECT_EQ(list.entries.size(), kShapeListCapacity);
    EXPECT_EQ(list.entries.back().shapeNr, "9999");

    std::vector<DbfRow> header, shapes;
    for (int i = 0; i <= 10000; ++i) {
        header.push_back({std::to_string(i), "r", "20240101"});
        shapes.push_back({std::to_string(i), "50", "1", "1", "1"});
    }
    WriteShapelibTable("order_header.dbf", kHeader, header);
    WriteShapelibTable("order_shape.dbf",
                       {{"ORDNUMB", 'C', 10}, {"FORM", 'C', 20}, {"HBOX", 'N', 6, 2}, {"VBOX", 'N', 6, 2}, {"DBL", 'N', 5, 2}},
                       shapes);
    // Walking records 10000 down to 1 fills the 10,000 places, so only record 0 falls past the
    // cut.
    list = ReadShapeList("order_shape.dbf");
    EXPECT_TRUE(list.cut);
    EXPECT_EQ(list.entries.size(), kShapeListCapacity);
    EXPECT_EQ(list.entries.back().shapeNr, "1");  // walked from the last record

    std::vector<Order> orders;
    // The last kept entry belongs to order 2. So the orders are taken from the highest OID down,
    // and order 1 is what the cut drops.
    for (int i = 1; i <= 5001; ++i) orders.push_back({i, "r", "d", OrderXml("50", "50")});
    WriteOrderDatabase("big.db3", orders);
    list = ReadShapeList("big.db3");
    EXPECT_TRUE(list.cut);
    EXPECT_EQ(list.entries.size(), kShapeListCapacity);
    EXPECT_EQ(list.entries.back().shapeNr, "2-original");
    EXPECT_THAT(CutNotice().English(), HasSubstr("only the first 10000 shapes"));
}

// Direct children are searched before any descent, so "near" beats the earlier but deeper "deep".
// 300 levels of nesting hide the node entirely.
TEST(OrderXml, NodesAreFoundChildrenFirstThenDepthFirstAndDeepNestingIsBounded) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<a><b><x id='deep'/></b><x id='near'/><c><x id='later'/></c></a>"));
    EXPECT_STREQ(FindXmlNode(doc, "x").attribute("id").value(), "near");
    EXPECT_STREQ(FindXmlNode(doc.child("a").child("b"), "x").attribute("id").value(), "deep");
    EXPECT_FALSE(FindXmlNode(doc, "missing"));
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<n>";
    deep += "<tracerData/>";
    for (int i = 0; i < 300; ++i) deep += "</n>";
    ASSERT_TRUE(doc.load_string(deep.c_str()));
    EXPECT_FALSE(FindXmlNode(doc, "tracerData"));
    // Entities declared in a DTD are not expanded.
    std::vector<ShapeEntry> entries;
    bool cut = false;
    Reason error;
    const std::string xml =
        "<!DOCTYPE o [<!ENTITY x \"50000000000000\">]><o><tracerData><binaries format=\"NIDEK\">&x;</binaries>"
        "</tracerData></o>";
    OrderRow row;
    row.oid = "1";
    // The order is still accepted and gives its one entry; only the shape data, which sits in the
    // unexpanded entity, is empty.
    EXPECT_TRUE(ParseOrderXml(xml, row, entries, 10, cut, error));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].shapeData, "");
}

}  // namespace
}  // namespace lumetra
