// Ring-target practice as the main frame runs it: the panel in the form pane and the practice
// window over the frame, or, with the form pane hidden, the one-window practice view in place of
// the 3D views; the practice's engine over the frame's main view (the unit's static target, the
// muzzle calibration and the aim computation).
#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "modes/win/rifle_win.h"
#include "modes/win/ring_practice_win.h"
#include "platform/win/frame.h"
#include "platform/win/splitter.h"

class FrameCore;
class FrameViews;
class ShotSoundPort;

// The main window's windows the practice takes over while it runs.
struct PracticeWindows {
  CFrameWindowImplBase<>& frame;
  CTargetPracticePanelForm& panel;
  CHorSplitterWindow& formSplitter;
  CSplitterWindow& viewSplitter;
  FrameViews& views;
};

class FramePractice : public PracticeHost, public RingPracticeEngine {
 public:
  // closeAuxiliaryViews: the frame's one way back to its own views.
  FramePractice(FrameCore& frame, ShotSoundPort& shotSound, std::function<void()> closeAuxiliaryViews,
                const PracticeWindows& windows)
      : m_frame(frame),
        m_shotSound(shotSound),
        m_closeAuxiliaryViews(std::move(closeAuxiliaryViews)),
        m_windows(windows) {}
  ~FramePractice() override;
  FramePractice(const FramePractice&) = delete;
  FramePractice& operator=(const FramePractice&) = delete;

  // Command 33030: the panel and the practice window with the form pane shown, else the view.
  void Open(bool formPane);
  // The practice window or view ends and the main form and 3D view come back (the frame closing
  // its other views).
  void Close();
  CTargetPracticeDlg* Window() const { return m_window.get(); }
  CTargetPracticeView* View() const { return m_view.get(); }
  // The dialog keys of the panel and the view: true when one took the message.
  BOOL PreTranslateMessage(MSG* msg);

  // PracticeHost
  RingPracticeEngine& PracticeEngine() override { return *this; }
  void TakeSimulatorEvents(HWND window) override;
  void GiveBackSimulatorEvents() override;
  bool CopyShotRecord(LPARAM posted, std::uint8_t (&record)[460]) override;
  // The frame's one way back from its other views, which closes the practice's too.
  void CloseAuxiliaryViews() override;
  void PlayShotSound() override;

  // RingPracticeEngine
  bool SimulatorReady() override;
  void SendSimValues() override;
  void SendEnvironment() override;
  int ShowStaticTarget(float x, float y) override;
  int CalibrateMuzzle(MuzzleCalibrationEx& record) override;
  int Aim(AimRequest& request) override;
  void StopTarget() override;
  void ShowPracticeCaption(bool shown) override;
  void ReportError(int error, const wchar_t* context) override;

 private:
  FrameCore& m_frame;
  ShotSoundPort& m_shotSound;
  std::function<void()> m_closeAuxiliaryViews;
  PracticeWindows m_windows;
  TickRifleClock m_clock;
  void OpenView();
  void CloseView();

  std::unique_ptr<CTargetPracticeDlg> m_window;
  std::unique_ptr<CTargetPracticeView> m_view;
  void* m_savedEventWindow = nullptr;
  int m_savedFormPane = -1;  // the form pane's height before the panel took it
  bool m_tookEvents = false;
};
