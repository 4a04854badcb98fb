// The spot test, the pattern test, simulated, automatic and fixed-camera shots of FrameCore.
#include "app/shot_tests.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "app/frame_core.h"
#include "app/target_panes.h"
#include "data/gun_details.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"

namespace {

constexpr int kSpotTestMode = -1;
constexpr int kPatternTestMode = -2;
constexpr int kIdleMode = 1;
constexpr int kSpotTestStop = 13;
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

void PutU16(SimShotSlot& slot, std::size_t at, std::uint16_t value) {
  slot.bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  slot.bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

SimShotSlot MakeShotSlot(int trap, int head, int code, const ShotRecord& shot) {
  SimShotSlot slot{};
  const std::int32_t trapValue = trap;
  std::memcpy(slot.bytes + kSlotResultOffset, &trapValue, sizeof trapValue);
  PutU16(slot, kSlotResultOffset + 4, static_cast<std::uint16_t>(head));
  PutU16(slot, kSlotCodeOffset, static_cast<std::uint16_t>(code));
  std::memcpy(slot.bytes + kSlotShotOffset, &shot, gun::kShotRecordSize);
  return slot;
}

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

void DirectionFromAngles(double horizontal, double vertical, float direction[3]) {
  direction[0] = static_cast<float>(std::cos(vertical) * std::sin(horizontal));
  direction[1] = static_cast<float>(std::sin(vertical));
  direction[2] = static_cast<float>(-std::cos(vertical) * std::cos(horizontal));
}

// ---- the spot test -------------------------------------------------------------------------

void FrameCore::ShowSpotPosition(const SimShotSlot& record) {
  if (shotTestPort == nullptr) return;
  const int width = record.U16(8), height = record.U16(10);
  if (width == 0 || height == 0) return;
  const int limit = 2 * m_app->ShotDotSize;
  if (width <= limit && height <= limit) {
    MuzzleCalibrationEx& block = shotTests.spotBlock;
    block = MuzzleCalibrationEx{};
    block.spotX = static_cast<std::int16_t>(record.U16(4));
    block.spotY = static_cast<std::int16_t>(record.U16(6));
    block.head = 1;
    const int error = shotTestPort->CalibrateMuzzle(block);
    if (error != 0) {
      m_system->ReportEngineError(error, L"VKCalibrateMuzzle");
      return;
    }
    CString text;
    text.Format(L"X=%f Y=%f", static_cast<double>(block.angle1), static_cast<double>(block.angle2));
    shotTestPort->SetItemText(kMuzzleOffsetsItem, text);
    return;
  }
  const int answer = m_system->ShowMessageBox(m_system->RootMessage(kSpotTooLargeMessage, {}),
                                              m_system->RootMessage(kMessageBoxCaption, {}),
                                              msgbox::kRetryCancel | msgbox::kIconWarning);
  if (answer == msgbox::kIdCancel && cycle.sessionMode == kSpotTestMode) {
    shotTestPort->StopUnit(kSpotTestStop);
    ZeroTestShotCounts();
  }
}

void FrameCore::EndSpotTest(bool save) {
  if (cycle.sessionMode != kSpotTestMode || shotTestPort == nullptr) return;
  shotTestPort->StopUnit(kSpotTestStop);
  if (save) {
    const MuzzleCalibrationEx& block = shotTests.spotBlock;
    m_app->environment.muzzleAngles[0] = block.angle1;
    m_app->environment.muzzleAngles[1] = block.angle2;
    m_app->ApplyCalibrationDefaults();
    if (currentGun != nullptr) {
      currentGun->muzzleAdjustment[0] = block.angle1;
      currentGun->muzzleAdjustment[1] = block.angle2;
      currentGun->muzzleAligned = true;
    }
    shotTestPort->SaveUsersFile();
  }
  ZeroTestShotCounts();
  // The spot test is over: shots are the target cycle's again.
  cycle.sessionMode = kIdleMode;
  SyncShotGate();
}

void FrameCore::ZeroTestShotCounts() {
  {
    std::lock_guard<std::mutex> lock(run.shotLock);
    cycle.shotsFired = 0;
  }
  run.displayedShots = 0;
  cycle.flightsLaunched = 0;
}

// ---- the pattern test ----------------------------------------------------------------------

bool FrameCore::PatternRequest(int barrel, ShotRecord& request) const {
  if (currentGun == nullptr) return false;
  std::memset(static_cast<void*>(&request), 0, sizeof request);
  currentGun->FillShotParameters(request, barrel, 0.0);
  request.options = kPatternRequestMode;
  return true;
}

void FrameCore::StartPatternTest(int barrel) {
  if (shotTestPort == nullptr || !m_views->IsSimulatorOpen()) return;
  ShotRecord request;
  if (!PatternRequest(barrel, request)) return;
  EndSpotTest(true);
  m_panels->SetStatusText(m_system->RootMessage(kShotTestStatusMessage, {}));
  if (cycle.sessionMode != kPatternTestMode) shotTests.savedSidePaneWidth = shotTestPort->SidePaneWidth();
  cycle.sessionMode = kPatternTestMode;
  SyncShotGate();
  shotTestPort->StopUnit(kPatternTestRestart);
  shotTestPort->SendSimValues();
  const int played = shotTestPort->PlayWithShotRequest(cycle.trapA, cycle.trapB, request);
  ZeroTestShotCounts();
  shotTests.patternBarrel = barrel;
  if (played != 0) {
    m_system->ReportEngineError(played, L"StartPatternTest - SimPlay");
    return;
  }
  const int launched = m_engine->SimLaunch();
  if (launched != 0) {
    m_system->ReportEngineError(launched, L"StartPatternTest - SimLaunch");
    return;
  }
  m_system->SetTimer(kPatternTestTimer, kPatternTestWaitMs);
}

void FrameCore::ShowPatternTestShot(const SimShotSlot& record) {
  if (shotTestPort == nullptr || cycle.sessionMode != kPatternTestMode) return;
  ShotRecord block;
  std::memset(static_cast<void*>(&block), 0, sizeof block);
  std::memcpy(static_cast<void*>(&block), record.bytes + kSlotShotOffset, gun::kShotRecordSize);
  shotTestPort->SetMainView();
  const int error = shotTestPort->Shot(1, block);
  if (error != 0) {
    m_system->ReportEngineError(error, L"ShowPatternTestShot - VKShot");
  } else {
    shotTestPort->DrawShotObjects(block);
    shotTestPort->ShowResult(cycle.trapA, block, kPatternResultMessage, kPatternResultFlags);
    shotTestPort->RepaintMainView();
    shotTests.shown = ShotTestState::Shown::kPattern;
    shotTests.shownShot = block;
  }
  m_system->PostFrameMessage(kPatternNextMessage, static_cast<std::uintptr_t>(shotTests.patternBarrel), 0);
}

void FrameCore::OnPatternTestTimeout() {
  // A timeout posted just before the test ended has nothing left to restart.
  if (shotTestPort == nullptr || cycle.sessionMode != kPatternTestMode) return;
  shotTestPort->StopUnit(kPatternTimeoutStop);
  m_system->ShowMessageBox(m_system->RootMessage(kPatternTimeoutMessage, {}),
                           m_system->RootMessage(kMessageBoxCaption, {}), msgbox::kIconInformation);
  StartPatternTest(shotTests.patternBarrel);
}

void FrameCore::EndPatternTest() {
  if (shotTestPort == nullptr || cycle.sessionMode != kPatternTestMode) return;
  const int error = shotTestPort->StopUnit(kPatternTestStop);
  if (error != 0 && error != kNoTargetRunning) m_system->ReportEngineError(error, L"EndShotTest");
  ZeroTestShotCounts();
  shotTestPort->ShowMainFormInSidePanel();
  m_system->KillTimer(kPatternTestTimer);
  if (shotTests.savedSidePaneWidth >= 0 && shotTestPort->SidePaneWidth() != shotTests.savedSidePaneWidth)
    shotTestPort->SetSidePaneWidth(shotTests.savedSidePaneWidth);
  if (standWindowShown > 0) shotTestPort->ShowStandWindow();
  shotTests.shown = ShotTestState::Shown::kNone;
  // The pattern test is over: a late shot or timeout must not start it again.
  cycle.sessionMode = kIdleMode;
  SyncShotGate();
}

// ---- simulated shots -----------------------------------------------------------------------

void FrameCore::SimulateShot(CGunDetails* gun, int barrel, int trap, int flags) {
  (void)flags;  // no flag changes the computed shot
  if (shotTestPort == nullptr || gun == nullptr) return;
  if (trap < 0) trap = cycle.trapA;
  m_engine->ClearPendingShot();
  PrepareTrap(trap, 0);

  ShotRecord request;
  std::memset(static_cast<void*>(&request), 0, sizeof request);
  gun->FillShotParameters(request, barrel, 0.0);
  // Without a spot the gun aims at the clay: the pattern shows the point of impact alone.
  request.spotX = -1;
  request.spotY = -1;
  request.barrel = static_cast<std::uint16_t>(barrel == gun->FirstFireBarrel ? 1 : 2);
  const double sightAngle = gun->Barrel(barrel).poiAngle;
  CString status;
  status.Format(L"POI SightAngle=%g", sightAngle);
  m_panels->SetStatusText(status);

  const int error = shotTestPort->Shot(trap, request);
  if (error != 0) {
    m_system->ReportEngineError(error, L"SimulateShot - VKShot");
    return;
  }
  shotTestPort->DrawShotObjects(request);
  shotTestPort->RepaintMainView();
  shotTests.shown = ShotTestState::Shown::kSimulated;
  shotTests.shownShot = request;
  ShowSimulatedShotText(request);
}

void FrameCore::ShowSimulatedShotText(const ShotRecord& shot) {
  const double across = shot.leadDistance, up = shot.lineDistance;
  std::vector<CString> items(10);
  items[0] = shotTestPort->FormatDistance(std::fabs(across));
  items[1] = m_system->RootMessage(across < 0 ? kLeftWordMessage : kRightWordMessage, {});
  items[2] = shotTestPort->FormatDistance(std::fabs(up));
  items[3] = m_system->RootMessage(up < 0 ? kLowWordMessage : kHighWordMessage, {});
  items[9] = shotTestPort->FormatDistance(std::fabs(static_cast<double>(shot.missDistance)));
  shotTestPort->ShowMainViewText(m_system->RootMessage(kSimulatedShotMessage, items));
}

void FrameCore::RedrawShotTestDisplay() {
  // Only while a shot test shows its result: the test plate, the pattern test.
  if (shotTestPort == nullptr || !(testPlateOn || shotTestMode || cycle.sessionMode == kPatternTestMode)) return;
  switch (shotTests.shown) {
    case ShotTestState::Shown::kPattern:
      shotTestPort->ShowResult(cycle.trapA, shotTests.shownShot, kPatternResultMessage, kPatternResultFlags);
      shotTestPort->RepaintMainView();
      break;
    case ShotTestState::Shown::kSimulated:
      ShowSimulatedShotText(shotTests.shownShot);
      break;
    case ShotTestState::Shown::kNone:
      break;
  }
}

void FrameCore::SimulateShotsAtAllTargets(CGunDetails* gun, int barrel) {
  if (shotTestPort == nullptr) return;
  const int current = cycle.currentTarget;
  m_engine->DeleteSceneObjects();
  for (int i = 1; i <= layout.GetTargetCount(); ++i) {
    SelectTarget(i, -1);
    SimulateShot(gun, barrel, -1, 0);
  }
  SelectTarget(current, 0);
  shotTestPort->RepaintMainView();
}

// ---- automatic shots -----------------------------------------------------------------------

void FrameCore::NoteClayLaunched() { shotTests.launchTick = m_system->TickCount(); }

void FrameCore::NoteSecondClayLaunched() {
  NoteClayLaunched();
  if (HasProjectorWindow()) projectorWindowPort->RecordTargetTime();
  if (gunMotion.Exists()) gunMotion.TargetLaunched(true, 0);
}

int FrameCore::ShotTimeMs() {
  int ms = 0;
  if (shotTestPort != nullptr && shotTestPort->ProjectorFlightTime(&ms)) return ms;
  // Without a projector window: the time since the launch as the frame saw it.
  return static_cast<int>(m_system->TickCount() - shotTests.launchTick);
}

void FrameCore::FireAutoShot() {
  if (shotTestPort == nullptr || currentGun == nullptr) return;
  int fired = 0;
  {
    std::lock_guard<std::mutex> lock(run.shotLock);
    fired = cycle.shotsFired;
  }
  const bool pair = cycle.trapA != 0 && cycle.trapB != 0;
  if (pair ? fired >= cycle.shotsAllowed : fired > 0) return;
  const int trap = pair && fired == 1 ? cycle.trapB : cycle.trapA;
  const int timeMs = ShotTimeMs();

  ShotRecord shot;
  std::memset(static_cast<void*>(&shot), 0, sizeof shot);
  currentGun->FillShotParameters(shot, fired + 1, timeMs / 1000.0);
  shot.options = kPerfectShotOptions;
  if (shotTestPort->PerfectShot(trap, shot) != 0) return;

  ShootAlongItsDirection(shot);
  double horizontal = 0, vertical = 0;
  if (shotTestPort->GunMotionAim(&horizontal, &vertical)) {
    DirectionFromAngles(horizontal, vertical, shot.gunDirection);
  } else {
    const int rx = m_system->Random();
    const int rz = m_system->Random();
    AddAimError(shot.gunDirection, rx, rz);
  }
  const int error = shotTestPort->Shot(trap, shot);
  if (error != 0) {
    m_system->ReportEngineError(error, L"FireAutoShot - VKShot");
    return;
  }

  const int slot = SlotOf(fired);
  shotTests.slots[slot] = MakeShotSlot(trap, 1, 0, shot);
  // The announcement judges it as it judges the unit's shots: a refused shot goes no further.
  SimShotRecord announced{};
  std::memcpy(static_cast<void*>(&announced), shotTests.slots[slot].bytes, sizeof shotTests.slots[slot].bytes);
  if (AcceptShot(0, &announced) != 0) return;
  // The after-shot display and its count of kills read the first-shot slots, as they do the unit's.
  TargetPanes().FillShotSlot(slot, shotTests.slots[slot]);
  OnShotResult(nullptr, shotTests.slots[slot].bytes + kSlotResultOffset);

  int firedNow = 0;
  {
    std::lock_guard<std::mutex> lock(run.shotLock);
    firedNow = cycle.shotsFired;
  }
  if (pair && cycle.flightsLaunched > 0 && firedNow < cycle.shotsAllowed) {
    int ms = 200 + m_system->Random() * 400 / 32767;
    if (cycle.targetKind == layout::kReportPair && firedNow == 1) ms += static_cast<int>(m_app->OnReportDelay * 1000);
    m_system->SetTimer(kAutoShotTimer, static_cast<unsigned>(ms));
  }
}

// ---- the fixed camera ----------------------------------------------------------------------

void FrameCore::OnFixedCameraSpot() {
  FixedCamera* camera = shotTests.fixedCamera.load();
  if (camera == nullptr || shotTestPort == nullptr) return;
  CAppData& app = *m_app;
  int t = kFixedCameraShotTimeMs;
  const bool projector = shotTestPort->ProjectorFlightTime(&t);
  if (!projector) t = kFixedCameraShotTimeMs;

  double direction[3] = {};
  const bool found = camera->ComputeCameraRay(app.ShooterHeight, app.ShooterToWall, -app.SimulatorToRight,
                                              GetTargetViewAngle() - 90.0, direction);
  if (found && projector && (app.FixedCameraFlags & 0x10000) != 0) shotTestPort->ShowCameraAimOnProjector(direction);
  int result = 0;
  if (found && run.sessionRunning && cycle.flightsLaunched > 0 && currentGun != nullptr) {
    ShotRecord shot;
    std::memset(static_cast<void*>(&shot), 0, sizeof shot);
    currentGun->FillShotParameters(shot, 1, t / 1000.0);
    for (int i = 0; i < 3; ++i) shot.gunDirection[i] = static_cast<float>(direction[i]);
    ShootAlongItsDirection(shot);
    result = shotTestPort->Shot(cycle.trapA, shot);
    if (result == 0) {
      shotTestPort->PlayShotSound();
      SimShotSlot& slot = shotTests.slots[0];
      slot = MakeShotSlot(cycle.trapA, 1, 0, shot);
      PutU16(slot, 16, 1);  // the record's head
      PutU16(slot, 18, 1);  // and a clear decision
      TargetPanes().FillShotSlot(0, slot);
      OnShotResult(&slot, slot.bytes + kSlotResultOffset);
    }
  }
  int px = 0, py = 0;
  double sx = 0, sy = 0;
  camera->SpotPixel(&px, &py);
  camera->SpotPosition(&sx, &sy);
  CString text;
  text.Format(
      L"Spot pixel: %d, %d / Spot position: %0.2f, %0.2f / Bright spot direction - X:%0.3f Y:%0.3f Z:%0.3f "
      L"Error=%d",
      px, py, sx, sy, direction[0], direction[1], direction[2], result);
  m_panels->SetStatusText(text);
}

void FrameCore::PostFixedCameraSpot(FixedCamera* camera) {
  if (camera == nullptr || camera != shotTests.fixedCamera.load() || shotTestPort == nullptr) return;
  shotTestPort->PostToSimulatorEventWindow(kFixedCameraSpotMessage);
}
