#include "core/shape_test_shapes.h"

#include "core/trace_rules.h"
#include "shape/hex_text.h"
#include "shape/oma_shape.h"

#include <cmath>

namespace lumetra::test {
namespace {

std::vector<PolarPoint> Circle(double radiusMm) {
    std::vector<PolarPoint> points(1001);
    for (int i = 0; i < 1000; ++i) points[static_cast<std::size_t>(i)] = {radiusMm, 0.36 * i};
    return points;
}

}  // namespace

CurrentShape OffCentreShape(double radiusMm, double dx, double dy, double dbl) {
    std::vector<PolarPoint> points(1001);
    for (int i = 0; i < 1000; ++i) {
        const double a = 0.36 * i * 3.14159265358979 / 180;
        const double along = dx * std::cos(a) + dy * std::sin(a);
        const double r = along + std::sqrt(along * along - (dx * dx + dy * dy - radiusMm * radiusMm));
        points[static_cast<std::size_t>(i)] = {std::round(r * 100) / 100, 0.36 * i};
    }
    const BinaryOma binary = BuildBinaryOma(points, 1000, points, 1000, dbl);
    CurrentShape shape;
    ConvertTraceOutput("", ScrambleHex(binary.text), dbl, shape);
    return shape;
}

CurrentShape CircleShape(double radiusMm, double dbl) {
    const std::vector<PolarPoint> circle = Circle(radiusMm);
    const BinaryOma binary = BuildBinaryOma(circle, 1000, circle, 1000, dbl);
    CurrentShape shape;
    ConvertTraceOutput("", ScrambleHex(binary.text), dbl, shape);
    return shape;
}

std::string RightOnlyBinaryHex(double radiusMm) {
    const std::vector<PolarPoint> circle = Circle(radiusMm);
    const std::vector<PolarPoint> none(1001);
    return ScrambleHex(BuildBinaryOma(circle, 1000, none, 0, 18.0).text);
}

}  // namespace lumetra::test
