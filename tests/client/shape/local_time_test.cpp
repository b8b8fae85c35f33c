/*
 * Checks the local time helpers against fixed UTC instants under POSIX TZ zones. FormatLocalTime
 * formats an instant in the process's zone with patterns such as %Y%m%d, MillisecondOf gives the
 * millisecond within the instant's second, and LocalCalendar gives the broken-down local fields.
 * ScopedTimeZone sets TZ before each call and restores it afterwards, so one case's zone does not
 * leak into later tests.
 */
#include "shape/local_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace lumetra {
namespace {

using namespace std::chrono;

// Sets the process's time zone (a POSIX TZ text, which needs no zone files)
// for the scope, and the one before it back afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        // previous_ is filled only when TZ was set, so the destructor can tell an unset TZ from an
        // empty one.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", tz, 1);
        // tzset makes the C library reread TZ before the next local conversion.
        tzset();
    }
    ~ScopedTimeZone() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Copying is deleted, so two objects can never restore the same zone twice.
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

// Central European time: UTC+1 in winter and UTC+2 in summer, switching on the last Sunday of
// March and of October.
constexpr char kCentralEurope[] = "CET-1CEST,M3.5.0,M10.5.0/3";

// Builds a UTC instant from a calendar day plus the time of day.
system_clock::time_point Utc(sys_days day, hours h, minutes m, seconds s, milliseconds ms) { return day + h + m + s + ms; }

TEST(LocalTime, StampsFollowTheZoneAndTheMillisecondsTheSameSecond) {
    const struct {
        const char* zone;
        system_clock::time_point at;
        const char* stamp;
        int millisecond;
    } cases[] = {
        {"UTC0", Utc(2026y / December / 14, 7h, 44min, 41s, 123ms), "20261214-074441", 123},
        {kCentralEurope, Utc(2026y / December / 14, 7h, 44min, 41s, 123ms), "20261214-084441", 123},
        {kCentralEurope, Utc(2026y / July / 1, 12h, 0min, 0s, 0ms), "20260701-140000", 0},
        {kCentralEurope, Utc(2026y / December / 31, 23h, 59min, 59s, 999ms), "20270101-005959", 999},
        // Before 1970 the second is the one the instant lies in, not the one
        // nearer to 1970.
        {"UTC0", Utc(1969y / December / 31, 23h, 59min, 59s, 750ms), "19691231-235959", 750},
    };
    // The last CET case is 23:59:59.999 UTC on 31 December, which is 00:59:59 local on 1 January.
    // The year in the stamp must roll over with it.
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(FormatLocalTime(c.at, "%Y%m%d-%H%M%S"), c.stamp) << c.zone << " " << c.stamp;
        // The 1969 case gives 750, not 250, so the millisecond is counted from the start of the
        // instant's own second.
        EXPECT_EQ(MillisecondOf(c.at), c.millisecond) << c.stamp;
    }
}

TEST(LocalTime, CalendarFieldsAreLocal) {
    ScopedTimeZone zone(kCentralEurope);
    // 23:30 UTC on 31 December is 00:30 on 1 January in winter CET.
    const std::tm local = LocalCalendar(Utc(2026y / December / 31, 23h, 30min, 0s, 0ms));
    // tm_year counts from 1900 and tm_mon from 0.
    EXPECT_EQ(local.tm_year + 1900, 2027);
    EXPECT_EQ(local.tm_mon + 1, 1);
    EXPECT_EQ(local.tm_mday, 1);
    EXPECT_EQ(local.tm_hour, 0);
    EXPECT_EQ(local.tm_min, 30);
}

TEST(LocalTime, AStampTooLongForTheBufferIsEmpty) {
    ScopedTimeZone zone("UTC0");
    const auto at = Utc(2026y / December / 14, 7h, 44min, 41s, 0ms);
    // A 124-character result is returned whole, while a 130-character one gives an empty string,
    // so the buffer limit lies between the two.
    EXPECT_EQ(FormatLocalTime(at, std::string(120, 'x').append("%Y").c_str()), std::string(120, 'x') + "2026");
    EXPECT_EQ(FormatLocalTime(at, std::string(130, 'x').c_str()), "");
}

}  // namespace
}  // namespace lumetra
