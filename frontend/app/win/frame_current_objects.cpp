// CMainFrame's window side of the current shooter, gun and layout: the simulator view's
// shot-parameter records, boxes, timers, the users file, the status and title texts and the
// commands the layout allows.
#include "app/win/main_frame.h"

#include <algorithm>

#include "data/user_access_file.h"
#include "data/user_details.h"
#include "data/win/edit_choke_dlg.h"
#include "data/win/edit_gun_dlg.h"
#include "data/win/manage_users_dlg.h"
#include "data/win/release_dlgs.h"
#include "data/win/select_user_dlg.h"
#include "data/win/shooting_option_dlgs.h"
#include "data/win/trap_details_dlg.h"
#include "data/win/universal_trench_table_dlg.h"
#include "data/win/user_dlg.h"
#include "modes/win/rifle_dlg.h"
#include "results/win/online_scorecard_win.h"
#include "foundation/web_hosts.h"
#include "foundation/win/show_help.h"
#include "sessions/shooter_squads.h"
#include "sessions/win/edit_squads_dlg.h"
#include "sessions/win/handicap_yardage_dlg.h"
#include "sessions/win/olympic_trap_table_dlg.h"
#include "setup/win/voice_release_dlg.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "simulator/layout_engine.h"
#include "simulator/view_poi_calculator.h"
#include "simulator/win/system_simulator_platform.h"

std::uint8_t* CMainFrame::ShotParameterRecords() {
  // The main view's engine plays the traps into the unit.
  return m_views.mainView.TargetRecords();
}

void CMainFrame::ShowWarningText(const CString& text) {
  App().Platform().ShowMessageBox(m_hWnd, text, RootText(1), msgbox::kOk | msgbox::kIconWarning);
}

void CMainFrame::SendAcousticThreshold(int threshold) {
  if (!SimulatorOpened()) return;
  std::uint16_t level = 0;
  SimulatorBinding().SimARThreshold(static_cast<std::uint16_t>(threshold), &level);
}

void CMainFrame::StartSoundLevelMeter(const CString& microphoneId, int threshold) {
  m_soundMeter.StopCapture();
  m_soundMeter.Start(microphoneId, threshold);
}

bool CMainFrame::IsSimulatorReady() { return m_views.mainView.IsSimulatorReady(true); }

void CMainFrame::SimStop(int code) {
  if (SimulatorOpened()) m_views.mainView.SimStop(code);
}

void CMainFrame::KillFrameTimer(unsigned id) { KillTimer(id); }

void CMainFrame::StartFrameTimer(unsigned id, unsigned milliseconds) { SetTimer(id, milliseconds, nullptr); }

bool CMainFrame::SaveUsersFile() { return Users(App()).SaveToFile(App().usersFile); }

AutoReleaseAnswer CMainFrame::RunAutoRelease(bool demonstration, double interval) {
  CAutoReleaseDlg dialog(App());
  AutoReleaseSettings& settings = dialog.Settings();
  settings.releaseOn = interval > 0;
  settings.interval = interval < 0 ? -interval : interval;
  settings.demoMode = demonstration ? 1 : 0;
  HWND owner = ::GetActiveWindow();
  AutoReleaseAnswer answer;
  answer.result = dialog.DoModal(owner != nullptr ? owner : m_hWnd) == 1 ? 1 : 2;
  if (answer.result != 1) return answer;
  answer.override = settings.override;
  answer.sound = settings.releaseSound;
  answer.interval = settings.StoredInterval();
  answer.distanceSound = settings.StoredDistance();
  answer.demonstration = settings.demoMode > 0;
  return answer;
}

namespace {

// The unit as the voice release set-up reaches it: through the frame's simulator view.
class FrameVoiceReleaseUnit : public VoiceReleaseUnit {
 public:
  FrameVoiceReleaseUnit(CurrentObjectsPort& frame, const FrameCore& core, CVKGraphView& view)
      : m_frame(frame), m_core(core), m_view(view) {}
  // Asked each time: the unit may be connected again while the dialog is up.
  void PointLaser(const SimTargetRecord& target) override {
    if (m_core.SimulatorOpened()) m_view.SimTarget(&target);
  }
  void SendThreshold(int threshold) override { m_frame.SendAcousticThreshold(threshold); }
  void StopMotion() override { m_frame.SimStop(-1); }

