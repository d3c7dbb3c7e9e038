#include "text/date_text.h"

#include <time.h>

#include <ctime>

namespace talwnd {
namespace {

void appendDigits(ShortText& text, int value, int digits) {
    int divisor = 1;
    for (int i = 1; i < digits; ++i) divisor *= 10;
    for (; divisor > 0; divisor /= 10) text.append(static_cast<char>('0' + value / divisor % 10));
}

}  // namespace

ShortText dateText(CalendarDate date) {
    ShortText text;
    appendDigits(text, date.month, 2);
    text.append('-');
    appendDigits(text, date.day, 2);
    text.append('-');
    appendDigits(text, date.year, 4);
    return text;
}

CalendarDate localDateToday() {
    const std::time_t now = std::time(nullptr);
    // Into a result of its own: other threads of the run may be at work.
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return {1980, 1, 1};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace talwnd
