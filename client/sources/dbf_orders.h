#pragma once
#include "sources/shape_list.h"

#include <string>

namespace lumetra {

// The order tables "order_header.dbf" and "order_shape.dbf" in the directory
// of the chosen file (names matched without regard to case). Shape records
// are walked from the last to the first; those whose "FORM" starts with "50"
// and whose "ORDNUMB" has a header record (matched without regard to case)
// give one entry per order: the last record of an order wins. "FORM" may be a
// character field of any length or a memo field (".dbt" or ".fpt" beside the
// table). Deleted records are skipped.
ShapeList ReadDbfOrders(const std::string& chosenFile);

}  // namespace lumetra
