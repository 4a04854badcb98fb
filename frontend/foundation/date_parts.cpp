/*
 * Small helpers for clock text and two-digit numbers, and a packer that turns a dotted version
 * into one integer.
 */
#include "foundation/date_parts.h"

#include "foundation/number_text.h"

int TwelveHourClock(int hour) {
  if (hour == 0) return 12;
  return hour > 12 ? hour - 12 : hour;
}

const wchar_t* AmPm(int hour) { return hour < 12 ? L"am" : L"pm"; }

CString TwoDigits(int value) {
  CString s;
  s.Format(L"%02d", value);
  return s;
}

std::uint32_t PackProductVersion(const wchar_t* version) {
  std::uint32_t packed = 0;
  if (!version) return packed;
  const wchar_t* p = version;
  for (int shift = 24; shift >= 0; shift -= 8) {
    packed |= (static_cast<std::uint32_t>(TextToInt(p)) & 0xFF) << shift;
    while (*p && *p != L'.') ++p;
    // Missing parts leave their bytes zero: "2.5" gives 0x02050000, and a null version gives 0.
    if (!*p) break;
    ++p;
  }
  return packed;
}
