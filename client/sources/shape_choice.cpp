#include "sources/shape_list.h"

#include "shape/oma_shape.h"
#include "shape/text_tools.h"

#include <cctype>
#include <cstdio>

namespace lumetra {
namespace {

// Four hex digits for the first radius and two for each of 999 steps.
constexpr std::size_t kRadiusDigits = 4 + 2 * 999;

}  // namespace

std::string CutNotice() {
    return "The list was cut: only the first " + std::to_string(kShapeListCapacity) + " shapes are shown.";
}

std::string KeyOfListLine(std::string_view line) {
    const std::size_t bar = line.find('|');
    return std::string(TrimText(line.substr(0, bar)));
}

std::string CheckRadiusString(std::string_view text) {
    for (std::size_t i = 0; i < text.size() && i < kRadiusDigits; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return "the radius string is not hex (character " + std::to_string(i + 1) + ")";
        }
    }
    if (text.size() != kRadiusDigits) {
        const std::size_t radii = text.size() < 4 ? 0 : (text.size() - 4) / 2 + 1;
        return "the radius string holds " + std::to_string(radii) + " radii (" + std::to_string(text.size()) +
               " hex digits); 1000 radii (" + std::to_string(kRadiusDigits) + " digits) are needed";
    }
    return {};
}

bool ChooseShape(const ShapeList& list, std::string_view key, ImportedShape& shape, std::string& error) {
    const ShapeEntry* chosen = nullptr;
    for (const ShapeEntry& entry : list.entries) {
        if (entry.shapeNr == key) chosen = &entry;
    }
    if (!chosen) {
        error = "no shape " + std::string(key) + " in the list";
        return false;
    }
    return ImportShapeEntry(*chosen, shape, error);
}

bool ImportShapeEntry(const ShapeEntry& entry, ImportedShape& shape, std::string& error, ImportForms forms) {
    const ShapeEntry* chosen = &entry;
    error = CheckRadiusString(chosen->shapeData);
    if (!error.empty()) {
        error = "shape " + chosen->shapeNr + ": " + error;
        return false;
    }
    // Slots beyond the string's points are radius 0, angle 0, as the binary
    // OMA writer expects them.
    std::vector<PolarPoint> right(1201, PolarPoint{0, 0});
    ParseNidekHex(chosen->shapeData, right);
    for (int i = 0; i < 1000; ++i) {
        if (!(right[static_cast<std::size_t>(i)].radius > 0)) {
            char radius[32];
            std::snprintf(radius, sizeof radius, "%.2f", right[static_cast<std::size_t>(i)].radius);
            error = "shape " + chosen->shapeNr + ": the radius string runs to " + radius + " mm at point " + std::to_string(i);
            return false;
        }
    }
    std::vector<PolarPoint> left = right;
    MirrorShape(left, 1000);
    ImportedShape done = ShapeFromFineSides(std::span(right).first(1000), std::span(left).first(1000), chosen->stegbreite, forms);
    if (!SidePresent(done.shapeR)) {
        error = "shape " + chosen->shapeNr + ": its first radius lies outside 10-100 mm";
        return false;
    }
    shape = std::move(done);
    return true;
}

}  // namespace lumetra
