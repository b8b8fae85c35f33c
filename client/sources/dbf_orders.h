#pragma once
#include "sources/shape_list.h"

#include <cstdint>
#include <string>

namespace lumetra {

// The order tables "order_header.dbf" and "order_shape.dbf" in the directory
// of the chosen file (names matched without regard to case). Shape records
// are walked from the last to the first; those whose "FORM" starts with "50"
// and whose "ORDNUMB" has a header record (matched without regard to case)
// give one entry per order: the last record of an order wins. "FORM" may be a
// character field of any length or a memo field (".dbt" or ".fpt" beside the
// table). Deleted records are skipped.
//
// Bounds: each table at most kMaxDbfTableBytes; the memo file a regular file
// like the tables, and at most kMaxMemoBytesRead read from it in all (a memo
// block that many records point at is read once).
inline constexpr std::uintmax_t kMaxDbfTableBytes = 128u * 1024 * 1024;
inline constexpr std::uint64_t kMaxMemoBytesRead = 64u * 1024 * 1024;
ShapeList ReadDbfOrders(const std::string& chosenFile);

}  // namespace lumetra
