#include "webshop/release_date.h"

#include "shape/local_time.h"
#include "shape/text_tools.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace lumetra::webshop {

std::optional<CivilDate> ParseReleaseDate(std::string_view text) {
    text = TrimText(text);
    if (text.size() != 10 || text[2] != '.' || text[5] != '.') return std::nullopt;
    auto number = [&](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const CivilDate date{number(6, 4), number(3, 2), number(0, 2)};
    if (date.year < 0 || date.month < 0 || date.day < 0) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(date.year), std::chrono::month(date.month),
                                          std::chrono::day(date.day)};
    if (!ymd.ok()) return std::nullopt;
    return date;
}

std::string FormatReleaseDate(const CivilDate& date) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", date.day, date.month, date.year);
    return buf;
}

int DayNumber(const CivilDate& date) {
    using namespace std::chrono;
    const sys_days day{year(date.year) / month(date.month) / std::chrono::day(date.day)};
    const sys_days epoch{year(1899) / December / 30};
    return static_cast<int>((day - epoch).count());
}

int TodayDayNumber() {
    const std::tm local = LocalCalendar(std::chrono::system_clock::now());
    return DayNumber({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
}

}  // namespace lumetra::webshop
