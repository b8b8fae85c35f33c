#pragma once
#include "shape/polar_point.h"
#include "sources/imported_shape.h"

#include <span>
#include <string>

namespace lumetra {

// Which eyes an export writes.
enum class SideChoice { Both, Right, Left };

// The geometry that a drawing needs: the outline of each side in mm and
// degrees about its box centre, the box and the distance between lenses.
// A side with an empty span is not drawn.
struct ShapeSides {
    std::span<const PolarPoint> right;
    std::span<const PolarPoint> left;
    double boxWidth = 0;  // A, mm
    double boxHeight = 0;  // B, mm
    double lensDistance = 0;  // DBL, mm
};

// The sides of an imported shape that choice keeps.
ShapeSides SidesOf(const ImportedShape& shape, SideChoice choice);

// Where a side's box centre lies in a front view, in mm from the middle
// between the lenses: the right lens left of it, the left lens right of it.
inline double BoxCentreX(const ShapeSides& sides, bool right) {
    const double half = sides.lensDistance / 2 + sides.boxWidth / 2;
    return right ? -half : half;
}

// The web OMA text of the chosen sides (the text that the webshop receives);
// for both sides, the shape's own (imported with at least ImportForms::WebOmaText).
std::string WebOmaTextOf(const ImportedShape& shape, SideChoice choice);

}  // namespace lumetra
