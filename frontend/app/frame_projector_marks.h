// What dialogs and side bars other than the target cycle show on the projector: the muzzle
// alignment's message, aim point and check rings on the projector window (ProjectorMuzzlePort),
// and the coaching script's hold and kill marks on every projector view (ProjectorCoachingMarks).
// The window side gives the views; the native tests give real views over a fake window.
//
//   FrameMuzzleHost host(...);  ProjectorMuzzlePort port(host);
//   CAlignMuzzleDlg dialog(app, view, frame, &port, user, gun);
#pragma once
#include <functional>

#include "projector/projector_view.h"
#include "projector/projector_view_group.h"
#include "setup/align_muzzle_core.h"

// The projector window as the muzzle alignment draws on it.
class MuzzleProjectorHost {
 public:
  virtual ~MuzzleProjectorHost() = default;
  // The projector window's view; null while no window exists.
  virtual CProjectorView* View() = 0;
  virtual bool Visible() = 0;
  // The dialog's drawing over the projected scene put on the window's view, or taken off.
  virtual void SetPaintCallback(bool installed) = 0;
  // The view painted again at once.
  virtual void Repaint() = 0;
};

class ProjectorMuzzlePort final : public AlignMuzzleProjector {
 public:
  explicit ProjectorMuzzlePort(MuzzleProjectorHost& host) : m_host(host) {}

  bool Shown() override {  // a projector window exists and is on the wall
    return m_host.View() != nullptr && m_host.Visible();
  }
  void ShowMessage(const CString& text, int kind, int flags) override;
  void ClearText(int block) override;
  void ResetView() override;
  // Through the view's projection (the main 3D view's offset, the shooter's eye height); false
  // off the view's client area or without a window.
  bool AngleToScreen(double x, double y, int& px, int& py) override;
  void SetPaintCallback(bool installed) override { m_host.SetPaintCallback(installed); }
  void Repaint() override { m_host.Repaint(); }

 private:
  MuzzleProjectorHost& m_host;
};

// The coaching script's marks: every view of the frame's projector group, and the projector
// window's own view for its blank screen (null while no window exists).
class ProjectorCoachingMarks {
 public:
  ProjectorCoachingMarks(std::function<CProjectorViewGroup*()> group, std::function<CProjectorView*()> windowView)
      : m_group(std::move(group)), m_windowView(std::move(windowView)) {}

  bool HasViews();
  // The window's blank screen off, its texts cleared.
  void BlankScreenOff();
  void ResetTrack();
  // A hold (first) or kill (second) mark of the current target at a room position on each view.
  void AddHoldPoint(int trap, const float position[3]);
  void AddKillPoint(int trap, const float position[3]);
  // Only the marks of the target are drawn (value not 0), or none.
  void SetScoreCounts(int target, int value);
  // The group's session state: 0x8000 a target begins, 1 or 2 the coached trap (A or B).
  void SetSessionState(int state);
  // Each set trap's clay drawn on every view as the projector window's flight has it at ms of
  // its time (before its show time: none, so a clay drawn before is taken off).
  void ShowClaysAt(int trapA, int trapB, int ms);
  void Redraw(bool now);

 private:
  std::function<CProjectorViewGroup*()> m_group;
  std::function<CProjectorView*()> m_windowView;
};
