#include "devices/weco/weco_record.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    std::array<double, kSamples> placed{};    // sample i at position (i - 32) mod 128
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
    if (offsetFree) q = source.received;
    else RemoveOffset(source.received, kOffsetMm, kSamples, q.data());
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
    // The angle between sample e = b + j and direction i is phi_i + 2 pi j / 128
    // with phi_i = 2 pi (b / 128 - i / outputs): its sine and cosine come from
    // those of the two parts.
    static const auto steps = [] {
        std::array<std::pair<double, double>, 64> t{};
        for (int j = -32; j < 32; ++j)
            t[static_cast<std::size_t>(j + 32)] = {std::cos(kTwoPi * j / kSamples), std::sin(kTwoPi * j / kSamples)};
        return t;
    }();
    const double x2 = offsetMm * offsetMm;
    const double rMin = *std::min_element(samples.begin(), samples.end());
    // With every sample outside its own circle, the nearest point a circle
    // offers a direction grows with the angle between them and with the
    // sample's distance: past the first angle at which even the nearest
    // sample could not beat the best candidate, no sample can.
    const bool monotone = rMin > offsetMm;
    // cos and sin of phi_i for the two output counts the decoder uses.
    const auto phiTable = [](int n) {
        std::vector<std::pair<double, double>> t(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double phi = (static_cast<double>(kSamples * i / n) / kSamples - static_cast<double>(i) / n) * kTwoPi;
            t[static_cast<std::size_t>(i)] = {std::cos(phi), std::sin(phi)};
        }
        return t;
    };
    static const auto table1000 = phiTable(kOutputs);
    static const auto table128 = phiTable(kSamples);
    const auto* table = outputs == kOutputs ? &table1000 : outputs == kSamples ? &table128 : nullptr;
    const auto computed = table ? std::vector<std::pair<double, double>>{} : phiTable(outputs);
    if (!table) table = &computed;
    // lowest[j + 32]: the smallest sample from b + j outwards to the end of
    // its side (b + 31 for j >= 0, b - 32 for j < 0). The bound below holds
    // for every sample at least this far out, so a closer lower radius than
    // the overall minimum ends a side sooner. group[j + 32]: the smallest of
    // the kGroup samples from b + j outwards, to pass over them together.
    constexpr int kGroup = 4;
    // Groups stay well inside a quarter turn, where the bound grows with the
    // angle; the steps further out are tried one by one.
    constexpr int kGroupReach = 28;
    // A side is ended or a group passed over only when its bound beats the
    // best by this much (mm, and mm squared), far above the rounding of the
    // candidates: the minimum found is the same, bit for bit, as with every
    // candidate computed.
    constexpr double kMargin = 1e-9;
    // Whether a sample of radius at least `low`, at least as far round as
    // the angle of (s, c), surely gives no candidate below `best`: its
    // circle misses the ray, or low * c - sqrt(disc) >= best + kMargin,
    // tested on squares (no root) with the margin kept on both sides.
    const auto cannotWin = [&](double low, double s, double c, double best) {
        const double disc = x2 - low * low * s * s;
        if (disc < -kMargin) return true;
        const double ahead = low * c - best - kMargin;
        return ahead >= 0 && ahead * ahead >= disc + kMargin;
    };
    std::array<double, 64> lowest{}, group{};
    int lowestFor = -1;
    for (int i = 0; i < outputs; ++i) {
        const int b = kSamples * i / outputs;
        if (monotone && b != lowestFor) {
            const auto at = [&](int j) { return samples[static_cast<std::size_t>((b + j + kSamples) % kSamples)]; };
            lowest[63] = at(31);
            for (int j = 30; j >= 0; --j) lowest[static_cast<std::size_t>(j + 32)] = std::min(at(j), lowest[static_cast<std::size_t>(j + 33)]);
            lowest[0] = at(-32);
            for (int j = -31; j < 0; ++j) lowest[static_cast<std::size_t>(j + 32)] = std::min(at(j), lowest[static_cast<std::size_t>(j + 31)]);
            for (int j = -kGroupReach; j <= kGroupReach; ++j) {
                const int dir = j < 0 ? -1 : 1;
                double m = at(j);
                for (int g = 1; g < kGroup; ++g) m = std::min(m, at(j + dir * g));
                group[static_cast<std::size_t>(j + 32)] = m;
            }
            lowestFor = b;
        }
        const auto [cp, sp] = (*table)[static_cast<std::size_t>(i)];
        double best = kNoCandidate;
        bool any = false;
        // Both sides are walked outwards from step 0 in turns, one step each.
        int next[2] = {0, -1};
        bool sideDone[2] = {false, false};
        while (!sideDone[0] || !sideDone[1]) {
            for (int side = 0; side < 2; ++side) {
                if (sideDone[side]) continue;
                const int j = next[side];
                const int dir = side == 0 ? 1 : -1;
                if (j > 31 || j < -32) {
                    sideDone[side] = true;
                    continue;
                }
                const auto [cj, sj] = steps[static_cast<std::size_t>(j + 32)];
                const double s = sp * cj + cp * sj, c = cp * cj - sp * sj;
                if (monotone && any && c > 0) {
                    if (cannotWin(lowest[static_cast<std::size_t>(j + 32)], s, c, best)) {
                        sideDone[side] = true;
                        continue;
                    }
                    if (j != 0 && std::abs(j) + kGroup - 1 <= kGroupReach &&
                        cannotWin(group[static_cast<std::size_t>(j + 32)], s, c, best)) {
                        next[side] += dir * kGroup;
                        continue;
                    }
                }
                next[side] += dir;
                const double r = samples[static_cast<std::size_t>((b + j + kSamples) % kSamples)];
                const double disc = x2 - r * r * s * s;
                if (disc < 0) continue;
                const double candidate = r * c - std::sqrt(disc);
                if (!any || candidate < best) best = candidate;
                any = true;
            }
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
                next[static_cast<std::size_t>(k)] =
                    (unit - g[static_cast<std::size_t>((k + 1) % kSamples)] -
                     g[static_cast<std::size_t>((k + kSamples - 1) % kSamples)]) / 4;
            }
            g = next;
        }
        return g;
    }();
    return row;
}
}  // namespace

