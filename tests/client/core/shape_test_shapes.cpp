#include "core/shape_test_shapes.h"

#include "core/trace_rules.h"
#include "shape/hex_text.h"
#include "shape/oma_shape.h"

namespace lumetra::test {
namespace {

std::vector<PolarPoint> Circle(double radiusMm) {
    std::vector<PolarPoint> points(1001);
    for (int i = 0; i < 1000; ++i) points[static_cast<std::size_t>(i)] = {radiusMm, 0.36 * i};
    return points;
}

}  // namespace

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
