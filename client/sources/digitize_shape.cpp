/*
 * Turns a hand-drawn stroke into a shape. The stroke is centred on its pixel box and converted to
 * polar points twice: once for the drawn side and once mirrored for the other. Each side is then
 * sampled at whole degrees by meeting each degree's ray with the segment between neighbouring
 * points. ConfirmStroke checks the typed measures and the stroke, scales both sides to the typed
 * box and refuses non-finite radii before it fills the result, which TakeDigitizedShape then turns
 * into the stored forms.
 */
#include "sources/digitize_shape.h"

#include "shape/hex_text.h"
#include "shape/numbers.h"
#include "shape/oma_shape.h"
#include "shape/shape_calc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumetra {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

// The polar list of the stroke around the pixel centre, x taken as drawn
// (sign +1) or mirrored (-1), y upwards, sorted by angle.
std::vector<PolarPoint> PolarList(const std::vector<Pixel>& stroke, int cx, int cy, int sign) {
    std::vector<PolarPoint> list;
    list.reserve(stroke.size());
    for (const Pixel& p : stroke) {
        const double dx = sign * (p.x - cx);
        const double dy = cy - p.y;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r == 0) continue;  // no angle at the centre
        // asin gives -90..90 degrees, and the two corrections below map the angle into 0..360:
        // dx=-1, dy=0 gives 180, and dx=1, dy=-1 gives -45+360=315.
        double angle = std::asin(dy / r) / kDegree;
        if (dx < 0) angle = 180 - angle;
        if (dy < 0 && dx >= 0) angle += 360;
        list.push_back({r, angle});
    }
    SortByAngle(list, static_cast<int>(list.size()) - 1);
    return list;
}

// Radius at whole degree e on the straight line through two list points.
double RadiusAt(int e, PolarPoint p1, PolarPoint p2) {
    const double x1 = p1.radius * std::cos(p1.angle * kDegree), y1 = p1.radius * std::sin(p1.angle * kDegree);
    const double x2 = p2.radius * std::cos(p2.angle * kDegree), y2 = p2.radius * std::sin(p2.angle * kDegree);
    const double cosE = std::cos(e * kDegree);
    if (x1 != x2 && cosE != 0) {
        const double m = (y2 - y1) / (x2 - x1);
        const double slope = std::tan(e * kDegree);
        if (slope != m) {
            // The ray y = tan(e)·x meets the line y = y1 + m(x - x1) where x = (y1 - m·x1)/(tan(e)
            // - m), and the radius is that point's distance from the centre.
            const double x = (y1 - m * x1) / (slope - m);
            return std::hypot(x, slope * x);
        }
    }
    // Vertical line, vertical ray or a ray along the line: along P1 -> P2.
    if (p1.angle == p2.angle) return p1.radius;
    // Angles are unwrapped across 360 so that t runs from P1 to P2: P1 at 350, P2 at 10 and e = 0
    // give a2 = 370, at = 360 and t = 0.5.
    const double a2 = p2.angle < p1.angle ? p2.angle + 360 : p2.angle;
    const double at = e < p1.angle ? e + 360.0 : e;
    const double t = (at - p1.angle) / (a2 - p1.angle);
    return std::hypot(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
}

void SampleWholeDegrees(const std::vector<PolarPoint>& list, std::vector<PolarPoint>& side) {
    ClearShape(side);
    const std::size_t n = list.size();
    // Fills only slots 0..359 of side. The list needs at least two points, which ConfirmStroke
    // checks; if no pair brackets e, the last and first points, the pair wrapping across 0/360,
    // are used.
    for (int e = 0; e < 360; ++e) {
        PolarPoint p1 = list[n - 1];
        PolarPoint p2 = list[0];
        for (std::size_t k = n - 1; k-- > 0;) {
            if (list[k].angle <= e && e <= list[k + 1].angle) {
                p1 = list[k];
                p2 = list[k + 1];
                break;
            }
        }
        side[static_cast<std::size_t>(e)] = {RadiusAt(e, p1, p2), static_cast<double>(e)};
    }
}

}  // namespace

