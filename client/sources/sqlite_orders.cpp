#include "sources/sqlite_orders.h"

#include "sources/order_xml.h"
#include "sources/source_file.h"

#include <sqlite3.h>

#include <limits>
#include <memory>
#include <strings.h>

namespace lumetra {
namespace {

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

int ColumnIndex(sqlite3_stmt* statement, const char* name) {
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        if (strcasecmp(sqlite3_column_name(statement, i), name) == 0) return i;
    }
    return -1;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

ShapeList Failed(std::string error) { return {{}, false, std::move(error)}; }

}  // namespace

ShapeList ReadSqliteOrders(const std::string& path) {
    std::string error = CheckSourceFile(path, std::numeric_limits<std::uintmax_t>::max());
    if (!error.empty()) return Failed(error);
    sqlite3* raw = nullptr;
    // Read-only: the database is never changed. A name that starts like a URI
    // is made a relative path, so that no build's URI handling can apply.
    const std::string name = path.rfind("file:", 0) == 0 ? "./" + path : path;
    const int opened = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, CloseDatabase> db(raw);
    if (opened != SQLITE_OK) {
        return Failed("cannot open the database: " + std::string(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened)));
    }
    sqlite3_stmt* rawStatement = nullptr;
    const int prepared =
        sqlite3_prepare_v2(db.get(), "SELECT * FROM ClientOrder ORDER BY OID DESC", -1, &rawStatement, nullptr);
    const std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(rawStatement);
    if (prepared != SQLITE_OK) return Failed("cannot read the orders: " + std::string(sqlite3_errmsg(db.get())));
    const int oidColumn = ColumnIndex(statement.get(), "OID");
    const int xmlColumn = ColumnIndex(statement.get(), "XML");
    if (xmlColumn < 0) return Failed("the table ClientOrder has no column XML");
    if (oidColumn < 0) return Failed("the table ClientOrder has no column OID");
    const int referenceColumn = ColumnIndex(statement.get(), "reference");
    const int dateColumn = ColumnIndex(statement.get(), "Date");

    ShapeList list;
    for (;;) {
        const int step = sqlite3_step(statement.get());
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) return Failed("reading the orders failed: " + std::string(sqlite3_errmsg(db.get())));
        OrderRow row;
        row.oid = ColumnText(statement.get(), oidColumn);
        row.referenceColumn = referenceColumn >= 0;
        row.dateColumn = dateColumn >= 0;
        if (row.referenceColumn) row.reference = ColumnText(statement.get(), referenceColumn);
        if (row.dateColumn) row.date = ColumnText(statement.get(), dateColumn);
        // Viewed in place: a huge text is refused before anything copies it.
        const unsigned char* xml = sqlite3_column_text(statement.get(), xmlColumn);
        const auto xmlBytes = static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), xmlColumn));
        const std::string_view xmlText =
            xml ? std::string_view(reinterpret_cast<const char*>(xml), xmlBytes) : std::string_view();
        if (!ParseOrderXml(xmlText, row, list.entries, kShapeListCapacity - list.entries.size(), list.cut, error)) {
            return Failed(error);
        }
        if (list.cut) break;
    }
    return list;
}

}  // namespace lumetra
