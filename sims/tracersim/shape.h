#pragma once
#include <string>
#include <vector>

namespace tracersim {

// An outline as the tracer measures it: equiangular radii in 1/100 mm
// counter-clockwise from 0 degrees, and the bevel heights (Z) in 1/100 mm.
struct Outline {
    std::vector<int> radii;
    std::vector<int> z;
};

enum class ShapeKind { Circle, Ellipse, RoundedRect, Frame };

// Parses "circle", "ellipse", "rect" or "frame"; false for anything else.
bool ParseShapeKind(const std::string& name, ShapeKind& kind);

// A generated outline with `count` radii and `count` Z values, about the
// centre of its box.
Outline MakeOutline(ShapeKind kind, int count);

// The radii of an OMA file in ASCII format (TRCFMT=1 and R records of the
// first side it holds), with Z records when present. Throws std::runtime_error
// when the file holds no such radii.
Outline LoadOmaOutline(const std::string& path);

// The outline at `count` equiangular points (linear between the old ones).
std::vector<int> Resample(const std::vector<int>& values, int count);

// The other eye's outline: point i goes to (1.5 n - i) mod n.
std::vector<int> Mirror(const std::vector<int>& values);

// Box width and height in mm of an outline.
double BoxWidth(const std::vector<int>& radii);
double BoxHeight(const std::vector<int>& radii);
// Circumference in mm of an outline.
double Circumference(const std::vector<int>& radii);

}  // namespace tracersim
