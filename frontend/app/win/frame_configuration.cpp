/*
 * Runs the system configuration dialog over the main frame and applies what was changed in it.
 * OnConfiguration notes the old settings in a Before, lends this object to the dialog as its host,
 * and passes the result to Apply, which compares old with new and updates the unit, the layout and
 * the panels. While the projector options are open, Apply only keeps the Before, and ApplyDeferred
 * completes the work later. The remaining methods answer the dialog's questions from the frame's
 * current state.
 */
#include "app/win/frame_configuration.h"

#include "app/win/main_frame.h"
#include "data/win/system_config_dlgs.h"
#include "foundation/win/profile_file_win.h"
#include "setup/win/exposure_dlg.h"
#include "simulator/voice_sets.h"

void FrameConfiguration::OnConfiguration() {
  CMainFrame& frame = m_frame;
  CAppData& app = TheAppData;
  if (frame.SessionRefusesChange()) return;
  const AccessShooter shooter = CurrentShooter();
  UserAccessFile access(app, &shooter);
  if (access.AskLevel1Password(frame.m_projectorWindow.MessageTarget()) != 1) return;
  // Apply reads the new values from the application data, so the old ones have to be copied before
  // the dialog runs. The tilt is cut to a whole number: a change from 12.2 to 12.7 counts as none.
  Before before;
  before.tilt = static_cast<int>(app.TiltAngle);
  before.laserStart = app.LaserStartingPosition;
  before.unifiedView = app.UnifiedView;
  before.scene = app.ViewScene;
  before.language = app.UserLanguage;
  frame.SoundMeter().Arm(0, 0);
  // Windows answers with a single digit, "1" for US measures and "0" for metric. If the call
  // fails, the earlier value stays.
  wchar_t measure[4] = L"";
  if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4) > 0)
    app.UsMeasurementLocale = measure[0] == L'1' ? 1 : 0;
  CMainConfigurationDlg dialog(app, *this, &access);
  const INT_PTR result = dialog.DoModal(frame.m_hWnd);
  if (result != IDOK && result != kCfgSecondOk) {
    // The meter was disarmed for the dialog: armed again as the unchanged settings say, not left
    // off until the next start.
    frame.RoomCommands().RearmSoundMeter();
    return;
  }
  Apply(static_cast<int>(result), before);
}

// The main form and the test plate form may not have been created yet, so their windows are
// checked first.
void FrameConfiguration::RefreshUnitTexts() {
  CMainFrame& frame = m_frame;
  if (frame.mainForm.m_hWnd) frame.mainForm.ShowShooter(frame.CurrentUser(), frame.CurrentGun(), nullptr);
  frame.exerciseForm.UpdateModeText();
  if (frame.testPlateForm.m_hWnd) frame.testPlateForm.Form().ApplyTimerSetting();
}

