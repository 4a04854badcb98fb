// Fakes of the frame's ports that several test programs share: each test derives from them and
// overrides only what it records. The do-nothing ports of a frame without windows live here too,
// not in the program, so a port the window build forgets fails to compile there.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_core.h"
#include "app/frame_session_squad.h"
#include "app/frame_training.h"
#include "app/frame_window_ops.h"
#include "app/target_panes.h"
#include "data/engine_id_source.h"
#include "sessions/shooting_session.h"

// Views on an open unit that accept every world and do nothing else.
struct QuietViews : FrameViewsPort {
  int OpenSimulator(int) override { return 0; }
  bool IsSimulatorOpen() override { return true; }
  void GetSetup() override {}
  int SaveCalibrationImage(bool) override { return 1; }
  void ExerciseServos(int, int) override {}
  int ReadCalibration() override { return 0; }
  int SetEnvironment(View, CGunDetails*, double) override { return 0; }
  int SetV3Environment(int) override { return 0; }
  int ReadSimulatorCalibration() override { return 0; }
  bool LoadWorld(const CString&, int) override { return true; }
  void Render(View, int) override {}
  void SetSceneTime() override {}
  void SetStandView(View) override {}
  void SetTitleText(View, unsigned, unsigned) override {}
  bool EvaluateLastShot(View, unsigned, float*) override { return false; }
  void Look(View, const float*) override {}
  void ClearDisplayObjects() override {}
  void StartAimView() override {}
  void ParkLasers() override {}
  void StopSimulatorAndClose(int) override {}
  // Without a main view nothing lies on a surface (13), no trap is prepared and no clay flies
  // further (4).
  std::uint16_t Project(int, ProjectRecord&) override { return 13; }
  void DisplayOffsets(float& horizontal, float& wall) override {
    horizontal = 0;
    wall = 0;
  }
  float FlightTime(int) override { return 0; }
  std::uint16_t ClayPositionEx(int, ClayPositionRecordEx&) override { return 4; }
};

// The gun-motion client of a frame built without the hub: never created, so every call finds none
// and nothing is recorded.
class QuietGunMotionClient final : public GunMotionClient {
 public:
  bool Exists() override { return false; }
  void Create(const CString&) override {}
  int StartHub() override { return -1; }
  void SetHubAddress() override {}
  CString HubName() override { return CString(); }
  int Connect() override { return -1; }
  int StopRecording() override { return 0; }
  void Shutdown() override {}
  void TargetLaunched(bool, unsigned) override {}
  void TargetEnded() override {}
  void MarkLaunch(int) override {}
  void CaptureReferenceAttitude() override {}
  void TrimRecording() override {}
  void MarkShotSample() override {}
  bool IsRecording() override { return false; }
  void LabelRecording(int, const CString&) override {}
  bool ExportRecording(const std::vector<RovAzovezShotRecord>&) override { return false; }
  std::unique_ptr<CRovAzovezRecording> DetachRecording() override { return nullptr; }
  bool CurrentAim(double*, double*) override { return false; }
  bool SetRealtime(bool) override { return false; }
  bool IsConnected() override { return false; }
  int SensorCount() override { return 0; }
  unsigned SensorTypes() override { return 0; }
  void JoinEndedConnection() override {}
  void SetSensorOrientation(int) override {}
};
// No online score card can be made.
inline OnlineScorecardMaker& NoOnlineScorecards() {
  class NoCards : public OnlineScorecardMaker {
   public:
    std::unique_ptr<OnlineScorecard> Make(CUserDetails*) override { return nullptr; }
  };
  static NoCards none;
  return none;
}
inline GunMotionClient& NoGunMotionClient() {
  static QuietGunMotionClient none;
  return none;
}

// ---- the do-nothing ports of a frame without windows (WindowlessFrame gives them) ----

