/*
 * Reads an order's XML into list entries. FindXmlNode locates elements by name below a node.
 * ParseOrderXml takes the NIDEK binaries under tracerData and tracerDataOriginal together with the
 * frame measures, and takes reference and date from the order row where it has those columns.
 * Entries are appended to the caller's vector, and room limits how many are added.
 */
#include "sources/order_xml.h"

#include "shape/numbers.h"
#include "shape/text_tools.h"

namespace lumetra {
namespace {

// Direct children are checked first; then each child's subtree is searched in order, so a deep
// match under an earlier child beats a shallower one under a later child. At kMaxXmlSearchDepth
// the search stops with a null node.
pugi::xml_node FindBelow(pugi::xml_node node, std::string_view name, int depth) {
    if (depth >= kMaxXmlSearchDepth) return {};
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element && name == child.name()) return child;
    }
    for (pugi::xml_node child : node.children()) {
        if (pugi::xml_node found = FindBelow(child, name, depth + 1)) return found;
    }
    return {};
}

// A null node gives an empty string, so missing elements read as empty text.
std::string NodeText(pugi::xml_node node) { return node ? node.text().get() : ""; }

}  // namespace

pugi::xml_node FindXmlNode(pugi::xml_node node, std::string_view name) { return FindBelow(node, name, 0); }

bool ParseOrderXml(std::string_view xml, const OrderRow& row, std::vector<ShapeEntry>& entries, std::size_t room, bool& cut,
                   Reason& error) {
    // Checked before parsing, so an oversized document is never loaded.
    if (xml.size() > kMaxOrderXmlBytes) {
        error = {LUMETRA_REASON("lumetra::SourceReason", "order %1: its XML has %2 bytes; at most %3 are read"),
                 {row.oid, std::to_string(xml.size()), std::to_string(kMaxOrderXmlBytes)}};
        return false;
    }
    pugi::xml_document document;
    // parse_default keeps DOCTYPE out of the tree and expands only the
    // predefined and numeric entities: nothing is fetched, nothing grows.
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size(), pugi::parse_default);
    if (!parsed) {
        error = {LUMETRA_REASON("lumetra::SourceReason", "order %1: malformed XML (%2 at byte %3)"),
                 {row.oid, std::string(parsed.description()), std::to_string(parsed.offset)}};
        return false;
    }
    const pugi::xml_node frame = FindXmlNode(document, "frame");
    // A tracer counts only if a binaries element below it has format NIDEK; otherwise a null node
    // is returned.
    auto shapeOf = [&document](const char* tracer) {
        const pugi::xml_node binaries = FindXmlNode(FindXmlNode(document, tracer), "binaries");
        return binaries && std::string_view(binaries.attribute("format").value()) == "NIDEK" ? binaries : pugi::xml_node();
    };
    // An order with its edited and its original shape lists both, each under
    // a key of its own, so that the list tells them apart and a conversion
    // writes both.
    const bool both = shapeOf("tracerData") && shapeOf("tracerDataOriginal");
    for (const char* tracer : {"tracerData", "tracerDataOriginal"}) {
        const pugi::xml_node binaries = shapeOf(tracer);
        if (!binaries) continue;
        // Entries pushed before room runs out stay in entries: with room 1 and both shapes, the
        // edited one is added and the original only sets cut.
        if (room == 0) {
            cut = true;
            return true;
        }
        --room;
        ShapeEntry entry;
        entry.shapeNr = TrimText(row.oid);
        if (both) entry.shapeNr += std::string_view(tracer) == "tracerData" ? "-edited" : "-original";
        entry.shapeData = SubText(NodeText(binaries), 12, 2002);
        entry.boxingA = ParseDecimal(NodeText(FindXmlNode(frame, "boxWidth")));
        entry.boxingB = ParseDecimal(NodeText(FindXmlNode(frame, "boxHeight")));
        entry.stegbreite = ParseDecimal(NodeText(FindXmlNode(frame, "distanceBetweenLenses")));
        // The row's columns take precedence; the XML elements are read only when the row lacks
        // such a column.
        const std::string reference = row.referenceColumn ? row.reference : NodeText(FindXmlNode(document, "reference"));
        const std::string date = row.dateColumn ? row.date : NodeText(FindXmlNode(document, "Date"));
        entry.listLine = (both ? entry.shapeNr : row.oid) + " | " + reference + " (" + date.substr(0, 19) + ")";
        entries.push_back(std::move(entry));
    }
    return true;
}

}  // namespace lumetra
