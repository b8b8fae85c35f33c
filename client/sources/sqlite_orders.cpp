/*
 * Reads the order list from a SQLite database that is not trusted. ReadSqliteOrders checks the
 * file size and opens the file read-only. It turns off triggers, views and the trusted schema,
 * caps lengths and limits, and installs a progress handler that stops on cancel or timeout. It
 * then checks that ClientOrder is an ordinary table, selects all rows with the newest OID first,
 * and gives each row's XML, OID, reference and date to ParseOrderXml, which appends the entries.
 * Any failure returns an empty list with a reason.
 */
#include "sources/sqlite_orders.h"

#include "sources/order_xml.h"
#include "sources/source_file.h"

#include <sqlite3.h>

#include <string>
#include <memory>
#include <strings.h>

namespace lumetra {
namespace {

// Deleters, so that the database and the statements are released on every return path.
struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// Column names are compared without regard to case; the result is -1 when no column has that name.
int ColumnIndex(sqlite3_stmt* statement, const char* name) {
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        if (strcasecmp(sqlite3_column_name(statement, i), name) == 0) return i;
    }
    return -1;
}

// A NULL value gives an empty string. The length comes from column_bytes after column_text, so it
// is the length of the text form, and embedded zero bytes are kept.
std::string ColumnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

ShapeList Failed(Reason error) { return {{}, false, std::move(error)}; }

// Called by SQLite every few thousand steps of a statement: a non-zero answer
// interrupts it.
struct Watch {
    std::chrono::steady_clock::time_point until;
    const std::atomic<bool>* cancel = nullptr;
    bool timedOut = false;
    bool cancelled = false;
};

// Installed below to run every 1000 virtual machine steps. Both flags are recorded, so the caller
// can tell which one stopped the statement.
int CheckWatch(void* user) {
    auto* watch = static_cast<Watch*>(user);
    if (watch->cancel && watch->cancel->load()) watch->cancelled = true;
    if (std::chrono::steady_clock::now() > watch->until) watch->timedOut = true;
    return watch->cancelled || watch->timedOut ? 1 : 0;
}

// Only an ordinary table named ClientOrder is read.
Reason CheckOrderTable(sqlite3* db) {
    // The schema row lets a view or a virtual table be refused before any of its rows is stepped.
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT type, sql FROM sqlite_master WHERE name = 'ClientOrder' COLLATE NOCASE "
                           "AND type IN ('table', 'view')",
                           -1, &raw, nullptr) != SQLITE_OK) {
        return {LUMETRA_REASON("lumetra::SourceReason", "cannot read the orders: %1"), {std::string(sqlite3_errmsg(db))}};
    }
    const std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(raw);
    const int step = sqlite3_step(statement.get());
    if (step == SQLITE_DONE)
        return {LUMETRA_REASON("lumetra::SourceReason", "cannot read the orders: %1"),
                {std::string("no such table: ClientOrder")}};
    if (step != SQLITE_ROW)
        return {LUMETRA_REASON("lumetra::SourceReason", "cannot read the orders: %1"), {std::string(sqlite3_errmsg(db))}};
    const std::string type = ColumnText(statement.get(), 0);
    const std::string sql = ColumnText(statement.get(), 1);
    if (type != "table")
        return {LUMETRA_REASON("lumetra::SourceReason", "ClientOrder is a %1, not a table; it is not read"), {type}};
    // A virtual table also has type 'table' in sqlite_master, so only its CREATE text tells it
    // apart.
    if (strncasecmp(sql.c_str(), "CREATE VIRTUAL", 14) == 0)
        return LUMETRA_REASON("lumetra::SourceReason", "ClientOrder is a virtual table; it is not read");
    return {};
}

}  // namespace

