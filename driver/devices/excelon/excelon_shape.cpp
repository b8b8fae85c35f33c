#include "devices/excelon/excelon_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/numeric.h"

namespace ondex::devices::excelon {

namespace {

constexpr double kFullTurn = 62831.853076;  // 2 pi in 1/10000 radian
constexpr double kTwoPi = 6.283185307179586;
constexpr int kOutputs = 1000;
constexpr int kCloseEnough = 5;
constexpr int kMaxSteps = 6;

double IntoTurn(double a) {
    a = std::fmod(a, kFullTurn);
    return a < 0 ? a + kFullTurn : a;
}

int CountOf(const Side& s, int count) {
    return std::clamp(count, 0, static_cast<int>(std::min(s.radii.size(), s.angles.size())));
}

}  // namespace

void Recentre(Side& side, int count) {
    const int n = CountOf(side, count);
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    std::vector<double> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = side.angles[static_cast<std::size_t>(i)] / 10000.0;
        const double r = side.radii[static_cast<std::size_t>(i)];
        xs[static_cast<std::size_t>(i)] = r * std::cos(a);
        ys[static_cast<std::size_t>(i)] = r * std::sin(a);
        minX = std::min(minX, xs[static_cast<std::size_t>(i)]);
        maxX = std::max(maxX, xs[static_cast<std::size_t>(i)]);
        minY = std::min(minY, ys[static_cast<std::size_t>(i)]);
        maxY = std::max(maxY, ys[static_cast<std::size_t>(i)]);
    }
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    for (int i = 0; i < n; ++i) {
        const double x = xs[static_cast<std::size_t>(i)] - cx, y = ys[static_cast<std::size_t>(i)] - cy;
        double a = std::atan2(y, x);
        if (a < 0) a += kTwoPi;
        side.radii[static_cast<std::size_t>(i)] = TruncToInt(std::lround(std::hypot(x, y)));
        side.angles[static_cast<std::size_t>(i)] = TruncToInt(std::lround(a * 10000));
    }
}

int RadiusAt(const Answer& answer, bool right, double t, int tracerType) {
    double target = IntoTurn((4.7123889807 - t) * 10000);
    const Side* source = right ? &answer.right : &answer.left;
    if (!source->hasData) {
        source = right ? &answer.left : &answer.right;
        if (tracerType == 95) target = IntoTurn((t + 1.5707963269) * 10000);
    }
    const int n = CountOf(*source, answer.count);
    if (n == 0) return 0;
    const auto angle = [&](int i) { return static_cast<double>(source->angles[static_cast<std::size_t>(i)]); };
    const auto radius = [&](int i) { return static_cast<double>(source->radii[static_cast<std::size_t>(i)]); };
    int nearest = 0;
    double best = -1;
    for (int i = 0; i < n; ++i) {
        double d = std::abs(angle(i) - target);
        if (d > kFullTurn) d -= kFullTurn;
        if (best < 0 || d < best) {
            best = d;
            nearest = i;
        }
    }
    if (best < kCloseEnough) return TruncToInt(radius(nearest) / 10 + 0.5);
    const int dir = target < angle(nearest) ? -1 : 1;
    int neighbour = (nearest + dir + n) % n;
    for (int steps = 1; angle(neighbour) == angle(nearest); ++steps) {
        if (steps >= kMaxSteps) return 0;
        neighbour = (neighbour + dir + n) % n;
    }
    const double d = std::abs(angle(nearest) - target), e = std::abs(angle(neighbour) - angle(nearest));
    return TruncToInt((radius(nearest) * (1 - d / e) + radius(neighbour) * d / e) / 10 + 0.5);
}

void DecodeAnswer(Answer a, int tracerType, ShapeRecord& s) {
    s = ShapeRecord{};
    if (a.right.hasData) Recentre(a.right, a.count);
    if (a.left.hasData) Recentre(a.left, a.count);
    s.tracerType = tracerType;
    for (int i = 0; i < 128; ++i) s.radius128[i] = RadiusAt(a, true, i * kTwoPi / 128, tracerType);

    double box[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};  // per side: min x, max x, min y, max y
    for (int i = 0; i < kOutputs; ++i) {
        const double t = i * 3.1415926538 / 500;
        s.radiusR[i] = RadiusAt(a, true, t, tracerType);
        s.radiusL[i] = RadiusAt(a, false, t, tracerType);
        const int r[2] = {s.radiusR[i], s.radiusL[i]};
        for (int k = 0; k < 2; ++k) {
            const double x = r[k] * std::cos(t), y = r[k] * std::sin(t);
            box[k][0] = std::min(box[k][0], x);
            box[k][1] = std::max(box[k][1], x);
            box[k][2] = std::min(box[k][2], y);
            box[k][3] = std::max(box[k][3], y);
        }
    }
    s.radiusCount = kOutputs;
    s.hboxR = static_cast<float>((box[0][1] - box[0][0]) / 100);
    s.vboxR = static_cast<float>((box[0][3] - box[0][2]) / 100);
    s.hboxL = static_cast<float>((box[1][1] - box[1][0]) / 100);
    s.vboxL = static_cast<float>((box[1][3] - box[1][2]) / 100);

    s.dbl = a.fpd / 100 - (s.hboxR + s.hboxL) / 2;
    if (s.dbl < 1) s.dbl = a.layout;
    if (s.dbl < 0) s.dbl = 0;

    const auto take = [&](const Side& from, bool toRight) {
        (toRight ? s.circR : s.circL) = from.circ;
        (toRight ? s.fcrvR : s.fcrvL) = from.curve;
        (toRight ? s.ztiltR : s.ztiltL) = from.tilt;
    };
    if (a.right.hasData) {
        take(a.right, true);
        take(a.left.hasData ? a.left : a.right, false);
        s.sides = a.left.hasData ? 3 : 1;
    } else if (a.left.hasData) {
        take(a.left, true);
        take(a.left, false);
        s.sides = 2;
    }
    s.traceKind = a.ftype >= 1 && a.ftype <= 4 ? 0 : a.ftype == 5 ? 1 : 9;
}

}  // namespace ondex::devices::excelon
