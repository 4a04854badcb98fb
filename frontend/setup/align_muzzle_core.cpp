/*
 * Runs the muzzle alignment in two phases: in phase 0 a shot calibrates the offsets, in phase 1 a
 * shot is measured against the aim point and shown as a hit. Shots arrive through OnShotMessage,
 * and OnShot picks the step by phase, turns the laser off and starts a timer that brings the aim
 * point back. The point is shown by the laser, the projector or both, depending on the projector
 * option. Begin takes over the event window and saves the tilt, and End restores both. New offsets
 * go straight into the application data, so Cancel has to put the opening ones back.
 */
#include "setup/align_muzzle_core.h"

#include <cmath>
#include <cstring>

#include "foundation/app_data.h"

namespace {

constexpr int kMuzzleAlignInstruction = 100;
constexpr int kMuzzleCheckInstruction = 101;
constexpr int kMuzzleProjectorAlignMessage = 120;
constexpr int kMuzzleProjectorCheckMessage = 121;
constexpr int kMuzzleProjectorAlignInstruction = 130;
constexpr int kMuzzleProjectorCheckInstruction = 131;
constexpr int kMuzzleSpotTooLargeMessage = 518;  // root section
constexpr int kMuzzleProjectorMessageA = 5;
constexpr int kMuzzleProjectorMessageB = 0x300;
constexpr int kMuzzleProjectorTextBlock = 3;

constexpr std::uint32_t kMuzzleCheckDiscColour = 0xAAFFFFFF;
constexpr std::uint32_t kMuzzleRingPen = 0xAA000000;
constexpr std::uint32_t kMuzzleInnerRingFill = 0xAA0000FF;
constexpr std::uint32_t kMuzzleMarkColour = 0xFFFF0000;
// Should stay a multiple of the ring step, so that the outermost ring lies on the edge of the
// disc.
constexpr int kMuzzleCheckDiscDiameter = 200;
constexpr int kMuzzleRingStep = 20;
constexpr int kMuzzleMarkDiameter = 10;
constexpr int kMuzzleAimDotDiameter = 6;

// The spot's place and size in a raw shot record, and the head at +16.
constexpr std::size_t kMuzzleSpotX = 4, kMuzzleSpotY = 6, kMuzzleSpotWidth = 8, kMuzzleSpotHeight = 10,
                      kMuzzleShotHead = 16;

}  // namespace

AlignMuzzleCore::AlignMuzzleCore(CAppData& app, GraphView& view, AlignMuzzleWindow& window, AlignMuzzleFrame& frame,
                                 AlignMuzzleProjector* projector)
    : m_app(app), m_view(view), m_window(window), m_frame(frame), m_projector(projector) {
  // Kept for Cancel, because Calibrate overwrites the application's values during the dialog.
  m_openingOffsets[0] = app.environment.muzzleAngles[0];
  m_openingOffsets[1] = app.environment.muzzleAngles[1];
  m_projectorOption = app.ProjectorAlignMuzzle;
  m_aim.x = 0;
  m_aim.y = 0;
  m_aim.reference = 0;
  // Depends on m_projectorOption, which therefore has to be set above.
  m_aim.laserMode = ShownLaserState();
  m_aim.head = 1;
  m_aim.flags = 2;
  m_aim.options = 1;
}

void AlignMuzzleCore::LoadGun(const std::uint8_t* calibration, double x, double y) {
  if (calibration != nullptr) {
    // The block must hold at least 16 readable bytes.
    std::memcpy(&m_record, calibration, 16);
    m_gunData = true;
  }
  // Set after the copy and also without one, so the arguments win over any angles in the copied
  // bytes.
  m_record.angle1 = static_cast<float>(x);
  m_record.angle2 = static_cast<float>(y);
}

// The laser shows the point unless the projector draws it instead.
std::uint16_t AlignMuzzleCore::ShownLaserState() const {
  // Option 0 gives 1 (laser on), option 1 gives 0, and options 2 and 3 give 1 again because bit 1
  // keeps the laser on beside the projector.
  return (m_projectorOption == 0 || (m_projectorOption & 2u) != 0) ? 1 : 0;
}

