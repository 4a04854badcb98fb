// The frame's steps on the projector views around a target: the game targets placed on the wall
// when the projector comes or the layout changes, each clay (or game target) prepared on every
// view before it is launched, a hit game target falling, the game targets ended, the display
// modes of the result panels with their score source and practice target, and the wind dial.
// The views are reached through ProjectorLaunchPort (CMainFrame's view group and the main 3D
// view's engine); native tests fake it. The projector's parts (these steps, FrameProjectorPort
// and ProjectorCycleSteps) reach the rest of the frame through FrameForProjector, which FrameCore
// hands them.
//
//   frame.projectorLaunch.OnRelease();      // before the unit launches: every view prepared
//   frame.projectorLaunch.ShowWind();       // the wind dial on the projector window
#pragma once
#include <cstdint>
#include <memory>

#include "app/target_cycle.h"
#include "data/user_details.h"
#include "projector/projector_results.h"
#include "projector/projector_view.h"
#include "vkgraph.h"

class CAppData;
class CGameTarget;
class CGunDetails;
class CRifleSimulation;
class CShotGroup;
class CUserDetails;
class CWorldDefinition;
class FrameProjectorPort;
class ProjectorLaunchSteps;
class ProjectorWindowPort;
class RifleShotSource;

// What the projector's parts read and ask of the rest of the frame.
class FrameForProjector : public TargetCycleFrame {
 public:
  virtual CWorldDefinition& Layout() = 0;
  virtual CUserDetails* CurrentUser() = 0;
  // The unit as the frame found it when it opened it (SimulatorIsOpen: as the views find it now).
  virtual bool SimulatorOpen() = 0;
  virtual bool SimulatorIsOpen() = 0;
  // The second projector view holds the main view's pane.
  virtual bool ProjectorInPane() = 0;
  virtual bool KeepsShotGroups() = 0;
  // ---- what the projector reads of the main 3D view ----
  // The engine's projection of a room point for a trap (13: it lies on no surface).
  virtual std::uint16_t Project(int trap, ProjectRecord& record) = 0;
  // Its two display offsets: the horizontal offset and the shooter-to-wall distance.
  virtual void DisplayOffsets(float& horizontal, float& wall) = 0;
  // The flight time of the trap prepared in a slot (seconds).
  virtual float FlightTime(int slot) = 0;
  // A trap's clay or game target position (4: no further position).
  virtual std::uint16_t ClayPositionEx(int trap, ClayPositionRecordEx& record) = 0;
  // The coaching script holds the target cycle.
  virtual bool CoachingHolds() = 0;
  virtual bool Replaying() = 0;
  // Stop motion's frozen clay of trap A (0) or B (1).
  virtual const ClayPositionRecordEx& FrozenClay(int i) = 0;
  // The rifle simulation while a rifle session runs (null: none), and what its shots read.
  virtual CRifleSimulation* RifleSimulation() = 0;
  virtual RifleShotSource& RifleShots() = 0;
  // The launch steps, for what the projector views ask of the game targets and the aim.
  virtual ProjectorLaunchSteps& ProjectorLaunch() = 0;
  virtual void RefreshProjectorTargets() = 0;
  virtual void ShowShotDisplay(int mode, const double* cameraPose) = 0;
  virtual void ArmArcadeShooting(int flags) = 0;
  virtual void UpdateAnchorErrors() = 0;
  virtual void EndTarget(int mode) = 0;
};

