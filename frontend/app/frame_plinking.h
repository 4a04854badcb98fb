// The frame's side of the plinking session: what the session borrows, answered on the frame's
// state where it is portable (the layout's targets, the rifle simulation's miss distance, the hit
// distance of a target's definition), read through FrameForPlinking, which FrameCore hands it, and
// through PlinkingWindowPort where it is the projector, the rifle panel, the score card or the
// engine's view (CMainFrame implements it).
#pragma once
#include <vector>

#include "app/target_cycle.h"
#include "foundation/controls/picture_geometry.h"
#include "modes/rifle_simulation.h"
#include "sessions/plinking_session.h"

class CUserDetails;

// What the plinking session's frame side reads of the rest of the frame.
class FrameForPlinking : public TargetCycleFrame {
 public:
  // The window's rifle simulation (null: none made).
  virtual CRifleSimulation* RifleSimulation() = 0;
  virtual CUserDetails* CurrentUser() = 0;
  virtual bool GetStationPosition(const CWorldDefinition* layout, int station, double position[3]) = 0;
  virtual bool GetTrapPosition(const CWorldDefinition* layout, int trap, double position[3]) = 0;
  virtual GameTargetPort& GameTargets() = 0;
  // CVKGraphView::SimStop on the simulator view's engine.
  virtual void SimStop(int code) = 0;
};

// A row's place on the projector as the session reads it. A row the view could not place (its
// trap not projected) keeps an empty rectangle: it has no place, rather than one at the corner.
bool PlacedTargetRectangle(const PixelRect* shown, PlinkingRect& rect);

class PlinkingWindowPort {
 public:
  virtual ~PlinkingWindowPort() = default;
  virtual WindowHandle RiflePanelWindow() = 0;
  virtual void PreparePanel() = 0;
  virtual void SetStartButtonText(const CString& text) = 0;
  virtual void ClearGameTargets() = 0;
  virtual void PrepareGameTargets(int firstViewFlags) = 0;
  virtual void SetCountdown(int value) = 0;
  virtual void RedrawViews() = 0;
  virtual void ShowMessage(const CString& text, int mode) = 0;
  virtual bool AngleToScreen(double yaw, double pitch, double& x, double& y) = 0;
  virtual bool TargetRectangle(int row, PlinkingRect& rect) = 0;
  virtual int GetClayPosition(int trap, double position[3]) = 0;
  virtual int Project(const double position[3], double screen[2]) = 0;
  virtual int FieldOfView(double corners[4]) = 0;
  virtual void AppendCardMark(int row, wchar_t mark) = 0;
  virtual void RestartProjectorTimeout() = 0;
};

class FramePlinking final : public PlinkingServices {
 public:
  FramePlinking(FrameForPlinking& frame, PlinkingWindowPort& window) : m_frame(frame), m_window(window) {}

  // The window half answers these: the rifle panel, the projector view group and the engine.
  WindowHandle RiflePanelWindow() override { return m_window.RiflePanelWindow(); }
  void PreparePanel() override { m_window.PreparePanel(); }
  void SetStartButtonText(const CString& text) override { m_window.SetStartButtonText(text); }
  void SetSightAdjustment(double x, double y) override;
  const TargetRuleLookup* TargetRules() override;
  // The shot toward the target's trap from its stand, through the rifle simulation without the
  // engine's view or wind, for the current shooter and gun: its miss distance, or -1.0.
  double TargetDistance(const ShotRecord& shot, int target) override;
  // The definition's hit radius for the current gun: the second set for a rifle, the first for a
  // shotgun.
  double HitDistance(GameRule* definition) override;
  void ClearGameTargets() override { m_window.ClearGameTargets(); }
  void PrepareGameTargets(int flags) override { m_window.PrepareGameTargets(flags); }
  void SetCountdown(int value) override { m_window.SetCountdown(value); }
  void RedrawViews() override { m_window.RedrawViews(); }
  void ShowMessage(const CString& text, int mode) override;
  bool AngleToScreen(double yaw, double pitch, double& x, double& y) override {
    return m_window.AngleToScreen(yaw, pitch, x, y);
  }
  bool TargetRectangle(int row, PlinkingRect& rect) override { return m_window.TargetRectangle(row, rect); }
  int GetClayPosition(int trap, double position[3]) override { return m_window.GetClayPosition(trap, position); }
  int Project(const double position[3], double screen[2]) override { return m_window.Project(position, screen); }
  int FieldOfView(double corners[4]) override { return m_window.FieldOfView(corners); }
  void SimStop(int code) override;
  void AppendCardMark(int row, wchar_t mark) override { m_window.AppendCardMark(row, mark); }
  void RestartProjectorTimeout() override { m_window.RestartProjectorTimeout(); }

  // The last computation's record, for the tests.
  const RifleShotGroup& LastComputed() const { return m_shotRecord; }
  // Where the last scored shot went by each standing target it was measured against: the miss
  // across and up at the target, and its distance (metres).
  struct TargetMiss {
    int target = 0;
    double across = 0, up = 0, distance = 0;
    int error = 0;  // the computation's; the miss is not known then
  };
  const std::vector<TargetMiss>& LastShotMisses() const { return m_lastShot; }
  // Measured of a shot that no standing target took (every computation failed).
  const std::vector<TargetMiss>& UnscoredMisses() const { return m_measured; }

 private:
  FrameForPlinking& m_frame;
  PlinkingWindowPort& m_window;
  RifleShotGroup m_shotRecord;
  std::vector<TargetMiss> m_measured;  // of the shot being scored
  std::vector<TargetMiss> m_lastShot;
};