void AlignMuzzleCore::Begin(void* dialog) {
  m_projectorShown = m_projector != nullptr && m_projector->Shown();
  // The previous event window has to be read before the dialog replaces it, or End would have
  // nothing to restore.
  m_savedEventWindow = SimEventState::Instance().EventWindow();
  m_eventWindowTaken = true;
  SimEventState::Instance().SetEventWindow(dialog);
  m_savedTilt = m_app.TiltAngle;
  Aim(kAimAfterOpenMs, true);
  m_frame.TargetLaunched(1, dialog);
  // Check is available from the start, so an existing calibration can be tested without making a
  // new one.
  m_window.EnableItem(kAlignMuzzleCheck, true);
  m_window.EnableItem(kAlignMuzzleAlignAgain, false);
  m_begun = true;
  if (m_projector == nullptr) return;
  ProjectorMessage(kMuzzleProjectorAlignMessage);
  if (m_projectorOption != 0 && !m_projectorShown) {
    // The projector cannot draw the point: the laser shows it.
    m_projectorOption = 0;
    // The stored mode was worked out from the old option and Aim sends the record as it stands.
    // With option 1 it was 0; now it becomes 1.
    m_aim.laserMode = ShownLaserState();
    Aim(kAimAfterOpenMs);
  }
  if (m_projectorShown) {
    ShowProjectorInstruction(kMuzzleProjectorAlignInstruction);
    m_projector->SetPaintCallback(true);
  }
}

void AlignMuzzleCore::SendAim() {
  const int error = m_view.SimTarget(&m_aim);
  if (error != 0) m_view.ReportEngineError(error, L"StartMuzzleAlign");
}

void AlignMuzzleCore::Aim(unsigned delayMs, bool stopMotion) {
  // When the simulator is not ready nothing is sent and the timer is not started either.
  if (!m_view.IsSimulatorReady(false)) return;
  if (stopMotion) m_view.SimStop(-1);
  m_aim.head = 1;
  SendAim();
  // The second head gets the same point with its laser off, so that only head 1 shows it. A
  // failure here is not reported, unlike one for head 1.
  SimTargetRecord second = m_aim;
  second.laserMode = 0;
  second.head = 2;
  second.options = 0;
  // A unit with one head has no second laser to switch off.
  if (m_app.SimulatorHeadCount >= 2) m_view.SimTarget(&second);
  // The timer sends the point to head 1 once more, with the laser mode worked out afresh.
  m_window.StartTimer(kAimTimer, delayMs);
}

void AlignMuzzleCore::OnTimer(unsigned id) {
  if (id == kAimTimer) {
    // Stopping the timer first makes it fire once for each start.
    m_window.StopTimer(kAimTimer);
    m_aim.laserMode = ShownLaserState();
    m_aim.head = 1;
    // Readiness is asked again, as it may have changed while the timer ran.
    if (m_view.IsSimulatorReady(false)) SendAim();
  } else if (id == kAutoTimer) {
    m_window.StopTimer(kAutoTimer);
    // Moves the procedure on without a key press: from aligning to the check, and from the check
    // to command 1.
    m_window.PostCommand(m_phase == 1 ? 1 : kAlignMuzzleCheck);
  }
}

void AlignMuzzleCore::OnShotMessage(std::uintptr_t wParam, std::intptr_t lParam) {
  // Value 0 only plays the shot sound, if the frame's gate lets it through; value 1 brings a shot
  // record to evaluate.
  if (wParam == 0) {
    if (m_frame.PassShotGate()) {
      const CString& sound = m_rifle ? m_app.RifleShotSoundFile : m_app.ShotSoundFile;
      if (!sound.IsEmpty()) m_view.Engine().PlaySoundFile(sound);
    }
    return;
  }
  if (wParam != 1) return;
  // A record that is no longer in its slot is not a shot to calibrate with.
  SimShotSlot record{};
  if (!SimEventState::Instance().CopyPosted(lParam, record)) return;
  OnShot(record);
}

void AlignMuzzleCore::OnShot(const SimShotSlot& record) {
  if (m_phase == 0)
    Calibrate(record);
  else
    Check(record);
  // This comes after Calibrate or Check, because both end by aiming again. The laser goes dark
  // after the shot, and the aim timer restores it.
  m_aim.laserMode = 0;
  m_aim.head = 1;
  if (m_view.IsSimulatorReady(false)) SendAim();
  m_window.StartTimer(kAimTimer, kAimAfterShotMs);
  if (m_projectorShown) {
    // Each shot restarts the wait, so the automatic step follows the last shot and not the first.
    m_window.StopTimer(kAutoTimer);
    m_window.StartTimer(kAutoTimer, kAutoMs);
  }
}

