/*
 * Checks the date format on fixed dates, including a year padded to four digits, and compares
 * today's date with one worked out through std::chrono.
 */
#include "text/date_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace talwnd {
namespace {

TEST(DateText, MonthDayAndFourDigitYear) {
    const struct {
        CalendarDate date;
        const char* text;
    } cases[] = {
        {{1991, 3, 7}, "03-07-1991"},  {{2000, 1, 1}, "01-01-2000"},  {{2099, 12, 31}, "12-31-2099"},
        {{1980, 10, 10}, "10-10-1980"}, {{987, 5, 9}, "05-09-0987"},
    };
    for (const auto& c : cases) EXPECT_EQ(dateText(c.date).view(), c.text);
}

TEST(DateText, TodayIsTheLocalCalendarDate) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The system clock counts in UTC, so flooring to days gives the UTC date. It equals the local
    // date here because TZ was set to UTC first.
    const auto before = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    const CalendarDate today = localDateToday();
    ::unsetenv("TZ");
    ::tzset();
    EXPECT_EQ(today.year, static_cast<int>(before.year()));
    EXPECT_EQ(today.month, static_cast<int>(static_cast<unsigned>(before.month())));
    EXPECT_EQ(today.day, static_cast<int>(static_cast<unsigned>(before.day())));
}

}  // namespace
}  // namespace talwnd
