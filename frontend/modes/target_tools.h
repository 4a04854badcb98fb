// The target tools panel of the side panel: the current target's clays frozen at a point of their
// flight (by the slider's position, a typed distance or a typed time), the time and each head's
// distance there, the point kept as the shooter's hold point of head 1 or 2, and the target's view
// angle. TargetToolsPanel decides; the dialog (win/target_tools_win.h) gives its controls and the
// main window its stop motion, the engine's clay positions and the layout's settings.
#pragma once
#include "modes/panel_controls.h"
#include "platform/core/cstring.h"

struct ClayPositionRecordEx;

enum TargetToolsControl : int {
  kToolsStore = 1001,
  kToolsTime = 1010,
  kToolsLongestTime = 1011,
  kToolsDistance1 = 1012,
  kToolsDistance2 = 1013,
  kToolsHoldPoint1 = 1014,
  kToolsHoldPoint2 = 1015,
  kToolsStopMotion = 1074,
  kToolsAngleSlider = 1075,
  kToolsAngle = 1204,
  kToolsUnit1 = 1206,
  kToolsUnit2 = 1207,
  kToolsDisplayMode = 1208,
  kToolsSecondHead = 1209,
  kToolsEndShotTest = 1262,
  kToolsTrapName1 = 1787,
  kToolsTrapName2 = 1788,
  kToolsKeepHold1 = 1397,
  kToolsKeepHold2 = 1398,
  kToolsLowest = 1427,
};

// What the panel asks of the main window.
class TargetToolsFrame {
 public:
  virtual ~TargetToolsFrame() = default;
  // The current target's trap of head 1 and of head 2 (0 or less: the head has none).
  virtual int TrapA() = 0;
  virtual int TrapB() = 0;
  virtual bool Metric() = 0;
  // The current station, 0 when none.
  virtual int CurrentStation() = 0;
  virtual void EnterStopMotion() = 0;
  // The clays frozen at a position (0 to 1024) in a mode (1 or 2, + 256 the freeze flag); on
  // success time and distance receive, for head 1 and head 2, the clay's time (s) and its
  // horizontal path length (m) there. False when the main window showed nothing.
  virtual bool ShowStopMotion(int position, int mode, float time[2], float distance[2]) = 0;
  // The engine's clay position request on a trap: 0 or the engine's error.
  virtual int GetClayPositionEx(int trap, ClayPositionRecordEx& record) = 0;
  // The longer of the two current flight times, seconds (0 before any flight).
  virtual double LongestFlightTime() = 0;
  // The main form's stop-motion slider.
  virtual void SetFormStopMotion(int position) = 0;
  // The value coaching sets to drive the stop motion: the panel's own slider takes over.
  virtual void ClearStopMotionOverride() = 0;
  virtual void SetStationAngle(int degrees) = 0;
  virtual void SaveViewAngle(int station, int angle) = 0;
  // The current target's view angle (or the layout's default).
  virtual int TargetViewAngle() = 0;
  // The layout's hold point of the current user (percent; -1 when none); a value of 0 or less
  // removes it.
  virtual double ReadHoldPoint(int station, int head) = 0;
  virtual void WriteHoldPoint(int station, int head, double value) = 0;
  virtual bool ProjectorInUse() = 0;
  virtual bool SimulatorReady() = 0;
  virtual unsigned ProjDisplayOptions() = 0;
  // The shot test ended and the main form's slider back at 0.
  virtual void EndShotTest() = 0;
  virtual CString RootText(int number) = 0;
};

class TargetToolsPanel {
 public:
  static constexpr int kStopMotionRange = 1024;
  static constexpr int kAngleRange = 180;
  // Flags of the stop motion: 1 even at the same position, 2 the freeze flag to the main window.
  static constexpr int kAgain = 1, kFreeze = 2;
  enum Mode { kByPosition = 1, kByDistance = 2, kByTime = 3 };

  TargetToolsPanel(TargetToolsFrame& frame, PanelControls& controls) : m_frame(frame), m_controls(controls) {}

  // The dialog opened (after its ranges are set): view angle, controls, unit labels; scrollHeight
  // is the lowest control's bottom + 8.
  void Open(int scrollHeight);
  // The target changed.
  void Reset();
  void EnableControls();
  // The slider position after the update.
  int UpdateStopMotion(int flags);
  // Stop motion of one head (1 or 2); true when something was done.
  bool StopMotion(int head, Mode mode, int position, double value, int flags);
  void ComputeLargestDistance();
  // A command of the panel's buttons and boxes (1397, 1398, 1208, 1209, 1262, 1001).
  void OnCommand(int id);
  // An edit's text changed (1010, 1012, 1013, 1204).
  void OnTyped(int id);
  // Either slider moved: endTrack true at the end of tracking; the position the main form's
  // slider takes.
  int OnSliderMoved(bool endTrack);
  // The mouse released slider 1074.
  int OnSliderReleased();
  void KeepHoldPoint(int head);
  void StoreViewAngle();
  void ShowViewAngle(double angle);
  void EnableAngleControls(bool enabled);
  void ShowTrapNames(const CString& nameA, const CString& nameB);
  void UpdateUnitLabels(bool update);

  // Scrolling: the vertical range and page (WM_SIZE) and a step of WM_VSCROLL.
  enum ScrollCode { kLineUp, kLineDown, kPageUp, kPageDown, kThumb, kTop, kBottom };
  int ScrollHeight() const { return m_scrollHeight; }
  int ScrollPosition() const { return m_scrollPosition; }
  // The new position for a scroll code (thumb: the dragged position), within 0 to height - page.
  int Scroll(ScrollCode code, int clientHeight, int thumb);

  // Box 1209 (head 2) checked: the second barrel's pattern for a shot in stop motion.
  bool SecondHeadChosen() { return m_controls.Checked(kToolsSecondHead); }
  bool Active() const { return m_active; }
  double LargestDistance() const { return m_largestDistance; }
  double LongestTime() const { return m_longestTime; }
  int LastPosition() const { return m_lastPosition; }

 private:
  void SetText(int id, const CString& text);
  void ShowNumber(int id, double value);
  void ShowDistance(int head, double metres);
  void EnterOnce();
  double TypedValue(int id);
  int Trap(int head) { return head == 1 ? m_frame.TrapA() : m_frame.TrapB(); }
  int Station() {
    const int s = m_frame.CurrentStation();
    return s > 0 ? s : 1;
  }

  TargetToolsFrame& m_frame;
  PanelControls& m_controls;
  bool m_active = false;
  bool m_busy = false;
  bool m_displayMode = false;
  int m_lastPosition = 0;
  double m_largestDistance = -1.0;
  double m_longestTime = 0;
  int m_scrollPosition = 0;
  int m_scrollHeight = 500;
  // The panel's own text changes come back as edit notifications: they are not typed values.
  int m_writing = 0;
  bool m_angleTyped = false;
};

// "%0.1f%%" of a hold point above 0, else empty.
CString HoldPointText(double value);
// A view angle as the panel shows it: above 180 less 360.
int ShownViewAngle(double angle);
