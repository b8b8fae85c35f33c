#include "devices/common/angle_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ondex::devices {

void AngleIndex::Build(const double* angles, int count) {
    sorted_.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) sorted_[static_cast<std::size_t>(i)] = {angles[i], i};
    std::sort(sorted_.begin(), sorted_.end());
}

int AngleIndex::Nearest(double t) const {
    const int n = static_cast<int>(sorted_.size());
    if (n == 0) return -1;
    const int pos = static_cast<int>(std::lower_bound(sorted_.begin(), sorted_.end(), std::pair{t, std::numeric_limits<int>::min()}) -
                                     sorted_.begin());
    double best = std::numeric_limits<double>::infinity();
    int bestIndex = std::numeric_limits<int>::max();
    const auto distance = [&](int k) { return std::abs(sorted_[static_cast<std::size_t>(k)].first - t); };
    const auto consider = [&](int k) {
        const double d = distance(k);
        const int index = sorted_[static_cast<std::size_t>(k)].second;
        if (d < best || (d == best && index < bestIndex)) {
            best = d;
            bestIndex = index;
        }
    };
    // Distances grow away from t on both sides: only the runs of equal
    // distance next to it can hold the nearest point.
    if (pos < n) {
        const double d = distance(pos);
        for (int k = pos; k < n && distance(k) == d; ++k) consider(k);
    }
    if (pos > 0) {
        const double d = distance(pos - 1);
        for (int k = pos - 1; k >= 0 && distance(k) == d; --k) consider(k);
    }
    return bestIndex;
}

}  // namespace ondex::devices
