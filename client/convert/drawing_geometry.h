#pragma once
#include "convert/shape_sides.h"

#include <vector>

namespace lumetra {

// A front view of the chosen sides in mm, y upwards, origin in the middle
// between the lenses: what the SVG and DXF drawings place on their sheet.
struct DrawnSide {
    char letter = 'R';
    double centreX = 0;  // box centre; its y is 0
    std::vector<PointXy> outline;  // closed: the last point joins the first
};
struct FrontView {
    std::vector<DrawnSide> sides;  // right first
    double boxWidth = 0;
    double boxHeight = 0;
    double lensDistance = 0;
    // Extents of outlines and boxes.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};
FrontView LayOutFrontView(const ShapeSides& sides);

}  // namespace lumetra