std::string ConfirmStroke(const std::vector<Pixel>& stroke, DrawnSide drawn, std::string_view boxWidth,
                          std::string_view boxHeight, std::string_view distance, DigitizedShape& shape) {
    const double a = ParseDecimal(boxWidth);
    const double b = ParseDecimal(boxHeight);
    const double d = ParseDecimal(distance);
    // The edits are checked before the point count, so a measure that parses to zero is reported
    // even for a short stroke.
    if (a == 0 || b == 0 || d == 0) return std::string(kBoxingRequiredMessage);
    if (stroke.size() < kMinStrokePoints) return std::string(kTooFewPointsMessage);

    // Pixel box over the points after the first.
    int minX = 999999, minY = 999999, maxX = 0, maxY = 0;
    // Index 0 is left out, so the first point neither widens the box nor moves the centre.
    for (std::size_t i = 1; i < stroke.size(); ++i) {
        minX = std::min(minX, stroke[i].x);
        maxX = std::max(maxX, stroke[i].x);
        minY = std::min(minY, stroke[i].y);
        maxY = std::max(maxY, stroke[i].y);
    }
    const int pixelA = maxX - minX;
    const int pixelB = maxY - minY;
    if (pixelA <= 0 || pixelB <= 0) return "The drawing has no width or no height. Please draw the whole outline.";
    // Integer centre: minX 10 and maxX 21 give pixelA 11 and cx 15.
    const int cx = minX + pixelA / 2;
    const int cy = minY + pixelB / 2;

    const std::vector<PolarPoint> drawnList = PolarList(stroke, cx, cy, 1);
    // Mirroring only flips the sign of dx, so both lists drop the same centre points and have the
    // same size; the size check on one covers both.
    const std::vector<PolarPoint> otherList = PolarList(stroke, cx, cy, -1);
    if (drawnList.size() < 2) return "The drawing has no outline around its centre. Please draw it again.";
    DigitizedShape result;
    const bool right = drawn == DrawnSide::Right;
    SampleWholeDegrees(right ? drawnList : otherList, result.right);
    SampleWholeDegrees(right ? otherList : drawnList, result.left);
    ScaleShape(result.right, result.left, b, pixelB, a, pixelA, 360);
    // Every sampled radius must be finite. On this or any earlier refusal shape keeps its old
    // value, since it is assigned only at the end.
    for (const auto* side : {&result.right, &result.left}) {
        for (int i = 0; i < 360; ++i) {
            if (!std::isfinite((*side)[static_cast<std::size_t>(i)].radius)) {
                return "The drawing cannot be turned into an outline. Please draw it again.";
            }
        }
    }
    result.boxA = a;
    result.boxB = b;
    result.distance = d;
    shape = std::move(result);
    return {};
}

ImportedShape TakeDigitizedShape(const DigitizedShape& digitized) {
    ImportedShape shape;
    // Binary OMA of the 360 whole-degree points with no distance between lenses, then scrambled
    // into hex.
    shape.shapeOmaHex = ScrambleHex(BuildBinaryOma(digitized.right, 360, digitized.left, 360, std::nullopt).text);
    std::copy_n(digitized.right.begin(), 360, shape.shapeR.begin());
    std::copy_n(digitized.left.begin(), 360, shape.shapeL.begin());
    // Only the first 360 slots hold points; each side is resampled to 1000 points for the web OMA
    // text, which gets zero tilts and curves.
    ResamplePolar(shape.shapeR, 1000);
    ResamplePolar(shape.shapeL, 1000);
    shape.boxWidth = digitized.boxA;
    shape.boxHeight = digitized.boxB;
    shape.lensDistance = digitized.distance;
    const WebOmaMeasures measures{0, 0, 0, 0, shape.boxWidth, shape.boxHeight, shape.lensDistance};
    shape.webOmaText = BuildWebOmaText(shape.shapeR, 1000, shape.shapeL, 1000, measures);
    shape.webOmaHex = HexEncode(shape.webOmaText);
    return shape;
}

}  // namespace lumetra
