// ProjectionCalibrationCore: the portable half of the projection calibration dialog
// (CProjectionCalibrationDlg). The unit's lasers point at marks on the wall, the shooter shoots
// them and the imagers report where the shots went; from the readings come the projection
// rectangle and the heads' laser-adjust points, handed to the owner's model.
//
// Free modes: the cross (step 2: both heads on the centre, then eight marks 3 to 10, the
// rectangle and its corners 11 to 16) and the points (30 to 45, then 46). The full calibration
// walks the step table 61 (room check), 1 (level line), 6, 4, 7, 9 (edge marks), 50 (rectangle),
// 51 (rectangle shown, edits), 30 to 45 (points), 47 (done).
//
//   ProjectionCalibrationCore core(app, owner, window);
//   core.Begin(dialog, ProjectionCalibrationCore::kFull);  ... events ...  core.End();
//   core.Finish(result);   // what the entry point hands to the model
#pragma once
#include <cstdint>

#include "data/laser_positions.h"
#include "platform/core/cstring.h"
#include "projector/projection_model.h"
#include "simulator/sim_events.h"
#include "vkgraph.h"

class CAppData;

enum ProjectionCalibrationControls : int {
  kCalibrationStepText = 1688,
  kCalibrationPointText = 1685,
  kCalibrationLevelEdit = 1694,
  kCalibrationLevelSpin = 1695,
  kCalibrationTopEdit = 1378,
  kCalibrationBottomEdit = 1379,
  kCalibrationLeftEdit = 1380,
  kCalibrationRightEdit = 1381,
  kCalibrationTopSpin = 1597,
  kCalibrationBottomSpin = 1598,
  kCalibrationLeftSpin = 1599,
  kCalibrationRightSpin = 1600,
  kCalibrationBack = 1001,
  kCalibrationNext = 1002,
  kCalibrationSkip = 1693,
  kCalibrationDisplay = 1003,
  kCalibrationRoomCheck = 1736,
  kCalibrationPicture = 1704,
};

class ProjectionCalibrationWindow {
 public:
  virtual ~ProjectionCalibrationWindow() = default;
  // Message n of section "ProjectorCalibration" (item 1 set to item when item is not 0).
  virtual CString Text(int n, int item = 0) = 0;
  virtual void SetItemText(int id, const CString& text) = 0;
  virtual CString ItemText(int id) = 0;
  virtual void EnableItem(int id, bool enabled) = 0;
  virtual void ShowItem(int id, bool shown) = 0;
  virtual void StartTimer(unsigned id, unsigned milliseconds) = 0;
  virtual void StopTimer(unsigned id) = 0;
  virtual std::uint32_t TickCount() = 0;
  virtual void Close(int result) = 0;
  virtual void PostCommand(int id) = 0;
  // The room check: the room applied again with the user's eye height; message 210 asked (true:
  // Yes); the main configuration dialog opened.
  virtual void RefreshRoom() = 0;
  virtual bool AskRoomIsRight() = 0;
  virtual void OpenConfiguration() = 0;
  virtual void ShowHelp(const CString& page) = 0;
};

class ProjectionCalibrationCore {
 public:
  enum Start : int { kByPoints = 30, kFull = 61, kByCross = 2 };
  static constexpr unsigned kStepTimer = 77;
  static constexpr std::uint32_t kShotGuardMs = 500;
  static constexpr int kSequence[] = {61, 1, 6, 4, 7, 9, 50, 51, 30, 47};
  static constexpr int kSequenceLength = 10;

  ProjectionCalibrationCore(CAppData& app, ProjectionDialogOwner& owner, ProjectionCalibrationWindow& window);
  ~ProjectionCalibrationCore();
  ProjectionCalibrationCore(const ProjectionCalibrationCore&) = delete;
  ProjectionCalibrationCore& operator=(const ProjectionCalibrationCore&) = delete;

  void Begin(void* dialog, int start);  // WM_INITDIALOG
  void End();                           // WM_DESTROY: the event window put back
  // What the entry point started with hands to the model on result 1.
  void Finish(int start, int result);

  void SetStep(int step);
  void OnTimer(unsigned id);
  void OnShotMessage(std::uintptr_t wParam, std::intptr_t lParam);
  void OnShot(int kind, const SimShotSlot& record);
  void OnCommand(int id);
  void OnSpin(int id, int delta);
  void OnEdit(int id);

  // The level line's point at time t: false answers stop (no pattern running). The engine's
  // motion thread asks it (the callback holds the level lock and calls LevelPointLocked).
  bool LevelPoint(PatternWayPoint& point);
  bool LevelPointLocked(PatternWayPoint& point);
  // The level line's height (metres above the floor), set by its spin and edit.
  double LevelHeight() const;

  // Laser point of grid cell (a, b), clamped to the room.
  void AlignCorner(int a, int b);

  int Step() const { return m_step; }
  int SequenceIndex() const { return m_index; }
  int PendingStep() const { return m_pending; }
  const SimTargetRecord& Laser() const { return m_laser; }
  CLaserPositionList& Points() { return m_points; }
  double rect[4] = {};            // working rectangle: left, top, right, bottom
  float centre[2][2] = {};        // head, x/y
  float readings[2][11][2] = {};  // head, step 0..10, x/y

 private:
  CAppData& m_app;
  ProjectionDialogOwner& m_owner;
  ProjectionCalibrationWindow& m_window;
  int m_step = 0;
  int m_shotMask = 0;
  std::uint32_t m_pointTick = 0;
  int m_index = -1;
  int m_pending = -1;
  double m_span = 0, m_vspan = 0;
  bool m_busy = false;
  bool m_targetSet = false;
  SimTargetRecord m_laser{};
  AimRequestEx m_aim[2] = {};
  void* m_savedEventWindow = nullptr;
  CLaserPositionList m_points;
  // Read by the engine's motion thread: under the level lock (projection_calibration.cpp).
  double m_levelHeight = 0.85;
  int m_patternFlag = -1;  // -1 no level pattern, else the points it was given

  void SetLevelHeight(double height);
  bool PatternRunning() const;
  // The pattern marked stopped: whether it ran. Not asked (the dialog's end): the callback
  // forgets this dialog too.
  bool StopPattern(bool asked);
  float V() const;
  int Heads() const;
  bool Sequence() const { return m_index >= 0; }
  void Later(int step, unsigned ms);
  void NextEntry(unsigned ms);
  void PointBoth(float x, float y);
  void ShowCentre(int f);
  void ShowPoint(int i);
  void ShowPointThenNext(double x, double y, int next);
  void AddCornerPoints(int cell, double x, double y);
  std::uint16_t GetAimDistance(AimRequestEx& aim, const SimShotSlot& record);
  void AdjustRect(double dl, double dr, double dt, double db);
  void MarkRect();
  void ShotSound();
  void StopUnit();
  void Banner(const CString& text);
};
