/*
 * Builds and reads lens outlines as equiangular radii in 1/100 mm and derives box and
 * circumference figures from them. Generated shapes start from an inside test per ShapeKind:
 * RadiusAt bisects along a ray to the edge, BoxCentre samples those radii to find the box centre,
 * and MakeOutline samples again from that centre. LoadOmaOutline reads R and Z records from a file
 * instead. The later functions treat index i as the angle 2πi/n counter-clockwise and wrap the
 * last point to the first.
 */
#include "shape.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace tracersim {
namespace {

// Inside test of each shape in 1/100 mm around the boxing centre.
bool Inside(ShapeKind kind, double x, double y) {
    switch (kind) {
        case ShapeKind::Circle:
            return x * x + y * y <= 2500.0 * 2500.0;
        case ShapeKind::Ellipse:
            return (x / 2600) * (x / 2600) + (y / 1800) * (y / 1800) <= 1.0;
        case ShapeKind::RoundedRect: {
            const double hw = 2600, hh = 1800, corner = 700;
            // dx and dy measure how far the point reaches past the straight edges into a corner
            // square. Example: x = 2300, y = 1500 gives dx = dy = 400, and 400² + 400² ≤ 700², so
            // the point is inside.
            const double dx = std::max(std::abs(x) - (hw - corner), 0.0);
            const double dy = std::max(std::abs(y) - (hh - corner), 0.0);
            return std::abs(x) <= hw && std::abs(y) <= hh && dx * dx + dy * dy <= corner * corner;
        }
        case ShapeKind::Frame: {
            // A spectacle lens: a rounded super-ellipse, deeper on the temple
            // side than at the nose and flattened at the top.
            const double hw = 2650;
            const double top = 1750, bottom = 2000;
            // For x < 0 the factor exceeds 1, so u reaches 1 before |x| reaches hw and that side
            // ends nearer the centre; the tanh term makes the cut weaker above y = 0 than below
            // it.
            const double nasalCut = x < 0 ? 1.0 + 0.18 * (-x / hw) * (0.65 - 0.35 * std::tanh(y / 400.0)) : 1.0;
            const double u = std::abs(x) / hw * nasalCut;
            const double v = std::abs(y) / (y >= 0 ? top : bottom);
            return std::pow(u, 3.2) + std::pow(v, 2.6) <= 1.0;
        }
    }
    return false;
}

// Radius of the outline at an angle, seen from (ox, oy).
double RadiusAt(ShapeKind kind, double angle, double ox = 0, double oy = 0) {
    // Bisection on a 0 to 60 mm bracket, halved 60 times; low ends as the farthest tested distance
    // that is still inside.
    double low = 0, high = 6000;
    const double c = std::cos(angle), s = std::sin(angle);
    for (int step = 0; step < 60; ++step) {
        const double mid = (low + high) / 2;
        (Inside(kind, ox + mid * c, oy + mid * s) ? low : high) = mid;
    }
    return low;
}

// A tracer measures about the centre of the box, which for an asymmetric
// lens is not the centre of the figure: find it from a fine outline.
void BoxCentre(ShapeKind kind, double& cx, double& cy) {
    // Extremes start at 0, so the box always includes the origin; 1440 samples give a
    // quarter-degree step.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    constexpr int kSteps = 1440;
    for (int i = 0; i < kSteps; ++i) {
        const double a = 2 * std::numbers::pi * i / kSteps;
        const double r = RadiusAt(kind, a);
        minX = std::min(minX, r * std::cos(a));
        maxX = std::max(maxX, r * std::cos(a));
        minY = std::min(minY, r * std::sin(a));
        maxY = std::max(maxY, r * std::sin(a));
    }
    cx = (minX + maxX) / 2;
    cy = (minY + maxY) / 2;
}

double Angle(int i, std::size_t n) { return 2 * std::numbers::pi * i / static_cast<double>(n); }

std::vector<int> Values(const std::string& line) {
    std::vector<int> out;
    std::stringstream in(line);
    std::string item;
    // Items that std::stoi rejects, such as empty text, are dropped without failing the line.
    while (std::getline(in, item, ';')) {
        try {
            out.push_back(std::stoi(item));
        } catch (const std::exception&) {
        }
    }
    return out;
}

}  // namespace

bool ParseShapeKind(const std::string& name, ShapeKind& kind) {
    if (name == "circle")
        kind = ShapeKind::Circle;
    else if (name == "ellipse")
        kind = ShapeKind::Ellipse;
    else if (name == "rect")
        kind = ShapeKind::RoundedRect;
    else if (name == "frame")
        kind = ShapeKind::Frame;
    else
        return false;
    return true;
}

