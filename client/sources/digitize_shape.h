#pragma once
#include "shape/polar_point.h"
#include "sources/imported_shape.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// A drawn point in pixels of the drawing area (y downwards).
struct Pixel {
    int x = 0;
    int y = 0;
    bool operator==(const Pixel&) const = default;
};

// A stroke keeps at most this many points; further points are not stored.
inline constexpr std::size_t kStrokeCapacity = 5001;
// The quality bar is full at this many points; fewer than kMinStrokePoints
// are refused.
inline constexpr int kQualityMaximum = 720;
inline constexpr std::size_t kMinStrokePoints = 36;

enum class DrawnSide { Right, Left };

inline constexpr std::string_view kBoxingRequiredMessage = "Boxing and Distance between lenses required.";
inline constexpr std::string_view kTooFewPointsMessage = "Too few points for a good result. Please try to draw slower.";

// The result of Confirm: 360 points a side at whole degrees (1001 slots),
// scaled to the typed box, and the typed measures in mm.
struct DigitizedShape {
    std::vector<PolarPoint> right = std::vector<PolarPoint>(1001);
    std::vector<PolarPoint> left = std::vector<PolarPoint>(1001);
    double boxA = 0;
    double boxB = 0;
    double distance = 0;
};

// Confirm on a stroke and the three edit texts (comma or point). The drawn
// side keeps the stroke as drawn, the other is mirrored about the vertical
// through the pixel box centre. Points exactly at that centre are skipped.
// Empty on success; otherwise the message to show (the edits are checked
// before the point count).
std::string ConfirmStroke(const std::vector<Pixel>& stroke, DrawnSide side, std::string_view boxWidth, std::string_view boxHeight,
                          std::string_view distance, DigitizedShape& shape);

// The current shape's forms of a digitized shape: binary OMA of the 360
// points (DBL=0.00), points and web OMA text from both sides resampled to
// 1000 points, and the typed box and distance.
ImportedShape TakeDigitizedShape(const DigitizedShape& digitized);

}  // namespace lumetra