class QuietCycleEngine : public CycleEnginePort {
 public:
  int DeviceType() override { return 1; }
  void DeleteSceneObjects() override {}
  void DeleteShotObject(int) override {}
  void DeleteMarkerObject(int) override {}
  void SimStop(int) override {}
  void ShowShooterInMainView(int, int) override {}
  void SetSimulatorShooter() override {}
  void InvalidateViews() override {}
  void SetSimulatorView() override {}
  void WalkToStand(int, int, int, int, int) override {}
  void SetCameraToStand(int, int) override {}
  int ShowTargetOfStand(int, int, int, int, unsigned) override { return 0; }
  void PrepareTrap(int, int, CShootingSession*) override {}
  double StoreFlightTime(int) override { return 0; }
  void LoadDisplayOffsets() override {}
  void ClearPendingShot() override {}
  int ShowTrapLaunchPosition(int, int, int) override { return 0; }
  std::vector<TrapAnchorError> AnchorTraps(int, int, int) override { return {}; }
  bool TrapsStartInRoom(int, int) override { return true; }
  void DeletePreviewObjects() override {}
  int DrawClayPath(int, const ClayDrawRequest&, int* id) override {
    *id = 0;
    return 0;
  }
  void ShowPreviewObject(int) override {}
  void RandomizeWind() override {}
  void SetDistanceWords(int) override {}
  int SimPlay(int, int, unsigned, int, int, double, int) override { return 0; }
  int SimLaunch() override { return 0; }
  int SimAcousticRelease(int, int) override { return 0; }
  void PointLaser(int, bool) override {}
  int CurrentHead() override { return 0; }
  int HeadForTrap(int) override { return 0; }
  void CopyShotContext() override {}
  void ShowStatusText(const CString&) override {}
  void ClearViewMessages() override {}
  void SetViewsRedraw(bool) override {}
  void ShowNoKillText(const CString&) override {}
  bool EngineClock(int*, int*) override { return false; }
  void ResetFirstShots() override {}
};

class QuietCyclePanels : public CyclePanelsPort {
 public:
  void SetStatusText(const CString&) override {}
  void ShowTargetOnForm(int) override {}
  void ShowTargetNameOnForm(const CString&) override {}
  void SetFormLamps(std::uint32_t) override {}
  void SendPanelLamp(std::uint32_t, int) override {}
  void SendPanelDelay(int) override {}
  void ShowToolsAngle(double) override {}
  void ShowTrapNames(const CString&, const CString&) override {}
  void InitialiseToolsControls() override {}
  void SetStandWindowCaption(const CString&) override {}
  void ResetStopMotionControls() override {}
  void MarkScoreCardTarget(int) override {}
  void MarkRoomStand(int) override {}
  void RefreshRoomPlans() override {}
  void RefreshStatusLine() override {}
  void ShowAnchorErrors(const std::vector<TrapAnchorError>&) override {}
  void ShowFormClock(int, int) override {}
  bool SendSpaceToFocusedEdit() override { return false; }
  void ShowTargetDistances(int, int, int) override {}
  std::intptr_t TargetListItemData(int) override { return 0; }
  void ShowMainViewPane() override {}
  void MarkScoreCardCell(int, wchar_t) override {}
  void SendPanelNotification(int, int) override {}
  void ClearStatusIcon() override {}
  void ShowScoreText(const CString&) override {}
};

class QuietCycleSystem : public CycleSystemPort {
 public:
  void SetTimer(unsigned, unsigned) override {}
  void KillTimer(unsigned) override {}
  std::uint32_t TickCount() override { return 0; }
  int Random() override { return 0; }
  void Sleep(int) override {}
  int ShowMessageBox(const CString&, const CString&, unsigned) override { return msgbox::kIdOk; }
  void ReportEngineError(int, const wchar_t*) override {}
  void PlaySoundFile(const wchar_t*, unsigned) override {}
  void PlaySoundSequence(const std::vector<CString>&, unsigned) override {}
  CString RootMessage(int, const std::vector<CString>&) override { return CString(); }
  void KeepDisplayOn() override {}
  void PostFrameMessage(unsigned, std::uintptr_t, std::intptr_t) override {}
};

class QuietReplayCommands : public ReplayCommandsPort {
 public:
  bool AskExportName(CString&) override { return false; }
  int CopyFileOver(const CString&, const CString&) override { return 5; }
  bool FileExists(const CString&) override { return false; }
  void RunReportGenerator(const CString&) override {}
  void ShowReplayMode() override {}
  void ShowReplayLayout() override {}
  void AfterReplayLayout() override {}
  void SetMainViewStatusText(const CString&) override {}
  int ShareLayout(const CString&) override { return 1; }
};

