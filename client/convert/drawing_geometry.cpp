/*
 * Places the chosen outlines side by side, right first, each around its box centre. It gathers the
 * extents of outlines and boxes together so that a drawing writer can size its sheet from them.
 * Each polar point becomes an offset from its side's centre.
 */
#include "convert/drawing_geometry.h"

#include <algorithm>

namespace lumetra {

FrontView LayOutFrontView(const ShapeSides& sides) {
    FrontView view;
    view.boxWidth = sides.boxWidth;
    view.boxHeight = sides.boxHeight;
    view.lensDistance = sides.lensDistance;
    // The extents start at the origin, so they always contain it, even when no side is drawn.
    view.minX = view.minY = 0;
    view.maxX = view.maxY = 0;
    const auto add = [&](std::span<const PolarPoint> points, bool right) {
        // A side without points is not added to view.sides at all.
        if (points.empty()) return;
        DrawnSide side;
        side.letter = right ? 'R' : 'L';
        side.centreX = BoxCentreX(sides, right);
        side.outline.resize(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const PointXy xy = ToXy(points[i], i);
            side.outline[i] = {side.centreX + xy.x, xy.y};
        }
        // The extents in locals, in a loop without calls: registers hold them.
        double minX = view.minX, maxX = view.maxX, minY = view.minY, maxY = view.maxY;
        const auto extend = [&](double x, double y) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        };
        for (const PointXy& p : side.outline) extend(p.x, p.y);
        // Both box corners are taken as well, so the extents cover the whole box even where the
        // outline lies inside it.
        extend(side.centreX - sides.boxWidth / 2, -sides.boxHeight / 2);
        extend(side.centreX + sides.boxWidth / 2, sides.boxHeight / 2);
        view.minX = minX;
        view.maxX = maxX;
        view.minY = minY;
        view.maxY = maxY;
        view.sides.push_back(std::move(side));
    };
    add(sides.right, true);
    add(sides.left, false);
    return view;
}

}  // namespace lumetra
