#pragma once
#include <array>
#include <cstdint>

#include "core/shape_record.h"

namespace ondex {

// Smooth closed cubic spline through the radii of one side (equal angular
// steps, the curve closing over 0°/360°), resampled at equal steps.
// Works in fixed arrays sized for the largest outline: no allocation.
class PeriodicSpline {
public:
    // Radii in 1/100 mm; n is clamped to 0 ... kMaxRadii.
    void Fit(const std::int32_t* radii, int n);
    // Sample k of m equal steps from 0° (0 <= k < m), in 1/100 mm rounded to
    // the nearest integer, halves away from zero. An empty fit reads 0.
    std::int32_t At(int k, int m) const;
    // All m samples (m > 0) into out; the same values as At.
    void Resample(int m, std::int32_t* out) const;

private:
    // The cubic's factors at one position u (0 <= u < 1) inside a knot
    // interval.
    struct Weights {
        double a, u, k, p, q;
    };
    // Resampling keeps a table of weights when the positions inside an
    // interval repeat with at most this many different ones.
    static constexpr int kMaxWeightSets = 256;

    // The factors of the linear system depend only on the knot count.
    void PrepareFactors(int n);
    Weights WeightsAt(double u) const;
    std::int32_t Value(int lo, const Weights& w) const;

    int n_ = 0;
    int factorsFor_ = 0;
    double h_ = 0.0;
    double correctionDenominator_ = 0.0;
    // Knot values in mm and one third of the second derivative at each knot.
    // Not initialised: Fit writes every entry it later reads.
    std::array<double, kMaxRadii> y_;
    std::array<double, kMaxRadii> m_;
    // Reciprocal pivots of the elimination and the correction vector of the
    // cyclic solve.
    std::array<double, kMaxRadii> q_;
    std::array<double, kMaxRadii> z_;
};

}  // namespace ondex
