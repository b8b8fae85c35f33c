/*
 * Parses lab export text line by line. Each line starting with ORDCPYID goes through ParseRecord,
 * which takes its fields by prefix and builds the list line, and ParseLabExport collects the
 * entries up to the list capacity. ReadLabExport only reads the bounded file and passes its bytes
 * on.
 */
#include "sources/lab_export.h"

#include "shape/numbers.h"
#include "shape/text_tools.h"
#include "sources/source_file.h"

#include <vector>

namespace lumetra {
namespace {

constexpr std::size_t kPatternLimit = 3096;

bool TakeField(std::string_view field, std::string_view prefix, std::string_view& rest) {
    if (field.substr(0, prefix.size()) != prefix) return false;
    rest = field.substr(prefix.size());
    return true;
}

// When a prefix occurs twice in one record, the later field overwrites the earlier.
ShapeEntry ParseRecord(std::string_view line) {
    ShapeEntry entry;
    std::vector<std::string_view> fields;
    SplitFields(line, ";", fields, 100);
    for (std::string_view field : fields) {
        std::string_view rest;
        if (TakeField(field, "ORDNUMBER=", rest)) {
            entry.shapeNr = TrimText(rest.substr(0, kMaxLabFieldBytes));
        } else if (TakeField(field, "PATTERN=", rest)) {
            entry.shapeData = rest.substr(0, kPatternLimit);
        } else if (TakeField(field, "FRAMEWIDTH=", rest)) {
            entry.boxingA = ParseDecimal(rest);
        } else if (TakeField(field, "FRAMEHEIGHT=", rest)) {
            entry.boxingB = ParseDecimal(rest);
        } else if (TakeField(field, "DBL=", rest)) {
            entry.stegbreite = ParseDecimal(rest);
        } else if (field.substr(0, 5) == "OFLD:" && field.size() >= 7 && field[5] >= '1' && field[5] <= '7' && field[6] == '=') {
            // Kept for the list line only: a field of megabytes would be held
            // twice over for nothing.
            entry.fields[static_cast<std::size_t>(field[5] - '1')] = field.substr(7, kMaxLabFieldBytes);
        }
    }
    entry.listLine = entry.shapeNr + " | ";
    for (const std::string& extra : entry.fields) entry.listLine += extra + ",";
    return entry;
}

}  // namespace

ShapeList ParseLabExport(std::string_view text) {
    ShapeList list;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
        // Every line is counted, ignored ones too, so the error names the line as it stands in the
        // file.
        ++lineNumber;
        if (line.substr(0, 8) != "ORDCPYID") continue;
        // Checked only when one more order record follows, so a list that is exactly full is not
        // marked cut.
        if (list.entries.size() == kShapeListCapacity) {
            list.cut = true;
            break;
        }
        ShapeEntry entry = ParseRecord(line);
        if (TrimText(entry.shapeNr).empty()) {
            // One record without an order number discards the whole list and returns only the
            // error.
            return {{},
                    false,
                    {LUMETRA_REASON("lumetra::SourceReason", "line %1: an order record without ORDNUMBER="),
                     {std::to_string(lineNumber)}}};
        }
        list.entries.push_back(std::move(entry));
    }
    return list;
}

ShapeList ReadLabExport(const std::string& path) {
    std::string bytes;
    Reason error;
    if (!ReadWholeFile(path, kMaxLabExportBytes, bytes, error)) return {{}, false, error};
    return ParseLabExport(bytes);
}

}  // namespace lumetra
