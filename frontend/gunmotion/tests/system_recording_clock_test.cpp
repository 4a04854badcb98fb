#include "gunmotion/win/system_recording_clock.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

bool SameSecond(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// Each field lands where the system's record has it (a day of the week in the day would pass a
// range check).
TEST(SystemRecordingClock, GivesTheSystemsLocalTimeFieldByField) {
  SystemRecordingClock clock;
  SYSTEMTIME before, after;
  RecordingTime now;
  // Taken again when a second ended in between.
  for (int tries = 0; tries < 5; ++tries) {
    GetLocalTime(&before);
    now = clock.LocalNow();
    GetLocalTime(&after);
    if (SameSecond(before, after)) break;
  }
  ASSERT_TRUE(SameSecond(before, after));
  EXPECT_EQ(now.year, before.wYear);
  EXPECT_EQ(now.month, before.wMonth);
  EXPECT_EQ(now.day, before.wDay);
  EXPECT_EQ(now.dayOfWeek, before.wDayOfWeek);
  EXPECT_EQ(now.hour, before.wHour);
  EXPECT_EQ(now.minute, before.wMinute);
  EXPECT_EQ(now.second, before.wSecond);
  EXPECT_GE(now.milliseconds, before.wMilliseconds);
  EXPECT_LE(now.milliseconds, after.wMilliseconds);
}

}  // namespace
