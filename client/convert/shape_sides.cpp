/*
 * Picks the sides of an imported shape that a conversion uses. SidesOf gives views of the chosen
 * outlines together with the box measures. WebOmaTextOf gives the shape's text for the chosen
 * sides.
 */
#include "convert/shape_sides.h"

#include "shape/oma_shape.h"

#include <algorithm>
#include <vector>

namespace lumetra {
namespace {

// An imported side is 1000 points; resampling may leave the closing point
// (angle 360) behind them, which a closed drawing does not repeat.
constexpr std::size_t kSidePoints = 1000;

// Empty for an absent side; otherwise at most kSidePoints points, which drops the closing point.
// The span views the shape's vector, so the shape must outlive the ShapeSides.
std::span<const PolarPoint> Outline(const std::vector<PolarPoint>& points) {
    if (!SidePresent(points)) return {};
    const std::size_t count = std::min(static_cast<std::size_t>(CountPoints(points)), kSidePoints);
    return std::span<const PolarPoint>(points).first(count);
}

}  // namespace

ShapeSides SidesOf(const ImportedShape& shape, SideChoice choice) {
    ShapeSides sides;
    // Left leaves right empty, Right leaves left empty, and Both fills both.
    if (choice != SideChoice::Left) sides.right = Outline(shape.shapeR);
    if (choice != SideChoice::Right) sides.left = Outline(shape.shapeL);
    sides.boxWidth = shape.boxWidth;
    sides.boxHeight = shape.boxHeight;
    sides.lensDistance = shape.lensDistance;
    return sides;
}

std::string WebOmaTextOf(const ImportedShape& shape, SideChoice choice) {
    // Both returns the stored text unchanged. One side rebuilds the text, passing 1000 for the
    // chosen side and 0 for the other.
    if (choice == SideChoice::Both) return shape.webOmaText;
    const WebOmaMeasures measures{shape.ztiltR,   shape.ztiltL,    shape.fcrvR,       shape.fcrvL,
                                  shape.boxWidth, shape.boxHeight, shape.lensDistance};
    const bool r = choice == SideChoice::Right;
    return BuildWebOmaText(shape.shapeR, r ? 1000 : 0, shape.shapeL, r ? 0 : 1000, measures);
}

}  // namespace lumetra