 private:
  CurrentObjectsPort& m_frame;
  const FrameCore& m_core;
  CVKGraphView& m_view;
};

}  // namespace

VoiceReleaseChoice CMainFrame::RunVoiceReleaseDialog(HWND owner, const CString& microphoneId, int unitThreshold,
                                                     int microphoneThreshold) {
  VoiceReleaseSettings settings;
  settings.arThreshold = unitThreshold;
  settings.microphoneThreshold = microphoneThreshold;
  settings.microphoneId = microphoneId;
  FrameVoiceReleaseUnit unit(*this, *this, m_views.mainView);
  CVoiceReleaseConfigDlg dialog(unit, m_audioDevices, SystemSimulatorPlatform::Instance(), SystemWaitClock(), settings);
  VoiceReleaseChoice choice;
  choice.result = static_cast<int>(dialog.DoModal(owner));
  if (choice.result != 1) return choice;
  choice.microphoneId = dialog.Settings().microphoneId;
  choice.unitThreshold = dialog.Settings().arThreshold;
  choice.microphoneThreshold = dialog.Settings().microphoneThreshold;
  return choice;
}

VoiceReleaseAnswer CMainFrame::RunVoiceReleaseSetup() {
  const CAppData& app = App();
  const VoiceReleaseChoice choice =
      RunVoiceReleaseDialog(m_hWnd, app.MicrophoneId, app.ARThreshold, app.MicrophoneThreshold);
  VoiceReleaseAnswer answer;
  answer.result = choice.result;
  answer.microphoneId = choice.microphoneId;
  answer.unitThreshold = choice.unitThreshold;
  answer.microphoneThreshold = choice.microphoneThreshold;
  return answer;
}

void CMainFrame::ShowLayoutStatus(unsigned message) {
  const CString text = message != 0 ? RootText(static_cast<int>(message)) : CString();
  if (statusBar.m_hWnd) statusBar.SetPaneText(kPaneDefault, text);
  m_views.mainView.SetStatusText(text.GetString());
}

void CMainFrame::ShowLayoutCaptions(const CString& text, const CString& title) {
  m_views.mainView.SetCaption(text.GetString(), title.GetString(), nullptr, 1, 5);
}

void CMainFrame::SetLayoutTitle(const CString& displayName) {
  RootMessageSection.SetStringItem(1, displayName);
  SetWindowText(RootMessageSection.GetTextWithItems(2));
}

void CMainFrame::SetScoringText(unsigned message) {
  if (mainForm.m_hWnd) mainForm.SetDlgItemText(1013, RootText(static_cast<int>(message)));
}

void CMainFrame::EnableLayoutCommand(unsigned id, bool enable) { UIEnable(static_cast<int>(id), enable); }
void CMainFrame::RefreshRoomLayout() { roomLayoutWindow.Refresh(); }

void CMainFrame::FocusMainView() {
  if (m_views.mainView.m_hWnd) m_views.mainView.SetFocus();
  UIUpdateStatusBar();
}

void CMainFrame::ShowNewLayout(bool flyAround) {
  if (flyAround)
    PostMessageW(WM_USER + 51, 0, 0);
  else
    m_views.mainView.SetFrontView();
}

// ---- the user and gun commands' window side --------------------------------------------------

namespace {
AccessShooter ShooterOf(const CUserDetails* user) {
  AccessShooter shooter;
  if (user != nullptr) {
    shooter.userId = user->UserID;
    shooter.name = user->name;
  }
  return shooter;
}
}  // namespace

// The frame's access file works on its own current user (SetShooter's flag 2), who is not always
// the shooter.
// A shooter at the wall sees on the projector that a password is wanted.
int CMainFrame::AskPassword(Password kind) {
  accessObject = std::make_unique<UserAccessFile>(App(), &AccessUser());
  UserAccessFile& access = *accessObject;
  switch (kind) {
    case Password::kUser:
      return access.AskUserPassword(m_projectorWindow.MessageTarget());
    case Password::kLevel1:
      return access.AskLevel1Password(m_projectorWindow.MessageTarget());
    case Password::kAdministrator:
      return access.AskAdministratorPassword(m_projectorWindow.MessageTarget());
  }
  return 0;
}

