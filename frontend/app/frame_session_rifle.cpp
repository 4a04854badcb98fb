#include "app/frame_session_rifle.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "app/frame_session.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "modes/rifle_history_file.h"
#include "simulator/sim_events.h"

namespace {

// The commands a rifle session disables while it runs (the rifle panel's own buttons stand for
// them): the target tools and the two view modes of the projector.
const std::vector<unsigned>& RifleDisabledCommands() {
  static const std::vector<unsigned> ids{32888, 32791, 32790};
  return ids;
}
// The anchor points command: the room's anchors stay as they are while a rifle target runs.
constexpr unsigned kAnchorPointsCommand = 32908;
constexpr int kRifleTickMs = 100;
constexpr int kRifleDialogSimStop = 3;
// Side-panel sections: the room layout (1), coaching (2), the score card (4), gun motion (7);
// the score card's buttons while a rifle session runs.
constexpr int kRifleRoomSection = 1;
constexpr int kRifleCoachingSection = 2;
constexpr int kRifleScoreCardSection = 4;
constexpr int kRifleGunMotionSection = 7;
constexpr unsigned kRifleScoreCardButtons = 0x5000;

// The raw shot record the engine's event callback kept last: its 32-bit word at 4 (the spot) and
// its 16-bit word at 16 (the head). Zeros when none was kept.
SimShotSlot LastRawShot() {
  SimShotSlot slot{};
  if (!SimEventState::Instance().CopyRawShot(0, slot)) std::memset(slot.bytes, 0, sizeof slot.bytes);
  return slot;
}

// The rifle the user shoots the rifle target with: the current gun when it is no shotgun (then
// remembered as his rifle); else the rifle he chose before, or the first gun available to him that
// is no shotgun (then remembered). None when he has none.
CGunDetails* ChooseRifle(CAppData& app, CUserDetails& user, CGunDetails* current) {
  if (current != nullptr && current->GunType != gun::kShotgun) {
    user.RifleIndex = current->GunID;
    if (CGunDetails* own = user.FindGunById(current->GunID)) return own;
    if (CGunDetails* shared = Users(app).FindSharedGunById(current->GunID)) return shared;
    return current;
  }
  std::vector<CGunDetails*> available;
  Users(app).GetAvailableGuns(available, &user);
  std::vector<CGunDetails*> rifles;
  for (CGunDetails* g : available)
    if (g != nullptr && g->GunType != gun::kShotgun) rifles.push_back(g);
  if (rifles.empty()) return nullptr;
  for (CGunDetails* g : rifles)
    if (user.RifleIndex > 0 && g->GunID == user.RifleIndex) return g;
  user.RifleIndex = rifles.front()->GunID;
  return rifles.front();
}

}  // namespace

// ---- RifleSessionFrame on the frame -------------------------------------------------------------

FrameRifleSession::FrameRifleSession(FrameForRifleSession& frame, CAppData& app, SessionWindowPort& sessionWindow,
                                     RifleWindowPort& window, RifleTargetDialogPort& dialog, RifleShotSource& shots)
    : m_frame(frame),
      m_app(app),
      m_sessionWindow(sessionWindow),
      m_window(window),
      m_dialog(dialog),
      m_shots(shots),
      m_projector(frame.Sessions()) {}

void FrameRifleSession::ShowTargetDisplay(const RifleTargetDisplay& display) { m_window.ShowTargetDisplay(display); }

uint32_t FrameRifleSession::LastRawShotWord() {
  const SimShotSlot slot = LastRawShot();
  uint32_t word = 0;
  std::memcpy(&word, slot.bytes + 4, sizeof word);
  return word;
}

uint16_t FrameRifleSession::LastRawHead() { return LastRawShot().U16(16); }

int FrameRifleSession::Aim(AimRequest& request) { return m_window.Aim(request); }

void FrameRifleSession::LoadRifleSound(const CString& file) { m_window.LoadRifleSound(file); }

