/*
 * Writes the inputs the source readers are tested on: radius strings for ellipses, dBase tables
 * built either through shapelib or byte by byte, dBase and FoxPro memo files, and a SQLite order
 * database holding XML orders. The memo writers hand back each text's block reference, which the
 * caller places in the rows given to WriteTableBytes, so a memo file is built before its table.
 * Each step that can fail goes through Check, which throws std::runtime_error naming the failed
 * call.
 */
#include "source_fixtures.h"

#include <shapefil.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>

namespace lumetra::test {
namespace {

// These writers overwrite bytes already in out, so the string must already reach at + 1 for Le16
// and at + 3 for Le32 and Be32.
void Le16(std::string& out, std::size_t at, unsigned v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
void Le32(std::string& out, std::size_t at, unsigned v) {
    Le16(out, at, v & 0xFFFF);
    Le16(out, at + 2, v >> 16);
}
// Most significant byte first, the order the FoxPro memo header and block heads use.
void Be32(std::string& out, std::size_t at, unsigned v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i) & 0xFF);
}

// Upper-case hexadecimal, zero-padded to at least digits characters; Hex(2500, 4) gives 09C4, and
// a value needing more digits is written whole.
std::string Hex(unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

}  // namespace

std::string EllipseHex(double a, double b) {
    std::string out;
    long previous = 0;
    for (int i = 0; i < 1000; ++i) {
        const double t = i * 0.36 * std::numbers::pi / 180;
        // Polar radius of the ellipse, a*b over the root of b²cos²t + a²sin²t: it is a at t = 0
        // and b at 90 degrees (i = 250); 1000 steps of 0.36 degrees make the full turn.
        const double r = a * b / std::sqrt(b * b * std::cos(t) * std::cos(t) + a * a * std::sin(t) * std::sin(t));
        // Radii are kept in 1/100 mm: a = 25 at i = 0 gives 2500.
        const long value = std::lround(r * 100);
        // The first radius is absolute (2500 becomes 09C4); each later one is the difference to
        // the previous rounded radius, cut to one byte in two's complement, so a drop of 3 is
        // written FD. The string is 4 + 999 * 2 = 2002 characters long.
        out += i == 0 ? Hex(static_cast<unsigned>(value), 4) : Hex(static_cast<unsigned>(value - previous) & 0xFF, 2);
        previous = value;
    }
    return out;
}

std::string DatabaseForm(double a, double b, const std::string& prefix) {
    std::string head = prefix;
    // resize pads the prefix with '0' to twelve characters or cuts a longer one, so the default
    // "50" becomes 500000000000 ahead of the 2002 radius digits, 2014 characters in all.
    head.resize(12, '0');
    return head + EllipseHex(a, b);
}

void WriteShapelibTable(const std::string& path, const std::vector<DbfColumn>& columns, const std::vector<DbfRow>& rows) {
    DBFHandle table = DBFCreate(path.c_str());
    Check(table != nullptr, "DBFCreate");
    for (const DbfColumn& c : columns) {
        // Only 'N' columns become numeric fields; 'C' and 'M' columns are both written as
        // character fields.
        Check(DBFAddField(table, c.name.c_str(), c.type == 'N' ? FTDouble : FTString, c.width, c.decimals) >= 0, "DBFAddField");
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int record = static_cast<int>(r), field = static_cast<int>(c);
            // Numeric cells go through std::stod, which throws on text that is no number; each row
            // needs one cell per column.
            const int ok = columns[c].type == 'N' ? DBFWriteDoubleAttribute(table, record, field, std::stod(rows[r][c]))
                                                  : DBFWriteStringAttribute(table, record, field, rows[r][c].c_str());
            Check(ok != 0, "DBFWrite");
        }
    }
    DBFClose(table);
}

void WriteTableBytes(const std::string& path, unsigned char version, const std::vector<DbfColumn>& columns,
                     const std::vector<DbfRow>& rows) {
    // One byte per record for the deletion flag written below; the five-column shape table with a
    // ten-wide FORM has records of 1 + 10 + 10 + 6 + 6 + 5 = 38 bytes.
    std::size_t recordLength = 1;
    for (const DbfColumn& c : columns) recordLength += static_cast<std::size_t>(c.width);
    // A 32-byte file header, one 32-byte descriptor per column and the 0x0D terminator: five
    // columns give 193 bytes.
    const std::size_t headerLength = 32 + 32 * columns.size() + 1;
    std::string out(headerLength, '\0');
    out[0] = static_cast<char>(version);
    out[1] = 124;
    out[2] = 12;
    out[3] = 13;
    // Record count at 4, header length at 8 and record length at 10, each little-endian.
    Le32(out, 4, static_cast<unsigned>(rows.size()));
    Le16(out, 8, static_cast<unsigned>(headerLength));
    Le16(out, 10, static_cast<unsigned>(recordLength));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::size_t at = 32 + 32 * i;
        // The descriptor is zero-filled, so a name of up to eleven characters ends with zeros
        // before the type byte at 11.
        out.replace(at, columns[i].name.size(), columns[i].name);
        out[at + 11] = columns[i].type;
        // Character widths are stored as a 16-bit length over the width and decimal-count bytes,
        // so a FORM of 2100 (0x0834) stores 0x34 then 0x08; other types keep width and decimals in
        // one byte each.
        if (columns[i].type == 'C') {
            Le16(out, at + 16, static_cast<unsigned>(columns[i].width));
        } else {
            out[at + 16] = static_cast<char>(columns[i].width);
            out[at + 17] = static_cast<char>(columns[i].decimals);
        }
    }
    out[headerLength - 1] = '\x0D';
    for (const DbfRow& row : rows) {
        // A space in the flag byte marks the record as not deleted.
        out += ' ';
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Cells are cut to the column width; character cells are padded on the right, numeric
            // and memo cells on the left, so "51.30" in a width-6 column becomes " 51.30" and a
            // ten-character memo reference stays as given.
            std::string value = row[i].substr(0, static_cast<std::size_t>(columns[i].width));
            const std::string pad(static_cast<std::size_t>(columns[i].width) - value.size(), ' ');
            out += columns[i].type == 'C' ? value + pad : pad + value;
        }
    }
    // 0x1A closes the file after the last record.
    out += '\x1A';
    WriteFile(path, out);
}

