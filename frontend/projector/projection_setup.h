// ProjectionSetupCore: the portable half of the projector set-up wizard (CProjectionSetupDlg,
// win/). In stage 0 the user describes the walls and in stage 1 the projected screen while the
// unit's laser walks round the outline; stage 2 places the centre; then sixteen cross points are
// shot (steps 30 to 45) so that each laser head gets its laser-adjust points; step 46 is done.
// On OK the room values are stored, and the rectangle and the points go to the owner's model.
//
//   ProjectionSetupCore core(app, owner, window);
//   core.Prepare();   ... core.Begin(dialog);  (modal loop: OnTimer, OnEdit, OnSpin, OnShot,
//   Back, Next, Ok, Cancel)  ... core.End();  core.Finish(result);
#pragma once
#include <cstdint>

#include "data/laser_positions.h"
#include "platform/core/cstring.h"
#include "projector/projection_model.h"
#include "simulator/sim_events.h"
#include "vkgraph.h"

class CAppData;

enum ProjectionSetupControls : int {
  kSetupBack = 1001,
  kSetupNext = 1002,
  kSetupTest = 1693,
  kSetupInstruction = 1688,
  kSetupPicture = 1704,
  kSetupTopEdit = 1717,
  kSetupLeftEdit = 1719,
  kSetupRightEdit = 1721,
  kSetupBottomEdit = 1723,
  kSetupTopSpin = 1597,
  kSetupBottomSpin = 1598,
  kSetupLeftSpin = 1599,
  kSetupRightSpin = 1600,
  kSetupTopLabel = 1737,  // 1737 to 1740: top, bottom, left, right
};

// What the dialog's window does for the core.
class ProjectionSetupWindow {
 public:
  virtual ~ProjectionSetupWindow() = default;
  virtual void StartTimer(unsigned id, unsigned milliseconds) = 0;
  virtual void StopTimer(unsigned id) = 0;
  // Message n of section "ProjectorCalibration".
  virtual CString Text(int n) = 0;
  virtual void SetItemText(int id, const CString& text) = 0;
  virtual CString ItemText(int id) = 0;
  virtual void EnableItem(int id, bool enabled) = 0;
  virtual void ShowItem(int id, bool shown) = 0;
  // A picture below the install folder, in control 1704.
  virtual void ShowPicture(const CString& path) = 0;
  virtual void Pause(unsigned milliseconds) = 0;
  virtual std::uint32_t TickCount() = 0;
  virtual void Close(int result) = 0;
  virtual void ShowHelp(const CString& page) = 0;
};

class ProjectionSetupCore {
 public:
  static constexpr unsigned kWalkTimer = 35;
  static constexpr unsigned kWalkMs = 500;
  static constexpr std::uint32_t kShotGuardMs = 500;
  enum Step : int { kWalls = 0, kScreen = 1, kCentre = 2, kFirstCross = 30, kLastCross = 45, kDone = 46 };

  ProjectionSetupCore(CAppData& app, ProjectionDialogOwner& owner, ProjectionSetupWindow& window);
  ProjectionSetupCore(const ProjectionSetupCore&) = delete;
  ProjectionSetupCore& operator=(const ProjectionSetupCore&) = delete;

  // Before the dialog: the screen from the model's rectangle, the owner hidden.
  void Prepare();
  // After it: on 1 the room values, the rectangle and the points stored and applied; otherwise
  // the model's rectangle and the engine's room as they were. The event window put back.
  void Finish(int result);

  void Begin(void* dialog);  // WM_INITDIALOG
  void End();                // WM_DESTROY
  void OnTimer(unsigned id);
  // An edit's text changed (EN_CHANGE).
  void OnEdit(int id);
  // UDN_DELTAPOS of a spin.
  void OnSpin(int id, int delta);
  // WM_USER+22.
  void OnShotMessage(std::uintptr_t wParam, std::intptr_t lParam);
  void OnShot(const SimShotSlot& record);
  void Back();
  void Next();
  void Ok();
  void Cancel();
  void Help();
  void SetStep(int step);

  int CurrentStep() const { return m_step; }
  int Stage() const { return m_step < 3 ? m_step : 3; }
  // Left, top, right, bottom in millimetres of the stage's outline.
  void Outline(int out[4]) const;
  int WalkIndex() const { return m_walkIndex; }
  int HighlightStart() const { return m_highlightStart; }
  int HighlightRepeats() const { return m_highlightRepeats; }
  const SimTargetRecord& Laser() const { return m_laser; }
  int PointCount() const { return m_points.GetCount(); }

  // Walls (metres from the unit's line, top above the eye), screen (heights above the floor)
  // and the centre's offsets.
  float wallLeft = 0, wallTop = 0, wallRight = 0;
  double screenLeft = 0, screenRight = 0, screenTop = 0, screenBottom = 0;
  double dy = 0, dx = 0;

 private:
  CAppData& m_app;
  ProjectionDialogOwner& m_owner;
  ProjectionSetupWindow& m_window;
  int m_step = 0;
  bool m_editsLive = false;
  SimTargetRecord m_laser{};
  AimRequestEx m_aim[2] = {};
  int m_walkIndex = 0;
  int m_highlightStart = 0, m_highlightEnd = 0, m_highlightRepeats = 0;
  int m_shotMask = 0;
  std::uint32_t m_pointTick = 0;
  double m_savedRect[4] = {};
  bool m_roomSent = false;
  void* m_savedEventWindow = nullptr;
  CLaserPositionList m_points;

  float V() const;
  int Heads() const;
  int StageMask() const;
  void ShowTexts();
  void ShowGroups();
  void WriteEdit(int id, double value);
  void ReadEdits(int changed);
  void Highlight(int start, int end);
  void Walk();
  void ShowCentre();
  void ShowPoint(int cell);
  void Point(int head);
  void ModelRectFromScreen(bool withCentre);
  void LeaveBlankScreen();
  std::uint16_t Measure(int head, const SimShotSlot& record);
};
