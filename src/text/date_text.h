#pragma once
// Today's date as the summary and the report files show it: "MM-DD-YYYY".

#include "text/short_text.h"

namespace talwnd {

struct CalendarDate {
    int year = 0;
    int month = 0;  // 1–12
    int day = 0;    // 1–31
};

// Two-digit month and day with leading zeros, four-digit year: 7 March 1991
// gives "03-07-1991".
ShortText dateText(CalendarDate date);

// The local calendar date at the moment of the call.
CalendarDate localDateToday();

}  // namespace talwnd
