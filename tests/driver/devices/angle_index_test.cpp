// The nearest-angle search against the plain walk over all points it stands
// for: first index of the smallest distance, on lists in tracer order, turned
// round, with repeated angles (also held points in a rotated list) and in
// random order.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "devices/common/angle_index.h"

namespace ondex::devices {
namespace {

int Walk(const std::vector<double>& a, double t) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(a.size()); ++i)
        if (std::abs(a[static_cast<std::size_t>(i)] - t) < std::abs(a[static_cast<std::size_t>(best)] - t)) best = i;
    return best;
}

TEST(AngleIndex, AgreesWithTheWalkOverAllPoints) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> turn(0, 2 * M_PI);
    for (int kind = 0; kind < 6; ++kind) {
        for (int round = 0; round < 20; ++round) {
            std::vector<double> a;
            const int n = 50 + round * 7;
            for (int i = 0; i < n; ++i) {
                if (kind == 0) a.push_back(std::fmod(2 * M_PI * (n - i) / n, 2 * M_PI));  // clockwise from 0
                if (kind == 1) a.push_back(2 * M_PI * ((i + round) % n) / n);                // counter-clockwise, rotated
                if (kind == 2) a.push_back(std::round(turn(rng) * 4) / 4);                   // many repeats
                if (kind == 3) a.push_back(turn(rng));                                       // no order
                if (kind == 4) a.push_back(2 * M_PI * ((n - i / 2 + round) % n) / n);      // clockwise, rotated, held
                if (kind == 5) a.push_back(2 * M_PI * ((i / 3 + round) % (n / 3 + 1)) / n);  // rotated, held, not a full turn
            }
            AngleIndex index;
            index.Build(a.data(), n);
            std::vector<double> queries;
            for (int q = 0; q < 300; ++q) queries.push_back(q % 3 == 0 ? a[static_cast<std::size_t>(q % n)] : turn(rng));
            for (int q = 0; q < 300; ++q) queries.push_back(2 * M_PI * q / 300);  // a steady sweep
            for (double t : queries) ASSERT_EQ(index.Nearest(t), Walk(a, t)) << kind << " " << round << " " << t;
        }
    }
    AngleIndex empty;
    empty.Build(nullptr, 0);
    EXPECT_EQ(empty.Nearest(1.0), -1);
}

}  // namespace
}  // namespace ondex::devices
