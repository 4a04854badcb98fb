// The frame's shots that no shooter fires: the pattern test (sessionMode -2: patterns of one barrel
// fired at the wall), simulated shots (a pattern computed for a gun at the current trap or at every
// target) and automatic shots (the frame shoots each launched clay itself). The frame's shot-test
// part (ShotTests) runs them through ShotTestPort, which CMainFrame implements over its views and
// native tests fake, and reaches the rest of the frame through ShotTestFrame; callers reach it
// through FrameCore::ShotTestPart().
//
//   part.StartPatternTest(1);                  // played and launched, timer 9 armed
//   part.ShowPatternTestShot(record);          // drawn, WM_USER+50 asks for the next one
//   part.EndPatternTest();                     // the unit stopped, the side pane given back
#pragma once
#include <cstdint>
#include <vector>

#include "app/target_cycle.h"
#include "platform/core/cstring.h"
#include "simulator/sim_events.h"
#include "vkgraph.h"

class CAppData;
class TargetPanesPort;

// Root messages of the shot tests.
enum ShotTestMessage : int {
  kPatternTimeoutMessage = 417,
  kPatternResultMessage = 427,
  kSimulatedShotMessage = 429,
  kRightWordMessage = 442,
  kLeftWordMessage = 443,
  kHighWordMessage = 444,
  kLowWordMessage = 445,
  kShotTestStatusMessage = 459,
};

// Frame messages of the shot tests.
enum ShotTestFrameMessage : unsigned {
  kPatternNextMessage = 0x400 + 50,
  kPatternTimeoutFrameMessage = 0x400 + 52,
};

// The pattern test waits this long for a shot before it asks again.
inline constexpr unsigned kPatternTestWaitMs = 16000;

// The engine calls, views and windows the shot tests reach.
class ShotTestPort {
 public:
  virtual ~ShotTestPort() = default;
  // The unit's target stopped: 0 or the engine's error.
  virtual int StopUnit(int code) = 0;
  // The imager and sound settings sent to the unit again.
  virtual void SendSimValues() = 0;
  // The traps played with a shot request for every shot (VKSimPlay's flags 0, 1, 0x3F, speed
  // 1.0, step 20, waiting): 0 or the engine's error.
  virtual int PlayWithShotRequest(int trapA, int trapB, const ShotRecord& request) = 0;
  // VKShot and VKPerfectShot: 0 or the engine's error.
  virtual int Shot(int trap, ShotRecord& record) = 0;
  virtual int PerfectShot(int trap, ShotRecord& record) = 0;
  // The main view: its camera set, the shot's pattern drawn (the pattern spread setting, flag
  // 0x10000), a result shown (ShowResult with a root message and its flags), repainted, and its
  // own message text.
  virtual void SetMainView() = 0;
  virtual void DrawShotObjects(const ShotRecord& record) = 0;
  virtual void ShowResult(int trap, const ShotRecord& record, int message, unsigned flags) = 0;
  virtual void RepaintMainView() = 0;
  virtual void ShowMainViewText(const CString& text) = 0;
  // A distance in the user's units, as the main view writes it.
  virtual CString FormatDistance(double metres) = 0;
  // The side panel's width; a new width lays the frame out again.
  virtual int SidePaneWidth() = 0;
  virtual void SetSidePaneWidth(int width) = 0;
  // The main form put back into the side panel.
  virtual void ShowMainFormInSidePanel() = 0;
  virtual void ShowStandWindow() = 0;
  // The gun-motion client's current aim (horizontal and vertical angle, radians); false when it
  // has none.
  virtual bool GunMotionAim(double* horizontal, double* vertical) = 0;
  // The projector window's elapsed flight time; false without a projector window.
  virtual bool ProjectorFlightTime(int* milliseconds) = 0;
};

