// CDateText: a date and time as text, laid out by a format message of the message file
// (section "DateFormats" below the root section, or the caller's own section), with the
// month's name from section "MonthNames".
//
//   CDateText d;
//   d.InitFromTime(shot.time);      // seconds since 1970, shown in local time
//   SetDlgItemText(IDC_DATE, d.Format(2));
#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/win/message_section.h"
#include "platform/core/cstring.h"

class CDateText {
 public:
  SYSTEMTIME time{};

  void InitFromSystemTime(const SYSTEMTIME& t) { time = t; }
  // Local time of the moment; day of week and milliseconds are left as they are.
  void InitFromTime(std::int64_t secondsSince1970);
  // Format n of "DateFormats"; the text lives as long as the object.
  const wchar_t* Format(UINT n);
  // Format n of the caller's section (its items are set to the date's parts).
  CString FormatWithSection(CMessageSection& section, UINT n) const;

 private:
  CString m_text;
};
