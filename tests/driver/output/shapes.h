#pragma once
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/event_sink.h"
#include "core/shape_record.h"

namespace ondex::test {

// A ShapeRecord is large; tests keep theirs on the heap, zeroed like GetData does.
inline std::unique_ptr<ShapeRecord> NewShape() { return std::make_unique<ShapeRecord>(); }

// Both sides a circle of `radius` (1/100 mm) with n points.
inline std::unique_ptr<ShapeRecord> Circle(int n, int radius, int sides = 3) {
    auto s = NewShape();
    s->radiusCount = n;
    s->sides = sides;
    for (int i = 0; i < n; ++i) s->radiusR[i] = s->radiusL[i] = radius;
    return s;
}

// An ellipse with half axes a and b (1/100 mm) centred on the box centre.
inline int EllipseRadius(double a, double b, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return static_cast<int>(std::lround(a * b / std::sqrt(b * b * c * c + a * a * s * s)));
}

inline std::unique_ptr<ShapeRecord> Ellipse(int n, double a, double b, int sides = 3) {
    auto s = NewShape();
    s->radiusCount = n;
    s->sides = sides;
    for (int i = 0; i < n; ++i) {
        s->radiusR[i] = EllipseRadius(a, b, 2 * M_PI * i / n);
        s->radiusL[i] = EllipseRadius(a, b, M_PI - 2 * M_PI * i / n);
    }
    return s;
}

// Collects the events a builder raises.
class RecordingSink : public EventSink {
public:
    void PostTraceEvent(int code, const std::string& text) override { posted.emplace_back(code, text); }
    void FireTraceEvent(int code, const std::string& text) override { fired.emplace_back(code, text); }

    std::vector<std::pair<int, std::string>> posted;
    std::vector<std::pair<int, std::string>> fired;
};

}  // namespace ondex::test
