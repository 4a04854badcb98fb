/*
 * Carries a rifle target from its showing to its history record. BeginTarget and SelectNextTarget
 * put the target up, StartShooting opens a group, and a reported shot passes through OnEngineEvent
 * into the trajectory computation, the group's score and NextShot, until FinishTarget closes the
 * group. RifleTick drives the same steps from the clock: time limits, misses and the countdown.
 * They share the shot index, which is -1 while no group is open and otherwise counts the shots and
 * timed-out misses so far. m_groups owns the opened groups; m_current and m_open are plain
 * pointers that must not outlive their owners.
 */
#include "modes/rifle_session.h"

#include <cmath>
#include <cstring>

#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/played_sounds.h"
#include "sessions/score_card.h"
#include "sessions/session_frame.h"
#include "sessions/sound_cue_list.h"

namespace {

constexpr int kEndlessStyle = 32;
constexpr int kActivityRefreshMs = 20000;

}  // namespace

CRifleShootingSession::CRifleShootingSession(CRifleSimulation& simulation, RifleSessionFrame& rifleFrame,
                                             RifleHistoryFiles& files, RifleClock& clock)
    : m_simulation(simulation), m_rifle(rifleFrame), m_files(files), m_clock(clock) {}

CRifleShootingSession::~CRifleShootingSession() = default;

uint32_t CRifleShootingSession::Now() {
  const uint32_t now = m_clock.Now();
  return now == 0 ? 1 : now;  // 0 means "not set"
}

// Stores the index and refreshes the rifle flag from the frame's target kind in one place. Callers
// also pass the unchanged index after the target kind may have changed, just to bring the flag up
// to date.
void CRifleShootingSession::PublishShotIndex(int index) {
  m_shotIndex.store(index);
  if (frame != nullptr) m_awaitingRifle.store(frame->Cycle().targetKind == rifle::kRifleTargetKind);
}

void CRifleShootingSession::Attach(SessionFrame* sessionFrame, int option) {
  CShootingSession::Attach(sessionFrame, option);
  CAppData& app = sessionFrame->Settings();
  // The tilt is a shared setting, so the old value is kept here and OnStopped puts it back;
  // attaching twice without a stop between would save the 0 instead.
  m_savedTilt = app.TiltAngle;
  app.TiltAngle = 0;
  m_simulation.SetSightAdjustment(app.TargetAdjustX / 1000.0, app.TargetAdjustY / 1000.0);
  m_rifle.RiflePanel(RiflePanelStage::kAttached);
}

int CRifleShootingSession::Start(SessionFrame* sessionFrame) {
  if (frame == nullptr) frame = sessionFrame;
  m_trap = m_rifle.CurrentTrap();
  PublishShotIndex(-1);
  m_rifle.RiflePanel(RiflePanelStage::kStarted);
  if (frame != nullptr) {
    const CString name = frame->RootMessage(rifle::kRifleTitleText, {});
    frame->SetTitle(name.IsEmpty() ? frame->RootMessage(rifle::kCaptionText, {})
                                   : frame->RootMessage(rifle::kTitleText, {name}));
  }
  return 0;
}

void CRifleShootingSession::OnStopped(SessionFrame* sessionFrame) {
  // The caller's frame wins over the stored one. With neither, the title, score card and tilt are
  // left as they are, while the plate, panel and projector are still reset.
  SessionFrame* f = sessionFrame != nullptr ? sessionFrame : frame;
  m_rifle.ProjectorAimPoint(nullptr);
  if (f != nullptr) f->SetTitle(f->RootMessage(rifle::kTitleText, {f->LayoutDisplayName()}));
  m_rifle.PlateText(CString(), false);
  // A countdown stopped before its end leaves no number (nor its font) behind.
  m_rifle.PlateCountdown(-1);
  m_rifle.RiflePanel(RiflePanelStage::kStopped);
  m_rifle.RestoreAfterRifle();
  if (f != nullptr) {
    f->UpdateScoreCard();
    f->Settings().TiltAngle = m_savedTilt;
  }
}