void FrameConfiguration::Apply(int result, const Before& before) {
  CMainFrame& frame = m_frame;
  CAppData& app = TheAppData;
  // The first Before is kept over later ones: with the tilt going from 10 to 12 and then to 14,
  // the final pass compares 14 with 10. On this path the settings are not yet written to the ini
  // file.
  if (frame.SettingsPart().ProjectorOptionsOpen()) {
    // Opened from the options' calibration, which goes on after it: the engine takes the new room
    // for the calibration's next room check; the target, the unit's settings and the views wait
    // until the options close ("Projector..." returns to the open options).
    if (!m_deferred) m_deferred = before;
    SetEnvironment();
    return;
  }
  // The target stops first, before the settings and the layout it runs on change.
  frame.StopTarget();
  app.WriteIniFile();
  frame.SetUnitsPaneText(app.ImperialMeasures ? 16 : 15);
  // Needed here too, since only a deferred configuration has already given the engine its new
  // room.
  SetEnvironment();
  if (frame.SimulatorOpened()) frame.SimulatorBinding().SetSimValues(false);
  frame.ShooterCommands().SetAcousticRelease(app.MicrophoneId, app.ARThreshold, app.MicrophoneThreshold);
  // The panels show lengths in the units just chosen.
  RefreshUnitTexts();
  // The header again: the dialog may have turned charging on or off.
  UserAccessFile::ResetCache();
  // Made after the cache is reset, so that the flag is not answered from the state before the
  // dialog.
  UserAccessFile access(app, nullptr);
  frame.UIEnable(32892, access.IsSecondFlagOn());
  // Compared as whole numbers, as the old tilt was noted; the layout's saved angle is written only
  // when it differs.
  if (static_cast<int>(app.TiltAngle) != before.tilt) frame.GetLayout()->SaveSimAngle(static_cast<int>(app.TiltAngle));
  if (app.ViewScene != before.scene) frame.WindowOps().RefreshViews(true);
  if (app.UnifiedView != before.unifiedView) {
    frame.PanesPart().UpdateProjectorPane(true);
    frame.SettingsPart().OnViewCamera(FrameSettingsPort::Camera::kStand);
    frame.UpdateViewCommands();
  }
  // The room's stands follow a new room measure or laser starting position.
  frame.GetLayout()->ApplyRoomConfiguration(frame.UnitLayoutEngine(), app.LaserStartingPosition != before.laserStart);
  if (app.UserLanguage.CompareNoCase(before.language) != 0)
    CMainConfigurationDlg::ShowLanguageChangedNotice(frame.m_hWnd);
  // The room plan may show new walls and stands; the status line and the shot sound may follow
  // new units and sound settings.
  frame.RefreshRoomPlans();
  // Targets count from 1 and the plan's stands from 0, so target 3 selects stand 2; with no
  // current target the first stand is chosen. The same number selects the target again below.
  const int target = frame.CycleState().currentTarget;
  frame.roomLayoutWindow.SelectStationStand(target > 0 ? target - 1 : 0);
  frame.UIUpdateStatusBar();
  frame.ShotsPart().LoadShotSound();
  frame.SelectTarget(target, -1);
  frame.ArmArcadeShooting(2);
  // New room measures may leave anchored targets out of reach.
  if (!frame.AnchorErrors().empty()) frame.m_cyclePorts.ShowAnchorErrors(frame.AnchorErrors());
  // Result 1004 ("Projector...") goes on to the projector options; OK shows the targets on the
  // projector again.
  if (result == kCfgSecondOk)
    frame.SettingsPart().OnProjectorOptions(0);
  else
    frame.TargetCyclePart().RefreshProjectorTargets();
}

// The stored state is copied and cleared before Apply, which may store a new one if the options
// are open again; clearing afterwards would lose it. IDOK is passed, so a deferred "Projector..."
// does not open the options a second time.
void FrameConfiguration::ApplyDeferred() {
  if (!m_deferred) return;
  const Before before = *m_deferred;
  m_deferred.reset();
  Apply(IDOK, before);
}

// A layout without a path is reported as not present, though the delays and the angle are still
// filled in from it.
ConfigLayout FrameConfiguration::CurrentLayout() {
  const CWorldDefinition& layout = m_frame.CurrentLayout();
  ConfigLayout facts;
  facts.path = m_frame.MainWorldPath();
  facts.present = !facts.path.IsEmpty();
  facts.minimumDelay = layout.GetMinimumDelay();
  facts.maximumDelay = layout.GetMaximumDelay();
  facts.simulatorAngle = layout.GetSimulatorAngle();
  return facts;
}

// Loads into a temporary definition, so the frame's current layout is not touched. Only an empty
// path or a missing file gives present as false; any other load result still returns the figures
// read.
ConfigLayout FrameConfiguration::LoadLayoutFile(const CString& path) {
  ConfigLayout facts;
  if (path.IsEmpty()) return facts;
  CWorldDefinition loaded(TheAppData);
  if (loaded.Load(path, CWorldDefinition::kLoadKeepTilt | CWorldDefinition::kLoadCustom) ==
      CWorldDefinition::kLoadNoFile)
    return facts;
  facts.present = true;
  facts.path = path;
  facts.minimumDelay = loaded.GetMinimumDelay();
  facts.maximumDelay = loaded.GetMaximumDelay();
  facts.simulatorAngle = loaded.GetSimulatorAngle();
  return facts;
}

void FrameConfiguration::SetLayoutDelays(double minimum, double maximum) {
  m_frame.GetLayout()->SetDelays(minimum, maximum);
}

void FrameConfiguration::SaveLayoutDelays(double minimum, double maximum) {
  m_frame.GetLayout()->SaveDelays(minimum, maximum);
}

