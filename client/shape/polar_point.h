#pragma once
#include <cstddef>
#include <span>

namespace lumetra {

// One point of a lens outline: distance from the box centre in mm and angle
// in degrees (x = radius * cos, y = radius * sin, y upwards). Radius -1 marks
// an empty slot; a new slot is empty.
struct PolarPoint {
    double radius = -1;
    double angle = -1;
};

// A shape is a span of slots 0...capacity holding its points from slot 0 in
// ascending angle. The number of points is the 1-based index of the last slot
// that is not empty; a side whose slot 0 is empty is absent.
// x and y of a point in mm. Angles on the 0.36-degree grid of the client's
// 1000-point shapes come from a table that holds exactly what the
// trigonometric functions give for them.
struct PointXy {
    double x = 0;
    double y = 0;
};
PointXy ToXy(double radius, double angle);
// The grid's angles 0.36 * k with their cosines and sines.
struct AngleGrid {
    double angle[1000];
    double cos[1000];
    double sin[1000];
    AngleGrid();
};
extern const AngleGrid kAngleGrid;
// ToXy of the point in a side's slot: the 1000-point shapes hold step k of
// the grid in slot k, which spares the search for it.
inline PointXy ToXy(const PolarPoint& point, std::size_t slot) {
    if (slot < 1000 && kAngleGrid.angle[slot] == point.angle) {
        return {point.radius * kAngleGrid.cos[slot], point.radius * kAngleGrid.sin[slot]};
    }
    return ToXy(point.radius, point.angle);
}

// To the nearest integer, ties to even (the default rounding of the FPU).
inline double RoundEven(double v) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52: adding it drops the fraction
    if (!(v > -2251799813685248.0 && v < 2251799813685248.0)) return v;
    return v >= 0 ? (v + kShift) - kShift : -((-v + kShift) - kShift);
}

int CountPoints(std::span<const PolarPoint> points);
inline bool SidePresent(std::span<const PolarPoint> points) { return !points.empty() && points[0].radius != -1; }
void ClearShape(std::span<PolarPoint> points);

}  // namespace lumetra
