#pragma once
#include "sources/shape_list.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace lumetra {

// The order database: opened read-only, "SELECT * FROM ClientOrder ORDER BY
// OID DESC", and for each row the "XML" column's tracer nodes (see
// ParseOrderXml). "reference" and "Date" of the list line come from columns
// of those names when the table has them, else from the XML.
//
// The file is not trusted: ClientOrder must be an ordinary table (a view or a
// virtual table could compute rows without end), the schema's functions and
// triggers are not trusted, and the read stays within these bounds.
struct SqliteBounds {
    std::uintmax_t fileBytes = 256u * 1024 * 1024;
    int valueBytes = 8 * 1024 * 1024;  // longest text or blob (an order's XML: 4 MB)
    std::uint64_t rows = 100000;  // rows looked at; the list is cut after them
    std::chrono::milliseconds time{20000};  // the whole read
};
// cancel, when given, ends the read from another thread (the import window's
// Cancel button).
ShapeList ReadSqliteOrders(const std::string& path, const SqliteBounds& bounds = {}, const std::atomic<bool>* cancel = nullptr);

}  // namespace lumetra
