/*
 * Ties the gun-motion link and its side panel view to the main frame. The link gets its ports from
 * objects it holds as members; the view adapter works both ways, passing the link's updates to the
 * view and the user's choices in the view to the frame's gun-motion part.
 */
#include "app/win/frame_gun_motion.h"

#include "app/win/main_frame.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "gunmotion/win/rovazovez_settings_dlg.h"
#include "net/hub_socket.h"

namespace {
constexpr UINT kDeviceNameMessage = 495;
}  // namespace

FrameGunMotionLink::FrameGunMotionLink(CMainFrame& frame)
    : GunMotionLink(frame.App(), MakePorts()), m_frame(frame), m_launcher(frame.App().installFolder) {}

// Runs for the base class's initializer, before the members are constructed, so it takes only
// their addresses. The ports own nothing and are valid only as long as this object.
GunMotionLink::Ports FrameGunMotionLink::MakePorts() {
  Ports ports;
  ports.owner = &m_poster;
  ports.launcher = &m_launcher;
  ports.clock = &m_clock;
  ports.files = &m_files;
  // The name is built when the port is called, so it carries the serial number the binding reports
  // then.
  ports.deviceName = [this] {
    RootMessageSection.SetStringItem(1, CString::FromUtf8(hubnet::ComputerName()).GetString());
    RootMessageSection.SetLongItem(2, static_cast<long>(m_frame.SimulatorBinding().GetUnitSerialNumber()));
    return RootMessageSection.GetTextWithItems(kDeviceNameMessage);
  };
  return ports;
}

void FrameGunMotionView::ShowConnectionState(int count, int types) { m_view.ShowConnectionState(count, types); }

std::unique_ptr<CRovAzovezRecording> FrameGunMotionView::SetRecording(std::unique_ptr<CRovAzovezRecording> recording) {
  return m_view.SetRecording(std::move(recording));
}

void FrameGunMotionView::ClearRecordings() { m_view.ClearRecordings(); }

void FrameGunMotionView::LayoutOrientationButtons() { m_view.LayoutOrientationButtons(); }

void FrameGunMotionView::ShowRovAzovezRecording(CRovAzovezRecording* recording) {
  m_frame.GunMotionPart().ShowRovAzovezResult(recording, true, 0);
}

void FrameGunMotionView::OnRovAzovezReplayTime(int timeMs) { m_frame.GunMotionPart().OnRovAzovezReplayTime(timeMs); }

// The member is a reference, so a later probe by the frame shows here without a call; zero and
// negative values count as unavailable.
bool FrameGunMotionView::TriggerAppAvailable() { return m_bluetoothAvailable > 0; }

int FrameGunMotionView::SensorOrientation() { return m_frame.App().RovAzovezSensorOrientation; }

void FrameGunMotionView::SetSensorOrientation(int value) { m_frame.GunMotionPart().ChangeSensorOrientation(value); }

GunMotionSettingsAnswer CMainFrame::RunGunMotionSettings(int current) {
  CRovAzovezSettingsDlg dialog(nullptr, current);
  GunMotionSettingsAnswer answer;
  answer.result = static_cast<int>(dialog.DoModal(::GetActiveWindow()));
  // The dialog's choice counts only after result 1; cancelling with current 2 returns 2 again.
  answer.value = answer.result == 1 ? dialog.Orientation() : current;
  return answer;
}
