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
    ViewPoint centre;  // the dotted cross meets here
    bool hasShape = false;  // false: only the cross, no labels
    std::vector<Outline> outlines;
    std::vector<ViewPoint> boxCentres;  // right side first
    std::vector<std::array<ViewPoint, 5>> boxes;  // closed rectangles
};

// Each side's box is drawn around its outline's own extents (width A, height
// B), centred on the box centre; the polar origin need not be that centre.
ShapeLayout LayoutShape(const CurrentShape& shape, int width, int height);

// Extents in mm of each side's drawn outline about its polar origin (right
// first); a side without an outline has the stored box around the origin.
struct SideExtent {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};
std::array<SideExtent, 2> SideExtents(const CurrentShape& shape);

// Pixels the whole picture needs at the shape's zoom, with margin on each side.
ViewPoint ContentSize(const CurrentShape& shape, int margin);

}  // namespace lumetra
