#pragma once
#include "core/release.h"

#include <optional>
#include <string>
#include <string_view>

namespace lumetra::webshop {

struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
    auto operator<=>(const CivilDate&) const = default;
};

// "DD.MM.YYYY" (blanks around are ignored); nullopt for anything else,
// impossible dates such as 31.02. included.
std::optional<CivilDate> ParseReleaseDate(std::string_view text);
std::string FormatReleaseDate(const CivilDate& date);
// Whole days since 30.12.1899, the day count of the date values in the
// settings files that shops already have (1.1.1900 is 2).
int DayNumber(const CivilDate& date);
// Today's day number in local time.
int TodayDayNumber();

}  // namespace lumetra::webshop