class ProjectorLaunchPort {
 public:
  virtual ~ProjectorLaunchPort() = default;
  // ---- every projector view (the main window's pane view first, then the projector window's) ----
  // The traps' extent, then the round's game targets placed on the wall (states 0 with keep,
  // else 3).
  virtual void PrepareGameTargets(bool keep) = 0;
  virtual void ClearGameTargets() = 0;
  // The view group's shot spread: each view's extent of the layout's traps.
  virtual void ComputeShotSpread() = 0;
  // A new layout: each view reset, its text blocks and message cleared and its shot track gone.
  virtual void ResetForLayout() = 0;
  // Before a launch: text blocks cleared, no message, the clays and the hit game targets
  // forgotten; the projector window's status box off and, with unblank, its blank screen.
  virtual void ResetForLaunch(bool unblank) = 0;
  virtual void PrepareFlight(int slot, const ProjectorLaunch& launch, CGameTarget* target) = 0;
  // Only the shot marks of the target are drawn (show), or none.
  virtual void SetScoreCounts(int target, bool show) = 0;
  // The current target's trap pictures (its clays and trap houses) loaded again.
  virtual void LoadTrapImages() = 0;
  // The display modes of the main window's pane view and of the projector window's view.
  virtual void SetDisplayModes(unsigned paneMode, unsigned windowMode) = 0;
  virtual void SetScoreSource(ProjectorScoreSource* scores, const wchar_t* targetName) = 0;
  // The side panel's practice target (null: none).
  virtual void SetPracticeTarget(CGameTarget* target) = 0;
  // The game target in a slot marked hit (its rectangle repainted).
  virtual void MarkTargetHit(int slot, CGameTarget* target) = 0;
  // Every view repainted, the projector window's out of its blank screen.
  virtual void RedrawUnblanked() = 0;
  // ---- the projector window's view ----
  virtual void SetWind(bool on, double speed, int direction) = 0;
  // ---- the engine of the main 3D view ----
  // The wind of the next launch (m/s, degrees).
  virtual void CurrentWind(double& speed, double& direction) = 0;
  virtual std::uint16_t FallingBird(int trap, const ShotRecord& shot, FallingBirdRecord& fall) = 0;
  virtual std::uint16_t SimHitTarget(int trap) = 0;
  // The perfect shot of the request at a trap; called on the projector's animation thread.
  virtual std::uint16_t PerfectShot(int trap, ShotRecord& shot, PerfectShotPoint& point) = 0;
};

// The score panel's source: the current shooter's name and the shot group of a grouped-shot
// layout (a round's score is its hits).
class ShooterScoreSource final : public ProjectorScoreSource {
 public:
  void SetUser(CUserDetails* user) { m_user = user; }
  const CUserDetails* User() const { return m_user; }
  bool UserName(CString& name) override;
  bool HasShotGroup() override { return Group() != nullptr; }  // the shooter's shot group, once made
  int RoundCount() override;
  ProjectorRound Round(int index) override;
  int TotalScore() override;
  int MaxScore() override;
  double MaxSpread() override;

 private:
  // Null until the shooter's first grouped shot: no charts for other layouts.
  CShotGroup* Group() const;
  CUserDetails* m_user = nullptr;
};

// A game target with a hit-zone set as one view's practice target: drawn by that view.
class GamePracticeTarget final : public ProjectorPracticeTarget {
 public:
  static constexpr int kNoMaximum = 1000;
  GamePracticeTarget(CProjectorView& view, CGameTarget& target) : m_view(view), m_target(target) {}
  bool HasHitZones() override;
  double Width() override;
  double Height() override;
  double AimX() override;
  double AimY() override;
  // A game target keeps no maximum score: the charts scale by the shooter's rounds.
  int MaxScore() override { return kNoMaximum; }  // game targets keep no maximum: charts scale by rounds
  void Draw(std::vector<ProjectorStep>& steps, PixelRect& rect) override;
  CGameTarget& Target() { return m_target; }

 private:
  CProjectorView& m_view;
  CGameTarget& m_target;
};

// A clay of the layout's size on the projector (m).
constexpr double kProjectorClaySize = 0.11;
// What the frame hands a view for one trap's flight: where the clay (or game target) starts, a
// tenth of a second later and where the flight ends, from the engine's positions.
struct FlightPositions {
  bool start = false, second = false, end = false;
  float startAt[3] = {}, secondAt[3] = {}, endAt[3] = {};
};
ProjectorLaunch MakeProjectorLaunch(int trap, const FlightPositions& positions, double flightSeconds);
// The aim record of a perfect shot's answer: none on error 12 or another error, a ceiling point
// (flag set) not drawn, only bit 0x40 of the status kept (drawn dim).
bool AimRecordOfPerfectShot(std::uint16_t result, const PerfectShotPoint& point, ProjectorAimRecord& aim);