void FrameRifleSession::PlayLoadedSound() { m_window.PlayLoadedSound(); }

void FrameRifleSession::RandomizeWind() { m_frame.CycleEngine().RandomizeWind(); }

const LaunchRecord* FrameRifleSession::TrapLaunch() { return m_shots.WindSource(); }

int FrameRifleSession::CurrentTrap() { return m_frame.Cycle().trapA; }
CUserDetails* FrameRifleSession::CurrentShooter() { return m_frame.CurrentUser(); }
const CGunDetails* FrameRifleSession::CurrentGun() { return m_frame.CurrentGun(); }

void FrameRifleSession::CountShot() {
  const ShotLockHeld lock = m_frame.RunState().LockShots();
  ++m_frame.Cycle().shotsFired;
}

void FrameRifleSession::ForgetSavedGunUnlessHeld(const CUserDetailsArray* users) {
  for (int i = 0; users != nullptr && i < users->GetCount(); ++i)
    if (users->Get(i)->HasGun(savedGun)) return;
  savedGun = nullptr;
}

void FrameRifleSession::RestoreAfterRifle() {
  // The shooter's own eye height first: giving the gun back sets the views up with it.
  if (CRifleSimulation* simulation = m_frame.RifleSimulation()) simulation->AttachAimSource(nullptr);
  // The rifle panel's gun list and the main form's follow the shooter's gun.
  CGunDetails* saved = savedGun;
  savedGun = nullptr;
  if (saved != nullptr && m_frame.CurrentUser() != nullptr) m_frame.SetShooter(m_frame.CurrentUser(), saved, 1);
  m_sessionWindow.EnableCommands(RifleDisabledCommands(), true);
  m_sessionWindow.EnableCommands({kAnchorPointsCommand}, m_frame.CurrentLayout().GetAnchorPointCount() > 0);
  m_sessionWindow.AllowRoomAnchorButton(true);
  m_sessionWindow.ShowRoomLayoutHint(true);
  m_window.ProjectorSession(nullptr);
  m_window.HideRifleWindows();
}

void FrameRifleSession::PlateText(const CString& text, bool alert) { m_window.PlateText(text, alert); }

void FrameRifleSession::RepaintPlate() { m_window.RepaintPlate(); }

void FrameRifleSession::RiflePanel(RiflePanelStage stage) { m_window.RiflePanel(stage); }

WindowHandle FrameRifleSession::RiflePanelWindow() { return m_window.RiflePanelWindow(); }

void FrameRifleSession::PlateCountdown(int number) { m_window.PlateCountdown(number); }

void FrameRifleSession::ProjectorMessage(const CString& text, int seconds, int style) {
  m_window.ProjectorMessage(text, seconds, style);
}

void FrameRifleSession::ProjectorAimPoint(const float* point) { m_window.ProjectorAimPoint(point); }

void FrameRifleSession::ProjectorUnblank() { m_window.ProjectorUnblank(); }

void FrameRifleSession::ProjectorRedraw() { m_window.ProjectorRedraw(); }

bool FrameRifleSession::HasProjector() { return m_window.HasProjector(); }

void FrameRifleSession::SetStatusText(const CString& text) { m_frame.SetStatusText(text); }

void FrameRifleSession::AddRifleCardLine(const CString& marks, bool newLine, int style, RifleTargetScore* group) {
  m_window.AddRingScores(marks, newLine, style, group);
}

std::unique_ptr<RecordFile> FrameRifleSession::OpenHistory() {
  const CString& folder = m_app.dataFolder;
  if (folder.IsEmpty()) return nullptr;
  return OpenAppendRecordFile(m_app.Platform().Files(), folder + kRifleHistoryFile);
}

int64_t FrameRifleSession::UtcSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

uint32_t FrameRifleSession::Now() { return m_frame.CycleSystem().TickCount(); }

// ---- the rifle target command -------------------------------------------------------------------

