#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tracersim {

// The data records (label "R" or "Z") of the values in one of the four data
// formats: 1 ASCII, 2 binary absolute, 3 binary differential, 4 packed.
// Throws std::invalid_argument for values the format cannot carry.
std::string DataRecords(std::string_view label, int format, const std::vector<int>& values);

// The packed form (format 4) of the values, before escaping.
std::string PackValues(const std::vector<int>& values);

}  // namespace tracersim