// The frame's state of the shot tests.
struct ShotTestState {
  int patternBarrel = 1;
  int savedSidePaneWidth = -1;  // the side pane's width when the pattern test began
  // Tick count of the last clay launch: the automatic shot's time without a projector window.
  std::uint32_t launchTick = 0;
  // The shot slots the automatic shots fill (0 the first shot, 1 later ones).
  SimShotSlot slots[2] = {};
  // The last shot the main view's shot-test display shows (its result text is in the units of
  // the moment): none, a pattern test's shot, a simulated shot.
  enum class Shown { kNone, kPattern, kSimulated } shown = Shown::kNone;
  ShotRecord shownShot{};
};

// The 460-byte evaluated shot record of a shot the frame computed itself: the trap, the head,
// the result code and the 208-byte shot block.
SimShotSlot MakeShotSlot(int trap, int head, int code, const ShotRecord& shot);
// Offsets in a shot record.
inline constexpr std::size_t kSlotResultOffset = 20;  // the result part: trap, head, code, shot
inline constexpr std::size_t kSlotCodeOffset = 28;
inline constexpr std::size_t kSlotShotOffset = 32;

// The automatic shot's direction: the perfect shot's, with x and z each moved by
// r / 32767 * 0.03 - 0.015 (r 0 to 32767), y kept, normalised again.
void AddAimError(float direction[3], int randomX, int randomZ);
// A direction from two angles (radians): horizontal to the right, vertical up; the room's axes
// (x right, y up, z away from the front wall).
void DirectionFromAngles(double horizontal, double vertical, float direction[3]);

// What the shot-test part asks of the rest of the frame beyond the target's state; FrameCore
// implements it.
class ShotTestFrame : public TargetCycleFrame {
 public:
  // The first-shot slots the after-shot display reads.
  virtual TargetPanesPort& TargetPanes() const = 0;
  virtual bool SimulatorIsOpen() = 0;
  // The stand window was shown when the test began.
  virtual bool StandWindowWasShown() = 0;
  // A shot test shows its result in the main view: the test plate or the shot-test mode.
  virtual bool ShotTestDisplayShown() = 0;
  // The target cycle's steps a test shot goes through: a target made current, a trap prepared,
  // the announcement judged as the unit's are, the evaluated shot handled.
  virtual bool SelectTarget(int target, int refresh) = 0;
  virtual int PrepareTrap(int trap, int flags) = 0;
  virtual int AcceptShot(int type, const void* record) = 0;
  virtual void OnShotResult(const SimShotSlot* record, const std::uint8_t* result) = 0;
};

class ShotTests {
 public:
  ShotTests(CAppData& app, ShotTestFrame& frame, ShotTestPort& port);
  ShotTests(const ShotTests&) = delete;
  ShotTests& operator=(const ShotTests&) = delete;
  ShotTestPort& Port() const { return m_port; }
  // The tests' state as it stands: the pattern test's barrel, the slots of the automatic shots.
  const ShotTestState& State() const { return m_state; }

  void StartPatternTest(int barrel);
  void ShowPatternTestShot(const SimShotSlot& record);
  void OnPatternTestTimeout();
  void EndPatternTest();
  void SimulateShot(CGunDetails* gun, int barrel, int trap, int flags);
  // The main view's text of a simulated shot: its distances in the units now set.
  void ShowSimulatedShotText(const ShotRecord& shot);
  // The last pattern or simulated shot's result shown again (after the units changed).
  void RedrawShotTestDisplay();
  // The display's shot went with its layout (the test plate left): nothing is shown again.
  void ForgetShownShot() { m_state.shown = ShotTestState::Shown::kNone; }
  void SimulateShotsAtAllTargets(CGunDetails* gun, int barrel);
  void FireAutoShot();
  // A clay launched: the automatic shot's time counts from here.
  void NoteClayLaunched();

 private:
  // The target cycle's ports, as the frame has them now.
  CycleSystemPort& System();
  CycleEnginePort& Engine();
  CyclePanelsPort& Panels();
  void ZeroTestShotCounts();
  bool PatternRequest(int barrel, ShotRecord& request) const;
  int ShotTimeMs();

  CAppData& m_app;
  ShotTestFrame& m_frame;
  ShotTestPort& m_port;
  ShotTestState m_state;
};
