#pragma once
#include <chrono>
#include <ctime>
#include <string>

namespace lumetra {

// The calendar fields of `at` in the system's time zone.
std::tm LocalCalendar(std::chrono::system_clock::time_point at);

// `at` in the system's time zone as strftime writes `format` (up to 127
// characters come out; "" when the text would be longer).
std::string FormatLocalTime(std::chrono::system_clock::time_point at, const char* format);

// The milliseconds of `at` past its second, 0 to 999 (also before 1970).
int MillisecondOf(std::chrono::system_clock::time_point at);

}  // namespace lumetra