class QuietSquadWindow : public SquadWindowPort {
 public:
  void SetSquadInWindow(CActiveSquad*) override {}
  void ShowSquadScores(CActiveSquad*) override {}
  void SelectSquadShooter(CUserDetails*, int) override {}
  void ClearSquadSelection() override {}
  WindowHandle ExerciseFormWindow() override { return nullptr; }
  void ExerciseSetPlanMode(bool) override {}
  void ExerciseSetShooter(CUserDetails*, CGunDetails*) override {}
  void ExerciseSetShotNumber(int) override {}
  void ExerciseSetItemText(int, const CString&) override {}
  void ExerciseShowDistances(double, double) override {}
  void ExerciseSelectTargetItem(int) override {}
  void ExerciseFillStandCombo() override {}
  void ExerciseSelectStation(int) override {}
  void ShowSquadResults(int) override {}
  void ShowFirstViewPane() override {}
};

// No dialog runs (each answers Cancel); the engine's objects are still numbered.
class QuietTrainingWindow : public TrainingWindowPort {
 public:
  WindowHandle ExerciseFormWindow() override { return nullptr; }
  void ShowExerciseForm() override {}
  void FormSetPlanMode(bool) override {}
  void FormShowExercise(const CExercise&) override {}
  void FormFillTargetCombo() override {}
  void FormSetShooter(CUserDetails*, CGunDetails*) override {}
  void FormSetItemText(int, const CString&) override {}
  void FormShowDistances(double, double) override {}
  void FormShowRound(int) override {}
  void FormClearRound() override {}
  void FormGreyLamp() override {}
  void SetMainViewCaption(const CString&, const CString&) override {}
  void ShowShooterOnViews(int, int) override {}
  ExerciseStandView* StandView(int) override { return nullptr; }
  int FreeTrap(int) override { return 0; }
  int DefineTrap(const TrapDefinition&) override { return 0; }
  void PrepareExerciseTrap(int, int, ExerciseServices*) override {}
  void ScoreCardShowPlan(const ScoreCardTraining&, const ScoreCardExercise&) override {}
  void ScoreCardHighlight(const ScoreCardTraining&) override {}
  EngineIdSource& EngineObjects() override { return m_objects; }
  int RunTrainingDialog(MultiShooterTraining&) override { return 2; }
  void RunTrainingPlans() override {}
  void RunCreditsDialog(const std::vector<CUserDetails*>&) override {}
  int ShowTrainingComplete(MultiShooterTraining&) override { return 2; }

 private:
  class Counter final : public EngineIdSource {
   public:
    std::int32_t NewId() override { return ++m_last; }

   private:
    std::int32_t m_last = 0;
  } m_objects;
};

class QuietShotViews : public ShotViewPort {
 public:
  int RegisterHit(int) override { return 0; }
  void ShowMainViewMessage(const CString&) override {}
  void ShowResultOverlays() override {}
  void ShowMainPaneAlone() override {}
  void ShowPanesSideBySide() override {}
  void SetMainView() override {}
  Shown ProcessShot(int, int, unsigned) override { return Shown{}; }
  bool ShotSlot(int, ShotFields*) override { return false; }
  void ShowShotTitle(int, unsigned) override {}
  void LookAtShot(int, const double*) override {}
  void ShowResultText(int, int, int, unsigned) override {}
  void RepaintView(int) override {}
  bool ViewShotInfo(int, ShotInfo*) override { return false; }
  void LoadShotSound(const CString&) override {}
  void ShowStatusIcon(int) override {}
};

// Nothing freezes or draws.
class QuietStopMotion : public StopMotionPort {
 public:
  int FreezeTarget(int, int, int, int, unsigned, ClayPositionRecordEx* clay) override {
    if (clay) *clay = ClayPositionRecordEx{};
    return -1;
  }
  double LastFlightTime() override { return 0; }
  int DrawPatternAt(int, int, const ClayPositionRecordEx&, bool, bool) override { return 0; }
  void LookAtClay(const ClayPositionRecordEx&) override {}
  int ShowClayResult(int, bool, int, const ClayPositionRecordEx&, const CString&, const CString&, const CString&,
                     unsigned) override {
    return 0;
  }
  void PointLaserAtClay(int, int, const ClayPositionRecordEx&) override {}
  bool ShowRawShot(int, int, int, int, unsigned) override { return false; }
};

