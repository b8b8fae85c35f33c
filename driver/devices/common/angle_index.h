#pragma once
// Finds, among a side's points, the one whose angle lies nearest to a
// direction: the first point (lowest index) of smallest |angle - t|, as a
// walk over all points would, but by binary search over the sorted angles.
#include <utility>
#include <vector>

namespace ondex::devices {

class AngleIndex {
public:
    void Build(const double* angles, int count);
    // -1 when there are no points.
    int Nearest(double t) const;

private:
    std::vector<std::pair<double, int>> sorted_;
};

}  // namespace ondex::devices
