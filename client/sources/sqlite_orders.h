#pragma once
#include "sources/shape_list.h"

#include <string>

namespace lumetra {

// The order database: opened read-only, "SELECT * FROM ClientOrder ORDER BY
// OID DESC", and for each row the "XML" column's tracer nodes (see
// ParseOrderXml). "reference" and "Date" of the list line come from columns
// of those names when the table has them, else from the XML.
ShapeList ReadSqliteOrders(const std::string& path);

}  // namespace lumetra
