// The parts of a date and time that the date formats of the message file put together
// (section "DateFormats": items 1 day, 2 month, 3 month name, 4 year, 5 hour "%02d", 6 hour
// on a 12-hour clock, 7 "am" or "pm", 8 minute "%02d", 9 second "%02d"). Portable; CDateText
// (win/date_text.h) hands them to a message section.
#pragma once
#include <cstdint>

#include "platform/core/cstring.h"

struct DateParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// 13-23 give 1-11, 0 gives 12, 1-12 stay.
int TwelveHourClock(int hour);
// "am" below hour 12, else "pm".
const wchar_t* AmPm(int hour);
CString TwoDigits(int value);

// The product version "a.b.c.d" packed one byte per part, the first part in the top byte
// (at most four parts; each part read as a decimal number, its low byte kept).
std::uint32_t PackProductVersion(const wchar_t* version);
