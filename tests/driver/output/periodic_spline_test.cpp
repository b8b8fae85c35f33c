#include "output/periodic_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace ondex::test {
namespace {

std::vector<std::int32_t> Rough(int n) {
    std::vector<std::int32_t> r(n);
    std::uint32_t seed = 12345;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        r[i] = 1500 + static_cast<std::int32_t>((seed >> 8) % 2000);
    }
    return r;
}

TEST(PeriodicSpline, EqualRadiiStayConstant) {
    auto spline = std::make_unique<PeriodicSpline>();
    for (int n : {1, 2, 3, 51, 400, 2000, 2048}) {
        std::vector<std::int32_t> r(n, 2345);
        spline->Fit(r.data(), n);
        for (int m : {800, 1000, 4096})
            for (int k = 0; k < m; ++k) ASSERT_EQ(spline->At(k, m), 2345) << n << "/" << m << "/" << k;
    }
}

TEST(PeriodicSpline, PassesThroughEveryKnot) {
    auto spline = std::make_unique<PeriodicSpline>();
    for (int n : {3, 51, 360, 1000, 2001, 2048}) {
        auto r = Rough(n);
        spline->Fit(r.data(), n);
        for (int k = 0; k < n; ++k) ASSERT_EQ(spline->At(k, n), r[k]) << n << "/" << k;
        // Every second sample of 2n lies on a knot too.
        for (int k = 0; k < n; ++k) ASSERT_EQ(spline->At(2 * k, 2 * n), r[k]) << n << "/" << k;
    }
}

// A smooth closed outline, coarsely sampled, is reproduced all round
// (within the rounding of the stored and the resampled radii).
TEST(PeriodicSpline, FollowsASmoothClosedOutline) {
    auto f = [](double t) { return 2500 + 900 * std::cos(t) + 300 * std::sin(3 * t); };
    auto spline = std::make_unique<PeriodicSpline>();
    for (int n : {51, 120}) {
        std::vector<std::int32_t> r(n);
        for (int i = 0; i < n; ++i) r[i] = static_cast<std::int32_t>(std::lround(f(6.283185307179586 * i / n)));
        spline->Fit(r.data(), n);
        const int m = 1000;
        for (int k = 0; k < m; ++k) {
            double expected = f(6.283185307179586 * k / m);
            ASSERT_NEAR(spline->At(k, m), expected, 1.5) << n << "/" << k;
        }
    }
}

// The curve has no ends: starting the outline at another point gives the
// same curve, turned.
// Long outlines too, where the solve settles in the middle of the outline.
TEST(PeriodicSpline, SeamIsNoDifferentFromAnyOtherKnot) {
    auto spline = std::make_unique<PeriodicSpline>();
    const int shift = 17;
    for (auto [n, m] : {std::pair{60, 1200}, std::pair{400, 800}, std::pair{1000, 2000}}) {
        auto r = Rough(n);
        spline->Fit(r.data(), n);
        std::vector<std::int32_t> original(m);
        spline->Resample(m, original.data());
        std::vector<std::int32_t> turned(n);
        for (int i = 0; i < n; ++i) turned[i] = r[(i + shift) % n];
        spline->Fit(turned.data(), n);
        const int step = m / n * shift;
        for (int k = 0; k < m; ++k) ASSERT_EQ(spline->At(k, m), original[(k + step) % m]) << n << "/" << k;
    }
}

TEST(PeriodicSpline, Resample) {
    auto spline = std::make_unique<PeriodicSpline>();
    std::int32_t out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    spline->Fit(nullptr, 0);
    spline->Resample(8, out);
    for (int v : out) EXPECT_EQ(v, 0);

    std::vector<std::int32_t> two = {1000, 3000};
    spline->Fit(two.data(), 2);
    spline->Resample(4, out);
    EXPECT_EQ(std::vector<std::int32_t>(out, out + 4), (std::vector<std::int32_t>{1000, 2000, 3000, 2000}));

    // The walk over all samples gives what each sample gives alone, whether
    // the positions inside an interval repeat often (1000 of 400) or never
    // (1000 of 401).
    for (auto [n, m] :
         {std::pair{400, 1000}, std::pair{401, 1000}, std::pair{1000, 800}, std::pair{2048, 1000}, std::pair{1999, 800}}) {
        auto r = Rough(n);
        spline->Fit(r.data(), n);
        std::vector<std::int32_t> all(m);
        spline->Resample(m, all.data());
        for (int k = 0; k < m; ++k) ASSERT_EQ(all[k], spline->At(k, m)) << n << "/" << m << "/" << k;
    }
}

}  // namespace
}  // namespace ondex::test
