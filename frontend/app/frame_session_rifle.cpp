#include "app/frame_session_rifle.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "app/frame_core.h"
#include "data/gun_details.h"
#include "data/user_details.h"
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

FrameRifleSession::FrameRifleSession(FrameCore& frame) : m_frame(frame), m_projector(frame) {}

void FrameRifleSession::ShowTargetDisplay(const RifleTargetDisplay& display) {
  if (m_frame.rifleWindow != nullptr) m_frame.rifleWindow->ShowTargetDisplay(display);
}

uint32_t FrameRifleSession::LastRawShotWord() {
  const SimShotSlot slot = LastRawShot();
  uint32_t word = 0;
  std::memcpy(&word, slot.bytes + 4, sizeof word);
  return word;
}

uint16_t FrameRifleSession::LastRawHead() { return LastRawShot().U16(16); }

int FrameRifleSession::Aim(AimRequest& request) {
  // Without the engine there is no aim: the shot is not scored.
  return m_frame.rifleWindow != nullptr ? m_frame.rifleWindow->Aim(request) : -1;
}

void FrameRifleSession::LoadRifleSound(const CString& file) {
  if (m_frame.rifleWindow != nullptr) m_frame.rifleWindow->LoadRifleSound(file);
}

void FrameRifleSession::PlayLoadedSound() {
  if (m_frame.rifleWindow != nullptr) m_frame.rifleWindow->PlayLoadedSound();
}

void FrameRifleSession::RandomizeWind() { m_frame.m_engine.RandomizeWind(); }

const LaunchRecord* FrameRifleSession::TrapLaunch() {
  return m_frame.rifleShots != nullptr ? m_frame.rifleShots->WindSource() : nullptr;
}

int FrameRifleSession::CurrentTrap() { return m_frame.cycle.trapA; }
CUserDetails* FrameRifleSession::CurrentShooter() { return m_frame.currentUser; }
const CGunDetails* FrameRifleSession::CurrentGun() { return m_frame.currentGun; }

void FrameRifleSession::CountShot() {
  std::lock_guard<std::mutex> lock(m_frame.run.shotLock);
  ++m_frame.cycle.shotsFired;
}

void FrameRifleSession::RestoreAfterRifle() {
  // The shooter's own eye height first: giving the gun back sets the views up with it.
  if (m_frame.rifleSimulation != nullptr) m_frame.rifleSimulation->AttachAimSource(nullptr);
  // The rifle panel's gun list and the main form's follow the shooter's gun.
  CGunDetails* saved = m_frame.rifleSavedGun;
  m_frame.rifleSavedGun = nullptr;
  if (saved != nullptr && m_frame.currentUser != nullptr) m_frame.SetShooter(m_frame.currentUser, saved, 1);
  SessionWindowPort& port = m_frame.sessionWindow;
  port.EnableCommands(RifleDisabledCommands(), true);
  port.ShowRoomLayoutHint(true);
  if (m_frame.rifleWindow != nullptr) {
    m_frame.rifleWindow->ProjectorSession(nullptr);
    m_frame.rifleWindow->HideRifleWindows();
  }
}

void FrameRifleSession::PlateText(const CString& text, bool alert) {
  if (m_frame.rifleWindow != nullptr) m_frame.rifleWindow->PlateText(text, alert);
}

void FrameRifleSession::RepaintPlate() {
  if (m_frame.rifleWindow != nullptr) m_frame.rifleWindow->RepaintPlate();
}

void FrameRifleSession::RiflePanel(RiflePanelStage stage) {
  if (m_frame.rifleWindow != nullptr) m_frame.rifleWindow->RiflePanel(stage);
}

WindowHandle FrameRifleSession::RiflePanelWindow() {
  return m_frame.rifleWindow != nullptr ? m_frame.rifleWindow->RiflePanelWindow() : nullptr;
}

void FrameRifleSession::PlateCountdown(int number) {
  if (m_frame.rifleWindow != nullptr) m_frame.rifleWindow->PlateCountdown(number);
}

void FrameRifleSession::ProjectorMessage(const CString& text, int seconds, int style) {
  if (m_frame.rifleWindow != nullptr) m_frame.rifleWindow->ProjectorMessage(text, seconds, style);
}

void FrameRifleSession::ProjectorAimPoint(const float* point) {
  if (m_frame.rifleWindow != nullptr) m_frame.rifleWindow->ProjectorAimPoint(point);
}

void FrameRifleSession::ProjectorUnblank() {
  if (m_frame.rifleWindow != nullptr) m_frame.rifleWindow->ProjectorUnblank();
}

void FrameRifleSession::ProjectorRedraw() {
  if (m_frame.rifleWindow != nullptr) m_frame.rifleWindow->ProjectorRedraw();
}

bool FrameRifleSession::HasProjector() {  // a rifle window whose frame has a projector window
  return m_frame.rifleWindow != nullptr && m_frame.rifleWindow->HasProjector();
}

