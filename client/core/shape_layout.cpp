#include "core/shape_layout.h"

#include "shape/binary_value.h"
#include "shape/hex_text.h"
#include "shape/numbers.h"
#include "shape/oma_lines.h"
#include "shape/oma_shape.h"
#include "shape/text_tools.h"

#include <cmath>

namespace lumetra {
namespace {

int Rounded(double v) { return static_cast<int>(RoundEven(v)); }

struct Side {
    bool found = false;
    ViewPoint centre;
};

ViewPoint Place(ViewPoint centre, double x, double y, double s) {
    return {centre.x + Rounded(x * s), centre.y - Rounded(y * s)};
}

// Walks the binary OMA text: each R= record of a side gives its outline.
void LayoutShapeOma(const CurrentShape& shape, double s, ShapeLayout& layout, Side& right, Side& left) {
    const std::string text = UnscrambleHex(shape.shapeOmaHex);
    std::vector<std::string_view> lines;
    SplitFields(text, "\r", lines, 256, SplitMode::Raw);
    const double offset = (shape.lensDistance / 2 + shape.boxWidth / 2) * s;
    Side* current = nullptr;
    int n = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (oma::StartsWith(line, "TRCFMT=")) {
            const oma::TrcFormat f = oma::ReadTrcFormat(line);
            n = f.points;
            if (f.side == "R") {
                current = &right;
                right.centre = {layout.centre.x - Rounded(offset), layout.centre.y};
            } else if (f.side == "L") {
                current = &left;
                left.centre = {layout.centre.x + Rounded(offset), layout.centre.y};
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
            ShapeLayout::Outline outline;
            outline.points.push_back(Place(current->centre, r, 0, s));
            std::size_t pos = static_cast<std::size_t>(2 + first.escapes);
            int step = 0;
            for (int k = 1; n > 0 && pos + 1 < v.size() && oma::ReadBinary(v, pos, 1, true, step); ++k) {
                r += step / 100.0;
                const PointXy p = ToXy(r, 360.0 / n * k);
                outline.points.push_back(Place(current->centre, p.x, p.y, s));
            }
            layout.outlines.push_back(std::move(outline));
        }
    }
}

// The 128 radii of the compact text, for a side the binary OMA lacks.
ShapeLayout::Outline CompactOutline(const std::string& text, ViewPoint centre, bool mirrored, double s) {
    ShapeLayout::Outline outline;
    outline.source = ShapeLayout::Source::Compact;
    for (int k = 1; k <= 128; ++k) {
        const double r = ParseInt(SubText(text, static_cast<std::size_t>(8 + 4 * k), 4)) / 100.0;
        const double angle = (k - 1) * 2.8125 * 3.1415926 / 180;
        const double x = r * std::cos(angle);
        const double y = r * std::sin(angle);
        outline.points.push_back(Place(centre, mirrored ? -x : x, y, s));
    }
    return outline;
}

}  // namespace

ShapeLayout LayoutShape(const CurrentShape& shape, int width, int height) {
    ShapeLayout layout;
    layout.width = width;
    layout.height = height;
    layout.centre = {width / 2, height / 2};
    if (shape.traceText0.empty() && shape.shapeOmaHex.empty()) return layout;
    layout.hasShape = true;
    const double s = shape.zoomFactor;
    Side right, left;
    if (!shape.shapeOmaHex.empty()) LayoutShapeOma(shape, s, layout, right, left);

    const int halfDbl = Rounded(shape.lensDistance * s / 2);
    const int halfA = Rounded(shape.boxWidth * s / 2);
    for (Side* side : {&right, &left}) {
        if (side->found) continue;
        const bool isLeft = side == &left;
        side->centre = {layout.centre.x + (isLeft ? halfDbl + halfA : -halfDbl - halfA), layout.centre.y};
        // Without a compact text (an imported shape) there is nothing to fall back on.
        if (!shape.traceText0.empty()) layout.outlines.push_back(CompactOutline(shape.traceText0, side->centre, isLeft, s));
    }

    const int hb = Rounded(shape.boxHeight * s / 2);
    for (const Side* side : {&right, &left}) {
        const ViewPoint c = side->centre;
        layout.boxCentres.push_back(c);
        layout.boxes.push_back({ViewPoint{c.x + halfA, c.y + hb}, ViewPoint{c.x - halfA, c.y + hb},
                                ViewPoint{c.x - halfA, c.y - hb}, ViewPoint{c.x + halfA, c.y - hb},
                                ViewPoint{c.x + halfA, c.y + hb}});
    }
    return layout;
}

}  // namespace lumetra