// Panes that show nothing and know no projector view; tests derive from it and override what
// they record.
class QuietTargetPanes : public TargetPanesPort {
 public:
  void FillTargetList() override {}
  void ShowFlightPath(int) override {}
  void SetSectionTitle(int, const CString&) override {}
  bool HasProjectorView() override { return false; }
  void SetProjectorPane(bool) override {}
  void ShowProjectorTrace(ProjectorRecording*, int, int) override {}
  void RefreshFrameLayout() override {}
  void PrepareReplayTrap(const CReplayShot&) override {}
  void InvalidateStandView() override {}
  void FillShotSlot(int, const SimShotSlot&) override {}
  void ShowReplayOnForm(const CReplayShot&, int, int) override {}
};

// Every dialog cancelled: the frame shows its own warning box instead of the competition's text.
class CancelledShootDialogs : public ShootDialogs {
 public:
  CompetitionChoice RunOpenCompetition() override { return {}; }
  bool ShowCompetitionText(CCompetition&, const CString&) override { return false; }
  CSquad* RunSelectSquad() override { return nullptr; }
  SquadLogin RunSquadLogin(CActiveSquad&, bool, const CString&, CSquad*) override { return {}; }
};

// The frame without windows: what only the window build does (the engine's sounds and clays, the
// unit's serial, the score upload, the statistics and anchor points dialogs) does nothing here, and
// the ports a test does not give are the quiet ones above (a test replaces what it drives).
struct WindowlessFrame : FrameCore {
  WindowlessFrame(CAppData& app, FrameWindowPort& window, FrameViewsPort& views, LayoutChooserPort& chooser,
                  SleepPort& sleep, SessionWindowPort& sessionPort, ShootAccessPort& accessPort,
                  GunMotionClient& gunMotionClient = NoGunMotionClient(),
                  OnlineScorecardMaker& scorecards = NoOnlineScorecards())
      : FrameCore(app, window, views, chooser, sleep, sessionPort, accessPort, gunMotionClient, scorecards) {
    Replay().SetCommandsPort(m_replayCommands);
    squadWindow = &m_squadWindow;
    trainingWindow = &m_trainingWindow;
    shotViews = &m_shotViews;
    StopMotionPart().SetPort(m_stopMotion);
    targetPanes = &m_targetPanes;
    shootDialogs = &m_shootDialogs;
    SetCyclePorts(nullptr, nullptr, nullptr);
  }
  // A null port: the quiet one.
  void SetCyclePorts(CycleEnginePort* engine, CyclePanelsPort* panels, CycleSystemPort* system) {
    FrameCore::SetCyclePorts(engine != nullptr ? engine : &m_cycleEngine, panels != nullptr ? panels : &m_cyclePanels,
                             system != nullptr ? system : &m_cycleSystem);
  }
  void PlaySoundSequence(const CSoundCueList&, unsigned) override {}
  void PlaySoundFile(const wchar_t*, unsigned) override {}
  int GetClayPosition(int, double, double*) override { return -1; }
  std::uint32_t GetUnitSerialNumber() override { return 0; }
  void PostScoreUpload(const CJsonRoot&) override {}
  void ShowStatistics(const StatisticsRequest&) override {}
  int RunAnchorPointsDialog() override { return 0; }

 private:
  QuietCycleEngine m_cycleEngine;
  QuietCyclePanels m_cyclePanels;
  QuietCycleSystem m_cycleSystem;
  QuietReplayCommands m_replayCommands;
  QuietSquadWindow m_squadWindow;
  QuietTrainingWindow m_trainingWindow;
  QuietShotViews m_shotViews;
  QuietStopMotion m_stopMotion;
  QuietTargetPanes m_targetPanes;
  CancelledShootDialogs m_shootDialogs;
};

// A session that answers ConfirmChange as told and counts its score uploads.
struct RefusingSession : CShootingSession {
  bool answer = false;
  int uploads = 0;
  bool ConfirmChange() override { return answer; }
  void UploadScore() override { ++uploads; }
};