void AlignMuzzleCore::Calibrate(const SimShotSlot& record) {
  const int width = record.U16(kMuzzleSpotWidth);
  const int height = record.U16(kMuzzleSpotHeight);
  // A record with zero width or height has no spot to calibrate with. It is passed over without a
  // message, and the point is still aimed again below.
  if (width != 0 && height != 0) {
    // With a dot size of 10 the limit is 20: a spot 20 wide is accepted, one 21 wide is refused
    // with a message.
    const int largest = 2 * m_app.ShotDotSize;
    if (width > largest || height > largest) {
      m_window.SetItemText(kAlignMuzzleError, m_window.RootText(kMuzzleSpotTooLargeMessage));
    } else {
      MuzzleCalibrationEx request{};
      // The record holds unsigned words but the position is signed: 0xFFFB has to be read as -5,
      // not 65531.
      request.spotX = static_cast<std::int16_t>(record.U16(kMuzzleSpotX));
      request.spotY = static_cast<std::int16_t>(record.U16(kMuzzleSpotY));
      request.head = 1;
      const int error = m_view.Engine().CalibrateMuzzleEx(&request);
      if (error != 0) {
        // The earlier calibration stays: a failed one gives no offsets to keep.
        m_view.ReportEngineError(error, L"VKCalibrateMuzzle");
      } else {
        m_record = request;
        m_app.environment.muzzleAngles[0] = request.angle1;
        m_app.environment.muzzleAngles[1] = request.angle2;
        // Removes the message an earlier, too large spot may have left.
        m_window.SetItemText(kAlignMuzzleError, CString());
        m_window.EnableItem(kAlignMuzzleCheck, true);
        m_frame.ZeroSensor();
      }
    }
  }
  Aim(kAimAfterOpenMs);
}

void AlignMuzzleCore::Check(const SimShotSlot& record) {
  AimRequest request{};
  request.x = m_aim.x;
  request.y = m_aim.y;
  request.spotX = static_cast<std::int16_t>(record.U16(kMuzzleSpotX));
  request.spotY = static_cast<std::int16_t>(record.U16(kMuzzleSpotY));
  request.surface = 0;
  request.head = record.U16(kMuzzleShotHead);
  const int error = m_view.Engine().Aim(&request);
  if (error != 0) {
    m_view.ReportEngineError(error, L"CheckMuzzleAlignmentShot");
  } else {
    // Hits are passed in whole thousandths, rounded to the nearest, with the second axis reversed:
    // errors of 0.0117 and 0.005 become 12 and -5.
    m_window.AddHit(static_cast<int>(std::lround(request.errorFirst * 1000.0)),
                    static_cast<int>(std::lround(request.errorSecond * -1000.0)));
    if (m_projector != nullptr && m_projectorShown) {
      int px = 0, py = 0;
      // The mark goes at the aim point plus the error, here without the reversed sign. If the
      // position cannot be mapped to the screen, the earlier mark stays.
      if (m_projector->AngleToScreen(m_aim.x + request.errorFirst, m_aim.y + request.errorSecond, px, py)) {
        m_markX = px;
        m_markY = py;
      }
      m_projector->Repaint();
    }
  }
  Aim(kAimAfterOpenMs);
}

void AlignMuzzleCore::ProjectorMessage(int n) {
  if (m_projector != nullptr)
    m_projector->ShowMessage(m_window.Text(n), kMuzzleProjectorMessageA, kMuzzleProjectorMessageB);
}

void AlignMuzzleCore::ShowProjectorInstruction(int n) {
  const CString text = m_window.Text(n);
  // An empty text leaves the instruction already shown in place, which is why callers set the
  // ordinary instruction first.
  if (!text.IsEmpty()) m_window.SetItemText(kAlignMuzzleInstruction, text);
}

