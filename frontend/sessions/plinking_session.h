// CPlinkingSession: a layout of static, pop-up or light targets that stand in the projected scene
// at once, taken in any order. After a four-second countdown the targets the simulator's field of
// view covers are presented; each shot is meant for the nearest standing target (by the rifle
// simulation's miss distance), which falls when the shot lies within its hit distance. When no
// standing target is left, the next pending one comes into view; when all are down the session
// finishes.
//
// What it borrows from the rifle mode, the projector and the engine comes through
// PlinkingServices, which the main frame gives.
#pragma once
#include <cstdint>

#include <vector>

#include "data/target_round.h"
#include "sessions/layout_sessions.h"

class GameRule;
class TargetRuleLookup;
struct ShotRecord;

// A rectangle of projector screen pixels.
struct PlinkingRect {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool Intersects(const PlinkingRect& other) const;
};

class PlinkingServices {
 public:
  virtual ~PlinkingServices() = default;

  // ---- the rifle panel ----
  virtual WindowHandle RiflePanelWindow() = 0;
  // Item 1753 (next target) disabled and hidden; the station list refilled without a layout.
  virtual void PreparePanel() = 0;
  // The start button (item 1003) shows the text.
  virtual void SetStartButtonText(const CString& text) = 0;
  virtual void SetSightAdjustment(double x, double y) = 0;

  // ---- the layout and the rifle simulation ----
  virtual const TargetRuleLookup* TargetRules() = 0;
  // The rifle simulation's miss distance of the shot at the target of that number; -1.0 when the
  // target does not exist or the computation fails.
  virtual double TargetDistance(const ShotRecord& shot, int target) = 0;
  // The distance within which a shot fells a target of that definition, for the current gun.
  virtual double HitDistance(GameRule* definition) = 0;

  // ---- the projector views ----
  virtual void ClearGameTargets() = 0;
  virtual void PrepareGameTargets(int firstViewFlags) = 0;
  // The countdown shown; below 0 removed.
  virtual void SetCountdown(int value) = 0;
  virtual void RedrawViews() = 0;
  // The text on every view (mode 5); the projector window's view leaves its blank screen.
  virtual void ShowMessage(const CString& text, int mode) = 0;
  // Screen pixels of a direction (yaw, pitch in radians); false when it does not reach the screen.
  virtual bool AngleToScreen(double yaw, double pitch, double& x, double& y) = 0;
  // The projector view's rectangle of the target in row index of the round's target states;
  // false when it shows none.
  virtual bool TargetRectangle(int row, PlinkingRect& rect) = 0;

  // ---- the engine (0 or its error) ----
  virtual int GetClayPosition(int trap, double position[3]) = 0;
  virtual int Project(const double position[3], double screen[2]) = 0;
  // The simulator's field of view: yaw and pitch of its two corners.
  virtual int FieldOfView(double corners[4]) = 0;
  virtual void SimStop(int code) = 0;

  // ---- the frame ----
  virtual void AppendCardMark(int row, wchar_t mark) = 0;
  virtual void RestartProjectorTimeout() = 0;
};

namespace plinking {
constexpr int kCountdownStart = 4;
constexpr int kStanding = 0;
constexpr int kHit = 1;
constexpr int kPending = 2;
constexpr int kDistanceMessage = 671;
constexpr int kAllDownMessage = 111;
constexpr int kArcadeResultMessage = 5;
constexpr int kArcadeDisplayMode = 66;
constexpr int kMessageMode = 5;
// The engine's answers for a simulator that gives no field of view: the whole screen.
constexpr int kNoFieldOfView = 53;
constexpr int kNoFieldOfViewDevice = 54;
constexpr double kWholeField = 0.5;
}  // namespace plinking

class CPlinkingSession : public CCompleteLayoutShootingSession {
 public:
  explicit CPlinkingSession(PlinkingServices& services) : m_services(services) {}

  void Attach(SessionFrame* frame, int option) override;
  WindowHandle GetPanelWindow() override;
  // -1, with nothing selected, when the round has no targets.
  int Start(SessionFrame* frame) override;
  int CountdownTick() override;
  int SelectNextTarget() override;
  int Release() override;
  int OnEngineEvent(int type, SimShotRecord* event) override;
  int EvaluateShot(SimShotRecord* event, ShotRecord* shot) override;
  // The session has marked every shot as it came: the frame scores nothing at a flight's end.
  int ScoreTarget(int shotsFired, int kills, int* counted) override;
  // A flight's end does not move on through the order: the group is presented again while a
  // target of it is up (the current one first), else the first pending target; false when all
  // are down.
  bool AdvanceTarget() override;
  void SetSightAdjustment(double x, double y) override;
  void OnFinished(int score, int standScore, int flags) override;

  double GetTargetDistance(const ShotRecord& shot, int target) { return m_services.TargetDistance(shot, target); }
  int GetCountdown() const { return m_countdown; }

 private:
  std::vector<TargetStateRow>* States();

  PlinkingServices& m_services;
  int m_countdown = -1;
};
