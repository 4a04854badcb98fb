// The test server's "unit": what the start-up did with the unit it opened, as one line of names
// and numbers ("open=1 firmware=35 calibration=140 v3=0 exercised=0 events=A_B_H_"): the firmware
// version of the open record, the calibration read's engine answer (-1 when none was read), the
// version-3 environment's answer (-1 when it was not set), the servo exercises run, and the
// unit's events as the simulator events keep their log since the last call (A the call, B a shot
// heard, H, N or M its evaluation; blanks as '_').
#include <cstdio>
#include <string>

#include "app/win/main_frame.h"
#include "simulator/sim_events.h"

std::string CMainFrame::UnitReport() {
  const SimOpenRecord& record = FrameViews::OpenRecordCopy();
  char line[160];
  std::snprintf(line, sizeof line,
                "open=%d firmware=%d calibration=%d v3=%d exercised=%d events=", m_views.IsSimulatorOpen() ? 1 : 0,
                static_cast<int>(record.firmwareVersion), m_views.calibrationRead, m_views.v3Environment,
                m_views.servosExercised);
  std::string report = line;
  for (const wchar_t* c = SimEventState::Instance().GetEventLog().GetString(); *c != 0; ++c)
    report += *c > 32 && *c < 127 ? static_cast<char>(*c) : '_';
  return report;
}
