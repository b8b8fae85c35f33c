#include "core/shape_layout.h"

#include "shape/binary_value.h"
#include "shape/hex_text.h"
#include "shape/numbers.h"
#include "shape/oma_lines.h"
#include "shape/oma_shape.h"
#include "shape/text_tools.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumetra {
namespace {

int Rounded(double v) { return static_cast<int>(RoundEven(v)); }

ViewPoint Place(ViewPoint centre, double x, double y, double s) { return {centre.x + Rounded(x * s), centre.y - Rounded(y * s)}; }

// The outlines of one side in mm about its polar origin, before placing.
struct Side {
    bool found = false;
    std::vector<ShapeLayout::Outline> placed;
    std::vector<std::pair<ShapeLayout::Source, std::vector<PointXy>>> outlines;
};

// Walks the binary OMA text: each R= record of a side gives its outline.
void ReadShapeOma(const CurrentShape& shape, Side& right, Side& left) {
    const std::string text = UnscrambleHex(shape.shapeOmaHex);
    std::vector<std::string_view> lines;
    SplitFields(text, "\r", lines, 256, SplitMode::Raw);
    Side* current = nullptr;
    int n = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (oma::StartsWith(line, "TRCFMT=")) {
            const oma::TrcFormat f = oma::ReadTrcFormat(line);
            n = f.points;
            if (f.side == "R") {
                current = &right;
            } else if (f.side == "L") {
                current = &left;
            } else {
                continue;
            }
            current->found = true;
        } else if (oma::StartsWith(line, "R=") && current) {
            const std::string_view next = i + 1 < lines.size() ? lines[i + 1] : std::string_view{};
            const std::string v = RepairFirstRadius(RepairVariant::B, line.substr(2), next);
            const DecodedValue first = DecodeBinaryValue(v, 2, false);
            double r = v.empty() ? 0 : first.value / 100.0;
            if (r == 0) {
                current->found = false;
                continue;
            }
            std::vector<PointXy> points{{r, 0}};
            std::size_t pos = 2 + static_cast<std::size_t>(first.escapes);
            int step = 0;
            for (int k = 1; n > 0 && pos + 1 < v.size() && oma::ReadBinary(v, pos, 1, true, step); ++k) {
                r += step / 100.0;
                points.push_back(ToXy(r, 360.0 / n * k));
            }
            current->outlines.emplace_back(ShapeLayout::Source::ShapeOma, std::move(points));
        }
    }
}

// The 128 radii of the compact text, for a side the binary OMA lacks.
std::vector<PointXy> CompactOutline(const std::string& text, bool mirrored) {
    std::vector<PointXy> points;
    for (int k = 1; k <= 128; ++k) {
        const double r = ParseInt(SubText(text, 8 + 4 * static_cast<std::size_t>(k), 4)) / 100.0;
        const double angle = (k - 1) * 2.8125 * 3.1415926 / 180;
        points.push_back({mirrored ? -r * std::cos(angle) : r * std::cos(angle), r * std::sin(angle)});
    }
    return points;
}

// Extents of a side's outlines in mm; without an outline the stored box
// around the origin.
SideExtent ExtentOf(const Side& side, const CurrentShape& shape) {
    SideExtent e{-shape.boxWidth / 2, shape.boxWidth / 2, -shape.boxHeight / 2, shape.boxHeight / 2};
    bool first = true;
    for (const auto& [source, points] : side.outlines) {
        for (const PointXy& p : points) {
            if (first) e = {p.x, p.x, p.y, p.y};
            first = false;
            e.minX = std::min(e.minX, p.x);
            e.maxX = std::max(e.maxX, p.x);
            e.minY = std::min(e.minY, p.y);
            e.maxY = std::max(e.maxY, p.y);
        }
    }
    return e;
}

void ReadSides(const CurrentShape& shape, Side& right, Side& left) {
    if (!shape.shapeOmaHex.empty()) ReadShapeOma(shape, right, left);
    for (Side* side : {&right, &left}) {
        if (side->found) continue;
        side->outlines.clear();
        // Without a compact text (an imported shape) there is nothing to fall back on.
        if (!shape.traceText0.empty()) {
            side->outlines.emplace_back(ShapeLayout::Source::Compact, CompactOutline(shape.traceText0, side == &left));
        }
    }
}

}  // namespace

std::array<SideExtent, 2> SideExtents(const CurrentShape& shape) {
    Side right, left;
    ReadSides(shape, right, left);
    return {ExtentOf(right, shape), ExtentOf(left, shape)};
}

ShapeLayout LayoutShape(const CurrentShape& shape, int width, int height) {
    ShapeLayout layout;
    layout.width = width;
    layout.height = height;
    layout.centre = {width / 2, height / 2};
    if (shape.traceText0.empty() && shape.shapeOmaHex.empty()) return layout;
    layout.hasShape = true;
    const double s = shape.zoomFactor;
    Side right, left;
    ReadSides(shape, right, left);

    // Each box is drawn around its outline's own extents, which need not be
    // centred on the polar origin; the boxes stand DBL apart.
    const int halfDbl = Rounded(shape.lensDistance * s / 2);
    for (const Side* side : {&right, &left}) {
        const bool isLeft = side == &left;
        const SideExtent e = ExtentOf(*side, shape);
        const double midX = (e.minX + e.maxX) / 2;
        const double midY = (e.minY + e.maxY) / 2;
        const int halfA = Rounded((e.maxX - e.minX) * s / 2);
        const ViewPoint c{layout.centre.x + (isLeft ? halfDbl + halfA : -halfDbl - halfA), layout.centre.y};
        for (const auto& [source, points] : side->outlines) {
            ShapeLayout::Outline outline;
            outline.source = source;
            outline.points.reserve(points.size());
            for (const PointXy& p : points) outline.points.push_back(Place(c, p.x - midX, p.y - midY, s));
            layout.outlines.push_back(std::move(outline));
        }
        // The box's edges are the outline's extreme points rounded the same
        // way, so no drawn point lies outside it.
        const int x0 = c.x + Rounded((e.minX - midX) * s), x1 = c.x + Rounded((e.maxX - midX) * s);
        const int y0 = c.y - Rounded((e.maxY - midY) * s), y1 = c.y - Rounded((e.minY - midY) * s);
        layout.boxCentres.push_back(c);
        layout.boxes.push_back({ViewPoint{x1, y1}, ViewPoint{x0, y1}, ViewPoint{x0, y0}, ViewPoint{x1, y0}, ViewPoint{x1, y1}});
    }
    return layout;
}

ViewPoint ContentSize(const CurrentShape& shape, int margin) {
    const std::array<SideExtent, 2> e = SideExtents(shape);
    const double s = shape.zoomFactor;
    const double half = shape.lensDistance / 2 + std::max(e[0].maxX - e[0].minX, e[1].maxX - e[1].minX);
    const double height = std::max(e[0].maxY - e[0].minY, e[1].maxY - e[1].minY);
    return {static_cast<int>(std::ceil(2 * half * s)) + 2 * margin, static_cast<int>(std::ceil(height * s)) + 2 * margin};
}

}  // namespace lumetra