// A recording's creation time: always the same.
struct FixedRecordingClock : RecordingClock {
  RecordingTime LocalNow() override { return RecordingTime{2026, 3, 1, 2, 10, 30, 0, 0}; }
};

// The gun-motion client: every call recorded; exists once created (or when the test says so).
struct FakeGunMotion : GunMotionClient {
  std::vector<std::string> calls;
  bool exists = false;
  bool recording = false;
  bool connected = false;
  int sensors = 0;
  unsigned types = 0;
  int stored = 0;
  bool aim = false;
  double aimH = 0, aimV = 0;
  std::vector<RovAzovezShotRecord> exported;
  bool Exists() override { return exists; }
  void Create(const CString& hubName) override {
    calls.push_back("create " + hubName.ToUtf8());
    exists = true;
  }
  int hubStart = 0;  // what starting the hub program answers
  int StartHub() override {
    calls.push_back("startHub");
    return hubStart;
  }
  void SetHubAddress() override { calls.push_back("address"); }
  CString HubName() override { return L"hub"; }
  int Connect() override {
    calls.push_back("connect");
    return 0;
  }
  int StopRecording() override {
    calls.push_back("stop");
    recording = false;
    return stored;
  }
  void Shutdown() override {
    calls.push_back("shutdown");
    exists = false;
  }
  void TargetLaunched(bool suppress, unsigned flags) override {
    calls.push_back(std::string(suppress ? "launched suppress " : "launched ") + std::to_string(flags));
    recording = true;
  }
  void TargetEnded() override { calls.push_back("ended"); }
  void MarkLaunch(int seconds) override { calls.push_back("markLaunch " + std::to_string(seconds)); }
  void CaptureReferenceAttitude() override { calls.push_back("reference"); }
  void TrimRecording() override { calls.push_back("trim"); }
  void MarkShotSample() override { calls.push_back("shotSample"); }
  bool IsRecording() override { return recording; }
  void LabelRecording(int target, const CString& name) override {
    calls.push_back("label " + std::to_string(target) + " " + name.ToUtf8());
  }
  bool ExportRecording(const std::vector<RovAzovezShotRecord>& shots) override {
    calls.push_back("export " + std::to_string(shots.size()));
    exported = shots;
    return true;
  }
  std::unique_ptr<CRovAzovezRecording> detached;  // handed over once
  std::unique_ptr<CRovAzovezRecording> DetachRecording() override {
    calls.push_back("detach");
    return std::move(detached);
  }
  bool CurrentAim(double* h, double* v) override {
    *h = aimH;
    *v = aimV;
    return aim;
  }
  bool SetRealtime(bool on) override {
    calls.push_back(on ? "realtime 1" : "realtime 0");
    return connected;
  }
  bool IsConnected() override { return connected; }
  int SensorCount() override { return sensors; }
  unsigned SensorTypes() override { return types; }
  void JoinEndedConnection() override { calls.push_back("join"); }
  void SetSensorOrientation(int orientation) override { calls.push_back("orientation " + std::to_string(orientation)); }
  bool Called(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }
};

// The frame's panes, views and status bar, each call recorded.
struct FakePanes : FramePanesPort {
  std::vector<std::string> calls;
  bool formWindow = true;
  bool rifle = false;
  FrameNotice notice;
  bool FormPaneHoldsWindow() override { return formWindow; }
  void SendNotice(const FrameNotice& n) override {
    notice = n;
    calls.push_back("notice");
  }
  void SetFormPaneHeight(int height) override { calls.push_back("form " + std::to_string(height)); }
  void SetPaneText(int pane, const CString& text) override {
    calls.push_back("pane " + std::to_string(pane) + " " + text.ToUtf8());
  }
  void SetPaneMessage(int pane, unsigned message) override {
    calls.push_back("pane " + std::to_string(pane) + " #" + std::to_string(message));
  }
  void SetViewFonts(int height) override { calls.push_back("fonts " + std::to_string(height)); }
  void DeleteSceneObjects(int id) override { calls.push_back("delete " + std::to_string(id)); }
  void ShowScene(int scene) override { calls.push_back("scene " + std::to_string(scene)); }
  void RepaintSideViews() override { calls.push_back("repaint"); }
  void CameraToStand(int stand, int target) override {
    calls.push_back("camera " + std::to_string(stand) + " " + std::to_string(target));
  }
  void PlaceShooter(int stand, int target, double eye) override {
    calls.push_back("shooter " + std::to_string(stand) + " " + std::to_string(target) + " " + std::to_string(eye));
  }
  void StopSimulator() override { calls.push_back("simstop"); }
  bool RifleSimulationExists() override { return rifle; }
  void RepaintRifleTargetPlate() override { calls.push_back("plate"); }
  void ClearProjectorBlankScreen() override { calls.push_back("unblank"); }
};

