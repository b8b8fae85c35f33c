#pragma once
#include "sources/shape_list.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace lumetra {

// Lab export text: every line that starts with "ORDCPYID" is one order, its
// ";" fields taken by prefix (ORDNUMBER=, PATTERN=, FRAMEWIDTH=,
// FRAMEHEIGHT=, DBL=, OFLD:1= ... OFLD:7=). Other lines are ignored. A record
// without "ORDNUMBER=" cannot be chosen and makes the text an error. The
// order number and the OFLD fields are cut at kMaxLabFieldBytes, the pattern
// at 3096 characters.
inline constexpr std::size_t kMaxLabFieldBytes = 1024;
ShapeList ParseLabExport(std::string_view text);

// The same for a file of at most kMaxLabExportBytes.
ShapeList ReadLabExport(const std::string& path);

}  // namespace lumetra
