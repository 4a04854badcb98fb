// The test server's "unit": what the start-up did with the unit it opened, as one line of names
// and numbers ("open=1 firmware=35 calibration=140 v3=0 exercised=0"): the firmware version of the
// open record, the calibration read's engine answer (-1 when none was read), the version-3
// environment's answer (-1 when it was not set) and the servo exercises run.
#include <cstdio>
#include <string>

#include "app/win/main_frame.h"

std::string CMainFrame::UnitReport() {
  const SimOpenRecord& record = FrameViews::OpenRecordCopy();
  char line[160];
  std::snprintf(line, sizeof line, "open=%d firmware=%d calibration=%d v3=%d exercised=%d",
                m_views.IsSimulatorOpen() ? 1 : 0, static_cast<int>(record.firmwareVersion), m_views.calibrationRead,
                m_views.v3Environment, m_views.servosExercised);
  return line;
}