// The session window of a frame without windows (tests of other parts): nothing is shown.
struct QuietSessionWindow : SessionWindowPort {
  bool IsSimulatorReady(bool) override { return false; }
  void RelayoutWithSidePanel() override {}
  void ShowMainFormPanel() override {}
  void ShowSessionPanel(WindowHandle) override {}
  void OpenTargetPractice(bool) override {}  // the practice's windows are not part of these tests
  void HideExerciseForm() override {}
  void SetStartButtonText(int) override {}
  void SetExerciseButtonText(int) override {}
  void SetPaneText(int, int) override {}
  void SetMainViewStatus(int) override {}
  void ClearViewStatusTexts() override {}
  void SelectTargetListEntry(int) override {}
  void ShowLayoutOnForm() override {}
  void SetProgressLamps(unsigned) override {}
  void ShowMainViewOnly() override {}
  void ShowBothViews() override {}
  void RefreshViewLayout() override {}
  void ArrangeViews() override {}
  void SetCameraToStand() override {}
  void ResetMainView() override {}
  void SetFrontView() override {}
  void ResetTitle() override {}
  void SimStop(int) override {}
  void ReloadShotSound(bool) override {}
  void ShowRoomLayoutHint(bool) override {}
  void EnableAngleControls(bool) override {}
  void EnableCommands(const std::vector<unsigned>&, bool) override {}
  void StartTimer(int, int) override {}
  void KillTimer(int) override {}
  void ShowPanelNotice(int, int) override {}
  void SetSectionState(int, int) override {}
  // The side panel's sections, the one thing kept.
  std::vector<std::string> sections;
  void SetSectionButtons(int section, unsigned buttons) override {
    sections.push_back("buttons " + std::to_string(section) + " " + std::to_string(buttons));
  }
  void ExpandSection(int section) override { sections.push_back("expand " + std::to_string(section)); }
  int ExpandedSection() override { return -1; }
  bool IsSidePanelHidden() override { return false; }
  bool HasConfigurationSection() override { return false; }
  void SetSidePanelSplit(int) override {}
  void ClearSquadWindow() override {}
  bool HasScoreCard() override { return false; }
  void ScoreCardShowTarget(int) override {}
  void ScoreCardShowLayout(const CTargetRound*) override {}
  void ClearShotGroupText() override {}
  bool ProjectorWindowExists() override { return false; }
  void ShowRestoredLayout() override {}
  void ShowWarningBox(const CString&) override {}
  void ShowInformationBox(const CString&) override {}
  void AimHeadLaser(int, double) override {}
  void ArmShotDetection(int head, int mode) override { detections.push_back({head, mode}); }
  std::vector<std::pair<int, int>> detections;  // (head, on) as armed
  bool IsGunMotionConnected() override { return false; }
  WindowHandle FrameWindow() override { return nullptr; }
  WindowHandle MainFormWindow() override { return nullptr; }
  WindowHandle SidePanelContainer() override { return nullptr; }
  void ShowTargetDistances(double, double) override {}
  int GetTargetListSelection() override { return -1; }
  std::intptr_t GetTargetListItemData(int) override { return 0; }
  void FillTargetList() override {}  // no target list: the frame has no windows
  // The score card's marks a test gives (none: no card), and the group size last asked.
  CString scoreMarks;
  int scoreGroupSize = -1;
  bool GetScoreString(int groupSize, CString& marks) override {
    scoreGroupSize = groupSize;
    if (scoreMarks.IsEmpty()) return false;
    marks = scoreMarks;
    return true;
  }
  void SendPanelNotification(WindowHandle, int, int) override {}
  void SetTitle(const CString&) override {}
};