// The height as stored for the user, unlike SetEnvironment, which gives the engine the result of
// GetEyeHeight(true). Without a user it is 0.0.
double FrameConfiguration::RawEyeHeight() { return m_frame.CurrentUser() ? m_frame.CurrentUser()->eyeHeight : 0.0; }

AccessShooter FrameConfiguration::CurrentShooter() {
  AccessShooter shooter;
  if (m_frame.CurrentUser()) {
    shooter.userId = m_frame.CurrentUser()->UserID;
    shooter.name = m_frame.CurrentUser()->name;
  }
  return shooter;
}

std::vector<int> FrameConfiguration::UserIds() {
  std::vector<int> ids;
  CUserDetailsArray& users = Users(TheAppData);
  for (int i = 0; i < users.GetCount(); ++i) ids.push_back(users.Get(i)->UserID);
  return ids;
}

bool FrameConfiguration::IsSimulatorReady() { return m_frame.MainView().IsSimulatorReady(false); }

// Called by the dialog as its host and by Apply on both of its paths, so it must work without a
// user; the eye height is then 0.0.
void FrameConfiguration::SetEnvironment() {
  CUserDetails* user = m_frame.CurrentUser();
  m_frame.ViewWindows().SetEnvironment(FrameViewsPort::kSimulatorView, m_frame.CurrentGun(),
                                       user ? user->GetEyeHeight(true) : 0.0);
}

std::uint16_t FrameConfiguration::SimTarget(const SimTargetRecord& record) {
  return m_frame.MainView().SimTarget(&record);
}

void FrameConfiguration::SimStop() { m_frame.MainView().SimStop(-1); }

void FrameConfiguration::PlaySoundFile(const CString& path) { m_frame.SimulatorBinding().PlaySoundFile(path); }

void FrameConfiguration::WriteSetup(int software) { m_frame.SimulatorBinding().WriteSetup(software); }

void FrameConfiguration::ShowScene(int scene) { m_frame.MainView().ShowScene(static_cast<float>(scene)); }

void FrameConfiguration::RepaintViews() { m_frame.ViewWindows().RedrawShownViews(); }

// The sleep member, when set, replaces the real pause. The :: is essential: a plain Sleep here
// would call this method again without end.
void FrameConfiguration::Sleep(int milliseconds) {
  if (sleep)
    sleep(milliseconds);
  else
    ::Sleep(static_cast<DWORD>(milliseconds));
}

CString FrameConfiguration::LocaleLanguage() { return UserLocaleLanguage(); }

std::vector<CString> FrameConfiguration::LanguageFiles() { return FindLanguageFiles(TheAppData.installFolder); }

bool FrameConfiguration::LanguageFileName(const CString& path, CString& name) {
  return ReadLanguageFileName(path, name);
}

// The list reads through the file object, so the file has to be declared first and outlive it. The
// entries are returned in the list's own order.
std::vector<VoiceSetEntry> FrameConfiguration::VoiceSets() {
  WinProfileFile file(TheAppData.InstallFilePath(L"Sound\\voice.ini"));
  CVoiceSetList list(file);
  list.Load();
  std::vector<VoiceSetEntry> sets;
  for (int i = 0; i < list.GetCount(); ++i) sets.push_back({list.GetName(i), list.GetDescription(i)});
  return sets;
}

// The active window becomes the owner, so the new dialog opens over the configuration dialog
// rather than over the frame behind it.
VoiceReleaseChoice FrameConfiguration::RunVoiceRelease(const CString& microphoneId, int unitThreshold,
                                                       int microphoneThreshold) {
  return m_frame.RunVoiceReleaseDialog(::GetActiveWindow(), microphoneId, unitThreshold, microphoneThreshold);
}

// The :: reaches the free function, which this method's own name would otherwise hide.
ExposureChoice FrameConfiguration::RunExposure() {
  const ExposureResult r =
      ::RunExposure(::GetActiveWindow(), TheAppData, m_frame.MainView(), m_frame.CurrentUser(), m_frame.CurrentGun());
  return ExposureChoice{static_cast<int>(r.result), r.gain, r.exposure};
}

// Made on the first request and then kept, so later calls return the same unit. This object owns
// it; the caller must not delete it.
MaintenanceUnit* FrameConfiguration::Maintenance() {
  if (!m_maintenance) m_maintenance = std::make_unique<ViewMaintenanceUnit>(m_frame.MainView());
  return m_maintenance.get();
}