namespace {
struct SplineWeight {
    std::size_t lo, hi;
    double below, above, curveLo, curveHi;
};

std::vector<SplineWeight> SplineWeights(int outputs) {
    std::vector<SplineWeight> w(static_cast<std::size_t>(std::max(outputs, 0)));
    for (int i = 0; i < outputs; ++i) {
        const double t = static_cast<double>(kSamples) * i / outputs;
        const int k = std::min(static_cast<int>(t), kSamples - 1);
        const double u = t - k;
        w[static_cast<std::size_t>(i)] = {static_cast<std::size_t>(k), static_cast<std::size_t>((k + 1) % kSamples), 1 - u, u,
                                          (1 - u) * (1 - u) * (1 - u) - (1 - u), u * u * u - u};
    }
    return w;
}
}  // namespace

void SplineResample(const std::array<double, kSamples>& y, int outputs, double* out) {
    const auto& g = InverseRow();
    std::array<double, kSamples> rhs{}, m{};
    for (int k = 0; k < kSamples; ++k)
        rhs[static_cast<std::size_t>(k)] = 6 * (y[static_cast<std::size_t>((k + 1) % kSamples)] - 2 * y[static_cast<std::size_t>(k)] +
                                                y[static_cast<std::size_t>((k + kSamples - 1) % kSamples)]);
    // Eight rows at a time: each row's sum keeps its own order (j rising), so
    // the results are those of one row after the other, but the eight chains
    // of additions run side by side.
    constexpr int kRows = 8;
    static_assert(kSamples % kRows == 0);
    for (int i = 0; i < kSamples; i += kRows) {
        double sum[kRows] = {};
        for (int j = 0; j < kSamples; ++j)
            for (int q = 0; q < kRows; ++q)
                sum[q] += g[static_cast<std::size_t>((j - i - q + 2 * kSamples) % kSamples)] * rhs[static_cast<std::size_t>(j)];
        for (int q = 0; q < kRows; ++q) m[static_cast<std::size_t>(i + q)] = sum[q];
    }
    // Where each output falls between two samples and the spline's weights
    // there depend on the output count only: taken once for the 1000
    // directions of the record.
    static const auto weights1000 = SplineWeights(kOutputs);
    const auto computed = outputs == kOutputs ? std::vector<SplineWeight>{} : SplineWeights(outputs);
    const auto& weights = outputs == kOutputs ? weights1000 : computed;
    for (int i = 0; i < outputs; ++i) {
        const SplineWeight& w = weights[static_cast<std::size_t>(i)];
        out[i] = w.below * y[w.lo] + w.above * y[w.hi] + w.curveLo * m[w.lo] / 6 + w.curveHi * m[w.hi] / 6;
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
    // An eye that was not traced takes the other eye's data: decoded once.
    const Eye& sourceR = right.traced || !left.traced ? right : left;
    const Eye& sourceL = left.traced || !right.traced ? left : right;
    const bool oneSource = &sourceR == &sourceL;
    const Measures mr = MeasuresOf(r, sourceR, option, offsetFree);
    const Measures ml = oneSource ? mr : MeasuresOf(r, sourceL, option, offsetFree);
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
        if (offsetFree) SplineResample(eye.placed, kOutputs, out);
        else RemoveOffset(eye.placed, kOffsetMm, kOutputs, out);
    };
    std::array<double, kOutputs> outR{}, outL{};
    outputs(sourceR, outR.data());
    if (oneSource) outL = outR;
    else outputs(sourceL, outL.data());
    for (int k = 0; k < kOutputs; ++k) {
        s.radiusR[k] = TruncToInt(outR[static_cast<std::size_t>(k)] * 100);
        s.radiusL[(500 - k + kOutputs) % kOutputs] = TruncToInt(outL[static_cast<std::size_t>(k)] * 100);
    }
    s.radiusCount = kOutputs;
    s.zCount = 0;
    for (int k = 0; k < kOutputs; ++k) s.radius128[(128 * k / kOutputs + 1) % 128] = s.radiusR[k];
}

}  // namespace ondex::devices::weco
