#include "devices/x92/x92_answer.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/driver_error.h"
#include "core/numeric.h"

namespace ondex::devices::x92 {

namespace {

constexpr double kTwoPi = 2 * 3.14159265358979323846;
constexpr double kDegree = 180 / 3.1415926538;
constexpr std::string_view kLineEnd("\n\r", 2);
constexpr int kOutputPoints = 1024;

std::uint8_t At(std::string_view s, std::size_t i) { return i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0; }
int Word(std::string_view s, std::size_t i) { return static_cast<std::int16_t>(At(s, i) | At(s, i + 1) << 8); }
int Diff(std::string_view s, std::size_t i) { return static_cast<std::int8_t>(At(s, i)); }

double Positive(double a) { return a < 0 ? a + kTwoPi : a; }

// The radius of the circle through three points; 0 when they lie on a line.
double CircleRadius(double x1, double y1, double x2, double y2, double x3, double y3) {
    const double a = std::hypot(x2 - x1, y2 - y1), b = std::hypot(x3 - x2, y3 - y2), c = std::hypot(x1 - x3, y1 - y3);
    const double twiceArea = std::abs((x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1));
    return twiceArea < 1e-9 ? 0 : a * b * c / (2 * twiceArea);
}

void FillMissing(float& a, float& b) {
    if (a == 0) a = b;
    if (b == 0) b = a;
}

}  // namespace

std::size_t FindField(std::string_view answer, std::string_view record, std::string_view field) {
    const std::size_t start = answer.find("00|");
    if (start == std::string_view::npos) throw DriverError::Code(kNoStart);
    const std::size_t end = answer.find("FIN", start);
    if (end == std::string_view::npos) throw DriverError::Code(kNoEnd);
    std::size_t line = start;
    while (answer.compare(line, record.size(), record) != 0) {
        const std::size_t next = answer.find(kLineEnd, line);
        if (next == std::string_view::npos || next + 2 >= end) throw DriverError::Code(kNoRecord);
        line = next + 2;
    }
    const std::string key = "|" + std::string(field);
    const std::size_t at = answer.find(key, line);
    if (at == std::string_view::npos) throw DriverError::Code(kNoField);
    const std::size_t lineEnd = answer.find(kLineEnd, line);
    if (lineEnd != std::string_view::npos && lineEnd < at) throw DriverError::Code(kFieldPastLine);
    return at + key.size();
}

bool ReadNumber(std::string_view answer, std::size_t at, float divisor, float& value) {
    char digits[6] = "     ";
    int n = 0;
    for (std::size_t i = at; i < at + 5 && i < answer.size(); ++i) {
        if (answer[i] != '.') digits[n++] = answer[i];
    }
    digits[4] = '\0';
    char* end = nullptr;
    const long number = std::strtol(digits, &end, 10);
    if (end == digits) return false;
    value = static_cast<float>(number) / divisor;
    return true;
}

void ReadOutline(std::string_view s, std::size_t at, bool leftEye, EyeOutline& out) {
    constexpr std::size_t kXDiffs = 2, kY0 = 802, kYDiffs = 804, kZDiffs = 1606;
    int x = Word(s, at), y = Word(s, at + kY0);
    for (int k = 0; k < EyeOutline::kPoints; ++k) {
        if (k > 0) {
            x += Diff(s, at + kXDiffs + static_cast<std::size_t>(k - 1));
            y += Diff(s, at + kYDiffs + static_cast<std::size_t>(k - 1));
        }
        out.radius[static_cast<std::size_t>(k)] = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
        out.angle[static_cast<std::size_t>(k)] = Positive(leftEye ? std::atan2(x, -y) : std::atan2(y, -x));
    }
    int z = 1000;
    out.hasZ = false;
    for (int j = 0; j < EyeOutline::kZPoints; ++j) {
        if (j > 0) {
            const int d = Diff(s, at + kZDiffs + static_cast<std::size_t>(j - 1));
            out.hasZ |= d != 0;
            z += d;
        }
        out.z[static_cast<std::size_t>(j)] = z;
        out.zAngle[static_cast<std::size_t>(j)] = out.angle[4 * static_cast<std::size_t>(j)];
    }
}

int Interpolate(const double* angle, const double* value, int count, double t, const char* failure) {
    int n = 0;
    double best = std::abs(angle[0] - t);
    for (int i = 1; i < count; ++i) {
        const double d = std::abs(angle[i] - t);
        if (d < best) {
            best = d;
            n = i;
        }
    }
    if (best < kTwoPi / 10000) return TruncToInt(value[n] + 0.5);
    // The points run clockwise: a larger angle lies at a higher index.
    const int dir = angle[n] > t ? 1 : -1;
    int neighbour = (n + dir + count) % count;
    for (int steps = 1; std::abs(angle[neighbour] - angle[n]) < 0.0001; ++steps) {
        if (steps >= 6) throw DriverError::Text(failure);
        neighbour = (neighbour + dir + count) % count;
    }
    const double d = std::abs(angle[n] - t), e = std::abs(angle[neighbour] - angle[n]);
    return TruncToInt((1 - d / e) * value[n] + (d / e) * value[neighbour] + 0.5);
}

void DecodeAnswer(std::string_view answer, int tracerType, ShapeRecord& s) {
    s = ShapeRecord{};
    s.tracerType = tracerType;
    const char kind = static_cast<char>(At(answer, FindField(answer, "00", "02")));
    switch (kind) {
        case '0':
            s.traceKind = 1;
            s.sides = 1;
            break;
        case '1':
            s.sides = 1;
            break;
        case '2':
            s.sides = 2;
            break;
        case '3':
            s.sides = 3;
            break;
        default:
            break;
    }

    struct Measure {
        const char* field;
        float* value;
        float divisor;
    };
    const Measure measures[] = {{"05", &s.hboxR, 100}, {"09", &s.hboxL, 100}, {"06", &s.vboxR, 100}, {"10", &s.vboxL, 100},
                                {"12", &s.dbl, 100},   {"04", &s.circR, 10},  {"08", &s.circL, 10}};
    for (const Measure& m : measures) {
        try {
            if (!ReadNumber(answer, FindField(answer, "02", m.field), m.divisor, *m.value)) *m.value = 0;
        } catch (const DriverError&) {
            *m.value = 0;
        }
    }

    const char* rightRecord = kind == '0' ? "92" : (kind == '1' || kind == '3') ? "90" : nullptr;
    const char* leftRecord = (kind == '2' || kind == '3') ? "91" : nullptr;
    s.radiusCount = kOutputPoints;
    s.zCount = 0;

    auto right = std::make_unique<EyeOutline>(), left = std::make_unique<EyeOutline>();
    if (rightRecord) ReadOutline(answer, FindField(answer, rightRecord, "03"), false, *right);
    if (leftRecord) ReadOutline(answer, FindField(answer, leftRecord, "03"), true, *left);
    if ((rightRecord && right->hasZ) || (leftRecord && left->hasZ)) s.zCount = kOutputPoints;

    constexpr int kRadiusPoints = 800, kZPoints = 200;
    constexpr char kShapeFailure[] = "Shape data inconsistent!";
    const auto fill = [&](const EyeOutline& eye, std::int32_t* radii, std::int32_t* z) {
        for (int f = 0; f < kOutputPoints; ++f) {
            const double t = f * kTwoPi / kOutputPoints;
            radii[f] = Interpolate(eye.angle.data(), eye.radius.data(), kRadiusPoints, t, kShapeFailure);
            if (s.zCount > 0) z[f] = Interpolate(eye.zAngle.data(), eye.z.data(), kZPoints, t, "Z data inconsistent!");
        }
    };
    const auto mirror = [&](const std::int32_t* from, std::int32_t* to) {
        for (int k = 0; k < kOutputPoints; ++k) to[(kOutputPoints / 2 - k + kOutputPoints) % kOutputPoints] = from[k];
    };
    if (rightRecord) {
        fill(*right, s.radiusR, s.zR);
        for (int i = 0; i < 128; ++i)
            s.radius128[i] =
                Interpolate(right->angle.data(), right->radius.data(), kRadiusPoints, i * kTwoPi / 128, kShapeFailure);
    }
    if (leftRecord) {
        fill(*left, s.radiusL, s.zL);
        if (!rightRecord) {
            for (int i = 0; i < 128; ++i)
                s.radius128[i] = Interpolate(left->angle.data(), left->radius.data(), kRadiusPoints,
                                             Positive(kTwoPi / 2 - i * kTwoPi / 128), kShapeFailure);
            mirror(s.radiusL, s.radiusR);
            if (s.zCount > 0) mirror(s.zL, s.zR);
        }
    }
    if (!leftRecord) {
        mirror(s.radiusR, s.radiusL);
        if (s.zCount > 0) mirror(s.zR, s.zL);
    }

    FillMissing(s.circR, s.circL);
    FillMissing(s.hboxR, s.hboxL);
    FillMissing(s.vboxR, s.vboxL);
    FillMissing(s.ztiltR, s.ztiltL);
    FillMissing(s.fcrvR, s.fcrvL);

    const int n = s.radiusCount, zc = s.zCount;
    if (zc > 30 && s.fcrvR == 0 && s.fcrvL == 0) {
        const auto curve = [&](const std::int32_t* r, const std::int32_t* z) -> float {
            const int half = n / 2, zHalf = zc / 2, zThreeQuarters = zc * 3 / 4;
            const double radius = CircleRadius(r[0], z[0], -r[half], z[zHalf], 0, z[zThreeQuarters]);
            return radius > 0 ? static_cast<float>(525 / (radius / 100)) : 0.0f;
        };
        s.fcrvR = curve(s.radiusR, s.zR);
        s.fcrvL = curve(s.radiusL, s.zL);
    }
    if (zc > 30 && s.ztiltR == 0 && s.ztiltL == 0) {
        const auto tilt = [&](const std::int32_t* r, const std::int32_t* z) -> float {
            double a = std::atan2(z[0] - z[zc / 2], r[0] + r[n / 2]) * kDegree;
            if (a > 180) a -= 360;
            a = std::abs(a);
            return a > 0 && a < 35 ? static_cast<float>(a) : 0.0f;
        };
        s.ztiltR = tilt(s.radiusR, s.zR);
        s.ztiltL = tilt(s.radiusL, s.zL);
    }
}

}  // namespace ondex::devices::x92