void AlignMuzzleCore::CheckPhase() {
  m_window.ShowPhase(1);
  m_window.SetItemText(kAlignMuzzleInstruction, m_window.Text(kMuzzleCheckInstruction));
  if (m_projectorShown) ShowProjectorInstruction(kMuzzleProjectorCheckInstruction);
  Aim(kAimAfterOpenMs);
  if (m_projector != nullptr) {
    // Forgets the hit of an earlier check, so the fresh rings start without a mark.
    m_markX = m_markY = kNoMark;
    m_projector->ClearText(kMuzzleProjectorTextBlock);
    m_projector->ResetView();
    ProjectorMessage(kMuzzleProjectorCheckMessage);
    m_projector->SetPaintCallback(true);
  }
  m_window.EnableItem(kAlignMuzzleCheck, false);
  m_window.EnableItem(kAlignMuzzleAlignAgain, true);
  m_phase = 1;
}

void AlignMuzzleCore::AlignPhase() {
  m_window.ShowPhase(0);
  m_window.SetItemText(kAlignMuzzleInstruction, m_window.Text(kMuzzleAlignInstruction));
  // Stays disabled until Calibrate succeeds and enables it again.
  m_window.EnableItem(kAlignMuzzleCheck, false);
  m_window.EnableItem(kAlignMuzzleAlignAgain, false);
  m_phase = 0;
  m_window.ClearHits();
  if (m_projector != nullptr) {
    m_projector->SetPaintCallback(false);
    ProjectorMessage(kMuzzleProjectorAlignMessage);
    if (m_projectorShown) {
      ShowProjectorInstruction(kMuzzleProjectorAlignInstruction);
      // A wait left from a check shot would otherwise run out in phase 0 and post the check
      // command, undoing the return to aligning.
      m_window.StopTimer(kAutoTimer);
    }
  }
}

std::vector<AlignMuzzleDrawStep> AlignMuzzleCore::DrawSteps() {
  std::vector<AlignMuzzleDrawStep> steps;
  // With option 0 the laser shows the point, so the projector draws nothing while aligning. The
  // rings of the check phase are drawn under any option.
  if (m_projector == nullptr || (m_projectorOption == 0 && m_phase != 1)) return steps;
  int x = 0, y = 0;
  if (!m_projector->AngleToScreen(m_aim.x, m_aim.y, x, y)) return steps;
  if (m_phase == 1) {
    steps.push_back({AlignMuzzleDrawStep::kDisc, x, y, kMuzzleCheckDiscDiameter, kMuzzleCheckDiscColour, 0});
    // Gives ten rings, with diameters 20, 40 and so on up to 200; only the innermost is filled.
    for (int d = kMuzzleRingStep; d <= kMuzzleCheckDiscDiameter; d += kMuzzleRingStep)
      steps.push_back(
          {AlignMuzzleDrawStep::kRing, x, y, d, kMuzzleRingPen, d == kMuzzleRingStep ? kMuzzleInnerRingFill : 0});
    // The mark is added last, after the rings, and only once a check shot has set it.
    if (m_markX != kNoMark)
      steps.push_back({AlignMuzzleDrawStep::kDisc, m_markX, m_markY, kMuzzleMarkDiameter, kMuzzleMarkColour, 0});
  } else {
    steps.push_back({AlignMuzzleDrawStep::kDisc, x, y, kMuzzleAimDotDiameter, kMuzzleMarkColour, 0});
  }
  return steps;
}

void AlignMuzzleCore::Ok() {
  // The offsets need no saving here, since Calibrate has already stored them.
  m_view.SimStop(-1);
  m_window.Close(1);
}

void AlignMuzzleCore::Cancel() {
  m_view.SimStop(-1);
  m_app.environment.muzzleAngles[0] = m_openingOffsets[0];
  m_app.environment.muzzleAngles[1] = m_openingOffsets[1];
  m_window.Close(2);
}

void AlignMuzzleCore::End() {
  // Makes a second call, or one without Begin, do nothing; otherwise saved values that were never
  // taken could be written back.
  if (!m_begun) return;
  m_begun = false;
  m_window.StopTimer(kAimTimer);
  m_frame.TargetEnded();
  if (m_projector != nullptr) {
    m_projector->ShowMessage(CString(), kMuzzleProjectorMessageA, kMuzzleProjectorMessageB);
    m_projector->SetPaintCallback(false);
  }
  if (m_eventWindowTaken) SimEventState::Instance().SetEventWindow(m_savedEventWindow);
  m_eventWindowTaken = false;
  m_app.TiltAngle = m_savedTilt;
}
