#include "app/frame_session_squad.h"

#include "app/frame_core.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "sessions/active_squad.h"
#include "sessions/competition_session.h"
#include "sessions/shooting_session.h"
#include "sessions/squad.h"

namespace {

SquadWindowPort& SquadPortOf(SquadWindowPort* port) { return *port; }

// Root message of the frame's title while a squad shoots: the layout's and the squad's names.
constexpr int kSquadTitleMessage = 4;
// The squad's session panel notice after the login.
constexpr int kPanelSquadLoggedIn = 6;
// Side-panel sections: coaching (2), the squad shooters (3), the score card (4), and the two a
// squad does not use (1, 7).
constexpr int kCoachingSection = 2;
constexpr int kSquadSection = 3;

}  // namespace

// ---- SquadSessionFrame on the frame -------------------------------------------------------------

CActiveSquad* FrameSquadSession::GetActiveSquad() { return m_frame.activeSquad.get(); }
CWorldDefinition* FrameSquadSession::GetSquadLayout() { return &m_frame.layout; }
CUserDetailsArray& FrameSquadSession::GetUsers() { return Users(m_frame.App()); }

void FrameSquadSession::SetCurrentShooter(CUserDetails* shooter) { m_frame.currentUser = shooter; }

void FrameSquadSession::SetCurrentGun(CGunDetails* gun) {
  m_frame.currentGun = gun;
  m_frame.Window().ShowShooter(m_frame.currentUser, gun);
}

void FrameSquadSession::ApplyGunParameters(CUserDetails* shooter, CGunDetails* gun) {
  m_frame.ApplyGunParameters(shooter, gun, nullptr);
}

bool FrameSquadSession::GetViewShotInfo(int view, ShotInfo& info) { return m_frame.GetViewShotInfo(view, info); }

void FrameSquadSession::SetEnvironment(CGunDetails* gun, double eyeHeight) {
  m_frame.Views().SetEnvironment(FrameViewsPort::kSimulatorView, gun, eyeHeight);
}

WindowHandle FrameSquadSession::ExerciseFormWindow() { return SquadPortOf(m_frame.squadWindow).ExerciseFormWindow(); }
void FrameSquadSession::ExerciseSetShooter(CUserDetails* shooter, CGunDetails* gun) {
  SquadPortOf(m_frame.squadWindow).ExerciseSetShooter(shooter, gun);
}
void FrameSquadSession::ExerciseSetShotNumber(int number) {
  SquadPortOf(m_frame.squadWindow).ExerciseSetShotNumber(number);
}
void FrameSquadSession::ExerciseSetItemText(int item, const CString& text) {
  SquadPortOf(m_frame.squadWindow).ExerciseSetItemText(item, text);
}
void FrameSquadSession::ExerciseShowDistances(double first, double second) {
  SquadPortOf(m_frame.squadWindow).ExerciseShowDistances(first, second);
}
void FrameSquadSession::ExerciseSelectTargetItem(int index) {
  SquadPortOf(m_frame.squadWindow).ExerciseSelectTargetItem(index);
}

void FrameSquadSession::ShowSquad(CActiveSquad* squad) { SquadPortOf(m_frame.squadWindow).ShowSquadScores(squad); }

void FrameSquadSession::EnableCommand(int command, bool enable) {
  m_frame.sessionWindow.EnableCommands({static_cast<unsigned>(command)}, enable);
}

void FrameSquadSession::EndSquad(bool force) { m_frame.EndSquad(force); }

void FrameSquadSession::ShowSquadResults(int dialogTemplate) {
  SquadPortOf(m_frame.squadWindow).ShowSquadResults(dialogTemplate);
}

void FrameSquadSession::ShowSidebarSection(int section) {
  m_frame.sessionWindow.SetSectionState(section, kSectionShown);
}

void FrameSquadSession::RestoreSidebarSections() { m_frame.RestoreSidebarSections(); }

void FrameSquadSession::ExpandSidebarSection(int section) { m_frame.sessionWindow.ExpandSection(section); }

void FrameSquadSession::PostCommand(int command) { m_frame.Window().PostCommand(static_cast<unsigned>(command)); }

// ---- the squad's start after its login ----------------------------------------------------------

SquadSessionFrame& FrameCore::SquadFrame() {
  if (squadSessionFrame == nullptr) {
    if (!ownSquadFrame) ownSquadFrame = std::make_unique<FrameSquadSession>(*this);
    squadSessionFrame = ownSquadFrame.get();
  }
  // The squad session's maker, installed once for the whole program.
  if (!GetSessionFactory().squad) RegisterSquadSession();
  return *squadSessionFrame;
}

