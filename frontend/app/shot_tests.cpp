// The frame's shot-test part: the pattern test, simulated and automatic shots.
#include "app/shot_tests.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "app/target_cycle.h"
#include "app/target_panes.h"
#include "data/gun_details.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "sessions/session_frame.h"

namespace {

constexpr int kPatternTestMode = -2;
// EndPatternTest goes back to this mode whatever mode the pattern test was started from.
constexpr int kIdleMode = 1;
constexpr int kPatternTestRestart = 14;
constexpr int kPatternTestStop = 15;
constexpr int kPatternTimeoutStop = 2;
constexpr int kNoTargetRunning = 60;  // the unit's answer to a stop with nothing running
constexpr std::uint16_t kPatternRequestMode = 24;
constexpr std::uint16_t kPerfectShotOptions = kShotJudgeAtTrigger | kShotMeasureGunLine;  // 6
constexpr std::uint16_t kGivenShotOptions = kShotFixedVertical | kShotGivenDirection;     // 0x28
constexpr unsigned kPatternResultFlags = 0x21;

// The shot table's second slot takes every shot after the first.
int SlotOf(int shotsFired) { return shotsFired == 0 ? 0 : 1; }

// The engine shoots a record without a spot (x -1) at the clay, whatever direction it carries: a
// shot along a direction of its own has the spot 0, 0 that the trap preparation leaves.
void ShootAlongItsDirection(ShotRecord& shot) {
  shot.spotX = 0;
  shot.spotY = 0;
  shot.options = kGivenShotOptions;
}

// The low byte goes first whatever the machine's own byte order: 300 (0x012C) is stored as 0x2C,
// then 0x01.
void PutU16(SimShotSlot& slot, std::size_t at, std::uint16_t value) {
  slot.bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  slot.bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

// The trap fills bytes 20 to 23, the head 24 and 25, the code 28 and 29, and the shot block starts
// at 32. The slot starts zeroed, so the gaps and the bytes behind the block stay 0.
SimShotSlot MakeShotSlot(int trap, int head, int code, const ShotRecord& shot) {
  SimShotSlot slot{};
  const std::int32_t trapValue = trap;
  std::memcpy(slot.bytes + kSlotResultOffset, &trapValue, sizeof trapValue);
  PutU16(slot, kSlotResultOffset + 4, static_cast<std::uint16_t>(head));
  PutU16(slot, kSlotCodeOffset, static_cast<std::uint16_t>(code));
  std::memcpy(slot.bytes + kSlotShotOffset, &shot, gun::kShotRecordSize);
  return slot;
}

// A random value of 0 moves an axis by -0.015 and 32767 by +0.015. For example, (0, 0, -1) with
// randomX 32767 and randomZ 0 becomes (0.015, 0, -1.015), which normalises to about (0.0148, 0,
// -0.9999). A vector of length 0 is left as it was, since it cannot be normalised.
void AddAimError(float direction[3], int randomX, int randomZ) {
  const double x = direction[0] + randomX / 32767.0 * 0.03 - 0.015;
  const double y = direction[1];
  const double z = direction[2] + randomZ / 32767.0 * 0.03 - 0.015;
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length <= 0) return;
  direction[0] = static_cast<float>(x / length);
  direction[1] = static_cast<float>(y / length);
  direction[2] = static_cast<float>(z / length);
}

// Angles 0, 0 give (0, 0, -1), straight at the front wall, and a horizontal angle of pi/2 gives
// (1, 0, 0). The result has length 1 by construction, so it needs no normalising.
void DirectionFromAngles(double horizontal, double vertical, float direction[3]) {
  direction[0] = static_cast<float>(std::cos(vertical) * std::sin(horizontal));
  direction[1] = static_cast<float>(std::sin(vertical));
  direction[2] = static_cast<float>(-std::cos(vertical) * std::cos(horizontal));
}

ShotTests::ShotTests(CAppData& app, ShotTestFrame& frame, ShotTestPort& port)
    : m_app(app), m_frame(frame), m_port(port) {}

CycleSystemPort& ShotTests::System() { return m_frame.CycleSystem(); }
CycleEnginePort& ShotTests::Engine() { return m_frame.CycleEngine(); }
CyclePanelsPort& ShotTests::Panels() { return m_frame.CyclePanels(); }

void ShotTests::ZeroTestShotCounts() {
  TargetCycleState& cycle = m_frame.Cycle();
  const TargetRunState& run = m_frame.RunState();
  {
    // FireAutoShot and the target cycle also use shotsFired under this lock. The inner block gives
    // the lock back before the frame is called below.
    const ShotLockHeld lock = run.LockShots();
    cycle.shotsFired = 0;
  }
  m_frame.TargetCyclePart().ForgetDisplayedShots();
  cycle.flightsLaunched = 0;
}

// ---- the pattern test ----------------------------------------------------------------------

bool ShotTests::PatternRequest(int barrel, ShotRecord& request) const {
  CGunDetails* const currentGun = m_frame.CurrentGun();
  // Without a gun the request stays untouched, and StartPatternTest gives up before it changes the
  // session mode.
  if (currentGun == nullptr) return false;
  std::memset(static_cast<void*>(&request), 0, sizeof request);
  // The last argument is the shot's time in seconds, as FireAutoShot passes it; a pattern request
  // uses 0.
  currentGun->FillShotParameters(request, barrel, 0.0);
  request.options = kPatternRequestMode;
  return true;
}

// Both starts a test and restarts a running one after a timeout. With the simulator closed or no
// current gun nothing changes. After a play or launch error the mode stays -2 and no timer is set;
// EndPatternTest leaves the mode.
void ShotTests::StartPatternTest(int barrel) {
  TargetCycleState& cycle = m_frame.Cycle();
  if (!m_frame.SimulatorIsOpen()) return;
  ShotRecord request;
  if (!PatternRequest(barrel, request)) return;
  Panels().SetStatusText(System().RootMessage(kShotTestStatusMessage, {}));
  // The width is saved only on entering the mode, so this must come before the mode is set. A
  // restart would otherwise replace the user's width with the one in use during the test.
  if (cycle.sessionMode != kPatternTestMode) m_state.savedSidePaneWidth = m_port.SidePaneWidth();
  cycle.sessionMode = kPatternTestMode;
  // The gate is synchronised after each change of sessionMode, here and in EndPatternTest, so that
  // it matches the new mode.
  m_frame.SyncShotGate();
  m_port.StopUnit(kPatternTestRestart);
  m_port.SendSimValues();
  const int played = m_port.PlayWithShotRequest(cycle.trapA, cycle.trapB, request);
  // The counts are cleared before the play result is looked at, so a refused play leaves no old
  // counts either.
  ZeroTestShotCounts();
  m_state.patternBarrel = barrel;
  if (played != 0) {
    System().ReportEngineError(played, L"StartPatternTest - SimPlay");
    return;
  }
  const int launched = Engine().SimLaunch();
  if (launched != 0) {
    System().ReportEngineError(launched, L"StartPatternTest - SimLaunch");
    return;
  }
  // When this runs out, the target cycle's OnTimer kills it and posts WM_USER+52, the timeout
  // message of the pattern test.
  System().SetTimer(kPatternTestTimer, kPatternTestWaitMs);
}

void ShotTests::ShowPatternTestShot(const SimShotSlot& record) {
  TargetCycleState& cycle = m_frame.Cycle();
  if (cycle.sessionMode != kPatternTestMode) return;
  ShotRecord block;
  std::memset(static_cast<void*>(&block), 0, sizeof block);
  // A copy, because the record is const while Shot takes a writable block. Drawing, result text
  // and later redraws all use the block as Shot left it.
  std::memcpy(static_cast<void*>(&block), record.bytes + kSlotShotOffset, gun::kShotRecordSize);
  m_port.SetMainView();
  const int error = m_port.Shot(1, block);
  if (error != 0) {
    System().ReportEngineError(error, L"ShowPatternTestShot - VKShot");
  } else {
    m_port.DrawShotObjects(block);
    m_port.ShowResult(cycle.trapA, block, kPatternResultMessage, kPatternResultFlags);
    m_port.RepaintMainView();
    m_state.shown = ShotTestState::Shown::kPattern;
    m_state.shownShot = block;
  }
  // Posted after an engine error too, so one shot that could not be evaluated does not end the
  // series. The message carries the barrel to go on with.
  System().PostFrameMessage(kPatternNextMessage, static_cast<std::uintptr_t>(m_state.patternBarrel), 0);
}

void ShotTests::OnPatternTestTimeout() {
  TargetCycleState& cycle = m_frame.Cycle();
  // A timeout posted just before the test ended has nothing left to restart.
  if (cycle.sessionMode != kPatternTestMode) return;
  // The unit is stopped first, so no pattern target runs while the message box is open.
  m_port.StopUnit(kPatternTimeoutStop);
  System().ShowMessageBox(System().RootMessage(kPatternTimeoutMessage, {}),
                          System().RootMessage(kMessageBoxCaption, {}), msgbox::kIconInformation);
  StartPatternTest(m_state.patternBarrel);
}

// Outside the pattern test this does nothing, so a second call is harmless.
void ShotTests::EndPatternTest() {
  TargetCycleState& cycle = m_frame.Cycle();
  if (cycle.sessionMode != kPatternTestMode) return;
  const int error = m_port.StopUnit(kPatternTestStop);
  if (error != 0 && error != kNoTargetRunning) System().ReportEngineError(error, L"EndShotTest");
  ZeroTestShotCounts();
  m_port.ShowMainFormInSidePanel();
  System().KillTimer(kPatternTestTimer);
  // -1 means no width was saved. An equal width is not set again, because setting it lays out the
  // whole frame.
  if (m_state.savedSidePaneWidth >= 0 && m_port.SidePaneWidth() != m_state.savedSidePaneWidth)
    m_port.SetSidePaneWidth(m_state.savedSidePaneWidth);
  if (m_frame.StandWindowWasShown()) m_port.ShowStandWindow();
  m_state.shown = ShotTestState::Shown::kNone;
  // The pattern test is over: a late shot or timeout must not start it again.
  cycle.sessionMode = kIdleMode;
  m_frame.SyncShotGate();
}

// ---- simulated shots -----------------------------------------------------------------------

void ShotTests::SimulateShot(CGunDetails* gun, int barrel, int trap, int flags) {
  TargetCycleState& cycle = m_frame.Cycle();
  (void)flags;  // no flag changes the computed shot
  if (gun == nullptr) return;
  // A negative trap stands for the current target's first trap; SimulateShotsAtAllTargets relies
  // on this after each selection.
  if (trap < 0) trap = cycle.trapA;
  Engine().ClearPendingShot();
  m_frame.PrepareTrap(trap, 0);

  ShotRecord request;
  std::memset(static_cast<void*>(&request), 0, sizeof request);
  gun->FillShotParameters(request, barrel, 0.0);
  // Without a spot the gun aims at the clay: the pattern shows the point of impact alone.
  request.spotX = -1;
  request.spotY = -1;
  // The record takes the firing order, not the gun's barrel number: with FirstFireBarrel 2, barrel
  // 2 is sent as 1 and barrel 1 as 2.
  request.barrel = static_cast<std::uint16_t>(barrel == gun->FirstFireBarrel ? 1 : 2);
  const double sightAngle = gun->Barrel(barrel).poiAngle;
  CString status;
  status.Format(L"POI SightAngle=%g", sightAngle);
  Panels().SetStatusText(status);

  const int error = m_port.Shot(trap, request);
  if (error != 0) {
    System().ReportEngineError(error, L"SimulateShot - VKShot");
    return;
  }
  m_port.DrawShotObjects(request);
  m_port.RepaintMainView();
  m_state.shown = ShotTestState::Shown::kSimulated;
  // Kept after Shot has run, so RedrawShotTestDisplay can write the same distances in other units
  // without computing the shot again.
  m_state.shownShot = request;
  ShowSimulatedShotText(request);
}

// The sign is told by a word and the number is shown without it: a leadDistance of -0.12 gives the
// text for 0.12 and the left word. Exactly 0 counts as right and high.
void ShotTests::ShowSimulatedShotText(const ShotRecord& shot) {
  const double across = shot.leadDistance, up = shot.lineDistance;
  // The message takes the miss distance as item 9, so ten items are needed; 4 to 8 stay empty.
  std::vector<CString> items(10);
  items[0] = m_port.FormatDistance(std::fabs(across));
  items[1] = System().RootMessage(across < 0 ? kLeftWordMessage : kRightWordMessage, {});
  items[2] = m_port.FormatDistance(std::fabs(up));
  items[3] = System().RootMessage(up < 0 ? kLowWordMessage : kHighWordMessage, {});
  items[9] = m_port.FormatDistance(std::fabs(static_cast<double>(shot.missDistance)));
  m_port.ShowMainViewText(System().RootMessage(kSimulatedShotMessage, items));
}

void ShotTests::RedrawShotTestDisplay() {
  TargetCycleState& cycle = m_frame.Cycle();
  // Only while a shot test shows its result: the test plate, the pattern test.
  if (!(m_frame.ShotTestDisplayShown() || cycle.sessionMode == kPatternTestMode)) return;
  switch (m_state.shown) {
    case ShotTestState::Shown::kPattern:
      m_port.ShowResult(cycle.trapA, m_state.shownShot, kPatternResultMessage, kPatternResultFlags);
      m_port.RepaintMainView();
      break;
    case ShotTestState::Shown::kSimulated:
      ShowSimulatedShotText(m_state.shownShot);
      break;
    case ShotTestState::Shown::kNone:
      break;
  }
}

void ShotTests::SimulateShotsAtAllTargets(CGunDetails* gun, int barrel) {
  TargetCycleState& cycle = m_frame.Cycle();
  const int current = cycle.currentTarget;
  Engine().DeleteSceneObjects();
  for (int i = 1; i <= m_frame.CurrentLayout().GetTargetCount(); ++i) {
    m_frame.SelectTarget(i, -1);
    SimulateShot(gun, barrel, -1, 0);
  }
  // Goes back to the target that was current before the loop. Refresh 0 keeps the scene objects
  // unless stop motion was active.
  m_frame.SelectTarget(current, 0);
  m_port.RepaintMainView();
}

// ---- automatic shots -----------------------------------------------------------------------

void ShotTests::NoteClayLaunched() { m_state.launchTick = System().TickCount(); }

int ShotTests::ShotTimeMs() {
  int ms = 0;
  if (m_port.ProjectorFlightTime(&ms)) return ms;
  // Without a projector window: the time since the launch as the frame saw it.
  return static_cast<int>(System().TickCount() - m_state.launchTick);
}

// Fires one shot per call: the perfect shot is computed, its direction replaced or disturbed, and
// the result passed through the same steps as a shot from the unit. For a pair it then sets the
// timer that leads to the next call.
void ShotTests::FireAutoShot() {
  TargetCycleState& cycle = m_frame.Cycle();
  const TargetRunState& run = m_frame.RunState();
  CGunDetails* const currentGun = m_frame.CurrentGun();
  if (currentGun == nullptr) return;
  int fired = 0;
  {
    const ShotLockHeld lock = run.LockShots();
    fired = cycle.shotsFired;
  }
  const bool pair = cycle.trapA != 0 && cycle.trapB != 0;
  // A single clay gets one shot, a pair up to shotsAllowed. With 2 allowed, the first call shoots
  // at trapA, the second at trapB, and a third returns here.
  if (pair ? fired >= cycle.shotsAllowed : fired > 0) return;
  const int trap = pair && fired == 1 ? cycle.trapB : cycle.trapA;
  const int timeMs = ShotTimeMs();

  ShotRecord shot;
  std::memset(static_cast<void*>(&shot), 0, sizeof shot);
  currentGun->FillShotParameters(shot, fired + 1, timeMs / 1000.0);
  shot.options = kPerfectShotOptions;
  // PerfectShot supplies the gunDirection used below. If it fails, no shot is fired and no further
  // one is timed.
  if (m_port.PerfectShot(trap, shot) != 0) return;

  ShootAlongItsDirection(shot);
  double horizontal = 0, vertical = 0;
  if (m_port.GunMotionAim(&horizontal, &vertical)) {
    DirectionFromAngles(horizontal, vertical, shot.gunDirection);
  } else {
    // Drawn into variables first, because C++ leaves the order open in which function arguments
    // are evaluated; x thus always gets the first number.
    const int rx = System().Random();
    const int rz = System().Random();
    AddAimError(shot.gunDirection, rx, rz);
  }
  const int error = m_port.Shot(trap, shot);
  if (error != 0) {
    System().ReportEngineError(error, L"FireAutoShot - VKShot");
    return;
  }

  const int slot = SlotOf(fired);
  m_state.slots[slot] = MakeShotSlot(trap, 1, 0, shot);
  // The announcement judges it as it judges the unit's shots: a refused shot goes no further.
  SimShotRecord announced{};
  std::memcpy(static_cast<void*>(&announced), m_state.slots[slot].bytes, sizeof m_state.slots[slot].bytes);
  if (m_frame.AcceptShot(0, &announced) != 0) return;
  // The after-shot display and its count of kills read the first-shot slots, as they do the unit's.
  m_frame.TargetPanes().FillShotSlot(slot, m_state.slots[slot]);
  // The pointer leads into m_state, not to a local, so the bytes outlive this call.
  m_frame.OnShotResult(nullptr, m_state.slots[slot].bytes + kSlotResultOffset);

  int firedNow = 0;
  {
    const ShotLockHeld lock = run.LockShots();
    // Read again, because the calls since the first reading may have changed the count.
    firedNow = cycle.shotsFired;
  }
  if (pair && cycle.flightsLaunched > 0 && firedNow < cycle.shotsAllowed) {
    // Gives 200 to 600 ms; a random value of 16383 gives 200 + 199 = 399. A report pair's second
    // clay comes OnReportDelay seconds later, so 0.5 adds another 500 ms.
    int ms = 200 + System().Random() * 400 / 32767;
    if (cycle.targetKind == layout::kReportPair && firedNow == 1) ms += static_cast<int>(m_app.OnReportDelay * 1000);
    System().SetTimer(kAutoShotTimer, static_cast<unsigned>(ms));
  }
}