void CRifleShootingSession::OnFinished(int, int, int) { m_rifle.RiflePanel(RiflePanelStage::kFinished); }

int CRifleShootingSession::BeginTarget(CString*) {
  // A new target while a group is open (the countdown's release shows the next one, a dialog
  // runs the target again): the open group ends as a finished target's does, in the history.
  if (m_open != nullptr) {
    m_simulation.StopTiming();
    AppendHistory();
  }
  // The practice group is made once and serves as m_current until StartShooting opens a real
  // group. It is never put in m_open, so it does not reach the history.
  if (!m_practice) m_practice = std::make_unique<RifleTargetScore>(1, m_simulation.targetDiameter, 0.0, 0.0);
  PublishShotIndex(-1);
  if (m_current == nullptr) m_current = m_practice.get();
  return 0;
}

int CRifleShootingSession::SelectNextTarget() {
  m_simulation.StopTiming();
  m_rifle.PlateText(CString(), false);
  const CUserDetails* shooter = m_rifle.CurrentShooter();
  const double eye = shooter != nullptr ? shooter->eyeHeight : rifle::kDefaultEyeHeight;
  float centre[2];
  // With flags 0 the hold offset leaves the sight adjustment out, so only the height difference
  // between target and eye, scaled to the wall, moves the centre.
  m_simulation.GetHoldOffset(centre, eye, 0);
  m_display.x = 0;
  m_display.y = centre[1];
  m_display.shooting = 0;
  m_rifle.ShowTargetDisplay(m_display);
  m_rifle.ProjectorMessage(CString(), 0, 0);
  m_rifle.ProjectorUnblank();
  if (frame != nullptr) m_rifle.LoadRifleSound(frame->Settings().RifleShotSoundFile);
  if (frame != nullptr) frame->Cycle().targetKind = rifle::kRifleTargetKind;
  m_countdown = -1;
  if (m_simulation.triggerMode == 4) {
    m_countdown = m_simulation.countdown;
    // The end is a wrapping tick value, compared later by signed difference. 0 stands for no
    // countdown, so an end that lands on 0 is moved to 1.
    m_countdownEnd = Now() + static_cast<uint32_t>(m_countdown) * 1000u;
    if (m_countdownEnd == 0) m_countdownEnd = 1;
  }
  if (m_simulation.aimDisplay != 0) m_rifle.ProjectorAimPoint(nullptr);
  // The index stays the same; the call publishes the target kind set above, without which the
  // engine's thread could go on answering for the previous kind.
  PublishShotIndex(m_shotIndex.load());
  return 0;
}

int CRifleShootingSession::Release() {
  // In countdown mode the release runs the target again, and the countdown opens the shooting
  // later; in the other modes shooting opens at once.
  if (m_simulation.triggerMode == 4) {
    if (frame != nullptr) frame->RunTarget(0);
  } else {
    StartShooting();
  }
  return -2;
}

void CRifleShootingSession::StartShooting() {
  m_rifle.PlateText(CString(), false);
  m_rifle.PlateCountdown(-1);
  if (frame != nullptr) frame->Cycle().targetKind = rifle::kRifleTargetKind;
  m_rifle.ProjectorMessage(CString(), 0, 0);
  m_rifle.ProjectorAimPoint(nullptr);
  m_display.shooting = 1;
  m_rifle.ShowTargetDisplay(m_display);
  m_status = 0;
  m_lastActivity = Now();
  // Groups are held by unique_ptr so that their addresses survive growth of the vector: m_current,
  // m_open and the score card's lines keep plain pointers to them.
  m_groups.push_back(
      std::make_unique<RifleTargetScore>(m_simulation.ShotsPerTarget(), m_simulation.targetDiameter, 0.0, 0.0));
  m_current = m_groups.back().get();
  m_open = m_current;
  m_rifle.ProjectorRedraw();
  // Forced, so the target clock starts whatever the trigger mode is; NextShot later restarts the
  // shot clock alone.
  m_simulation.StartTiming(0, true);
  // Published last: from index 0 on, OnEngineEvent scores shots, and by now the group and its
  // clocks exist.
  PublishShotIndex(0);
}

