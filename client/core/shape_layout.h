#pragma once
#include "core/current_shape.h"

#include <array>
#include <vector>

namespace lumetra {

// Where the shape view draws what, in pixels of a view of the given size:
// the whole geometry of the picture, without a paint device, so that it can
// be checked directly.
struct ViewPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ViewPoint&) const = default;
};

struct ShapeLayout {
    enum class Source { ShapeOma, Compact };  // lime outline from the binary OMA, black one from the compact text
    struct Outline {
        Source source = Source::ShapeOma;
        std::vector<ViewPoint> points;  // an open polyline
    };
    int width = 0;
    int height = 0;
    ViewPoint centre;   // the dotted cross meets here
    bool hasShape = false;  // false: only the cross, no labels
    std::vector<Outline> outlines;
    std::vector<ViewPoint> boxCentres;           // right side first
    std::vector<std::array<ViewPoint, 5>> boxes;  // closed rectangles
};

ShapeLayout LayoutShape(const CurrentShape& shape, int width, int height);

}  // namespace lumetra
