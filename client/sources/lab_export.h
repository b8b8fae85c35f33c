#pragma once
#include "sources/shape_list.h"

#include <string>
#include <string_view>

namespace lumetra {

// Lab export text: every line that starts with "ORDCPYID" is one order, its
// ";" fields taken by prefix (ORDNUMBER=, PATTERN=, FRAMEWIDTH=,
// FRAMEHEIGHT=, DBL=, OFLD:1= ... OFLD:7=). Other lines are ignored. A record
// without "ORDNUMBER=" cannot be chosen and makes the text an error.
ShapeList ParseLabExport(std::string_view text);

// The same for a file of at most kMaxLabExportBytes.
ShapeList ReadLabExport(const std::string& path);

}  // namespace lumetra