int CRifleShootingSession::OnEngineEvent(int type, SimShotRecord* event) {
  if (event != nullptr) {
    uint16_t head = 0;
    // The 16-bit head number is copied out of the record's bytes at offset 16. A record with a
    // head other than 1 is answered with 1 and otherwise ignored.
    std::memcpy(&head, reinterpret_cast<const uint8_t*>(event) + 16, sizeof head);
    if (head != 1) return 1;
  }
  if (m_shotIndex.load() < 0) {
    // The engine's thread asks too: only the published values are read there.
    if (!m_awaitingRifle.load()) return 0;
    // In trigger mode 1 this shot only opens the group. The return below ends its handling, so it
    // is neither aimed nor scored.
    if (type == 1 && m_simulation.triggerMode == 1) {
      if (frame != nullptr) frame->ReleaseTarget(true);
      m_simulation.StartTiming(0, true);
      StartShooting();
    }
    return 1;
  }
  if (type == 0) {
    m_rifle.PlayLoadedSound();
    return 1;
  }
  if (type != 1 || m_current == nullptr) return 1;

  const uint32_t shotWord = m_rifle.LastRawShotWord();
  m_simulation.lastShot.SetShotId(static_cast<int32_t>(shotWord));
  AimRequest request{};
  request.x = m_display.x;
  request.y = m_display.y;
  // The word is copied bit for bit, since an assignment could convert its value if the field has
  // another type.
  std::memcpy(&request.spotX, &shotWord, sizeof shotWord);  // the raw record's word at 4
  request.head = m_rifle.LastRawHead();
  request.barrel = 1;
  const bool aimed = m_rifle.Aim(request) == 0;
  SimClayResult record{};
  if (aimed) {
    const double wall = frame != nullptr ? frame->Settings().ShooterToWall : 0.0;
    const double x = static_cast<double>(m_display.x) + request.errorFirst;
    const double y = static_cast<double>(m_display.y) + request.errorSecond;
    // The aim point on the wall and the distance to the wall form a right-angled triangle whose
    // normalized sides are the gun's direction. With wall 4, x 0 and y 3 the length is 5 and the
    // direction (0, 0.8, 0.6). A zero length leaves the direction at zero instead of dividing by
    // it.
    const double length = std::sqrt(wall * wall + x * x + y * y);
    record.trap = m_trap;
    record.head = 1;
    if (length > 0) {
      record.shot.gunDirection[0] = static_cast<float>(x / length);
      record.shot.gunDirection[1] = static_cast<float>(wall / length);
      record.shot.gunDirection[2] = static_cast<float>(y / length);
    }
    record.shot.rangeAtTrigger = static_cast<float>(m_simulation.targetDistance);
    m_simulation.GetTargetPosition(record.shot.clayAtTrigger);
    if (m_rifle.HasProjector() && m_simulation.aimDisplay != 0 && frame != nullptr) {
      // The drawn point has the sight adjustment taken off, and its height is raised by
      // ShooterHeight; the direction above uses the unadjusted x and y.
      const float point[2] = {static_cast<float>(x - m_simulation.aimOffset[0]),
                              static_cast<float>(y - m_simulation.aimOffset[1] + frame->Settings().ShooterHeight)};
      m_rifle.ProjectorAimPoint(point);
    }
  }
  // Counted even when aiming failed, whereas the group and the shot index advance only after a
  // computed trajectory.
  m_rifle.CountShot();
  if (aimed &&
      m_simulation.ComputeTrajectory(m_simulation.lastShot, &record, nullptr, m_rifle.TrapLaunch(),
                                     m_rifle.CurrentShooter(), m_rifle.CurrentGun(), rifle::kMirrorAzimuth) == 0) {
    const float miss[2] = {m_simulation.lastShot.miss[0], m_simulation.lastShot.miss[1]};
    m_current->AddShot(&m_simulation, miss);
    NextShot();
  }
  if (m_status != 0) {
    // Only the timed-out bit is cleared, so a target whose whole time is up keeps its status and
    // its message.
    m_status &= ~rifle::kShotTimedOut;
    if (m_status == 0) ShowStatus(CString());
  }
  // The index is read again because NextShot may have finished the target and set it to -1, in
  // which case the display must stop awaiting shots.
  MarkActivity(m_shotIndex.load() >= 0);
  return 1;
}

