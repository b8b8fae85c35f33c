#pragma once
#include <string>
#include <vector>

namespace lumetra::test {

// The radius string of an ellipse with half axes a (x) and b (y) in mm:
// 1000 radii at 0.36 degree steps, four hex digits then 999 two-digit steps.
std::string EllipseHex(double a, double b);
// The same behind the twelve characters that the database sources skip.
std::string DatabaseForm(double a, double b, const std::string& prefix = "50");

struct DbfColumn {
    std::string name;
    char type = 'C';  // C, N or M
    int width = 10;
    int decimals = 0;
};
using DbfRow = std::vector<std::string>;

// A table written with shapelib (character fields up to 254, numbers).
void WriteShapelibTable(const std::string& path, const std::vector<DbfColumn>& columns, const std::vector<DbfRow>& rows);
// A table written byte by byte: character fields of any length (the high
// byte of the length in the decimal-count byte) and memo fields, whose row
// text is the block reference as stored. version 0x83 is dBase III with memo,
// 0xF5 FoxPro with memo.
void WriteTableBytes(const std::string& path, unsigned char version, const std::vector<DbfColumn>& columns,
                     const std::vector<DbfRow>& rows);

// Memo files of texts; refs receives each text's block reference as the
// table's ten-character memo field holds it.
std::string DbaseMemoFile(const std::vector<std::string>& texts, std::vector<std::string>& refs);
std::string FoxProMemoFile(const std::vector<std::string>& texts, int blockSize, std::vector<std::string>& refs);

struct Order {
    long long oid = 0;
    std::string reference;
    std::string date;
    std::string xml;
};
// An order database with the table ClientOrder (OID, reference, Date, XML).
void WriteOrderDatabase(const std::string& path, const std::vector<Order>& orders);
// An order's XML with the frame measures and the tracer nodes that are given
// (empty: left out).
std::string OrderXml(const std::string& tracerData, const std::string& tracerDataOriginal, const std::string& boxWidth = "51,5");

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// What a program run through the shell left: its exit status (-1 when it did
// not exit) and what it wrote to standard output and standard error.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};
// Runs `program args` in the current directory.
Outcome RunProgram(const std::string& program, const std::string& args);

}  // namespace lumetra::test