// A gun as a flight's animation reads it: whether there is one, its type and each barrel's shot
// record (filled from the gun and the equipment tables when the flight begins; the time of each
// shot is set when it is asked).
struct FlightGun {
  bool present = false;
  int type = 0;
  ShotRecord barrels[2] = {};
  static FlightGun Of(const CGunDetails* gun);
};

// It watches the users list: the score panel lets go of a shooter who leaves it.
class ProjectorLaunchSteps : private UserListWatcher {
 public:
  ProjectorLaunchSteps(FrameForProjector& frame, CAppData& app, ProjectorWindowPort& window, ProjectorLaunchPort& port)
      : m_frame(frame), m_app(app), m_window(window), m_port(port) {
    Watch(Users(app));
  }
  ProjectorLaunchSteps(const ProjectorLaunchSteps&) = delete;
  ProjectorLaunchSteps& operator=(const ProjectorLaunchSteps&) = delete;
  ProjectorLaunchPort& Port() const { return m_port; }

  // The projector came, took the pane or the layout changed: its game targets placed again
  // (kept standing while a session runs).
  void PrepareGameTargets(bool keep);
  // A new layout: its game targets are gone.
  void ClearGameTargets();
  // An exercise starts: the views' shot spread of its layout's traps.
  void ComputeShotSpread();
  // A layout read: every view given the new round's game targets and shot spread; with a
  // projector window the views reset first and the frame's projected targets refreshed after.
  void ShowNewLayout();
  // Before the unit launches the target: every view reset and each trap's flight (its game
  // target) prepared; the display modes, score source and practice target for the target.
  void OnRelease();
  // The release: the views take the current traps' pictures.
  void LoadTrapPictures();
  // At the end of a target: the current game targets marked ended on the views, and the
  // target's shot marks shown.
  void MarkGameTargetsEnded();
  void ShowTargetShots();
  // The practical discipline's target closed: both views show the result panels.
  void ShowPracticalResults();
  // A hit counted on the projector: the game target of the slot marked hit.
  void MarkGameTargetHit(int slot);
  // The rifle panel's trackbar scaled the current stand: the projector's targets placed again.
  void RefreshAfterStandScale();
  // The wind dial: the next launch's wind when "WindSpeedMax" is above 0, else none.
  void ShowWind();
  // How many of the frame's two game targets fall (hit and not yet down).
  int CountFallingTargets();
  // The projector window's game target calls (FrameProjectorPort).
  bool HitGameTarget(int index, int trap, float hitSeconds, const ShotRecord* shot, std::uint16_t& error);
  void EndGameTargets(unsigned finishedMask);
  // The perfect shot of the gun's barrel (1 or 2) after seconds of flight; for a rifle the clay's
  // sample (position, null: none) moved by the rifle simulation's miss and projected onto the
  // wall through `wall`. Called on the projector's animation thread with the flight's copy of the
  // gun and the flight's own projection.
  bool AimPoint(const FlightGun& gun, ProjectorConversions& wall, int trap, int barrel, double seconds,
                const float* position, ProjectorAimRecord& aim);

 private:
  // A shooter leaving the users list: the score panel shows no one until the next release.
  void OnUserLeaving(CUserDetails& user) override;
  void OnGunLeaving(CUserDetails&, CGunDetails&) override {}  // the panel shows no gun
  CGameTarget* GameTarget(int index);
  bool RifleAimPoint(ProjectorConversions& wall, int trap, double seconds, const float* position,
                     ProjectorAimRecord& aim);
  FrameForProjector& m_frame;
  CAppData& m_app;
  ProjectorWindowPort& m_window;
  ProjectorLaunchPort& m_port;
  ShooterScoreSource m_scores;
};
