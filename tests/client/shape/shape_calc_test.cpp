#include "oma_test_texts.h"
#include "shape/shape_calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace lumetra {
namespace {

using test::ShapeOf;

PolarPoint FromXy(double x, double y) {
    double angle = std::atan2(y, x) * 180 / std::numbers::pi;
    if (angle < 0) angle += 360;
    return {std::hypot(x, y), angle};
}

// The grid's table holds what the trigonometric functions give, and naming
// a point's slot only spares the search: the same bits, also for a point off
// its slot, between the steps or outside the grid.
TEST(ToXyTest, SlotsGiveTheSameBitsAsTheSearch) {
    for (int k = 0; k < 1000; ++k) {
        const double rad = 0.36 * k * std::numbers::pi / 180;
        const PointXy xy = ToXy(25.0, 0.36 * k);
        EXPECT_NEAR(xy.x, 25.0 * std::cos(rad), 1e-12) << k;
        EXPECT_NEAR(xy.y, 25.0 * std::sin(rad), 1e-12) << k;
    }
    std::mt19937 random(3);
    std::uniform_int_distribution<int> step(0, 999);
    std::uniform_real_distribution<double> mm(-5, 60);
    const auto same = [](PointXy a, PointXy b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int i = 0; i < 20000; ++i) {
        const int k = step(random);
        const double angles[] = {0.36 * k, 0.36 * k + 1e-9, 360.0 / 1000 * k, 0.36 * k + 0.18, 360.0, -0.36, std::nan("")};
        const double angle = angles[i % std::size(angles)];
        const PolarPoint p{mm(random), angle};
        for (const std::size_t slot : {static_cast<std::size_t>(k), static_cast<std::size_t>(step(random)), std::size_t{1000}}) {
            ASSERT_TRUE(same(ToXy(p, slot), ToXy(p.radius, p.angle))) << p.radius << " at " << angle << " in slot " << slot;
        }
    }
}

TEST(ResamplePolarTest, ShapeWithTheRightCountOnlyGainsItsClosingPoint) {
    auto shape = ShapeOf(
        1000, [](double a) { return 25 + 3 * std::sin(a * std::numbers::pi / 90); }, 1201);
    const auto before = shape;
    ResamplePolar(shape, 1000);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(shape[i].radius, before[i].radius);
        EXPECT_EQ(shape[i].angle, before[i].angle);
    }
    EXPECT_EQ(shape[1000].radius, before[0].radius);
    EXPECT_EQ(shape[1000].angle, 360);
    EXPECT_EQ(shape[1001].radius, -1);
}

TEST(ResamplePolarTest, InterpolatesLinearlyInTheAngleAndClearsTheRest) {
    // Radius linear in the angle, so every interpolated radius is exact.
    auto shape = ShapeOf(
        360, [](double a) { return 20 + a / 36; }, 1201);
    ResamplePolar(shape, 1000);
    for (int k = 0; k < 998; ++k) {  // up to 358.92 degrees, below the last point at 359
        const double theta = 360.0 / 1000 * k;
        EXPECT_DOUBLE_EQ(shape[k].angle, theta);
        EXPECT_NEAR(shape[k].radius, 20 + theta / 36, 1e-5) << k;
    }
    // The last step runs towards the closing point (point 0 at 360 degrees).
    EXPECT_NEAR(shape[999].radius, 20 + 359 / 36.0 + (0.64 / 1.0) * (20 - (20 + 359 / 36.0)), 1e-5);
    for (int i = 1000; i <= 1200; ++i) EXPECT_EQ(shape[i].radius, -1);
    std::vector<PolarPoint> empty(10);
    ResamplePolar(empty, 5);
    EXPECT_EQ(CountPoints(empty), 0);
}

TEST(ResampleChordTest, CircleKeepsItsRadiusAtEqualSteps) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    std::vector<PolarPoint> circle(360);
    for (int i = 0; i < 360; ++i) circle[i] = {25.0, i == 0 ? 0.0 : i + jitter(random)};
    ResampleChord(circle, 360);
    for (int k = 0; k < 360; ++k) {
        EXPECT_DOUBLE_EQ(circle[k].angle, k);
        EXPECT_NEAR(circle[k].radius, 25.0, 1e-9) << k;
    }
}

TEST(ResampleChordTest, PointsLieOnTheStraightEdges) {
    // A square of side 20 given by its corners and edge midpoints.
    std::vector<PolarPoint> square = {FromXy(10, 0),  FromXy(10, 10),   FromXy(0, 10),  FromXy(-10, 10),
                                      FromXy(-10, 0), FromXy(-10, -10), FromXy(0, -10), FromXy(10, -10)};
    std::vector<PolarPoint> points = square;
    ResampleChord(points, 8);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(points[k].radius, square[k].radius, 0.005) << k;
    // From the corners, new points are taken along the edges in proportion to the angle.
    std::vector<PolarPoint> corners = {FromXy(10, 0), FromXy(10, 10), FromXy(-10, 10), FromXy(-10, -10), FromXy(10, -10)};
    corners[0] = {10, 0};
    ResampleChord(corners, 5);
    EXPECT_DOUBLE_EQ(corners[0].radius, 10);
    EXPECT_DOUBLE_EQ(corners[1].angle, 72);
    EXPECT_NEAR(corners[1].radius, std::hypot(4, 10), 0.005);  // 30% along the top edge, by angle
}