ShapeList ReadSqliteOrders(const std::string& path, const SqliteBounds& bounds, const std::atomic<bool>* cancel) {
    Reason error = CheckSourceFile(path, bounds.fileBytes);
    if (!error.empty()) return Failed(error);
    sqlite3* raw = nullptr;
    // Read-only: the database is never changed. A name that starts like a URI
    // is made a relative path, so that no build's URI handling can apply.
    const std::string name = path.rfind("file:", 0) == 0 ? "./" + path : path;
    const int opened = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, CloseDatabase> db(raw);
    // A failed open may still return a handle that carries the message; otherwise the result
    // code's text is used. db closes the handle either way.
    if (opened != SQLITE_OK) {
        return Failed({LUMETRA_REASON("lumetra::SourceReason", "cannot open the database: %1"),
                       {std::string(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened))}});
    }
    // Nothing the file brings (functions in views, triggers, defaults) runs
    // with trust, and no value or statement grows past the bounds.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, bounds.valueBytes);
    sqlite3_limit(db.get(), SQLITE_LIMIT_SQL_LENGTH, 64 * 1024);
    sqlite3_limit(db.get(), SQLITE_LIMIT_COLUMN, 200);
    sqlite3_limit(db.get(), SQLITE_LIMIT_EXPR_DEPTH, 100);
    sqlite3_limit(db.get(), SQLITE_LIMIT_COMPOUND_SELECT, 10);
    sqlite3_limit(db.get(), SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_exec(db.get(), "PRAGMA trusted_schema=OFF", nullptr, nullptr, nullptr);
    // The deadline covers everything from here on, including the table check.
    Watch watch{std::chrono::steady_clock::now() + bounds.time, cancel};
    sqlite3_progress_handler(db.get(), 1000, CheckWatch, &watch);
    // what: a template whose %1 is SQLite's message.
    auto interrupted = [&](ReasonText what) {
        // Cancel takes precedence over a timeout; SQLite's own message is used only when neither
        // flag is set.
        if (watch.cancelled) return Failed(LUMETRA_REASON("lumetra::SourceReason", "reading the orders was cancelled"));
        if (watch.timedOut) {
            const auto ms = bounds.time.count();
            return Failed({LUMETRA_REASON("lumetra::SourceReason", "reading the orders took longer than %1; given up"),
                           {ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms"}});
        }
        return Failed({what, {std::string(sqlite3_errmsg(db.get()))}});
    };
    // An interrupted schema query looks like an ordinary error, so the watch flags decide which
    // reason is given.
    if (error = CheckOrderTable(db.get()); !error.empty()) {
        return watch.cancelled || watch.timedOut
                   ? interrupted(LUMETRA_REASON("lumetra::SourceReason", "cannot read the orders: %1"))
                   : Failed(error);
    }
    sqlite3_stmt* rawStatement = nullptr;
    const int prepared = sqlite3_prepare_v2(db.get(), "SELECT * FROM ClientOrder ORDER BY OID DESC", -1, &rawStatement, nullptr);
    const std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(rawStatement);
    if (prepared != SQLITE_OK) return interrupted(LUMETRA_REASON("lumetra::SourceReason", "cannot read the orders: %1"));
    const int oidColumn = ColumnIndex(statement.get(), "OID");
    const int xmlColumn = ColumnIndex(statement.get(), "XML");
    // XML is checked before OID, so a table that lacks both reports the missing XML column.
    if (xmlColumn < 0) return Failed(LUMETRA_REASON("lumetra::SourceReason", "the table ClientOrder has no column XML"));
    if (oidColumn < 0) return Failed(LUMETRA_REASON("lumetra::SourceReason", "the table ClientOrder has no column OID"));
    const int referenceColumn = ColumnIndex(statement.get(), "reference");
    const int dateColumn = ColumnIndex(statement.get(), "Date");

    ShapeList list;
    for (std::uint64_t rows = 0;; ++rows) {
        // Checked before stepping: with rows = 100000, row 100001 is never stepped, and the list
        // is marked cut even if no further row exists.
        if (rows == bounds.rows) {
            list.cut = true;
            break;
        }
        const int step = sqlite3_step(statement.get());
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) return interrupted(LUMETRA_REASON("lumetra::SourceReason", "reading the orders failed: %1"));
        OrderRow row;
        row.oid = ColumnText(statement.get(), oidColumn);
        // The flags record whether the table has these columns at all, for ParseOrderXml.
        row.referenceColumn = referenceColumn >= 0;
        row.dateColumn = dateColumn >= 0;
        if (row.referenceColumn) row.reference = ColumnText(statement.get(), referenceColumn);
        if (row.dateColumn) row.date = ColumnText(statement.get(), dateColumn);
        // Viewed in place: a huge text is refused before anything copies it.
        const unsigned char* xml = sqlite3_column_text(statement.get(), xmlColumn);
        const auto xmlBytes = static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), xmlColumn));
        const std::string_view xmlText =
            xml ? std::string_view(reinterpret_cast<const char*>(xml), xmlBytes) : std::string_view();
        // room is what is left of kShapeListCapacity, so the list stays within it; a parse failure
        // in any row discards the whole list.
        if (!ParseOrderXml(xmlText, row, list.entries, kShapeListCapacity - list.entries.size(), list.cut, error)) {
            return Failed(error);
        }
        // Once cut is set, no further row is read.
        if (list.cut) break;
    }
    return list;
}

}  // namespace lumetra
