#include "app/frame_session_squad.h"

#include "data/gun_details.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "sessions/active_squad.h"
#include "sessions/competition_session.h"
#include "sessions/shooting_session.h"
#include "sessions/squad.h"

namespace {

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

CActiveSquad* FrameSquadSession::GetActiveSquad() { return m_frame.ActiveSquad(); }
CWorldDefinition* FrameSquadSession::GetSquadLayout() { return &m_frame.Layout(); }
CUserDetailsArray& FrameSquadSession::GetUsers() { return Users(m_app); }

void FrameSquadSession::SetCurrentShooter(CUserDetails* shooter) { m_frame.SetCurrentUser(shooter); }

void FrameSquadSession::SetCurrentGun(CGunDetails* gun) {
  m_frame.SetCurrentGun(gun);
  m_frame.ShowShooter(m_frame.CurrentUser(), gun);
}

void FrameSquadSession::ApplyGunParameters(CUserDetails* shooter, CGunDetails* gun) {
  m_frame.ApplyGunParameters(shooter, gun, nullptr);
}

bool FrameSquadSession::GetViewShotInfo(int view, ShotInfo& info) { return m_frame.GetViewShotInfo(view, info); }

void FrameSquadSession::SetEnvironment(CGunDetails* gun, double eyeHeight) {
  m_frame.SetSimulatorEnvironment(gun, eyeHeight);
}

WindowHandle FrameSquadSession::ExerciseFormWindow() { return m_window.ExerciseFormWindow(); }
void FrameSquadSession::ExerciseSetShooter(CUserDetails* shooter, CGunDetails* gun) {
  m_window.ExerciseSetShooter(shooter, gun);
}
void FrameSquadSession::ExerciseSetShotNumber(int number) { m_window.ExerciseSetShotNumber(number); }
void FrameSquadSession::ExerciseSetItemText(int item, const CString& text) { m_window.ExerciseSetItemText(item, text); }
void FrameSquadSession::ExerciseShowDistances(double first, double second) {
  m_window.ExerciseShowDistances(first, second);
}
void FrameSquadSession::ExerciseSelectTargetItem(int index) { m_window.ExerciseSelectTargetItem(index); }

void FrameSquadSession::ShowSquad(CActiveSquad* squad) { m_window.ShowSquadScores(squad); }

void FrameSquadSession::EnableCommand(int command, bool enable) {
  m_sessionWindow.EnableCommands({static_cast<unsigned>(command)}, enable);
}

void FrameSquadSession::EndSquad(bool force) { m_frame.EndSquad(force); }

void FrameSquadSession::ShowSquadResults(int dialogTemplate) { m_window.ShowSquadResults(dialogTemplate); }

void FrameSquadSession::ShowSidebarSection(int section) { m_sessionWindow.SetSectionState(section, kSectionShown); }

void FrameSquadSession::RestoreSidebarSections() { m_frame.RestoreSidebarSections(); }

void FrameSquadSession::ExpandSidebarSection(int section) { m_sessionWindow.ExpandSection(section); }

void FrameSquadSession::PostCommand(int command) { m_frame.PostCommand(static_cast<unsigned>(command)); }

void FrameSquadSession::SetProjectorDisplayMode(int mode) {
  m_frame.SetProjectorDisplayModes(static_cast<unsigned>(mode), static_cast<unsigned>(mode));
}

// ---- the squad's start after its login ----------------------------------------------------------

SquadSessionFrame& FrameSquadSession::Hand() {
  m_handed = true;
  // The squad session's maker, installed once for the whole program.
  if (!GetSessionFactory().squad) RegisterSquadSession();
  return *this;
}

bool FrameSquadSession::StartLoggedInSquad(const ShootDialogs::SquadLogin& login, CSquad* chosen) {
  SessionWindowPort& port = m_sessionWindow;
  SquadWindowPort& squadPort = m_window;
  Hand();
  m_frame.StopTarget();
  // What a refused start gives back.
  CUserDetails* const previousUser = m_frame.CurrentUser();
  CGunDetails* const previousGun = m_frame.CurrentGun();
  const CString previousSquadLayout = m_app.SquadLayoutName;
  int& squadOrderNumber = m_frame.SquadOrderNumber();
  const int previousSquadOrder = squadOrderNumber;
  if (login.layoutPath != m_frame.CurrentLayoutPath() && !m_frame.LoadLayoutFile(login.layoutPath, 0, nullptr))
    return false;
  TargetCycleState& cycle = m_frame.Cycle();
  CWorldDefinition& layout = m_frame.Layout();
  m_app.SquadLayoutName = login.layoutPath;
  squadOrderNumber = login.squadOrder;
  cycle.roundOrder = layout.GetSquadOrder(squadOrderNumber);
  squadPort.SetSquadInWindow(m_frame.ActiveSquad());

  for (const int section : {4, 1, 7}) port.SetSectionState(section, kSectionHidden);
  if (m_app.ShowCoaching != 0) port.SetSectionState(kCoachingSection, kSectionHidden);
  port.ExpandSection(kSquadSection);
  squadPort.ShowFirstViewPane();
  port.SetTitle(m_frame.RootMessage(kSquadTitleMessage, {layout.GetDisplayName(), m_frame.ActiveSquad()->GetName()}));

  // The squad's current shooter shoots first, with his own gun or a shared one of its number.
  CUserDetails* shooter = m_frame.ActiveSquad()->GetCurrentShooter();
  if (shooter != nullptr) m_frame.SetShooter(shooter, CSquadShootingSession::FindMemberGun(shooter, Users(m_app)), 0);
  if (CShootingSession* session = m_frame.Session()) session->NotifyPanel(kPanelSquadLoggedIn, 0);
  squadPort.ExerciseFillStandCombo();
  cycle.roundPosition = 0;
  m_frame.SelectTarget(shooter != nullptr && shooter->NextTarget > 0 ? shooter->NextTarget : 1, -1);
  squadPort.ExerciseSelectStation(cycle.currentStation);
  m_frame.ClearViewMessages();
  squadPort.ExerciseSetPlanMode(true);
  if (const WindowHandle form = squadPort.ExerciseFormWindow(); form != nullptr) port.ShowSessionPanel(form);
  port.SetExerciseButtonText(kMessageSquadPlanButton);
  m_frame.TakeDemoCheck();

  // A refused start has said why (the squad session names members without a gun). Nothing of
  // the squad stays half set up: the shooter, the squad layout and order before the login come
  // back, the refused session and its panel go with the layout it borrowed, and the caller
  // drops the squad; the squad file is not written. The squad can be chosen again once its
  // members have guns.
  if (!m_frame.StartSquadSession()) {
    m_frame.SetShooter(previousUser, previousGun, 0);
    m_app.SquadLayoutName = previousSquadLayout;
    squadOrderNumber = previousSquadOrder;
    m_frame.CloseSession();
    return false;
  }
  squadPort.ShowSquadScores(m_frame.ActiveSquad());
  port.EnableCommands(ModeCommands(), false);
  if (chosen != nullptr) WriteSquadFile(m_app);
  return true;
}