TEST(ResampleChordTest, PointsOnTheStepsComeBackRoundedToHundredths) {
    // Radii in whole hundredths at the steps themselves come back as they
    // were, exactly as from angles a hair off the steps; a radius between
    // hundredths is rounded, a negative one gives its length.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> hundredths(0, 99999);
    std::vector<PolarPoint> onSteps(1000);
    for (int k = 0; k < 1000; ++k) onSteps[k] = {hundredths(random) / 100.0, 360.0 / 1000 * k};
    std::vector<PolarPoint> offSteps = onSteps;
    for (int k = 1; k < 1000; k += 2) offSteps[k].angle = std::nextafter(offSteps[k].angle, 0.0);
    const std::vector<PolarPoint> before = onSteps;
    ResampleChord(onSteps, 1000);
    ResampleChord(offSteps, 1000);
    for (int k = 0; k < 1000; ++k) {
        ASSERT_EQ(onSteps[k].radius, before[k].radius) << k;
        ASSERT_EQ(offSteps[k].radius, before[k].radius) << k;
        ASSERT_EQ(offSteps[k].angle, before[k].angle) << k;
    }
    const struct {
        double radius;
        double expected;
    } odd[] = {{25.126, 25.13}, {-3.5, 3.5}, {12.0000001, 12.0}};
    for (const auto& c : odd) {
        std::vector<PolarPoint> points = before;
        points[500].radius = c.radius;
        ResampleChord(points, 1000);
        EXPECT_EQ(points[500].radius, c.expected) << c.radius;
        EXPECT_EQ(points[499].radius, before[499].radius);
    }
}

TEST(ResampleFineTest, EqualStepsWithWrapAroundAndExactAngles) {
    std::vector<PolarPoint> out(1000);
    const auto circle = ShapeOf(360, [](double) { return 25.0; });
    ResampleFine(circle, 360, out);
    for (int k = 0; k < 1000; ++k) {
        EXPECT_DOUBLE_EQ(out[k].angle, 0.36 * k);
        EXPECT_DOUBLE_EQ(out[k].radius, 25.0);
    }
    // No point at 0 degrees: the first steps interpolate across the seam.
    std::vector<PolarPoint> seam = {{20, 10}, {30, 180}, {40, 350}};
    ResampleFine(seam, 3, out);
    EXPECT_DOUBLE_EQ(out[0].radius, 30);  // halfway from 40 at 350 to 20 at 370
    EXPECT_NEAR(out[999].radius, 40 + (359.64 - 350) / 20 * -20, 1e-9);
    // Several points at exactly the step's angle: the last of them counts.
    std::vector<PolarPoint> ties = {{20, 0}, {30, 0}, {25, 180}};
    ResampleFine(ties, 3, out);
    EXPECT_DOUBLE_EQ(out[0].radius, 30);
    std::vector<PolarPoint> few(3);
    ResampleFine(ties, 3, few);
    EXPECT_DOUBLE_EQ(few[2].angle, 0.72);
    // Points at the fine steps keep their radii, as when some lie a hair
    // below them (which interpolates); a point moved off its step makes that
    // step interpolate again.
    std::vector<PolarPoint> onSteps(1000), offSteps(1000), fromOn(1000), fromOff(1000);
    for (int k = 0; k < 1000; ++k) onSteps[k] = offSteps[k] = {20 + (k * 37 % 101) / 10.0, 0.36 * k};
    for (int k = 1; k < 1000; k += 3) offSteps[k].angle = std::nextafter(offSteps[k].angle, 0.0);
    ResampleFine(onSteps, 1000, fromOn);
    ResampleFine(offSteps, 1000, fromOff);
    for (int k = 0; k < 1000; ++k) {
        ASSERT_EQ(fromOn[k].radius, onSteps[k].radius) << k;
        ASSERT_EQ(fromOn[k].angle, 0.36 * k) << k;
        ASSERT_NEAR(fromOff[k].radius, onSteps[k].radius, 1e-9) << k;
    }
    onSteps[500].angle = 180.1;  // between steps 500 and 501
    ResampleFine(onSteps, 1000, fromOn);
    EXPECT_NEAR(fromOn[500].radius,
                onSteps[499].radius + (180 - 179.64) / (180.1 - 179.64) * (onSteps[500].radius - onSteps[499].radius), 1e-9);
}

TEST(MirrorTest, MirrorShapeMapsAnglesAndResorts) {
    std::vector<PolarPoint> points = {{1, 0}, {2, 90}, {3, 200}, {-1, -1}};
    MirrorShape(points, 3);
    EXPECT_DOUBLE_EQ(points[0].angle, 90);
    EXPECT_DOUBLE_EQ(points[0].radius, 2);
    EXPECT_DOUBLE_EQ(points[1].angle, 180);
    EXPECT_DOUBLE_EQ(points[1].radius, 1);
    EXPECT_DOUBLE_EQ(points[2].angle, 340);
    EXPECT_DOUBLE_EQ(points[2].radius, 3);
    EXPECT_EQ(points[3].radius, -1);
}

