#pragma once
#include "convert/shape_sides.h"

#include <string>

namespace lumetra {

// Layers of the DXF drawing.
inline constexpr const char* kDxfOutlineLayerR = "OUTLINE_R";
inline constexpr const char* kDxfOutlineLayerL = "OUTLINE_L";
inline constexpr const char* kDxfBoxLayer = "BOX";
inline constexpr const char* kDxfCentreLayer = "CENTRE";

// A true-scale DXF drawing in mm (front view, y upwards, the middle between
// the lenses at 0,0): per side one closed polyline of the outline on its
// outline layer, the box rectangle on BOX and a centre cross on CENTRE.
std::string DxfDrawing(const ShapeSides& sides);

}  // namespace lumetra
