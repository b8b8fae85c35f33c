#pragma once
#include "shape/polar_point.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// A shape as a source hands it to the main window: the forms of the current
// shape that an import or a drawing replaces.
struct ImportedShape {
    std::string shapeOmaHex;  // binary OMA, scrambled hex
    std::string webOmaHex;  // web OMA text, plain hex
    std::string webOmaText;  // the same as text
    std::vector<PolarPoint> shapeR = std::vector<PolarPoint>(1201);
    std::vector<PolarPoint> shapeL = std::vector<PolarPoint>(1201);
    double boxWidth = 0;
    double boxHeight = 0;
    double lensDistance = 0;
};

// The rest of an import from its scrambled binary OMA and distance between
// lenses: the points, the box from the right side's points and the web OMA
// text. A binary OMA whose radii the client cannot read gives absent sides
// (SidePresent(shapeR) is false): callers refuse such a shape.
// binary, when given, is shapeOmaHex unscrambled, which saves undoing it.
ImportedShape CompleteImportedShape(const std::string& shapeOmaHex, double lensDistance, std::string_view binary = {});

}  // namespace lumetra