bool FrameCore::StartLoggedInSquad(const ShootDialogs::SquadLogin& login, CSquad* chosen) {
  SessionWindowPort& port = sessionWindow;
  SquadWindowPort& squadPort = SquadPortOf(squadWindow);
  SquadFrame();
  StopTarget();
  // What a refused start gives back.
  CUserDetails* const previousUser = currentUser;
  CGunDetails* const previousGun = currentGun;
  const CString previousSquadLayout = m_app->SquadLayoutName;
  const int previousSquadOrder = squadOrderNumber;
  if (login.layoutPath != currentLayoutPath && !LoadLayoutFile(login.layoutPath, 0)) return false;
  m_app->SquadLayoutName = login.layoutPath;
  squadOrderNumber = login.squadOrder;
  cycle.roundOrder = layout.GetSquadOrder(squadOrderNumber);
  squadPort.SetSquadInWindow(activeSquad.get());

  for (const int section : {4, 1, 7}) port.SetSectionState(section, kSectionHidden);
  if (m_app->ShowCoaching != 0) port.SetSectionState(kCoachingSection, kSectionHidden);
  port.ExpandSection(kSquadSection);
  squadPort.ShowFirstViewPane();
  port.SetTitle(RootMessage(kSquadTitleMessage, {LayoutDisplayName(), activeSquad->GetName()}));

  // The squad's current shooter shoots first, with his own gun or a shared one of its number.
  CUserDetails* shooter = activeSquad->GetCurrentShooter();
  if (shooter != nullptr) SetShooter(shooter, CSquadShootingSession::FindMemberGun(shooter, Users(*m_app)), 0);
  if (session != nullptr) session->NotifyPanel(kPanelSquadLoggedIn, 0);
  squadPort.ExerciseFillStandCombo();
  cycle.roundPosition = 0;
  SelectTarget(shooter != nullptr && shooter->NextTarget > 0 ? shooter->NextTarget : 1, -1);
  squadPort.ExerciseSelectStation(cycle.currentStation);
  ClearViewMessages();
  squadPort.ExerciseSetPlanMode(true);
  if (const WindowHandle form = squadPort.ExerciseFormWindow(); form != nullptr) port.ShowSessionPanel(form);
  port.SetExerciseButtonText(kMessageSquadPlanButton);
  if (m_app->DemoMode > 0) demoFlag = m_window->IsCommandChecked(kDemoCommand) ? 1 : 0;

  // A refused start has said why (the squad session names members without a gun). Nothing of
  // the squad stays half set up: the shooter, the squad layout and order before the login come
  // back, the refused session and its panel go with the layout it borrowed, and the caller
  // drops the squad; the squad file is not written. The squad can be chosen again once its
  // members have guns.
  if (!StartSession(kSessionSquad, 0)) {
    SetShooter(previousUser, previousGun, 0);
    m_app->SquadLayoutName = previousSquadLayout;
    squadOrderNumber = previousSquadOrder;
    CloseSession();
    return false;
  }
  squadPort.ShowSquadScores(activeSquad.get());
  port.EnableCommands({32898, 32917, 32896, 32926, 32939}, false);
  if (chosen != nullptr) WriteSquadFile(*m_app);
  return true;
}

TestStatus FrameCore::TestServerStatus(std::string (*text)(const CString&)) {
  TestStatus status;
  status.layoutName = text(layout.GetDisplayName());
  if (cycle.sessionMode == kSessionSquad && activeSquad != nullptr) {
    status.squadShooting = true;
    for (int i = 0; i < activeSquad->GetMemberCount(); ++i) {
      const CUserDetails* member = activeSquad->GetMember(i);
      if (member == nullptr || activeSquad->GetMemberState(i) != 1) continue;
      const CGunDetails* gun = member->FindGunById(member->GunIndex);
      status.members.push_back({text(member->name), gun != nullptr ? text(gun->name) : std::string()});
    }
    return status;
  }
  if (currentUser) status.user = text(currentUser->name);
  if (currentGun) status.gun = text(currentGun->name);
  CString marks;
  if (GetScoreString(0, marks)) status.score = text(marks);
  return status;
}

void FrameSquadSession::SetProjectorDisplayMode(int mode) {
  m_frame.projectorLaunch.Port().SetDisplayModes(static_cast<unsigned>(mode), static_cast<unsigned>(mode));
}
