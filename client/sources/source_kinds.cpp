/*
 * Holds the table of the four accepted shape file kinds, in the file dialog's order, and finds a
 * path's kind by its upper-cased extension. The list readers adapt each source reader to one
 * common signature. Only the SQLite reader uses the cancel flag, and OMA has no reader.
 */
#include "sources/source_kinds.h"

#include "shape/utf8_path.h"
#include "sources/dbf_orders.h"
#include "sources/lab_export.h"
#include "sources/sqlite_orders.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

namespace lumetra {
namespace {

// The lab export and DBF readers take no cancel flag, so a cancel has no effect on them.
ShapeList ReadLabExportList(const std::string& path, const std::atomic<bool>*) { return ReadLabExport(path); }
ShapeList ReadDbfOrdersList(const std::string& path, const std::atomic<bool>*) { return ReadDbfOrders(path); }
ShapeList ReadSqliteOrdersList(const std::string& path, const std::atomic<bool>* cancel) {
    return ReadSqliteOrders(path, {}, cancel);
}

const std::array<SourceKindInfo, 4> kKinds{{
    {SourceKind::Oma, ".OMA", "OMA file", "OMA file: its web OMA text is printed at once", nullptr},
    {SourceKind::LabExport, ".DAT", "Zintrel file", "lab export file (records \"ORDCPYID\")", &ReadLabExportList},
    {SourceKind::Dbf, ".DBF", "Quelvar Clone DBF Database",
     "DBF order tables order_header.dbf and order_shape.dbf in the file's directory", &ReadDbfOrdersList},
    {SourceKind::Sqlite, ".DB3", "Pentoral SQLite Database", "SQLite order database (opened read-only)", &ReadSqliteOrdersList},
}};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

std::span<const SourceKindInfo> SourceKinds() { return kKinds; }

const SourceKindInfo* SourceKindInfoOf(const std::string& path) {
    // extension() includes the dot and is empty when there is no extension, so such a file matches
    // no entry.
    std::string ext = Utf8FromPath(PathFromUtf8(path).extension());
    // Upper-casing is byte by byte, to match the table's upper-case entries.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    for (const SourceKindInfo& k : kKinds) {
        if (ext == k.extension) return &k;
    }
    return nullptr;
}

std::string SourceExtensionList() {
    std::string out;
    for (const SourceKindInfo& k : kKinds) out += (out.empty() ? "*" : ", *") + Lower(k.extension);
    return out;
}

}  // namespace lumetra
