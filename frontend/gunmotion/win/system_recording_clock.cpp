/*
 * Copies the system's local time field by field into a RecordingTime; months count from 1,
 * dayOfWeek from 0 for Sunday.
 */
#include "gunmotion/win/system_recording_clock.h"

#include <windows.h>

RecordingTime SystemRecordingClock::LocalNow() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  RecordingTime time;
  time.year = now.wYear;
  time.month = now.wMonth;
  time.dayOfWeek = now.wDayOfWeek;
  time.day = now.wDay;
  time.hour = now.wHour;
  time.minute = now.wMinute;
  time.second = now.wSecond;
  time.milliseconds = now.wMilliseconds;
  return time;
}
