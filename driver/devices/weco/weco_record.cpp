#include "devices/weco/weco_record.h"

#include <algorithm>
#include <cmath>

#include "core/numeric.h"

namespace ondex::devices::weco {

namespace {

constexpr double kTwoPi = 2 * 3.14159265358979323846;
constexpr int kNoOffsetFlag = 0x20;
constexpr double kNoCandidate = 99;

int Hex4(const RecordView& r, int offset) {
    int v = 0;
    for (int i = 0; i < 4; ++i) v = v * 16 + HexDigit(r.Byte(offset + i));
    return v;
}

// Offset of step i inside an eye block: after every 32 steps two
// characters are skipped.
int StepOffset(int i) { return 2 * (i + i / 32); }

struct Eye {
    bool traced = false;
    int w = 0;
    int flags = 0;
    int block = 0;
    std::array<double, kSamples> received{};  // in received order
    std::array<double, kSamples> placed{};  // sample i at position (i - 32) mod 128
};

void ReadSamples(const RecordView& r, Eye& eye, double scale, bool offsetFree) {
    const double base = (4096 - eye.w) * 50.0 / 4096 + (offsetFree ? 0 : kOffsetMm);
    double sum = 0;
    for (int i = 0; i < kSamples; ++i) {
        eye.received[static_cast<std::size_t>(i)] = base - sum;
        eye.placed[static_cast<std::size_t>((i - 32 + kSamples) % kSamples)] = base - sum;
        const int at = eye.block + StepOffset(i);
        int step = HexDigit(r.Byte(at)) * 16 + HexDigit(r.Byte(at + 1));
        if (step > 128) step -= 256;
        sum += step * scale;
    }
}

Coded CodedAt(const RecordView& r, int high, int mid, int low) {
    return DecodeCoded(HexDigit(r.Byte(high)), HexDigit(r.Byte(mid)), HexDigit(r.Byte(low)));
}

struct Measures {
    float width, height, circ, tilt, curve;
};

Measures MeasuresOf(const RecordView& r, const Eye& source, int option, bool offsetFree) {
    const int b = source.block;
    Measures m{};
    m.width = static_cast<float>(DecimalField(r, b + kBoxWidth)) / 10;
    m.height = static_cast<float>(DecimalField(r, b + kBoxHeight)) / 10;
    const Coded curveField = CodedAt(r, b + kCurveHigh, b + kCurveMid, b + kCurveLow);
    double v = 0;
    if (curveField.extended && (option & 3) == 3) {
        const int c = curveField.value / 32;
        v = c == 95 ? 0 : c * 25.0 / 512;
    }
    if (curveField.extended && (option & 5) == 5) {
        const int t = curveField.value & 31;
        m.tilt = t == 31 ? 0.0f : static_cast<float>(t);
    }
    m.circ = static_cast<float>(DecimalField(r, b + kCircumference) / 10.0 + v);

    std::array<double, kSamples> q{};
    if (offsetFree)
        q = source.received;
    else
        RemoveOffset(source.received, kOffsetMm, kSamples, q.data());
    double sum = 0;
    for (int k = 0; k < kSamples; ++k) {
        const double d = q[static_cast<std::size_t>((k + 1) % kSamples)] - q[static_cast<std::size_t>(k)];
        sum += q[static_cast<std::size_t>(k)] * d * d;
    }
    const double term = sum != 0 ? 3.4636059008145 / (kSamples * sum) : 0;
    m.curve = v == 0 || term == 0 ? -1.0f : static_cast<float>(std::sqrt(v * term) * 1000);
    return m;
}

}  // namespace

int HexDigit(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

int DecimalField(const RecordView& r, int offset) {
    int v = 0;
    for (char c : r.Text(offset, 4)) {
        if (c == ' ' && v == 0) continue;
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
    }
    return v;
}

Coded DecodeCoded(int b, int c, int a) {
    if (b <= 9 && c <= 9 && a <= 9) return {false, 0};
    if (b > 9) return {true, b * 256 + c * 16 + a - 1000};
    if (c > 9) return {true, 156 * b + 16 * c + a - 100};
    return {true, 156 * b + 6 * c + a - 10};
}

double StepScale(int flagByte) {
    if (flagByte < 128) return 25.0 / 2048;
    if (flagByte < 192) return 25.0 / 1024;
    return 25.0 / 512;
}

void RemoveOffset(const std::array<double, kSamples>& samples, double offsetMm, int outputs, double* out) {
    const double x2 = offsetMm * offsetMm;
    for (int i = 0; i < outputs; ++i) {
        const int b = kSamples * i / outputs;
        double best = kNoCandidate;
        bool any = false;
        for (int e = b - 32; e < b + 32; ++e) {
            const double r = samples[static_cast<std::size_t>((e + kSamples) % kSamples)];
            const double delta = (static_cast<double>(e) / kSamples - static_cast<double>(i) / outputs) * kTwoPi;
            const double s = std::sin(delta);
            const double disc = x2 - r * r * s * s;
            if (disc < 0) continue;
            const double candidate = r * std::cos(delta) - std::sqrt(disc);
            if (!any || candidate < best) best = candidate;
            any = true;
        }
        out[i] = best;
    }
}

namespace {
// One row of the inverse of the cyclic matrix with 4 on the diagonal and 1
// beside it (n = 128): the second derivatives of a closed spline with unit
// knot spacing are this circulant applied to 6 (y[k+1] - 2 y[k] + y[k-1]).
const std::array<double, kSamples>& InverseRow() {
    static const std::array<double, kSamples> row = [] {
        std::array<double, kSamples> g{};
        // The matrix is diagonally dominant: the iteration halves the error
        // at every pass.
        for (int pass = 0; pass < 200; ++pass) {
            std::array<double, kSamples> next{};
            for (int k = 0; k < kSamples; ++k) {
                const double unit = k == 0 ? 1 : 0;
                next[static_cast<std::size_t>(k)] = (unit - g[static_cast<std::size_t>((k + 1) % kSamples)] -
                                                     g[static_cast<std::size_t>((k + kSamples - 1) % kSamples)]) /
                                                    4;
            }
            g = next;
        }
        return g;
    }();
    return row;
}
}  // namespace

void SplineResample(const std::array<double, kSamples>& y, int outputs, double* out) {
    const auto& g = InverseRow();
    std::array<double, kSamples> rhs{}, m{};
    for (int k = 0; k < kSamples; ++k)
        rhs[static_cast<std::size_t>(k)] =
            6 * (y[static_cast<std::size_t>((k + 1) % kSamples)] - 2 * y[static_cast<std::size_t>(k)] +
                 y[static_cast<std::size_t>((k + kSamples - 1) % kSamples)]);
    for (int i = 0; i < kSamples; ++i) {
        double sum = 0;
        for (int j = 0; j < kSamples; ++j)
            sum += g[static_cast<std::size_t>((j - i + kSamples) % kSamples)] * rhs[static_cast<std::size_t>(j)];
        m[static_cast<std::size_t>(i)] = sum;
    }
    for (int i = 0; i < outputs; ++i) {
        const double t = static_cast<double>(kSamples) * i / outputs;
        const int k = std::min(static_cast<int>(t), kSamples - 1);
        const double u = t - k;
        const auto lo = static_cast<std::size_t>(k), hi = static_cast<std::size_t>((k + 1) % kSamples);
        out[i] = (1 - u) * y[lo] + u * y[hi] + ((1 - u) * (1 - u) * (1 - u) - (1 - u)) * m[lo] / 6 + (u * u * u - u) * m[hi] / 6;
    }
}

std::string CheckWecoRecord(std::span<const std::uint8_t> record) {
    if (record.size() != kRecordSize) {
        return std::to_string(kRecordSize) + " bytes expected, " + std::to_string(record.size()) + " received";
    }
    const RecordView r(record.data(), kRecordSize);
    if (r.Byte(kStart) != '\r' || r.Byte(kHeaderCheck) != '2') return "no CR and header mark '2' at its start";
    if ((Hex4(r, kRightControl) & 0xFFF) == 0 && (Hex4(r, kLeftControl) & 0xFFF) == 0) return "neither eye was traced";
    return {};
}

void DecodeWecoRecord(const RecordView& r, int tracerType, ShapeRecord& s) {
    s = ShapeRecord{};
    s.tracerType = tracerType;
    Eye right, left;
    right.block = kRightBlock;
    left.block = kLeftBlock;
    const int rightWord = Hex4(r, kRightControl), leftWord = Hex4(r, kLeftControl);
    right.w = rightWord & 0xFFF;
    left.w = leftWord & 0xFFF;
    right.traced = right.w != 0;
    left.traced = left.w != 0;
    s.sides = (right.traced ? 1 : 0) | (left.traced ? 2 : 0);

    const Coded p1 = CodedAt(r, kRightBlock + 271, kRightBlock + 273, kRightBlock + 275);
    const Coded p2 = CodedAt(r, kRightBlock + 272, kRightBlock + 274, kRightBlock + 269);
    const int k1 = p1.extended ? p1.value / 1000 + 1 : 0, k2 = p2.extended ? p2.value / 1000 + 1 : 0;
    s.traceKind = ((k1 + 4 * k2) & 9) == 9 ? 0 : 1;
    s.dbl = static_cast<float>(DecimalField(r, kDbl)) / 10;

    const int flags = right.traced ? rightWord >> 8 : left.traced ? leftWord >> 8 : 0xFF;
    const bool offsetFree = (flags & kNoOffsetFlag) != 0;
    const double scale = right.traced || left.traced ? StepScale(flags) : 0;
    ReadSamples(r, right, scale, offsetFree);
    ReadSamples(r, left, scale, offsetFree);

    const int option = HexDigit(r.Byte(kOption));
    const Measures mr = MeasuresOf(r, right.traced || !left.traced ? right : left, option, offsetFree);
    const Measures ml = MeasuresOf(r, left.traced || !right.traced ? left : right, option, offsetFree);
    s.hboxR = mr.width;
    s.vboxR = mr.height;
    s.circR = mr.circ;
    s.ztiltR = mr.tilt;
    s.fcrvR = mr.curve;
    s.hboxL = ml.width;
    s.vboxL = ml.height;
    s.circL = ml.circ;
    s.ztiltL = ml.tilt;
    s.fcrvL = ml.curve;

    const auto outputs = [&](const Eye& eye, double* out) {
        if (offsetFree)
            SplineResample(eye.placed, kOutputs, out);
        else
            RemoveOffset(eye.placed, kOffsetMm, kOutputs, out);
    };
    std::array<double, kOutputs> outR{}, outL{};
    outputs(right.traced || !left.traced ? right : left, outR.data());
    outputs(left.traced || !right.traced ? left : right, outL.data());
    for (int k = 0; k < kOutputs; ++k) {
        s.radiusR[k] = TruncToInt(outR[static_cast<std::size_t>(k)] * 100);
        s.radiusL[(500 - k + kOutputs) % kOutputs] = TruncToInt(outL[static_cast<std::size_t>(k)] * 100);
    }
    s.radiusCount = kOutputs;
    s.zCount = 0;
    for (int k = 0; k < kOutputs; ++k) s.radius128[(128 * k / kOutputs + 1) % 128] = s.radiusR[k];
}

}  // namespace ondex::devices::weco
