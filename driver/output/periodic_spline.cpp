#include "output/periodic_spline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

namespace ondex {

namespace {
constexpr double kTwoPi = 6.283185307179586;
// Corner term of the Sherman-Morrison split of the cyclic system.
constexpr double kGamma = -4.0;
}  // namespace

// With equal knot spacing h the unknowns M (a third of the second
// derivative) satisfy M[i-1] + 4 M[i] + M[i+1] = 2 (s[i] - s[i-1]) / h for
// every knot, indices taken cyclically, s[i] the slope from knot i to the
// next. The two corner entries are split off (Sherman-Morrison), leaving a
// plain tridiagonal system solved once for the data and once for the
// correction vector (gamma, 0, ..., 0, 1); the periodic solution is the first
// minus a multiple of the second.
void PeriodicSpline::PrepareFactors(int n) {
    const int last = n - 1;
    // Away from the two ends the pivots settle on a fixed value within a few
    // knots, and the correction vector decays geometrically from both ends.
    // Its entries below 1e-20 are taken as 0, far under the precision of the
    // result; that leaves only a few dozen knots at the start to eliminate.
    auto settle = [](double v) { return std::abs(v) < 1e-20 ? 0.0 : v; };
    q_[0] = 1.0 / (4.0 - kGamma);
    z_[0] = kGamma * q_[0];
    int i = 1;
    for (; i < last; ++i) {
        q_[i] = 1.0 / (4.0 - q_[i - 1]);
        z_[i] = settle(-z_[i - 1] * q_[i]);
        if (q_[i] == q_[i - 1] && z_[i] == 0.0) break;
    }
    if (i < last) {
        std::fill(q_.begin() + i + 1, q_.begin() + last, q_[i]);
        std::fill(z_.begin() + i + 1, z_.begin() + last, 0.0);
    }
    q_[last] = 1.0 / (4.0 - 1.0 / kGamma - q_[last - 1]);
    z_[last] = (1.0 - z_[last - 1]) * q_[last];
    // Back substitution over every knot: the entries near knot 0 take their
    // share of the value carried down from the far end as well.
    for (int k = last - 1; k >= 0; --k) z_[k] = settle(z_[k] - q_[k] * z_[k + 1]);
    correctionDenominator_ = 1.0 + z_[0] + z_[last] / kGamma;
    factorsFor_ = n;
}

void PeriodicSpline::Fit(const std::int32_t* radii, int n) {
    n_ = std::clamp(n, 0, kMaxRadii);
    if (n_ == 0) return;
    h_ = kTwoPi / n_;
    // Values stay in 1/100 mm: the same curve as in mm, scaled, without a
    // division per knot and a multiplication per sample.
    for (int i = 0; i < n_; ++i) y_[i] = radii[i];
    if (n_ < 3) {
        // Too few knots for a cubic: straight lines between them.
        std::fill_n(m_.begin(), n_, 0.0);
        return;
    }
    if (factorsFor_ != n_) PrepareFactors(n_);

    const int last = n_ - 1;
    const double scale = 2.0 / (h_ * h_);
    // 2 (s[i] - s[i-1]) / h = 2 (y[i+1] - 2 y[i] + y[i-1]) / h^2
    double previous = 0.0;
    for (int i = 0; i < n_; ++i) {
        double before = y_[i == 0 ? last : i - 1];
        double after = y_[i == last ? 0 : i + 1];
        double rhs = scale * (after - 2.0 * y_[i] + before);
        previous = (rhs - previous) * q_[i];
        m_[i] = previous;
    }
    for (int i = last - 1; i >= 0; --i) m_[i] -= q_[i] * m_[i + 1];
    const double factor = (m_[0] + m_[last] / kGamma) / correctionDenominator_;
    for (int i = 0; i < n_; ++i) m_[i] -= factor * z_[i];
}

namespace {

// Whole 1/100 mm, halves away from zero, within the int range. The halves
// fall either way at random, so the step is taken by comparisons, not
// branches.
std::int32_t RoundToInt(double value) {
    const double scaled = std::min(std::max(value, -2147483648.0), 2147483647.0);
    long long whole = static_cast<long long>(scaled);
    const double fraction = scaled - static_cast<double>(whole);
    whole += static_cast<long long>(fraction >= 0.5) - static_cast<long long>(fraction <= -0.5);
    return static_cast<std::int32_t>(std::clamp<long long>(whole, INT32_MIN, INT32_MAX));
}

}  // namespace

PeriodicSpline::Weights PeriodicSpline::WeightsAt(double u) const {
    return {1.0 - u, u, h_ * h_ * u * (u - 1.0) * 0.5, 2.0 - u, 1.0 + u};
}

std::int32_t PeriodicSpline::Value(int lo, const Weights& w) const {
    const int hi = lo + 1 == n_ ? 0 : lo + 1;
    return RoundToInt(w.a * y_[lo] + w.u * y_[hi] + w.k * (w.p * m_[lo] + w.q * m_[hi]));
}

std::int32_t PeriodicSpline::At(int k, int m) const {
    if (n_ == 0 || m <= 0) return 0;
    // The knot interval and the position in it, exactly in integers:
    // t = 2 pi k / m lies at knot (k n / m) plus the remainder.
    long long scaled = static_cast<long long>(k) * n_;
    return Value(static_cast<int>(scaled / m), WeightsAt(static_cast<double>(scaled % m) / m));
}

void PeriodicSpline::Resample(int m, std::int32_t* out) const {
    if (n_ == 0) {
        std::fill_n(out, m, 0);
        return;
    }
    // Walk k n / m incrementally instead of dividing per sample. The
    // remainder only takes multiples of gcd(n, m), counted here in those
    // units; when they are few, the weights of each are worked out once.
    const int unit = std::gcd(n_, m);
    const int positions = m / unit;
    const int advance = n_ / unit;
    std::array<Weights, kMaxWeightSets> table;
    const bool tabled = positions <= kMaxWeightSets;
    auto weightsOf = [&](int j) { return WeightsAt(static_cast<double>(j * unit) / m); };
    if (tabled)
        for (int j = 0; j < positions; ++j) table[j] = weightsOf(j);
    int lo = 0;
    int j = 0;
    for (int k = 0; k < m; ++k) {
        out[k] = Value(lo, tabled ? table[j] : weightsOf(j));
        j += advance;
        while (j >= positions) {
            j -= positions;
            ++lo;
        }
    }
}

}  // namespace ondex
