#pragma once
#include "sources/shape_list.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace lumetra {

// The first direct child of that name; if none, the same search in each child
// in document order, depth first. Levels below kMaxXmlSearchDepth are not
// searched. An empty node when there is none.
inline constexpr int kMaxXmlSearchDepth = 256;
pugi::xml_node FindXmlNode(pugi::xml_node node, std::string_view name);

// XML texts of an order are read up to this size.
inline constexpr std::size_t kMaxOrderXmlBytes = 4 * 1024 * 1024;

// The fields of an order row that the list uses besides the XML.
struct OrderRow {
    std::string oid;
    std::string reference;  // empty: taken from the XML's "reference" node
    std::string date;  // empty: taken from the XML's "Date" node
    bool referenceColumn = false;
    bool dateColumn = false;
};

// The entries of one order's XML: one for "tracerData" and one for
// "tracerDataOriginal", each when its "binaries" node has format "NIDEK".
// Appends up to room entries; false with a reason when the XML is malformed
// or too large. The parser expands no entities beyond XML's own and reads no
// DTD.
bool ParseOrderXml(std::string_view xml, const OrderRow& row, std::vector<ShapeEntry>& entries, std::size_t room, bool& cut,
                   Reason& error);

}  // namespace lumetra
