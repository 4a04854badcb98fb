// The muzzle alignment dialog's projector: the frame's projector window, whose view shows the
// dialog's message and, over the projected scene, its aim point, check rings and the last
// checked shot (painted with GDI+ from the dialog's draw steps).
//
//   FrameMuzzleProjector projector(m_projectorWindow);
//   projector.Prepare();                                  // the animation stopped, the wall cleared
//   CAlignMuzzleDlg dialog(app, view, frame, &projector.Port(), user, gun);
//   projector.DrawFrom(&dialog.Core());  dialog.DoModal(owner);
#pragma once
#include <windows.h>

#include <vector>

#include "app/frame_projector_marks.h"

class FrameProjectorWindow;
class CProjectorViewWindow;

class FrameMuzzleProjector final : private MuzzleProjectorHost {
 public:
  explicit FrameMuzzleProjector(FrameProjectorWindow& window) : m_window(window), m_port(*this) {}
  ~FrameMuzzleProjector() override;
  FrameMuzzleProjector(const FrameMuzzleProjector&) = delete;
  FrameMuzzleProjector& operator=(const FrameMuzzleProjector&) = delete;

  AlignMuzzleProjector& Port() { return m_port; }  // what the muzzle dialog is given
  // The dialog whose drawing the paint callback shows (null: none).
  void DrawFrom(AlignMuzzleCore* core) { m_core = core; }
  // Before the dialog opens: the window's animation stopped and joined, its blank screen off with
  // its texts cleared, no result panels.
  void Prepare();
  // The steps painted into a device (the paint callback's body).
  static void PaintSteps(HDC dc, const std::vector<AlignMuzzleDrawStep>& steps);

 private:
  CProjectorView* View() override;
  bool Visible() override;
  void SetPaintCallback(bool installed) override;
  void Repaint() override;
  CProjectorViewWindow* ViewWindow();
  static void Paint(CProjectorViewWindow* view, HDC dc, void* user);

  FrameProjectorWindow& m_window;
  ProjectorMuzzlePort m_port;
  AlignMuzzleCore* m_core = nullptr;
  CProjectorViewWindow* m_installedOn = nullptr;
};
