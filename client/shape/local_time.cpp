#include "shape/local_time.h"

namespace lumetra {

std::tm LocalCalendar(std::chrono::system_clock::time_point at) {
    // Whole seconds toward the past, so that the fields agree with MillisecondOf.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(at));
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return local;
}

std::string FormatLocalTime(std::chrono::system_clock::time_point at, const char* format) {
    const std::tm local = LocalCalendar(at);
    char text[128];
    const std::size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

int MillisecondOf(std::chrono::system_clock::time_point at) {
    const auto sinceSecond = at - std::chrono::floor<std::chrono::seconds>(at);
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count());
}

}  // namespace lumetra