Outline MakeOutline(ShapeKind kind, int count) {
    Outline o;
    double cx = 0, cy = 0;
    BoxCentre(kind, cx, cy);
    for (int i = 0; i < count; ++i) {
        const double a = Angle(i, static_cast<std::size_t>(count));
        // Radii are measured from the box centre; Z runs from 420 at 0 degrees to 180 at 180
        // degrees.
        o.radii.push_back(static_cast<int>(std::lround(RadiusAt(kind, a, cx, cy))));
        // A bevel on a 6-dioptre front: higher at the nose than at the temple.
        o.z.push_back(static_cast<int>(std::lround(300 + 120 * std::cos(a) + 40 * std::sin(2 * a))));
    }
    return o;
}

Outline LoadOmaOutline(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    Outline o;
    std::string line;
    int sidesSeen = 0;
    bool inRadii = false, inZ = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Each TRCFMT record starts a side; R and Z records count only under the first side, and
        // only in format 1.
        if (line.rfind("TRCFMT=", 0) == 0) {
            inZ = false;
            inRadii = ++sidesSeen == 1 && line.rfind("TRCFMT=1;", 0) == 0;
        } else if (line.rfind("ZFMT=", 0) == 0) {
            inRadii = false;
            inZ = sidesSeen == 1 && line.rfind("ZFMT=1;", 0) == 0;
        } else if (line.rfind("R=", 0) == 0 && inRadii) {
            for (int v : Values(line.substr(2))) o.radii.push_back(v);
        } else if (line.rfind("Z=", 0) == 0 && inZ) {
            for (int v : Values(line.substr(2))) o.z.push_back(v);
        }
    }
    if (o.radii.size() < 8) throw std::runtime_error(path + " holds no ASCII radii");
    for (int r : o.radii) {
        if (r <= 0) throw std::runtime_error(path + " holds a radius at or below 0");
    }
    // Without Z records every point gets a bevel of 300; Z read from a file may have a count other
    // than that of the radii.
    if (o.z.empty()) o.z.assign(o.radii.size(), 300);
    return o;
}

std::vector<int> Resample(const std::vector<int>& values, int count) {
    std::vector<int> out;
    const std::size_t n = values.size();
    if (n == 0 || count <= 0) return out;
    for (int i = 0; i < count; ++i) {
        // Example: 4 values resampled to 8 points give pos = 0.5 at i = 1, the mean of values 0
        // and 1, and pos = 3.5 at i = 7, the mean of values 3 and 0 through the wrap.
        const double pos = static_cast<double>(i) * static_cast<double>(n) / count;
        const std::size_t k = static_cast<std::size_t>(pos);
        const double f = pos - static_cast<double>(k);
        out.push_back(static_cast<int>(std::lround(values[k % n] * (1 - f) + values[(k + 1) % n] * f)));
    }
    return out;
}

std::vector<int> Mirror(const std::vector<int>& values) {
    const int n = static_cast<int>(values.size());
    std::vector<int> out(values.size());
    // Maps angle a to 180° - a. Example with n = 4: 3n/2 = 6, so index 0 goes to 2, 2 goes to 0,
    // and 1 and 3 stay put.
    for (int i = 0; i < n; ++i) out[static_cast<std::size_t>((3 * n / 2 - i + n) % n)] = values[static_cast<std::size_t>(i)];
    return out;
}

double BoxWidth(const std::vector<int>& radii) {
    // Extents start at 0, so the centre is always inside the box. Example: four radii of 2500 give
    // x values of 2500, 0, -2500 and 0, and a width of 50 mm.
    double low = 0, high = 0;
    for (std::size_t i = 0; i < radii.size(); ++i) {
        const double x = radii[i] * std::cos(Angle(static_cast<int>(i), radii.size()));
        low = std::min(low, x);
        high = std::max(high, x);
    }
    return (high - low) / 100;
}

double BoxHeight(const std::vector<int>& radii) {
    double low = 0, high = 0;
    for (std::size_t i = 0; i < radii.size(); ++i) {
        const double y = radii[i] * std::sin(Angle(static_cast<int>(i), radii.size()));
        low = std::min(low, y);
        high = std::max(high, y);
    }
    return (high - low) / 100;
}

double Circumference(const std::vector<int>& radii) {
    double sum = 0;
    const std::size_t n = radii.size();
    // Sums the chords between neighbours, the last joined back to the first, so the result is the
    // polygon's perimeter, a little under the curve's length; empty input gives 0.
    for (std::size_t i = 0; i < n; ++i) {
        const double a0 = Angle(static_cast<int>(i), n), a1 = Angle(static_cast<int>(i + 1), n);
        const double r0 = radii[i], r1 = radii[(i + 1) % n];
        sum += std::hypot(r1 * std::cos(a1) - r0 * std::cos(a0), r1 * std::sin(a1) - r0 * std::sin(a0));
    }
    return sum / 100;
}

}  // namespace tracersim
