#pragma once
#include "convert/shape_sides.h"
#include "shape/text_tools.h"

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

// A number in mm for a drawing: fixed with three decimals (a thousandth of a
// mm keeps the outline well within the 1/100 mm of its source), "." whatever
// the locale.
std::string FormatMm(double value, int decimals = 3);
// The same text as std::to_chars(fixed, decimals) for decimals 0...6 (the
// shortest form for magnitudes fixed notation cannot hold in kFixedChars),
// written from first into room for kFixedChars (bytes past the text's end
// may change); returns its end. Drawings write thousands of numbers, and the
// general conversion costs ten times as much.
inline constexpr std::size_t kFixedChars = 64;
char* ToFixed(char* first, double value, int decimals);
// FormatMm's text appended to out.
void AppendMm(std::string& out, double value, int decimals = 3);
void AppendMm(BlockAppender& out, double value, int decimals = 3);

}  // namespace lumetra