CString FrameRifleSession::TargetScoreText() {
  const auto* rifle = dynamic_cast<const CRifleShootingSession*>(m_frame.Session());
  const RifleTargetScore* group = rifle != nullptr ? rifle->CurrentGroup() : nullptr;
  return group != nullptr ? group->FormatScore() : CString();
}

void FrameRifleSession::OnRifleTarget() {
  // The rifle target needs the rifle simulation, which the window makes at its creation.
  CRifleSimulation* simulation = m_frame.RifleSimulation();
  CUserDetails* user = m_frame.CurrentUser();
  if (simulation == nullptr || user == nullptr) return;
  if (m_frame.Session() != nullptr && !m_frame.Session()->ConfirmChange()) return;
  SessionWindowPort& port = m_sessionWindow;
  TargetCycleState& cycle = m_frame.Cycle();
  const TargetRunState& run = m_frame.RunState();
  CGunDetails* rifle = ChooseRifle(m_app, *user, m_frame.CurrentGun());
  if (rifle == nullptr) {
    port.ShowWarningBox(m_frame.RootMessage(kMessageNoRifle, {}));
    return;
  }
  if (run.SessionRunning()) port.SimStop(kRifleDialogSimStop);

  RifleTargetChoice choice = RifleTargetChoice::FromSettings(m_app);
  choice.eyeHeight = user->eyeHeight;
  choice.projectorOption = port.ProjectorWindowExists() ? 0 : -1;
  if (!m_dialog.Run(choice)) {
    if (run.SessionRunning()) {
      m_frame.PrepareTargets(cycle.trapA, cycle.trapB, 1, 0);
      m_frame.RunTarget(0);
    }
    return;
  }

  // The session that runs (the rifle target chosen again) ends as a stop ends it: the gun, the
  // tilt and the eye height it took come back before the new one takes them.
  m_frame.EndRunningSession();
  savedGun = m_frame.CurrentGun();
  m_frame.StopTarget();
  port.KillTimer(kTimerProjectorRestart);
  choice.StoreInSettings(m_app);
  choice.ApplyTo(*simulation);
  simulation->AttachAimSource(user);
  cycle.targetKind = rifle::kRifleTargetKind;
  m_frame.SetShooter(user, rifle, 1);
  m_frame.SetMainViewEnvironment(m_frame.CurrentGun(), user->eyeHeight);
  port.ResetMainView();

  m_frame.UpdateScoreCard();
  port.SetSectionState(kRifleRoomSection, kSectionHidden);
  port.SetSectionState(kRifleGunMotionSection, kSectionHidden);
  if (m_app.ShowCoaching != 0) port.SetSectionState(kRifleCoachingSection, kSectionHidden);
  port.SetSectionButtons(kRifleScoreCardSection, kRifleScoreCardButtons);
  port.ExpandSection(kRifleScoreCardSection);

  auto made = std::make_unique<CRifleShootingSession>(*simulation, *this, *this, *this);
  CRifleShootingSession* rifleSession = made.get();
  m_frame.SetSession(made.release(), 0);
  port.EnableCommands({kAnchorPointsCommand}, false);
  port.AllowRoomAnchorButton(false);
  // The plate view in the view pane draws this session's group; the rifle panel takes the form
  // (the session's start then narrows its gun list).
  m_window.ShowRifleWindows(rifleSession);
  rifleSession->Start(&m_frame.Sessions());
  // The projector shows the target, its shots and the ballistic data instead of the scene.
  m_window.ProjectorSession(&m_projector);
  cycle.targetKind = rifle::kRifleTargetKind;
  m_frame.BeginSessionTargets();
  SetSessionActive(true);
  port.ShowRoomLayoutHint(false);
  port.EnableCommands(RifleDisabledCommands(), false);
  port.StartTimer(kTimerRifleTick, kRifleTickMs);

  if (m_app.AlignBeforeRifleTarget != 0) {
    m_frame.OnAlignMuzzle();
  } else {
    m_frame.ArmArcadeShooting(0);
    m_frame.RunTarget(0);
  }
}
