#pragma once
#include "shape/reason.h"
#include "sources/imported_shape.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// One selectable shape of a lab export or an order database.
struct ShapeEntry {
    std::string shapeNr;  // key: order number or record id
    std::string shapeData;  // radius string: four hex digits, then two a signed step (1/100 mm)
    std::string shapeType = "NIDEK";
    double boxingA = 0;  // as stored with the order; the result's box comes from its points
    double boxingB = 0;
    double stegbreite = 0;  // distance between lenses as stored
    std::array<std::string, 7> fields;  // extra order fields (lab export only)
    std::string listLine;  // the line the list shows; starts with shapeNr and " | "
};

// A source's entries in list order. error is empty when the source was read;
// otherwise entries is empty (nothing of a bad source is offered). cut says
// that the source held more than kShapeListCapacity entries.
struct ShapeList {
    std::vector<ShapeEntry> entries;
    bool cut = false;
    Reason error;
};
inline constexpr std::size_t kShapeListCapacity = 10000;

// What the list shows when it was cut.
Reason CutNotice();

// The four kinds of file the import takes, by extension without regard to case.
enum class SourceKind { Oma, LabExport, Dbf, Sqlite, Unknown };
SourceKind SourceKindOf(const std::string& path);

// The list of a lab export, DBF or SQLite source (error for the other kinds).
// cancel, when given, ends a long read from another thread.
ShapeList ReadShapeList(const std::string& path, const std::atomic<bool>* cancel = nullptr);

// The key of a list line: its text before the first "|", trimmed.
std::string KeyOfListLine(std::string_view line);

// The choice of a list line's key: the last entry with that key wins. Its
// radius string must hold exactly 1000 radii as four-plus-two hex digits, all
// positive; the binary OMA then carries the entry's distance between lenses,
// and the box comes from the points. On failure error says why and shape is
// left as it was.
bool ChooseShape(const ShapeList& list, std::string_view key, ImportedShape& shape, Reason& error);
// The same for one entry of a list, as a batch takes them all, with the
// forms asked for.
bool ImportShapeEntry(const ShapeEntry& entry, ImportedShape& shape, Reason& error, ImportForms forms = ImportForms::All);

// Why a radius string cannot be taken (empty when it can).
Reason CheckRadiusString(std::string_view text);

}  // namespace lumetra