// The level the last password question reached decides (the administrator's password gives 2).
bool CMainFrame::MayManageAllUsers() {
  UserAccessFile fresh(App(), &AccessUser());
  if (fresh.GetAccessMode() == 0) return true;
  UserAccessFile& access = accessObject ? *accessObject : fresh;
  if (!access.IsLoggedIn()) access.LoadCurrentUserLevel();
  return access.IsAdministrator() || access.IsLevel1();
}

// No record is written without a typed password: the shooter sets his own at his first question
// (AskUserPasswordOrSet).
void CMainFrame::WriteUserRecord(const CUserDetails& user, const CString& password, int level) {
  WriteNewShooterRecord(App(), user, password, level);
}

int CMainFrame::AskOwnPasswordOrSet(const CUserDetails& user) {
  const AccessShooter shooter = ShooterOf(&user);
  UserAccessFile access(App(), &shooter);
  return access.AskUserPasswordOrSet(m_projectorWindow.MessageTarget());
}

bool CMainFrame::HasUserRecord(const CUserDetails& user) {
  const AccessShooter shooter = ShooterOf(&user);
  UserAccessFile access(App(), &shooter);
  return access.LoadUserLevel(user.UserID);
}

namespace {

// The shooter dialog's view of the main window.
class FrameUserDialogHost : public UserDialogHost {
 public:
  FrameUserDialogHost(UserCommandsPort& frame, PoiCalculator& poi, const CAppData& app)
      : m_frame(frame), m_poi(poi), m_app(app) {}
  PoiCalculator* Poi() override { return &m_poi; }
  // Rifles and pistols are edited by the rifle dialog.
  bool HasRifleMode() override { return true; }
  int RunRifleDialog(CGunDetails& gun, bool isNew) override { return m_frame.RunGunDialog(gun, isNew); }
  bool HasSubscription() override { return true; }
  int RunSubscription(CString& email, int& onlineScores) override {
    return static_cast<int>(RunScorecardSubscription(::GetActiveWindow(), m_app, email, onlineScores));
  }
  void OpenScorecardsPage() override {
    const CString address = ScorecardsPageAddress(AppDataWebHosts(m_app));
    if (!address.IsEmpty()) ShowHelpPage(nullptr, address);
  }

 private:
  UserCommandsPort& m_frame;
  PoiCalculator& m_poi;
  const CAppData& m_app;
};

}  // namespace

CMainFrame::UserAnswer CMainFrame::RunUserDialog(CUserDetails& user, bool mustHaveGun) {
  if (!accessObject) {
    accessObject = std::make_unique<UserAccessFile>(App(), &AccessUser());
    accessObject->LoadCurrentUserLevel();
  }
  ViewPoiCalculator poi(m_views.mainView);
  FrameUserDialogHost host(*this, poi, App());
  AppShooterSquads squads(App());
  CUserDlg dlg(host, *accessObject, App());
  dlg.m_user = &user;
  dlg.m_users = &Users(App());
  dlg.m_squads = &squads;
  dlg.m_mustHaveGun = mustHaveGun;
  UserAnswer answer;
  answer.result = static_cast<int>(dlg.DoModal(m_hWnd));
  answer.password = dlg.m_password;
  answer.level = dlg.m_level;
  return answer;
}

bool CMainFrame::EditUserToAddGun(CUserDetails& user) {
  if (RunUserDialog(user, true).result != 1) return false;
  SaveUsersFile();
  return true;
}

int CMainFrame::RunSquadEditor(HWND owner, CSquad& squad, bool load, UserAccessFile& access) {
  ViewPoiCalculator poi(m_views.mainView);
  FrameUserDialogHost host(*this, poi, App());
  return ::RunSquadEditor(owner, host, App(), squad, load, access);
}

void CMainFrame::RunManageUsers() {
  if (!accessObject) {
    accessObject = std::make_unique<UserAccessFile>(App(), &AccessUser());
    accessObject->LoadCurrentUserLevel();
  }
  ViewPoiCalculator poi(m_views.mainView);
  FrameUserDialogHost host(*this, poi, App());
  AppShooterSquads squads(App());
  CManageUsersDlg dlg(host, Users(App()), *accessObject, App(), squads);
  dlg.DoModal(m_hWnd);
}

CMainFrame::SelectedShooter CMainFrame::RunSelectUser() {
  CSelectUserDlg dlg(Users(App()));
  dlg.m_user = CurrentUser();
  dlg.m_gun = CurrentGun();
  SelectedShooter chosen;
  chosen.result = static_cast<int>(dlg.DoModal(m_hWnd));
  chosen.user = dlg.m_user;
  chosen.gun = dlg.m_gun;
  return chosen;
}

