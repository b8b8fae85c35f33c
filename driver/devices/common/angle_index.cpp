#include "devices/common/angle_index.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ondex::devices {

void AngleIndex::Build(const double* angles, int count) {
    sorted_.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) sorted_[static_cast<std::size_t>(i)] = {angles[i], i};
    cursor_ = 0;
    // Tracers send their points in angular order, one way round or the
    // other, starting anywhere: after turning a falling run round, such a
    // list is made of at most three rising runs, merged in linear time.
    // Anything else takes the general sort. Indices are distinct, so every
    // way gives the same order.
    int falls = 0;
    for (int i = 1; i < count; ++i) falls += sorted_[static_cast<std::size_t>(i)].first < sorted_[static_cast<std::size_t>(i - 1)].first;
    if (falls > count / 2) std::reverse(sorted_.begin(), sorted_.end());
    std::vector<std::ptrdiff_t> runStarts;
    for (std::size_t i = 1; i < sorted_.size() && runStarts.size() <= 2; ++i)
        if (sorted_[i] < sorted_[i - 1]) runStarts.push_back(static_cast<std::ptrdiff_t>(i));
    if (runStarts.size() <= 2) {
        const auto begin = sorted_.begin();
        runStarts.push_back(static_cast<std::ptrdiff_t>(sorted_.size()));
        for (std::size_t r = 0; r + 1 < runStarts.size(); ++r)
            std::inplace_merge(begin, begin + runStarts[r], begin + runStarts[r + 1]);
    } else {
        std::sort(sorted_.begin(), sorted_.end());
    }
    angles_.resize(sorted_.size());
    indices_.resize(sorted_.size());
    for (std::size_t i = 0; i < sorted_.size(); ++i) {
        angles_[i] = sorted_[i].first;
        indices_[i] = sorted_[i].second;
    }
}

int AngleIndex::Nearest(double t) {
    const int n = static_cast<int>(angles_.size());
    if (n == 0) return -1;
    const double* angle = angles_.data();
    // The first entry whose angle is not below t (equal angles sit in index
    // order), walked to from the last one.
    int pos = std::min(cursor_, n);
    while (pos > 0 && !(angle[pos - 1] < t)) --pos;
    while (pos < n && angle[pos] < t) ++pos;
    cursor_ = pos;
    double best = std::numeric_limits<double>::infinity();
    int bestIndex = std::numeric_limits<int>::max();
    const auto consider = [&](int k, double d) {
        const int index = indices_[static_cast<std::size_t>(k)];
        if (d < best || (d == best && index < bestIndex)) {
            best = d;
            bestIndex = index;
        }
    };
    // Distances grow away from t on both sides: only the runs of equal
    // distance next to it can hold the nearest point.
    if (pos < n) {
        const double d = std::abs(angle[pos] - t);
        for (int k = pos; k < n && std::abs(angle[k] - t) == d; ++k) consider(k, d);
    }
    if (pos > 0) {
        const double d = std::abs(angle[pos - 1] - t);
        for (int k = pos - 1; k >= 0 && std::abs(angle[k] - t) == d; --k) consider(k, d);
    }
    return bestIndex;
}

}  // namespace ondex::devices
