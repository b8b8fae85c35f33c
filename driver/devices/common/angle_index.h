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
    // -1 when there are no points. Queries in a steady direction are
    // cheapest: the search starts where the last one ended.
    int Nearest(double t);

private:
    std::vector<std::pair<double, int>> sorted_;
    // The sorted angles and their point indices apart: the search compares
    // angles only.
    std::vector<double> angles_;
    std::vector<int> indices_;
    int cursor_ = 0;
};

}  // namespace ondex::devices