void CRifleShootingSession::NextShot() {
  // The trigger -1 is meant to match no mode, so the target's total time runs on while the shot
  // time starts afresh.
  m_simulation.StartTiming(-1, false);
  // The local copy is needed below: FinishTarget publishes -1, but the card line still has to know
  // whether this was the first shot.
  const int index = m_shotIndex.load() + 1;
  PublishShotIndex(index);
  if (index >= m_simulation.ShotsPerTarget()) FinishTarget(false);
  m_rifle.ProjectorUnblank();
  m_rifle.RepaintPlate();
  if (m_current != nullptr) {
    const CString& marks = m_current->Marks();
    if (m_simulation.ShotsPerTarget() == rifle::kEndlessGroup) {
      const int count = m_current->Count();
      // An endless group is shown in lines of ten marks. Count 20 gives the last 10 marks, count
      // 21 starts a new line with 1, and count 23 shows 3.
      const int inLine = count % 10 == 0 ? 10 : count % 10;
      m_rifle.AddRifleCardLine(marks.Right(inLine), count % 10 == 1, kEndlessStyle, m_current);
    } else {
      m_rifle.AddRifleCardLine(marks, index == 1, 0, m_current);
    }
  }
  m_rifle.RandomizeWind();
}

void CRifleShootingSession::FinishTarget(bool roundComplete) {
  const int mode = m_simulation.triggerMode;
  if (frame != nullptr) frame->EndTarget(mode == 1 || mode == 4 ? 0 : -1);
  m_simulation.StopTiming();
  m_lastActivity = Now();
  m_display.shooting = 0;
  m_rifle.ShowTargetDisplay(m_display);
  AppendHistory();
  if (frame != nullptr && frame->Settings().SpeechLevel >= 1) {
    CSoundCueList cues;
    cues.AddSound(roundComplete ? sounds::kRoundComplete : sounds::kNextTarget);
    frame->PlaySoundSequence(cues, kSoundSequence);
  }
  const CString text =
      frame != nullptr ? frame->RootMessage(mode == 4 ? 687 : rifle::kEndTextBase + mode, {}) : CString();
  m_rifle.ProjectorMessage(text, 5, 0);
  m_rifle.PlateText(text, false);
  m_rifle.SetStatusText(text);
  if (m_current != nullptr) m_rifle.PlateText(m_current->TimeText(), m_status != 0);
  // From here on shots are no longer scored. m_current still points to the finished group, which
  // NextShot needs for the card line.
  PublishShotIndex(-1);
}

void CRifleShootingSession::AppendHistory() {
  // Each group once: the target's end and a new target shown may both come for it.
  RifleTargetScore* const group = m_open;
  // Cleared before anything can return, so a second call finds nothing to write. This also holds
  // for an empty group and for a history that cannot be opened: neither is tried again.
  m_open = nullptr;
  if (group == nullptr || group->Count() < 1) return;
  std::unique_ptr<RecordFile> file = m_files.OpenHistory();
  if (!file) return;
  group->WriteRecord(*file, &m_simulation, m_files.UtcSeconds());
}

void CRifleShootingSession::MarkActivity(bool shooting) {
  m_lastActivity = Now();
  m_display.shooting = shooting ? 1 : 0;
  m_rifle.ShowTargetDisplay(m_display);
}

void CRifleShootingSession::ShowStatus(const CString& text) {
  m_rifle.ProjectorMessage(text, 5, 512);
  m_rifle.PlateText(text, false);
  m_rifle.SetStatusText(text);
}

void CRifleShootingSession::SetSightAdjustment(double x, double y) {
  m_simulation.SetSightAdjustment(x, y);
  m_rifle.ProjectorRedraw();
}