void FrameRifleSession::SetStatusText(const CString& text) { m_frame.WindowOps().SetStatusText(text); }

void FrameRifleSession::AddRifleCardLine(const CString& marks, bool newLine, int style, RifleTargetScore* group) {
  if (m_frame.rifleWindow != nullptr) m_frame.rifleWindow->AddRingScores(marks, newLine, style, group);
}

std::unique_ptr<RecordFile> FrameRifleSession::OpenHistory() {
  const CString& folder = m_frame.App().dataFolder;
  if (folder.IsEmpty()) return nullptr;
  return OpenAppendRecordFile(m_frame.App().Platform().Files(), folder + kRifleHistoryFile);
}

int64_t FrameRifleSession::UtcSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

uint32_t FrameRifleSession::Now() { return m_frame.m_system.TickCount(); }

// ---- the rifle target command -------------------------------------------------------------------

CString FrameCore::RifleTargetScoreText() {
  const auto* rifle = dynamic_cast<const CRifleShootingSession*>(session);
  const RifleTargetScore* group = rifle != nullptr ? rifle->CurrentGroup() : nullptr;
  return group != nullptr ? group->FormatScore() : CString();
}

FrameRifleSession& FrameCore::RifleFrame() {
  if (!ownRifleFrame) ownRifleFrame = std::make_unique<FrameRifleSession>(*this);
  return *ownRifleFrame;
}

void FrameCore::OnRifleTarget() {
  // The rifle target needs the rifle simulation, which the window makes at its creation.
  if (rifleSimulation == nullptr || currentUser == nullptr) return;
  if (session != nullptr && !session->ConfirmChange()) return;
  SessionWindowPort& port = sessionWindow;
  CGunDetails* rifle = ChooseRifle(m_app, *currentUser, currentGun);
  if (rifle == nullptr) {
    port.ShowWarningBox(RootMessage(kMessageNoRifle, {}));
    return;
  }
  if (run.sessionRunning) port.SimStop(kRifleDialogSimStop);

  RifleTargetChoice choice = RifleTargetChoice::FromSettings(m_app);
  choice.eyeHeight = currentUser->eyeHeight;
  choice.projectorOption = port.ProjectorWindowExists() ? 0 : -1;
  if (rifleTargetDialog == nullptr || !rifleTargetDialog->Run(choice)) {
    if (run.sessionRunning) {
      PrepareTargets(cycle.trapA, cycle.trapB, 1, 0);
      RunTarget(0);
    }
    return;
  }

  // The session that runs (the rifle target chosen again) ends as a stop ends it: the gun, the
  // tilt and the eye height it took come back before the new one takes them.
  EndRunningSession();
  rifleSavedGun = currentGun;
  StopTarget();
  port.KillTimer(kTimerProjectorRestart);
  choice.StoreInSettings(m_app);
  choice.ApplyTo(*rifleSimulation);
  rifleSimulation->AttachAimSource(currentUser);
  cycle.targetKind = rifle::kRifleTargetKind;
  SetShooter(currentUser, rifle, 1);
  m_views.SetEnvironment(FrameViewsPort::kMainView, currentGun, currentUser->eyeHeight);
  port.ResetMainView();

  UpdateScoreCard();
  port.SetSectionState(kRifleRoomSection, kSectionHidden);
  port.SetSectionState(kRifleGunMotionSection, kSectionHidden);
  if (m_app.ShowCoaching != 0) port.SetSectionState(kRifleCoachingSection, kSectionHidden);
  port.SetSectionButtons(kRifleScoreCardSection, kRifleScoreCardButtons);
  port.ExpandSection(kRifleScoreCardSection);

  FrameRifleSession& rifleFrame = RifleFrame();
  auto made = std::make_unique<CRifleShootingSession>(*rifleSimulation, rifleFrame, rifleFrame, rifleFrame);
  CRifleShootingSession* rifleSession = made.get();
  SetSession(made.release(), 0);
  // The plate view in the view pane draws this session's group; the rifle panel takes the form
  // (the session's start then narrows its gun list).
  if (rifleWindow != nullptr) rifleWindow->ShowRifleWindows(rifleSession);
  rifleSession->Start(this);
  // The projector shows the target, its shots and the ballistic data instead of the scene.
  if (rifleWindow != nullptr) rifleWindow->ProjectorSession(&rifleFrame.ProjectorView());
  cycle.targetKind = rifle::kRifleTargetKind;
  run.sessionRunning = true;
  SetSessionActive(true);
  port.ShowRoomLayoutHint(false);
  port.EnableCommands(RifleDisabledCommands(), false);
  port.StartTimer(kTimerRifleTick, kRifleTickMs);

  if (m_app.AlignBeforeRifleTarget != 0) {
    OnAlignMuzzle();
  } else {
    ArmArcadeShooting(0);
    RunTarget(0);
  }
}
