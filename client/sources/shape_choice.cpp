/*
 * Turns a list entry's hex radius string into an imported shape. CheckRadiusString checks the
 * digits and the length. ImportShapeEntry decodes the radii, refuses any that are not positive,
 * mirrors the right side into the left and builds the shape from both sides. ChooseShape finds an
 * entry by its key and hands it to ImportShapeEntry. KeyOfListLine recovers that key from a shown
 * line.
 */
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

Reason CutNotice() {
    return {LUMETRA_REASON("lumetra::SourceReason", "The list was cut: only the first %1 shapes are shown."),
            {std::to_string(kShapeListCapacity)}};
}

// With no '|', find gives npos and substr takes the whole line, so the key is the trimmed line.
std::string KeyOfListLine(std::string_view line) {
    const std::size_t bar = line.find('|');
    return std::string(TrimText(line.substr(0, bar)));
}

Reason CheckRadiusString(std::string_view text) {
    // Only the first kRadiusDigits characters are checked for hex, so a bad character past them is
    // reported as a wrong length instead.
    for (std::size_t i = 0; i < text.size() && i < kRadiusDigits; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return {LUMETRA_REASON("lumetra::SourceReason", "the radius string is not hex (character %1)"),
                    {std::to_string(i + 1)}};
        }
    }
    if (text.size() != kRadiusDigits) {
        // Example: 10 digits are 4 for the first radius and 6 for three steps, which gives 4
        // radii; fewer than 4 digits count as 0 radii.
        const std::size_t radii = text.size() < 4 ? 0 : (text.size() - 4) / 2 + 1;
        return {LUMETRA_REASON("lumetra::SourceReason",
                               "the radius string holds %1 radii (%2 hex digits); 1000 radii (%3 digits) are needed"),
                {std::to_string(radii), std::to_string(text.size()), std::to_string(kRadiusDigits)}};
    }
    return {};
}

bool ChooseShape(const ShapeList& list, std::string_view key, ImportedShape& shape, Reason& error) {
    const ShapeEntry* chosen = nullptr;
    // The loop goes on after a match, so with duplicate keys the last entry is chosen.
    for (const ShapeEntry& entry : list.entries) {
        if (entry.shapeNr == key) chosen = &entry;
    }
    if (!chosen) {
        error = {LUMETRA_REASON("lumetra::SourceReason", "no shape %1 in the list"), {std::string(key)}};
        return false;
    }
    return ImportShapeEntry(*chosen, shape, error);
}

bool ImportShapeEntry(const ShapeEntry& entry, ImportedShape& shape, Reason& error, ImportForms forms) {
    const ShapeEntry* chosen = &entry;
    if (Reason why = CheckRadiusString(chosen->shapeData); !why.empty()) {
        error = {LUMETRA_REASON("lumetra::SourceReason", "shape %1: %2"), {chosen->shapeNr, std::move(why)}};
        return false;
    }
    // Slots beyond the string's points are radius 0, angle 0, as the binary
    // OMA writer expects them.
    std::vector<PolarPoint> right(1201, PolarPoint{0, 0});
    ParseNidekHex(chosen->shapeData, right);
    for (int i = 0; i < 1000; ++i) {
        // The negated test is also true for NaN, not only for zero or negative radii.
        if (!(right[static_cast<std::size_t>(i)].radius > 0)) {
            char radius[32];
            std::snprintf(radius, sizeof radius, "%.2f", right[static_cast<std::size_t>(i)].radius);
            error = {LUMETRA_REASON("lumetra::SourceReason", "shape %1: the radius string runs to %2 mm at point %3"),
                     {chosen->shapeNr, std::string(radius), std::to_string(i)}};
            return false;
        }
    }
    std::vector<PolarPoint> left = right;
    // Only the first 1000 points are mirrored and passed on; the remaining slots of the 1201 stay
    // at zero.
    MirrorShape(left, 1000);
    ImportedShape done = ShapeFromFineSides(std::span(right).first(1000), std::span(left).first(1000), chosen->stegbreite, forms);
    if (!SidePresent(done.shapeR)) {
        error = {LUMETRA_REASON("lumetra::SourceReason", "shape %1: its first radius lies outside 10-100 mm"), {chosen->shapeNr}};
        return false;
    }
    shape = std::move(done);
    return true;
}

}  // namespace lumetra
