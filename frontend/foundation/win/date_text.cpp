/*
 * Turns a moment into nine numbered items, from the day to the second, and has a message of the
 * message file lay them out. The time must be filled in before Format or FormatWithSection reads
 * it. Format keeps its result in the object, so the next call replaces it.
 */
#include "foundation/win/date_text.h"

#include <ctime>

#include "foundation/date_parts.h"

void CDateText::InitFromTime(std::int64_t secondsSince1970) {
  __time64_t t = secondsSince1970;
  struct tm local {};
  if (_localtime64_s(&local, &t) != 0) return;
  // The C library counts years from 1900 and months from 0: March 2024 arrives as 124 and 2 and is
  // stored as 2024 and 3.
  time.wYear = static_cast<WORD>(local.tm_year + 1900);
  time.wMonth = static_cast<WORD>(local.tm_mon + 1);
  time.wDay = static_cast<WORD>(local.tm_mday);
  time.wHour = static_cast<WORD>(local.tm_hour);
  time.wMinute = static_cast<WORD>(local.tm_min);
  time.wSecond = static_cast<WORD>(local.tm_sec);
}

CString CDateText::FormatWithSection(CMessageSection& section, UINT n) const {
  CMessageSection months;
  CString monthName;
  // Without month names item 3 stays empty.
  if (RootMessageSection.IsLoaded() && months.LoadSubSection(RootMessageSection, L"MonthNames"))
    monthName = months.GetText(time.wMonth);
  section.SetIntItem(1, time.wDay);
  section.SetIntItem(2, time.wMonth);
  section.SetStringItem(3, monthName);
  section.SetIntItem(4, time.wYear);
  section.SetStringItem(5, TwoDigits(time.wHour));
  section.SetIntItem(6, TwelveHourClock(time.wHour));
  section.SetStringItem(7, AmPm(time.wHour));
  section.SetStringItem(8, TwoDigits(time.wMinute));
  section.SetStringItem(9, TwoDigits(time.wSecond));
  return section.GetTextWithItems(n);
}

const wchar_t* CDateText::Format(UINT n) {
  CMessageSection formats;
  if (RootMessageSection.IsLoaded()) formats.LoadSubSection(RootMessageSection, L"DateFormats");
  m_text = FormatWithSection(formats, n);
  return m_text;
}
