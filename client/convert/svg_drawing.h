#pragma once
#include "convert/shape_sides.h"

#include <string>

namespace lumetra {

// A true-scale SVG drawing in mm of the chosen sides, seen from the front:
// per side the closed outline (id "outline-R" / "outline-L"), the box
// rectangle ("box-R"), a centre mark ("centre-R") and the side letter; below
// them the measures as text ("measures"). The view box puts the middle
// between the lenses at 0,0 with y downwards, so a point x, y of the shape
// lies at centreX + x, -y.
std::string SvgDrawing(const ShapeSides& sides);

}  // namespace lumetra
