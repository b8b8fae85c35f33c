#include "sources/shape_list.h"

#include "sources/dbf_orders.h"
#include "sources/lab_export.h"
#include "sources/sqlite_orders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace lumetra {

SourceKind SourceKindOf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    if (ext == ".OMA") return SourceKind::Oma;
    if (ext == ".DAT") return SourceKind::LabExport;
    if (ext == ".DBF") return SourceKind::Dbf;
    if (ext == ".DB3") return SourceKind::Sqlite;
    return SourceKind::Unknown;
}

ShapeList ReadShapeList(const std::string& path, const std::atomic<bool>* cancel) {
    switch (SourceKindOf(path)) {
    case SourceKind::LabExport: return ReadLabExport(path);
    case SourceKind::Dbf: return ReadDbfOrders(path);
    case SourceKind::Sqlite: return ReadSqliteOrders(path, {}, cancel);
    case SourceKind::Oma: return {{}, false, "an OMA file holds one shape and no list"};
    case SourceKind::Unknown: break;
    }
    return {{}, false, "not a file type the import takes (*.oma, *.dat, *.dbf, *.db3)"};
}

}  // namespace lumetra
