#pragma once
#include <cmath>
#include <limits>

namespace ondex {

// Drops the fraction (toward zero) like a C cast, but a NaN reads 0 and a
// value outside the int range saturates instead of being undefined.
inline int TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace ondex