TEST(MirrorTest, MirrorIntoWritesOnlyWhatTheSourceHolds) {
    std::vector<PolarPoint> empty(5);
    std::vector<PolarPoint> target = {{7, 7}, {8, 8}};
    MirrorInto(empty, target);
    EXPECT_EQ(target[0].radius, 7);
    EXPECT_EQ(target[1].radius, 8);

    std::vector<PolarPoint> source = {{1, 0}, {2, 90}, {3, 200}, {}, {}};
    std::vector<PolarPoint> small(2);
    MirrorInto(source, small);  // a target too small is filled as far as it goes
    EXPECT_DOUBLE_EQ(small[0].angle, 90);
    EXPECT_DOUBLE_EQ(small[1].angle, 180);
    std::vector<PolarPoint> full(6);
    MirrorInto(source, full);
    EXPECT_DOUBLE_EQ(full[2].angle, 340);
    EXPECT_EQ(full[3].radius, -1);
}

// The exchange sort the ordering of equal angles is defined by.
void ReferenceSort(std::vector<PolarPoint>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            if (points[j].angle < points[i].angle) std::swap(points[i], points[j]);
        }
    }
}

TEST(SortByAngleTest, MatchesTheExchangeSortAlsoForEqualAngles) {
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        const int n = 1 + round * 7;
        std::uniform_int_distribution<int> angle(0, round % 2 ? 20 : 100000);  // many ties in odd rounds
        std::vector<PolarPoint> points(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) points[i] = {static_cast<double>(i), angle(random) / 10.0};
        if (round % 5 == 4) points[n / 2].angle = std::nan("");
        std::vector<PolarPoint> expected = points;
        ReferenceSort(expected);
        SortByAngle(points, n - 1);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(points[i].radius, expected[i].radius) << "round " << round << " index " << i;
        }
    }
    std::vector<PolarPoint> partial = {{1, 30}, {2, 20}, {3, 10}};
    SortByAngle(partial, 1);
    EXPECT_EQ(partial[0].radius, 2);
    EXPECT_EQ(partial[2].radius, 3);
    SortByAngle(partial, 99);  // past the end: sorts what there is
    EXPECT_EQ(partial[0].radius, 3);
}

TEST(ScaleShapeTest, UnitFactorsKeepTheShapeAndOthersStretchAxes) {
    auto right = ShapeOf(
        360, [](double a) { return 20 + 2 * std::cos(a * std::numbers::pi / 180); }, 1201);
    auto left = ShapeOf(
        360, [](double) { return 20.0; }, 1201);
    const auto before = right;
    ScaleShape(right, left, 1, 1, 3, 3, 360);
    for (int i = 0; i < 360; ++i) {
        EXPECT_NEAR(right[i].radius, before[i].radius, 0.006) << i;
        EXPECT_DOUBLE_EQ(right[i].angle, i);
    }
    ScaleShape(right, left, 1, 2, 2, 1, 360);  // x doubled, y halved
    EXPECT_NEAR(left[0].radius, 40, 0.01);
    EXPECT_NEAR(left[90].radius, 10, 0.01);
    EXPECT_NEAR(left[180].radius, 40, 0.01);
    EXPECT_NEAR(left[270].radius, 10, 0.01);
    const auto unchanged = left;
    ScaleShape(right, left, 1, 0, 1, 1, 360);
    EXPECT_EQ(left[90].radius, unchanged[90].radius);
}

TEST(BoxExtents, ParsedAndWrittenRulesDiffer) {
    // A side away from the centre: x from 5 to 10 mm, y from 2 to 4 mm.
    std::vector<PolarPoint> side = {FromXy(5, 2), FromXy(10, 2), FromXy(10, 4), FromXy(5, 4)};
    const BoxSize parsed = ParsedSideBox(side, 4);
    EXPECT_NEAR(parsed.a, 15, 1e-9);  // abs(largest) + abs(smallest)
    EXPECT_NEAR(parsed.b, 6, 1e-9);
    std::vector<PolarPoint> written = {{100, 45}, side[0], side[1], side[2], side[3]};
    const BoxSize box = WrittenSidesBox(written, 5, {}, 0);
    EXPECT_NEAR(box.a, 9, 1e-9);  // point 0 skipped; the smallest tracker starts at 1
    EXPECT_NEAR(box.b, 3, 1e-9);
    const auto circle = ShapeOf(1000, [](double) { return 25.0; });
    const BoxSize both = WrittenSidesBox(circle, 1000, circle, 1000);
    EXPECT_NEAR(both.a, 50, 1e-3);
    EXPECT_NEAR(both.b, 50, 1e-3);
    const BoxSize none = WrittenSidesBox({}, 0, circle, 1);
    EXPECT_EQ(none.a, 0);
    EXPECT_EQ(ParsedSideBox(std::vector<PolarPoint>(1000), 1000).a, 0);
}

}  // namespace
}  // namespace lumetra