// Compares addresses only and never reads through the given pointer, so it can be asked about a
// group that has already been deleted. Null is not owned.
bool CRifleShootingSession::OwnsGroup(const RifleTargetScore* group) const {
  for (const auto& g : m_groups)
    if (g.get() == group) return true;
  return group != nullptr && group == m_practice.get();
}

int CRifleShootingSession::OnFrameEvent(int code, void* data) {
  switch (code) {
    case rifle::kShootingOn:
    case rifle::kShootingOff:
      MarkActivity(code == rifle::kShootingOn);
      break;
    case rifle::kAcousticRelease:
      if (data != nullptr) *static_cast<int*>(data) = m_simulation.triggerMode == 3 ? 1 : 0;
      break;
    case rifle::kRifleTick:
      RifleTick();
      break;
    case rifle::kCardLineChosen: {
      // The score card's line carries its group, which may belong to a session already deleted:
      // only this session's are taken.
      const auto* entry = static_cast<const ScoreCardEntry*>(data);
      auto* group = entry != nullptr ? static_cast<RifleTargetScore*>(entry->data) : nullptr;
      if (!OwnsGroup(group)) break;
      if (frame != nullptr) frame->EndTarget(0);
      m_simulation.StopTiming();
      m_current = group;
      break;
    }
    case rifle::kDingSound:
      if (data != nullptr) *static_cast<int*>(data) = 0;
      break;
    default:
      break;
  }
  // Republishes after every event, so a target kind changed by the frame reaches the engine's
  // thread by the next tick.
  PublishShotIndex(m_shotIndex.load());
  return 0;
}

void CRifleShootingSession::RifleTick() {
  m_rifle.ProjectorRedraw();
  if (m_status == 0 && m_simulation.IsTiming()) {
    CString text;
    // The target's time is tested before the shot's: if both ran out, the target ends and no miss
    // is added.
    if (m_simulation.IsTargetTimeUp()) {
      m_status |= rifle::kTargetTimeUp;
      if (frame != nullptr) text = frame->RootMessage(rifle::kEndTextBase, {});
      // FinishTarget shows its own prompt, so the time-up text is kept in a local and shown after
      // it.
      FinishTarget(true);
    } else if (m_shotIndex.load() >= 1 && m_simulation.IsShotTimeUp()) {
      m_status |= rifle::kShotTimedOut;
      if (frame != nullptr) text = frame->RootMessage(rifle::kTimedOutText, {});
      if (m_current != nullptr) m_current->AddMiss(&m_simulation);
      if (frame != nullptr) {
        CSoundCueList cues;
        cues.AddSound(sounds::kTimedOut);
        frame->PlaySoundSequence(cues, kSoundSequence);
      }
      // Cleared so that the next tick goes on watching the times, which it does only with status
      // 0. The miss then advances the group as a shot would, and may finish it.
      m_status = 0;
      NextShot();
      if (m_shotIndex.load() >= 1) MarkActivity(true);
    }
    if (!text.IsEmpty()) ShowStatus(text);
  }
  // Asked again because the block above may have finished the target and stopped the clock.
  if (m_simulation.IsTiming()) {
    m_rifle.PlateText(m_simulation.GetTargetElapsedText(), m_status != 0);
    if (static_cast<int32_t>(Now() - m_lastActivity) > kActivityRefreshMs) MarkActivity(true);
  } else if (m_simulation.triggerMode == 4 && m_countdownEnd != 0) {
    const int32_t remaining = static_cast<int32_t>(m_countdownEnd - Now());
    // Rounded up to the second in progress: 4200 ms left shows 5, 300 ms shows 1, and a passed end
    // gives -1, which removes the plate's number.
    const int seconds = remaining < 0 ? -1 : remaining / 1000 + 1;
    CString shown;
    shown.Format(L"%d", seconds);
    m_rifle.PlateCountdown(seconds);
    m_rifle.ProjectorMessage(shown, 1, 0);
    if (remaining < 0) {
      // Cleared first, or the passed end would open another group as soon as this one's timing
      // stops.
      m_countdownEnd = 0;
      StartShooting();
    }
  }
}