int CMainFrame::RunEditSquads() { return m_shootDialogs.RunEditSquads(); }

int CMainFrame::RunGunDialog(CGunDetails& gun, bool isNew) {
  if (gun.GunType == gun::kRifle || gun.GunType == gun::kPistol) {
    CRifleDlg dlg(App());
    if (!isNew) return static_cast<int>(dlg.EditRifle(gun));
    const int result = static_cast<int>(dlg.EditNewRifle(gun.GunType));
    // The new gun takes the edited record's values; its place in the lists stays the caller's.
    if (result == 1) {
      const std::unique_ptr<CGunDetails> edited = dlg.TakeRifle();
      if (edited) gun.CopyFrom(*edited);
    }
    return result;
  }
  if (gun.GunType != gun::kShotgun) return IDCANCEL;
  ViewPoiCalculator poi(m_views.mainView);
  CEditGunDlg dlg(poi);
  dlg.m_shooter = CurrentUser();
  dlg.m_gun = &gun;
  // Another shooter's gun (a shared one made current) is only looked at.
  dlg.m_allowForeignGun = isNew;
  return static_cast<int>(dlg.DoModal(m_hWnd));
}

// The configuration tree passes a list position + 1; 0 shows the first.
int CMainFrame::RunEditChokes(int preselect) {
  CEditChokeDlg dlg(App());
  dlg.m_preselect = preselect - 1;
  return static_cast<int>(dlg.DoModal(m_hWnd));
}

int CMainFrame::RunEditClays(int preselect) {
  CEditClayDlg dlg(App());
  dlg.m_preselect = preselect - 1;
  return static_cast<int>(dlg.DoModal(m_hWnd));
}

void CMainFrame::RefreshShooterLines() {
  if (mainForm.m_hWnd) mainForm.ShowShooter(CurrentUser(), CurrentGun(), nullptr);
}

void CMainFrame::ShowTestPlate(bool on, const CString& layoutName) {
  if (on) {
    ShowLayoutStatus(454);
    if (m_views.standView.m_hWnd) m_views.standView.SetFrontView();
    RootMessageSection.SetStringItem(1, layoutName);
    if (testPlateForm.m_hWnd) testPlateForm.SetWindowText(RootMessageSection.GetTextWithItems(455));
    formSplitter.SetSplitterPane(SPLIT_PANE_TOP, testPlateForm);
    mainForm.ShowWindow(SW_HIDE);
    testPlateForm.ShowWindow(SW_SHOW);
    viewSplitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
    m_views.mainView.SetStandView();
  } else {
    formSplitter.SetSplitterPane(SPLIT_PANE_TOP, mainForm);
    testPlateForm.ShowWindow(SW_HIDE);
    mainForm.ShowWindow(SW_SHOW);
  }
}

AtaTrapAnswer CMainFrame::RunAtaTrapSettings(const CWorldDefinition& layout, const double values[7]) {
  CATATrapDlg dlg(layout);
  std::copy(values, values + kAtaValueCount, dlg.inputs);
  AtaTrapAnswer answer;
  answer.result = static_cast<int>(dlg.DoModal(m_hWnd));
  answer.installedDefaults = dlg.reset;
  std::copy(dlg.outputs, dlg.outputs + kAtaValueCount, answer.values);
  return answer;
}

int CMainFrame::RunHandicapYardage(int& yardage) {
  CSelectHandicapYardageDlg dlg;
  dlg.m_yardage = yardage;
  if (dlg.DoModal(m_hWnd) != 1) return 2;
  yardage = dlg.m_yardage;
  return 1;
}

int CMainFrame::RunOlympicTrapTable(int& table, bool& option) {
  COlympicTrapTableDlg dlg;
  dlg.m_table = table;
  dlg.m_option = option;
  if (dlg.DoModal(m_hWnd) != 1) return 2;
  table = dlg.m_table;
  option = dlg.m_option;
  return 1;
}

int CMainFrame::RunUniversalTrenchTable(int& table, bool& noMarkedTrap) {
  CUniversalTrenchTableDlg dlg;
  dlg.m_table = table;
  dlg.m_noMarkedTrap = noMarkedTrap;
  if (dlg.DoModal(m_hWnd) != 1) return 2;
  table = dlg.m_table;
  noMarkedTrap = dlg.m_noMarkedTrap;
  return 1;
}

