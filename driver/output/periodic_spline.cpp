#include "output/periodic_spline.h"

#include <algorithm>
#include <cmath>

namespace ondex {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

// With equal knot spacing h the unknowns M (a third of the second
// derivative) satisfy M[i-1] + 4 M[i] + M[i+1] = 2 (s[i] - s[i-1]) / h for
// every knot, indices taken cyclically, s[i] the slope from knot i to the
// next. The cyclic corners are removed by the Sherman-Morrison correction, so
// two plain tridiagonal solves (one for the data, one for the correction
// vector) give the periodic solution.
void PeriodicSpline::Fit(const std::int32_t* radii, int n) {
    n_ = std::clamp(n, 0, kMaxRadii);
    if (n_ == 0) return;
    h_ = kTwoPi / n_;
    for (int i = 0; i < n_; ++i) y_[i] = radii[i] / 100.0;
    if (n_ < 3) {
        // Too few knots for a cubic: straight lines between them.
        std::fill_n(m_.begin(), n_, 0.0);
        return;
    }

    constexpr double gamma = -4.0;
    const int last = n_ - 1;
    auto diag = [&](int i) { return i == 0 ? 4.0 - gamma : i == last ? 4.0 - 1.0 / gamma : 4.0; };
    auto slope = [&](int i) { return (y_[i == last ? 0 : i + 1] - y_[i]) / h_; };

    // Forward elimination of both right-hand sides: the data into m_, the
    // correction vector (gamma, 0, ..., 0, 1) into z_.
    double prevSlope = slope(last);
    for (int i = 0; i < n_; ++i) {
        double s = slope(i);
        double rhs = 2.0 * (s - prevSlope) / h_;
        prevSlope = s;
        double u = i == 0 ? gamma : i == last ? 1.0 : 0.0;
        double den = diag(i) - (i > 0 ? q_[i - 1] : 0.0);
        q_[i] = 1.0 / den;
        m_[i] = (rhs - (i > 0 ? m_[i - 1] : 0.0)) / den;
        z_[i] = (u - (i > 0 ? z_[i - 1] : 0.0)) / den;
    }
    for (int i = last - 1; i >= 0; --i) {
        m_[i] -= q_[i] * m_[i + 1];
        z_[i] -= q_[i] * z_[i + 1];
    }
    double factor = (m_[0] + m_[last] / gamma) / (1.0 + z_[0] + z_[last] / gamma);
    for (int i = 0; i < n_; ++i) m_[i] -= factor * z_[i];
}

std::int32_t PeriodicSpline::At(int k, int m) const {
    if (n_ == 0 || m <= 0) return 0;
    // The knot interval and the position in it, exactly in integers:
    // t = 2 pi k / m lies at knot (k n / m) plus the remainder.
    long long scaled = static_cast<long long>(k) * n_;
    int lo = static_cast<int>(scaled / m);
    double u = static_cast<double>(scaled % m) / m;
    int hi = lo + 1 == n_ ? 0 : lo + 1;
    double value = (1.0 - u) * y_[lo] + u * y_[hi] +
                   h_ * h_ * u * (u - 1.0) * 0.5 * ((2.0 - u) * m_[lo] + (1.0 + u) * m_[hi]);
    double scaledValue = std::round(value * 100.0);
    return static_cast<std::int32_t>(std::clamp(scaledValue, -2147483648.0, 2147483647.0));
}

void PeriodicSpline::Resample(int m, std::int32_t* out) const {
    for (int k = 0; k < m; ++k) out[k] = At(k, m);
}

}  // namespace ondex
