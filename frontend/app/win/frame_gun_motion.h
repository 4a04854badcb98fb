// The main frame's gun-motion client: GunMotionLink over the shell, the frame's window, the local
// time and the files of the system. The client registers under root message 495 (this computer's
// name, the unit's serial number).
#pragma once
#include "app/gun_motion_link.h"
#include "foundation/win/win_file_system.h"
#include "gunmotion/win/rovazovez_view.h"
#include "gunmotion/win/rovazovez_win.h"
#include "gunmotion/win/system_recording_clock.h"

class CMainFrame;
class FrameCore;

class FrameGunMotionLink : public GunMotionLink {
 public:
  explicit FrameGunMotionLink(CMainFrame& frame);
  // The frame's window, once it exists, receives "ZEB.VK2.RovAzovezData".
  void SetWindow(HWND window) { m_poster.SetOwnerWindow(window); }

 private:
  Ports MakePorts();
  CMainFrame& m_frame;
  ShellHubLauncher m_launcher;
  RovAzovezWindowPoster m_poster;
  SystemRecordingClock m_clock;
  WinFileSystem m_files;
};

// The side panel's gun-motion view as the frame's port, and the frame as the view's owner: the
// list's selection and the slider show the trace, the orientation radios store the setting.
class FrameGunMotionView : public GunMotionViewPort, public RovAzovezViewOwner {
 public:
  // bluetoothAvailable: the frame's probe of the trigger app's link (1 once found).
  FrameGunMotionView(FrameCore& frame, CRovAzovezView& view, const int& bluetoothAvailable)
      : m_frame(frame), m_view(view), m_bluetoothAvailable(bluetoothAvailable) {}
  // GunMotionViewPort
  void ShowConnectionState(int count, int types) override;
  std::unique_ptr<CRovAzovezRecording> SetRecording(std::unique_ptr<CRovAzovezRecording> recording) override;
  void ClearRecordings() override;
  void LayoutOrientationButtons() override;
  // RovAzovezViewOwner
  void ShowRovAzovezRecording(CRovAzovezRecording* recording) override;
  void OnRovAzovezReplayTime(int timeMs) override;
  bool TriggerAppAvailable() override;
  int SensorOrientation() override;
  void SetSensorOrientation(int value) override;

 private:
  FrameCore& m_frame;
  CRovAzovezView& m_view;
  const int& m_bluetoothAvailable;
};