// Each page is measured by a view of its own over the process's engine, made and gone per page.
void CMainFrame::OnTrapDetails() {
  GraphViewTrapFlights flights(App(), SystemSimulatorPlatform::Instance());
  CTrapDetailsDlg dlg;
  dlg.m_layout = GetLayout();
  dlg.m_flights = &flights;
  dlg.DoModal(m_hWnd);
}

namespace {

// The main view's engine calls, with the serial of the binding that opened the unit: only that
// one knows it, and the unit's laser positions are saved and read under it.
class FrameUnitLayoutEngine final : public VKGraphLayoutEngine {
 public:
  FrameUnitLayoutEngine(CVKGraphFunc& engine, CVKGraphFunc& unit, void* owner)
      : VKGraphLayoutEngine(engine, owner), m_unit(unit) {}
  std::uint32_t GetUnitSerialNumber() override {  // the serial of the binding that opened the unit
    return m_unit.GetUnitSerialNumber();
  }

 private:
  CVKGraphFunc& m_unit;
};

}  // namespace

LayoutEngine* CMainFrame::UnitLayoutEngine() {
  // Without the open unit there is no room to fit and no laser to correct; the room stands are
  // placed when a target first needs them.
  if (!m_views.IsSimulatorOpen()) return nullptr;
  if (!unitLayoutEngine)
    unitLayoutEngine =
        std::make_unique<FrameUnitLayoutEngine>(m_views.mainView.Engine(), m_views.SimulatorBinding(), m_hWnd);
  return unitLayoutEngine.get();
}

// ---- the course designer's close ---------------------------------------------------------------

CString CMainFrame::DesignerLayoutPath() { return designMode.ClosedLayoutPath(); }

void CMainFrame::ShowMainViews() {
  // The first pane is the embedded projector view while it holds the view area, else the main
  // 3D view; the second pane the second 3D view.
  if (!viewSplitter.m_hWnd || !m_views.mainView.m_hWnd) return;
  const bool projector = PanesPart().ProjectorInPane() && projectorView && projectorView->IsWindow();
  if (projector) {
    viewSplitter.SetSplitterPanes(*projectorView, m_views.secondView);
    projectorView->ShowWindow(SW_SHOW);
    m_views.mainView.ShowWindow(SW_HIDE);
  } else {
    viewSplitter.SetSplitterPanes(m_views.mainView, m_views.secondView);
    m_views.mainView.ShowWindow(SW_SHOW);
    if (projectorView && projectorView->IsWindow()) projectorView->ShowWindow(SW_HIDE);
  }
  viewSplitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
}

void CMainFrame::CloseDesignerWindows() {
  CloseAuxiliaryViews(0);
  designMode.ForgetClosedLayoutPath();
  if (m_views.mainView.m_hWnd)
    m_views.mainView.ShowShooter(GetLayout(), CurrentUser(), CycleState().currentStation, CycleState().currentTarget,
                                 1.0f);
}

void CMainFrame::CloseAuxiliaryViews(int) {
  // Design mode gives the sections it hid back itself, as they were before it: the one restore.
  const bool designed = designMode.IsOpen();
  if (designed) designMode.CloseWindows();
  if (m_rifle.PlateInPanes()) m_rifle.ClosePlate();
  m_practice.Close();
  const bool formPane = (App().ViewState & kViewStateFormPane) != 0;
  if (formPane) SessionControl().ShowMainFormPanel(false);
  // The side panel's sections a mode hid come back, with the one the user had open, whether or
  // not the form pane shows (the rifle target hides some either way).
  if (!designed) SessionControl().RestoreSidebarSections();
  if (viewSplitter.m_hWnd) viewSplitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
  if (formSplitter.m_hWnd) formSplitter.SetSinglePaneMode(formPane ? SPLIT_PANE_NONE : SPLIT_PANE_RIGHT);
  if (m_hWnd) UpdateLayout();
  // The title window comes back when design mode or the test plate hid it.
  if (standWindow.m_hWnd && WindowOps().TakeStandWindowBack()) standWindow.ShowWindow(SW_SHOWNOACTIVATE);
  if (m_views.mainView.m_hWnd) {
    m_views.mainView.EnableWindow(TRUE);
    m_views.mainView.SetFocus();
  }
}