std::string DbaseMemoFile(const std::vector<std::string>& texts, std::vector<std::string>& refs) {
    // Block 0 is the 512-byte header; byte 16 is set to 3, and bytes 0 to 3 get the block count
    // once all texts are in.
    std::string out(512, '\0');
    out[16] = 3;
    refs.clear();
    for (const std::string& text : texts) {
        // Each text starts on a fresh 512-byte block whose number, right-aligned in ten
        // characters, is its reference: the first text is block 1.
        const std::size_t block = out.size() / 512;
        char ref[32];
        std::snprintf(ref, sizeof ref, "%10zu", block);
        refs.push_back(ref);
        // Two 0x1A bytes end each text before padding to the block boundary: a 2014-character form
        // ends at 2528 bytes, is padded to 2560, and the next text is block 5.
        out += text + "\x1A\x1A";
        out.resize((out.size() + 511) / 512 * 512, '\0');
    }
    // The number of blocks written, which is also the next free block.
    Le32(out, 0, static_cast<unsigned>(out.size() / 512));
    return out;
}

std::string FoxProMemoFile(const std::vector<std::string>& texts, int blockSize, std::vector<std::string>& refs) {
    const auto size = static_cast<std::size_t>(blockSize);
    // The header is 512 bytes whatever the block size, which goes big-endian into bytes 6 and 7;
    // with 64-byte blocks the header fills blocks 0 to 7 and the first text is block 8.
    std::string out(512, '\0');
    out[6] = static_cast<char>(blockSize >> 8);
    out[7] = static_cast<char>(blockSize & 0xFF);
    refs.clear();
    for (const std::string& text : texts) {
        const std::size_t block = out.size() / size;
        char ref[32];
        std::snprintf(ref, sizeof ref, "%10zu", block);
        refs.push_back(ref);
        // Each text is preceded by an 8-byte head, a big-endian 1 and then the text length, and
        // has no terminator after it.
        std::string head(8, '\0');
        Be32(head, 0, 1);
        Be32(head, 4, static_cast<unsigned>(text.size()));
        out += head + text;
        // With 64-byte blocks a 2014-character form and its head end at 2534, padded to 2560, so
        // the next text is block 40.
        out.resize((out.size() + size - 1) / size * size, '\0');
    }
    // The next free block, big-endian here.
    Be32(out, 0, static_cast<unsigned>(out.size() / size));
    return out;
}

void WriteOrderDatabase(const std::string& path, const std::vector<Order>& orders) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "sqlite3_open");
    // The table is created and a transaction opened in one call, so all inserts land together at
    // COMMIT; a file that already holds ClientOrder fails here and throws.
    Check(sqlite3_exec(db,
                       "CREATE TABLE ClientOrder (OID INTEGER PRIMARY KEY, reference TEXT, Date TEXT, XML TEXT);"
                       "BEGIN",
                       nullptr, nullptr, nullptr) == SQLITE_OK,
          "create");
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO ClientOrder VALUES (?, ?, ?, ?)", -1, &insert, nullptr) == SQLITE_OK, "prepare");
    for (const Order& order : orders) {
        sqlite3_bind_int64(insert, 1, order.oid);
        sqlite3_bind_text(insert, 2, order.reference.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, order.date.c_str(), -1, SQLITE_TRANSIENT);
        // The XML is bound with its explicit byte length; SQLITE_TRANSIENT makes SQLite copy each
        // string during the call.
        sqlite3_bind_text(insert, 4, order.xml.data(), static_cast<int>(order.xml.size()), SQLITE_TRANSIENT);
        Check(sqlite3_step(insert) == SQLITE_DONE, "insert");
        // Resetting lets the one prepared statement run again; the next row's binds replace these
        // values.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
    sqlite3_close(db);
}

std::string OrderXml(const std::string& tracerData, const std::string& tracerDataOriginal, const std::string& boxWidth) {
    // boxHeight and distanceBetweenLenses are fixed; distanceBetweenLenses and the default
    // boxWidth use a decimal comma, 17,5 and 51,5.
    std::string xml = "<?xml version=\"1.0\"?><order><frame><boxWidth>" + boxWidth +
                      "</boxWidth><boxHeight>33.25</boxHeight><distanceBetweenLenses>17,5</distanceBetweenLenses>"
                      "</frame>";
    // tracerData sits directly under order and the original shape inside job, each tagged format
    // NIDEK.
    if (!tracerData.empty()) xml += "<tracerData><binaries format=\"NIDEK\">" + tracerData + "</binaries></tracerData>";
    if (!tracerDataOriginal.empty()) {
        xml += "<job><tracerDataOriginal><binaries format=\"NIDEK\">" + tracerDataOriginal +
               "</binaries></tracerDataOriginal></job>";
    }
    return xml + "</order>";
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // Binary mode writes the bytes unchanged and trunc drops any earlier content; a failed open or
    // write throws through Check.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    Check(static_cast<bool>(out), "write");
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace lumetra::test
