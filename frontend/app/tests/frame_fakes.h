// Fakes of the frame's ports that several test programs share: each test derives from them and
// overrides only what it records. The do-nothing ports of a frame without windows live here too,
// not in the program, so a port the window build forgets fails to compile there.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/course_walk_port.h"
#include "app/current_objects.h"
#include "app/frame_arcade.h"
#include "app/frame_core.h"
#include "app/layout_loading.h"
#include "app/frame_session_squad.h"
#include "app/frame_training.h"
#include "app/frame_window_ops.h"
#include "app/target_panes.h"
#include "data/engine_id_source.h"
#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/gun_details.h"
#include "data/multi_shooter_training.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "sessions/shooting_session.h"
#include "sessions/squad.h"

// Views on an open unit that accept every world and do nothing else.
struct QuietViews : FrameViewsPort {
  // Opening answers 0 and IsSimulatorOpen answers true, with no state between them: the unit looks
  // open before OpenSimulator is called and still looks open after StopSimulatorAndClose. A test
  // of a closed unit has to override IsSimulatorOpen itself.
  int OpenSimulator(int) override { return 0; }
  bool IsSimulatorOpen() override { return true; }
  void GetSetup() override {}
  // Answers 1, unlike the neighbouring calls that answer 0, and writes no image.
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
  // The float buffer is not written, so after the false answer it still holds whatever the caller
  // put there.
  bool EvaluateLastShot(View, unsigned, float*) override { return false; }
  void Look(View, const float*) override {}
  void ClearDisplayObjects() override {}
  void StartAimView() override {}
  void ParkLasers() override {}
  void StopSimulatorAndClose(int) override {}
  // Without a main view nothing lies on a surface (13), no trap is prepared and no clay flies
  // further (4).
  std::uint16_t Project(int, ProjectRecord&) override { return 13; }
  // Both outputs are references and the method returns nothing, so they must be set here: without
  // the two assignments the caller would go on with whatever its variables held.
  void DisplayOffsets(float& horizontal, float& wall) override {
    horizontal = 0;
    wall = 0;
  }
  float FlightTime(int) override { return 0; }
  // The record stays as the caller passed it; the returned 4 is the one sign that there is no
  // position to read.
  std::uint16_t ClayPositionEx(int, ClayPositionRecordEx&) override { return 4; }
};

// The gun-motion client of a frame built without the hub: never created, so every call finds none
// and nothing is recorded.
class QuietGunMotionClient final : public GunMotionClient {
 public:
  // Stays false even after Create, which keeps nothing. A test that needs a client which comes
  // into being takes FakeGunMotion below, where Create turns this answer to true.
  bool Exists() override { return false; }
  void Create(const CString&) override {}
  // Starting the hub and Connect both answer -1 here, where FakeGunMotion answers 0 to both unless
  // a test changes its hubStart.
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
  // Hands over an empty pointer, so the caller must test it before use.
  std::unique_ptr<CRovAzovezRecording> DetachRecording() override { return nullptr; }
  // Neither double is written when this answers false. FakeGunMotion differs: it writes both
  // values whatever it answers.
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
  // A local class: it can be reached through the interface alone, so no test can derive from it. A
  // test with score cards of its own passes its maker in WindowlessPorts::scorecards.
  class NoCards : public OnlineScorecardMaker {
   public:
    std::unique_ptr<OnlineScorecard> Make(CUserDetails*) override { return nullptr; }
  };
  // Built on the first call and kept until the program ends, so the returned reference can be held
  // by a frame of any lifetime. The class has no members, so sharing one object carries no state
  // from one test to the next.
  static NoCards none;
  return none;
}
// One shared client, for code that needs a GunMotionClient reference but has no object to bind it
// to. QuietFramePorts below does not use it: it holds a QuietGunMotionClient member of its own.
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
  // An empty list means no anchor error, and TrapsStartInRoom below agrees by answering true for
  // any arguments. A test that reports errors here should decide whether that answer must change
  // with them.
  std::vector<TrapAnchorError> AnchorTraps(int, int, int) override { return {}; }
  bool TrapsStartInRoom(int, int) override { return true; }
  void DeletePreviewObjects() override {}
  // The id is written without a test for null, so the caller must pass a valid pointer. It gets 0
  // for the id and 0 as the answer, and the request is not looked at.
  int DrawClayPath(int, const ClayDrawRequest&, int* id) override {
    *id = 0;
    return 0;
  }
  void ShowPreviewObject(int) override {}
  void RandomizeWind() override {}
  void SetDistanceWords(int) override {}
  // Answers 0 like SimLaunch and SimAcousticRelease, but nothing is started: no clock runs and no
  // target comes of it. The test has to bring about whatever should follow the launch.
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
  // Answers false and leaves both integers unwritten, so the caller may not read them without
  // checking the answer.
  bool EngineClock(int*, int*) override { return false; }
  void ResetFirstShots() override {}
};

// The setters drop what they are given. Two calls have to answer: SendSpaceToFocusedEdit says no
// edit took the key, so the caller goes on to treat the space itself, and TargetListItemData gives
// 0 for any index.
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

// Time stands still here: TickCount stays 0, Sleep returns at once and SetTimer starts nothing.
// Code that loops until the tick count moves on would not end with this port, so a test of such
// code overrides TickCount, and it delivers timer events to the frame itself.
class QuietCycleSystem : public CycleSystemPort {
 public:
  void SetTimer(unsigned, unsigned) override {}
  void KillTimer(unsigned) override {}
  std::uint32_t TickCount() override { return 0; }
  // The same number on each draw, so a choice made from it is repeatable. Code that draws again
  // until the number differs needs a test's own override.
  int Random() override { return 0; }
  void Sleep(int) override {}
  // Answers OK at once and shows nothing. A test that must see the text, or answer otherwise,
  // overrides this.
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
  // Answers false with the name left as it was, so an export that depends on this answer ends
  // here.
  bool AskExportName(CString&) override { return false; }
  // Copies nothing and answers 5, not 0. FileExists below says false for any path, so a file the
  // test did put on disk is not seen through this port either.
  int CopyFileOver(const CString&, const CString&) override { return 5; }
  bool FileExists(const CString&) override { return false; }
  void RunReportGenerator(const CString&) override {}
  void ShowReplayMode() override {}
  void ShowReplayLayout() override {}
  void AfterReplayLayout() override {}
  void SetMainViewStatusText(const CString&) override {}
  int ShareLayout(const CString&) override { return 1; }
};

// Keeps none of the squad, user and gun pointers it is given, so a test may delete those objects
// without this port holding on to them. The one answer it gives is a null form window.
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
  void ShowShooterAtStand(int) override {}
  // Null for any number, so the caller must be ready for an exercise without a stand view.
  ExerciseStandView* StandView(int) override { return nullptr; }
  int FreeTrap(int) override { return 0; }
  int DefineTrap(const TrapDefinition&) override { return 0; }
  void PrepareExerciseTrap(int, int, ExerciseServices*) override {}
  void ScoreCardShowPlan(const ScoreCardTraining&, const ScoreCardExercise&) override {}
  void ScoreCardHighlight(const ScoreCardTraining&) override {}
  // Gives a reference to the member below, so the source lives as long as this window object and
  // each call gives the same counter.
  EngineIdSource& EngineObjects() override { return m_objects; }
  // 2 is the Cancel answer, and the training is left as it came. OneShooterTrainingWindow below
  // overrides this to fill the training and answer 1 for OK.
  int RunTrainingDialog(MultiShooterTraining&) override { return 2; }
  void RunTrainingPlans() override {}
  void RunCreditsDialog(const std::vector<CUserDetails*>&) override {}
  int ShowTrainingComplete(MultiShooterTraining&) override { return 2; }
  int RunTrapExercises(EngineIdSource&, const CString&) override { return 2; }

 private:
  // Class and member are declared in one statement: m_objects after the closing brace is the one
  // Counter of this window. Two windows count separately, so the same ids come up in both.
  class Counter final : public EngineIdSource {
   public:
    // Counts up before it returns: the first id is 1, then 2, then 3. The starting value 0 is thus
    // not handed out as an id.
    std::int32_t NewId() override { return ++m_last; }

   private:
    std::int32_t m_last = 0;
  } m_objects;
};

// Calls that return a result give a default one, and calls that fill a record through a pointer
// (ShotSlot and ViewShotInfo) answer false and leave it unwritten. A test that overrides those two
// must write the record before it answers true.
class QuietShotViews : public ShotViewPort {
 public:
  int RegisterHit(int) override { return 0; }
  void ShowMainViewMessage(const CString&) override {}
  void ShowResultOverlays() override {}
  void ShowMainPaneAlone() override {}
  void ShowPanesSideBySide() override {}
  void SetMainView() override {}
  // Shown{} is value-initialised, so the fields are defined and a caller may read them without
  // having shown anything.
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
    // The record is optional. When one is given it is reset before the -1 is returned, so a caller
    // that reads it anyway finds default values and not the clay of an earlier call.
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
  bool SecondBarrelChosen() override { return false; }  // no tools panel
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
  // A default CompetitionChoice, made without any dialog; the same holds for the default
  // SquadLogin of RunSquadLogin below, which SquadLoginDialogs replaces with a filled one.
  CompetitionChoice RunOpenCompetition() override { return {}; }
  bool ShowCompetitionText(CCompetition&, const CString&) override { return false; }
  CSquad* RunSelectSquad() override { return nullptr; }
  SquadLogin RunSquadLogin(CActiveSquad&, bool, const CString&, CSquad*) override { return {}; }
};

// The squad command's dialogs: the squad chosen in the list (null: Cancel) logs in to shoot the
// layout chosen in the login, in its first squad order.
class SquadLoginDialogs : public CancelledShootDialogs {
 public:
  // Borrowed: the dialogs do not delete it, so the squad must outlive the command that asks for
  // it. SquadCommand below points this at its own squad member.
  CSquad* chosen = nullptr;
  // Read when the login is asked for, not when the dialogs are handed to the frame. That lets
  // SquadCommand::Shoot set it from the frame's current layout after the frame has been built.
  CString layoutPath;
  CSquad* RunSelectSquad() override { return chosen; }
  // The four arguments are ignored, so the login succeeds for whichever squad is passed. Only ok
  // and layoutPath are set; the other fields keep the defaults of SquadLogin.
  SquadLogin RunSquadLogin(CActiveSquad&, bool, const CString&, CSquad*) override {
    SquadLogin login;
    login.ok = true;
    login.layoutPath = layoutPath;
    return login;
  }
};

// ---- the rest of the ports of a frame without windows: nothing is shown, every question answers
// no, every dialog is cancelled ----

// A sound unit of the current firmware, the only instance.
class QuietDeviceCheck : public DeviceCheckPort {
 public:
  unsigned ReadUnitStatus() override { return 0; }
  // Read together with the 31 below: the pair is what makes the unit count as current. A test of
  // other firmware overrides one word or both, and then RunUpgradeFirmware too if the upgrade
  // should be accepted.
  int FirstVersionWord() override { return 40; }
  int SecondVersionWord() override { return 31; }
  bool FindOtherInstance() override { return false; }
  void ShowErrorMessage(unsigned) override {}
  void ReportEngineError(int, const wchar_t*) override {}
  // 2 is the Cancel answer, as in the training dialogs above.
  int RunUpgradeFirmware(int) override { return 2; }
  int ConfirmSimulatorWarning() override { return 0; }
};

class QuietAfterShow : public AfterShowPort {
 public:
  void ShowStandWindow(bool) override {}
  bool ProjectorWindowExists() override { return false; }
  void SaveSidePanelState() override {}
  void SetModeButtons(int, bool) override {}
  void ActivateFrame() override {}
  // Cancelled with 2; the bool reference keeps the value the caller gave it.
  int RunProjectorFirstTime(bool&) override { return 2; }
};

class QuietCommandLine : public CommandLinePort {
 public:
  // An empty line, so there is no argument to act on. A test of start arguments overrides this
  // together with the call its argument should lead to.
  CString ProgramCommandLine() override { return CString(); }
  void ShowWarning(const wchar_t*) override {}
  void OpenExercisePlan(const CString&) override {}
  // Says kNotImported and does not write through the CString pointer, so the caller has no path to
  // read. ImportChosenWorld below does the same.
  WorldImport ImportWorld(const CString&, CString*) override { return WorldImport::kNotImported; }
  // The metrics are not filled in; false tells the caller to leave them alone.
  bool AskRoomMetrics(RoomMetrics*) override { return false; }
  void ShowWelcome() override {}
  void BringToFront() override {}
  bool LoadLayoutFile(const CString&, int) override { return false; }
  WorldImport ImportChosenWorld(CString*) override { return WorldImport::kNotImported; }
};

class QuietExposure : public ExposurePort {
 public:
  Result RunExposure() override { return {}; }
};

class QuietFramePanes : public FramePanesPort {
 public:
  // Answers false, whereas FakePanes below starts with true. A test that moves from one to the
  // other therefore changes this answer as well as gaining the record of calls.
  bool FormPaneHoldsWindow() override { return false; }
  void SendNotice(const FrameNotice&) override {}
  void SetFormPaneHeight(int) override {}
  void SetPaneText(int, const CString&) override {}
  void SetPaneMessage(int, unsigned) override {}
  void SetViewFonts(int) override {}
  void DeleteSceneObjects(int) override {}
  void ShowScene(int) override {}
  void RepaintSideViews() override {}
  void CameraToStand(int, int) override {}
  void PlaceShooter(int, int, double) override {}
  void StopSimulator() override {}
  // Agrees with QuietRifleWindow::Simulation, which gives null. The two ports do not know of each
  // other: a test that supplies a simulation through SimulationRifleWindow must also make this
  // answer true, for example with FakePanes::rifle, if the code it runs asks both.
  bool RifleSimulationExists() override { return false; }
  void RepaintRifleTargetPlate() override {}
  void ClearProjectorBlankScreen() override {}
};

class QuietFrameArcade : public FrameArcadePort {
 public:
  // Makes nothing, and ArcadeGameMade below answers null to match, so a frame that asks for a game
  // and then looks for it sees the same thing. A test that overrides one needs to override the
  // other.
  CArcadeGame* MakeArcadeGame(bool) override { return nullptr; }
  CArcadeGame* ArcadeGameMade() override { return nullptr; }
  ArcadeTimerHook* GameTimers() override { return nullptr; }
  void UnblankArcadeView() override {}
  void StopUnitQuietly(int) override {}
};

class QuietGunMotionView : public GunMotionViewPort {
 public:
  void ShowConnectionState(int, int) override {}
  // Lists nothing: the recording stays the frame's, as with no view at all.
  std::unique_ptr<CRovAzovezRecording> SetRecording(std::unique_ptr<CRovAzovezRecording> recording) override {
    // Ownership comes in with the argument and goes back with the result. Returning a by-value
    // unique_ptr moves it; if it were dropped here, the recording would be deleted at the end of
    // the call.
    return recording;
  }
  void ClearRecordings() override {}
  void LayoutOrientationButtons() override {}
};

class QuietShotSound : public ShotSoundPort {
 public:
  void PlayShotSound(int) override {}
};

// Where a shot is asked for, the answer is 0 and the ShotRecord reference stays as the caller
// filled it. The bool questions answer false with their outputs unwritten, so the caller has to
// fall back on values of its own.
class QuietShotTest : public ShotTestPort {
 public:
  int StopUnit(int) override { return 0; }
  void SendSimValues() override {}
  int PlayWithShotRequest(int, int, const ShotRecord&) override { return 0; }
  int Shot(int, ShotRecord&) override { return 0; }
  int PerfectShot(int, ShotRecord&) override { return 0; }
  void SetMainView() override {}
  void DrawShotObjects(const ShotRecord&) override {}
  void ShowResult(int, const ShotRecord&, int, unsigned) override {}
  void RepaintMainView() override {}
  void ShowMainViewText(const CString&) override {}
  CString FormatDistance(double) override { return CString(); }
  int SidePaneWidth() override { return 0; }
  void SetSidePaneWidth(int) override {}
  void ShowMainFormInSidePanel() override {}
  void ShowStandWindow() override {}
  bool GunMotionAim(double*, double*) override { return false; }
  bool ProjectorFlightTime(int*) override { return false; }
};

class QuietProjectorWindow : public ProjectorWindowPort {
 public:
  // IsVisible below is also false, as befits a window that does not exist. A test that overrides
  // this to true still gets 0 from FramesPerSecond and FlightTimeMs until it overrides those as
  // well, which matters to code that calculates with them.
  bool Exists() override { return false; }
  bool IsVisible() override { return false; }
  void Show(bool, bool) override {}
  void LaunchTarget(int, int, int, double, int, int) override {}
  void BeginSession() override {}
  void RecordTargetTime() override {}
  int HitTarget(int, int, const ShotRecord&) override { return 0; }
  void StartTarget() override {}
  void MarkShotTime() override {}
  int FramesPerSecond() override { return 0; }
  int FlightTimeMs() override { return 0; }
  void ShowIdleScreen() override {}
  void PlaceAgain() override {}
  void ShowCurrentTargets() override {}
  void SetProjectorBackground() override {}
  void SetOverlayMode(int) override {}
  void ShowTrace(ProjectorRecording*, int, int) override {}
};

class QuietProjectorLaunch : public ProjectorLaunchPort {
 public:
  void PrepareGameTargets(bool) override {}
  void ClearGameTargets() override {}
  void ComputeShotSpread() override {}
  void ResetForLayout() override {}
  void ResetForLaunch(bool) override {}
  void PrepareFlight(int, const ProjectorLaunch&, CGameTarget*) override {}
  void SetScoreCounts(int, bool) override {}
  void LoadTrapImages() override {}
  void SetDisplayModes(unsigned, unsigned) override {}
  void SetScoreSource(ProjectorScoreSource*, const wchar_t*) override {}
  void SetPracticeTarget(CGameTarget*) override {}
  void MarkTargetHit(int, CGameTarget*) override {}
  void RedrawUnblanked() override {}
  void SetWind(bool, double, int) override {}
  // Leaves both references as the caller set them, unlike QuietViews::DisplayOffsets, which writes
  // zeros. A caller that starts its variables at 0 therefore sees no wind.
  void CurrentWind(double&, double&) override {}
  // Answers 0 and leaves the record untouched; PerfectShot below does the same with its two
  // outputs. A test that wants a result has to fill them in an override.
  std::uint16_t FallingBird(int, const ShotRecord&, FallingBirdRecord&) override { return 0; }
  std::uint16_t SimHitTarget(int) override { return 0; }
  std::uint16_t PerfectShot(int, ShotRecord&, PerfectShotPoint&) override { return 0; }
};

class QuietProjectorCycle : public ProjectorCyclePort {
 public:
  // No window view and no pane view: both questions answer false, and AttachPaneView does not
  // change that, since nothing here is remembered.
  bool HasWindowView() override { return false; }
  bool HasPaneView() override { return false; }
  void PresentOnWindow(bool) override {}
  void SetOverlayFlag(bool) override {}
  void SetSessionState(int) override {}
  void ResetViews() override {}
  void AttachPaneView() override {}
  void MarkPaneClay(int, const double*) override {}
  void UnblankWindow() override {}
  void ClearWindowForStopMotion() override {}
  void SetTextFlags(bool) override {}
  void DrawStartMarks(bool, bool) override {}
  void SetStatusIndicator(bool, int, int) override {}
  void ClearWindowMessage() override {}
  void ResetForSession() override {}
  void DetachSession(bool) override {}
  void SetCaption(const CString&) override {}
  void ClearTextAndRedraw(unsigned) override {}
  void SetStopMotionShotAim(bool, bool) override {}
  void ClearClayMarks() override {}
  void MarkClay(int, int, const double*) override {}
  void ShowGroupMessage(const CString&, int) override {}
  void ResetForReplay() override {}
  void RedrawViews() override {}
  void LockWindow(bool) override {}
};

// No countdown shown.
class QuietCountdown : public CountdownIndicator {
 public:
  void SetStatusIndicator(int, int) override {}
};

// Each rule looks alike: no flight, an empty name, and 0 for start value, shot count and hit
// radius. The GameRule pointer is not followed in any method, so a null or made-up rule will do
// for a test that stays with this port.
class QuietGameTarget : public GameTargetPort {
 public:
  int LoadFlight(GameRule*) override { return 0; }
  int NextSequenceCode(GameRule*, int) override { return 0; }
  bool HasFlight(GameRule*) override { return false; }
  CString Name(GameRule*) override { return CString(); }
  int StartValue(GameRule*) override { return 0; }
  int ShotCount(GameRule*) override { return 0; }
  void FollowTrapA(GameRule*, double) override {}
  void ShowHighlightImages(GameRule*) override {}
  void ShowNormalImages(GameRule*) override {}
  int TestShot(GameRule*, const ShotRecord&, int) override { return 0; }
  double HitRadius(GameRule*, int) override { return 0; }
};

class QuietSoundMeter : public SoundMeterPort {
 public:
  void Arm(int, int) override {}
  // Stays false after Arm and Start, because neither keeps anything.
  bool IsMade() override { return false; }
  void Start(const CString&, int) override {}
  void StopCapture() override {}
};

class QuietFrameSettings : public FrameSettingsPort {
 public:
  void SetViewsCamera(Camera) override {}
  void ShowMainViewAlone() override {}
  void ShowMainViewFlightPath(int) override {}
  void SetMainViewStatusMessage(int) override {}
  void FlyAlongTrap(int, int, double) override {}
  void ShowClayPositions(int, int, int) override {}
  int CaptionPosition() override { return 0; }
  bool MainViewHasMessage() override { return false; }
  void ClearMainViewMessage() override {}
  void SetCaption(bool) override {}
  // The answer does not follow ShowStandWindow: after ShowStandWindow(true) the window still
  // counts as hidden. A command that toggles by asking first would thus ask to show it each time.
  // The same holds for IsStatusBarVisible and ShowStatusBar below, so a test of toggling keeps the
  // state in its own override.
  bool IsStandWindowVisible() override { return false; }
  void ShowStandWindow(bool) override {}
  bool IsStatusBarVisible() override { return false; }
  void ShowStatusBar(bool) override {}
  void ShowFormPane(FormPaneContent, int) override {}
  void HideFormPane() override {}
  void LayoutFrame() override {}
  void ToggleViewMessageTexts() override {}
  bool SwapDesignerPanes(bool) override { return false; }
  void ShowNoSimulatorIcon(bool) override {}
  void EnableCommand(unsigned, bool) override {}
  bool IsTargetViewVisible() override { return false; }
  bool BackspaceInFocusedEdit() override { return false; }
  void ToggleProjectorViewOption() override {}
  void SetProjectorTargetsBox(bool) override {}
  // The Run calls of this port that return an answer struct give a default one, with the values
  // passed in not copied into it. A test that accepts a dialog must fill the whole answer itself.
  RemoteDisplayAnswer RunRemoteDisplay(int, unsigned) override { return {}; }
  SkeetOptionsAnswer RunSkeetOptions(double) override { return {}; }
  void WriteSettings() override {}
  ProjectorOptionsAnswer RunProjectorOptions(int, unsigned) override { return {}; }
  void ProjectorOptionsClosed() override {}
  int RunProjectionProperties() override { return 0; }
  void RunLaserAnchor() override {}
  void ResetProjectorForOptions() override {}
  void MakeArcadeGame() override {}
  void RestartArcadeGame() override {}
  bool IsWalking() override { return false; }
  void EndWalk() override {}
  int StartWalk(int) override { return -1; }  // no walk to start
  void SetMenuItemText(unsigned, int) override {}
  void RefreshTargetTools() override {}
  void RefreshCoaching() override {}
  void PrepareProjectorLaunch(int, int, int, bool) override {}
  void LaunchOnProjector(int, int, int) override {}
  // None of the four pointers is followed, so null is accepted for either trap and either launch.
  int LaunchTrapPair(const TrapDefinition*, const LaunchRecord*, const TrapDefinition*, const LaunchRecord*) override {
    return 0;
  }
};

// A second port that deals with walking, beside QuietFrameSettings. Both say IsWalking is false,
// yet Start answers 0 here while StartWalk answers -1 there, so a test of walking has to override
// the port its code goes through.
class QuietCourseWalk : public CourseWalkPort {
 public:
  bool IsWalking() override { return false; }
  int Start(int) override { return 0; }
  int Step() override { return 0; }
  void Stop() override {}
  void End() override {}
  // No walk, so no record: the caller must test for null before it reads a target.
  const LayoutTarget* CurrentRecord() override { return nullptr; }
  CString Text() override { return CString(); }
};

class QuietCurrentObjects : public CurrentObjectsPort {
 public:
  std::uint8_t* ShotParameterRecords() override { return nullptr; }
  void ShowWarningText(const CString&) override {}
  void SendAcousticThreshold(int) override {}
  void StartSoundLevelMeter(const CString&, int) override {}
  // Three separate ports are asked about the unit: this one says not ready, QuietViews says open,
  // and QuietSessionWindow says what its simulatorReady field holds. A test that needs an open
  // unit has to set each one that its code asks.
  bool IsSimulatorReady() override { return false; }
  void SimStop(int) override {}
  void KillFrameTimer(unsigned) override {}
  void StartFrameTimer(unsigned, unsigned) override {}
  // Writes nothing to disk and says so, which keeps a test's made-up shooters out of any users
  // file.
  bool SaveUsersFile() override { return false; }
  MuzzleAlignmentAnswer RunAlignMuzzle(CGunDetails&, bool) override { return {}; }
  AutoReleaseAnswer RunAutoRelease(bool, double) override { return {}; }
  VoiceReleaseAnswer RunVoiceReleaseSetup() override { return {}; }
};

class QuietLayoutLoading : public LayoutLoadingPort {
 public:
  void ShowLayoutStatus(unsigned) override {}
  void ShowLayoutCaptions(const CString&, const CString&) override {}
  void SetLayoutTitle(const CString&) override {}
  void SetScoringText(unsigned) override {}
  void EnableLayoutCommand(unsigned, bool) override {}
  void FocusMainView() override {}
  void FillTargetList() override {}
  void ShowNewLayout(bool) override {}
  void ShowTestPlate(bool, const CString&) override {}
  CString DesignerLayoutPath() override { return CString(); }
  void ShowMainViews() override {}
  void CloseDesignerWindows() override {}
  AtaTrapAnswer RunAtaTrapSettings(const CWorldDefinition&, const double*) override { return {}; }
  // The three Run calls with reference arguments answer 0 and leave those references unchanged, so
  // the caller still holds the values it offered the dialog.
  int RunHandicapYardage(int&) override { return 0; }
  int RunOlympicTrapTable(int&, bool&) override { return 0; }
  int RunUniversalTrenchTable(int&, bool&) override { return 0; }
  // Null: there is no engine to take a layout, and the caller must be able to load one without it.
  LayoutEngine* UnitLayoutEngine() override { return nullptr; }
  void RefreshRoomLayout() override {}
};

class QuietUserCommands : public UserCommandsPort {
 public:
  int AskPassword(Password) override { return 0; }
  bool MayManageAllUsers() override { return false; }
  // The user passed by reference is not edited and the answer is a default one. A test of a
  // changed user alters the object in its override before answering.
  UserAnswer RunUserDialog(CUserDetails&, bool) override { return {}; }
  int AskOwnPasswordOrSet(const CUserDetails&) override { return 0; }
  void WriteUserRecord(const CUserDetails&, const CString&, int) override {}
  bool HasUserRecord(const CUserDetails&) override { return false; }
  int RunGunDialog(CGunDetails&, bool) override { return 0; }
  void RunManageUsers() override {}
  SelectedShooter RunSelectUser() override { return {}; }
  int RunEditSquads() override { return 0; }
  int RunEditChokes(int) override { return 0; }
  int RunEditClays(int) override { return 0; }
  void RefreshShooterLines() override {}
};

class QuietCoachingSideBar : public CoachingSideBarPort {
 public:
  void SetScript(CCoachingScript*) override {}
  void Clear() override {}
  void FinishPage() override {}
  void AddTitle(const CString&) override {}
  void AddText(const CString&) override {}
  void AddPicture(const CString&) override {}
  void AddPreviewButton(int) override {}
  void AddNextButton(bool) override {}
  void AddCheckKillButton() override {}
  void AddCheckHoldButton() override {}
  void AddRestartButton() override {}
  void AddReleaseButton(const CString&) override {}
  void AddButton(const CString&, int) override {}
  void AddSlider() override {}
  void AddTrapChoices(const CString&, const CString&) override {}
  void RepaintNow() override {}
};

class QuietCoachingMedia : public CoachingMediaPort {
 public:
  void PlayMedia(const CString&) override {}
};

// The host owns the three objects it gives out, so the references stay valid as long as the host
// does, and repeated calls give the same objects. To record what coaching shows, a test derives
// its own host and returns its own side bar or media port.
class QuietCoachingHost : public CoachingHost {
 public:
  CoachingSideBarPort& CoachingSideBar() override { return m_bar; }
  CoachingMediaPort& CoachingMedia() override { return m_media; }
  void SetCoachingSliders(int) override {}
  bool IsCoachingSideBarVisible() override { return false; }
  ProjectorCoachingMarks& CoachingProjector() override { return m_marks; }

 private:
  QuietCoachingSideBar m_bar;
  QuietCoachingMedia m_media;
  // The marks are built from two functions that find no view group and no view. The casts set each
  // lambda's return type to the pointer type; a bare nullptr would make it std::nullptr_t instead.
  ProjectorCoachingMarks m_marks{[] { return static_cast<CProjectorViewGroup*>(nullptr); },
                                 [] { return static_cast<CProjectorView*>(nullptr); }};
};

// No rifle windows: nothing is shown, the engine does not aim (the shot is not scored), the rifle
// target dialog is cancelled, and a rifle shot reads no engine view, wind, shooter or gun.
class QuietRifleWindow : public RifleWindowPort {
 public:
  CRifleSimulation* Simulation() override { return nullptr; }
  void ShowTargetDisplay(const RifleTargetDisplay&) override {}
  // The request is left as it came, so no aim result may be read from it after the -1.
  int Aim(AimRequest&) override { return -1; }
  void LoadRifleSound(const CString&) override {}
  void PlayLoadedSound() override {}
  void AddRingScores(const CString&, bool, int, void*) override {}
  void ShowRifleWindows(CRifleShootingSession*) override {}
  void HideRifleWindows() override {}
  bool PlateShown() override { return false; }
  void RiflePanel(RiflePanelStage) override {}
  WindowHandle RiflePanelWindow() override { return nullptr; }
  void PlateText(const CString&, bool) override {}
  void RepaintPlate() override {}
  void PlateCountdown(int) override {}
  void ProjectorSession(ProjectorRifleSession*) override {}
  void ProjectorMessage(const CString&, int, int) override {}
  void ProjectorAimPoint(const float*) override {}
  void ProjectorUnblank() override {}
  void ProjectorRedraw() override {}
  bool HasProjector() override { return false; }
};
// The rifle windows of a window whose rifle simulation was made (the test's own), else quiet.
struct SimulationRifleWindow : QuietRifleWindow {
  // Borrowed: the test owns the simulation and must keep it alive while the frame may ask for it.
  // While it is null this class behaves just as QuietRifleWindow, and it may be set after the
  // frame was built because Simulation reads it on each call.
  CRifleSimulation* simulation = nullptr;
  CRifleSimulation* Simulation() override { return simulation; }
};
// False is the cancelled dialog; the choice passed by reference is left unchanged.
class CancelledRifleTargetDialog : public RifleTargetDialogPort {
 public:
  bool Run(RifleTargetChoice&) override { return false; }
};
// All four sources are null, so a rifle shot must be able to go on without each of them. A test
// that gives one, say a gun, derives from this class and leaves the others null.
class QuietRifleShots : public RifleShotSource {
 public:
  RifleTargetTracker* EngineView() override { return nullptr; }
  const LaunchRecord* WindSource() override { return nullptr; }
  const CUserDetails* CurrentShooter() override { return nullptr; }
  const CGunDetails* CurrentGun() override { return nullptr; }
};

// The training dialog's OK: one shooter (the given user) on a plan of one list exercise, target 1
// of whatever layout is current (so the training needs no training layout).
class OneShooterTrainingWindow : public QuietTrainingWindow {
 public:
  // Given before the command runs: the frame's settings and random source, and the shooter.
  CAppData* app = nullptr;
  // Both this and the user below are borrowed. The shooter stays the property of the users list,
  // so the training must not outlast that list.
  RandomSource* random = nullptr;
  CUserDetails* shooter = nullptr;
  int RunTrainingDialog(MultiShooterTraining& training) override {
    // 2 is Cancel. Testing before the training is touched means that a window used without its
    // settings or random source adds no half-filled shooter, and the two pointers can be
    // dereferenced further down.
    if (app == nullptr || random == nullptr) return 2;
    // The entry belongs to the training and is filled in place, so nothing has to be handed back
    // apart from the OK answer.
    TrainingShooter* entry = training.AddShooter();
    entry->user = shooter;
    entry->stand = 1;
    // The plan is owned by the entry from here on. It gets the frame's own random source, so a
    // test that controls that source controls the plan's draws too.
    entry->plan = std::make_unique<ExercisePlan>(*app, *random, exercise::kLayoutPlan);
    entry->plan->Name = L"Plan";
    // The new exercise is not yet part of the plan: it has to be passed to AddExercise below. Its
    // fields are set before that, because the move leaves this variable empty.
    auto one = entry->plan->MakeExercise();
    one->Name = L"List";
    one->ExerciseType = exercise::kLayoutTargets;
    one->AddTarget(1, 1);
    entry->plan->AddExercise(std::move(one));
    // 1 is OK, which makes the command go on with the training as filled in above.
    return 1;
  }
};

// The frame's multi-shooter training loaded through its command with the window above: a shooter
// of the users list, named, on a plan of one list exercise. False when it did not start.
// The frame's session window must say the unit is ready.
inline bool LoadOneShooterTraining(FrameCore& frame, CAppData& app, OneShooterTrainingWindow& window,
                                   const wchar_t* name = L"Trainee") {
  // The window must be filled before the command runs, since the command calls its
  // RunTrainingDialog, which reads these fields. The same window must have been given to the frame
  // as WindowlessPorts::trainingWindow; with the quiet window the dialog would be cancelled and
  // this function would return false.
  window.app = &app;
  window.random = &frame.Random();
  // The users list takes ownership and Add gives back the plain pointer that the window keeps.
  // Each call makes a new user, so a test that loads twice should pass different names if it tells
  // shooters apart by name.
  window.shooter = Users(app).Add(std::make_unique<CUserDetails>(app, name));
  frame.Training().OnMultiShooterTraining();
  // The outcome is read from the training state and not from the dialog's answer, so a command
  // that stopped for another reason, such as a unit that was not ready, also gives false.
  return frame.Training().TrainingLoaded();
}

// A plan of one list exercise of the current layout (target 1 once), shaped by the test, written
// to path and opened as the frame's plan (FrameTraining::OpenExercisePlan): its exercise is the
// current one and the cycle's exercise step. False when the plan did not open.
inline bool OpenPlanOfOneExercise(FrameCore& frame, CAppData& app, const CString& path,
                                  const std::function<void(CExercise&)>& shape = {}) {
  // This plan serves to produce the file. It lives until the function returns and is not itself
  // given to the frame.
  ExercisePlan plan(app, frame.Random(), exercise::kLayoutPlan);
  plan.Name = L"Plan";
  auto one = plan.MakeExercise();
  one->Name = L"List";
  one->ExerciseType = exercise::kLayoutTargets;
  one->AddTarget(1, 1);
  // Runs after the defaults, so the test can change the name, the type or the targets, and before
  // the exercise is moved into the plan. The default argument is an empty function, which tests
  // false here; calling it would throw.
  if (shape) shape(*one);
  plan.AddExercise(std::move(one));
  // Write answers 0 on success. On any other answer the function stops before the frame is asked
  // to open anything, so the frame keeps the plan it had.
  if (plan.Write(path, nullptr, nullptr) != 0) return false;
  // A second plan that carries the path and no exercise. What the frame opens must therefore come
  // from the file, and the test goes through both writing and reading. Passing the first plan
  // instead would hide a value that is lost on the way to disk.
  ExercisePlan given(app, frame.Random(), exercise::kLayoutPlan);
  given.filePath = path;
  return frame.Training().OpenExercisePlan(given, 0);
}

// The fakes a test gives a frame without windows (null: the quiet one).
struct WindowlessPorts {
  // These pointers are borrowed. The frame works with references to the objects behind them, so
  // the fakes must be declared before the frame and live longer than it. Any mix may be set; each
  // pointer left null is replaced on its own, without regard to the others.
  GunMotionClient* gunMotion = nullptr;
  OnlineScorecardMaker* scorecards = nullptr;
  DeviceCheckPort* deviceCheck = nullptr;
  AfterShowPort* afterShow = nullptr;
  CommandLinePort* commandLine = nullptr;
  CycleEnginePort* cycleEngine = nullptr;
  CyclePanelsPort* cyclePanels = nullptr;
  CycleSystemPort* cycleSystem = nullptr;
  ShotViewPort* shotViews = nullptr;
  ShotSoundPort* shotSound = nullptr;
  ShotTestPort* shotTests = nullptr;
  StopMotionPort* stopMotion = nullptr;
  FramePanesPort* panes = nullptr;
  TargetPanesPort* targetPanes = nullptr;
  ProjectorWindowPort* projectorWindow = nullptr;
  ProjectorLaunchPort* projectorLaunch = nullptr;
  ProjectorCyclePort* projectorCycle = nullptr;
  CountdownIndicator* countdown = nullptr;
  GameTargetPort* gameTargets = nullptr;
  FrameArcadePort* arcade = nullptr;
  CoachingHost* coachingHost = nullptr;
  GunMotionViewPort* gunMotionView = nullptr;
  SoundMeterPort* soundMeter = nullptr;
  ReplayCommandsPort* replayCommands = nullptr;
  FrameSettingsPort* settings = nullptr;
  CourseWalkPort* courseWalk = nullptr;
  CurrentObjectsPort* currentObjects = nullptr;
  LayoutLoadingPort* layoutLoading = nullptr;
  UserCommandsPort* userCommands = nullptr;
  ExposurePort* exposure = nullptr;
  // SquadCommand::With puts its own dialogs here, replacing whatever the test had set.
  ShootDialogs* shootDialogs = nullptr;
  SquadWindowPort* squadWindow = nullptr;
  // LoadOneShooterTraining works when this is the very window passed to it.
  TrainingWindowPort* trainingWindow = nullptr;
  RifleWindowPort* rifleWindow = nullptr;
  RifleTargetDialogPort* rifleTargetDialog = nullptr;
  RifleShotSource* rifleShots = nullptr;
};

// Every port of a frame without windows: a test's own where it gave one, else the quiet one.
class QuietFramePorts {
 protected:
  // Stops the compiler from deducing Port from the second argument of Or. For the device check the
  // pointer gives DeviceCheckPort and the quiet object would give QuietDeviceCheck; two different
  // results would not compile. A type nested in Named<Port> is not deduced, so Port comes from the
  // pointer alone and the quiet object converts to its base.
  template <class Port>
  struct Named {
    using Type = Port;
  };
  // The port is named by the test's pointer; the quiet one converts to it.
  template <class Port>
  static Port& Or(Port* given, typename Named<Port>::Type& quiet) {
    // A reference in both cases, so no port is copied: what the frame calls is the test's own
    // object, and the test can read its records afterwards.
    return given != nullptr ? *given : quiet;
  }
  // The list is positional, so its entries must keep the order that FramePorts expects; a new port
  // needs a pointer in WindowlessPorts, a quiet member below and an entry here at the matching
  // place. The scorecards entry falls back on the shared object of NoOnlineScorecards, the rest on
  // members of this class.
  FramePorts Ports(const WindowlessPorts& given) {
    return FramePorts{Or(given.gunMotion, gunMotionQuiet),
                      Or(given.scorecards, NoOnlineScorecards()),
                      Or(given.deviceCheck, deviceCheckQuiet),
                      Or(given.afterShow, afterShowQuiet),
                      Or(given.commandLine, commandLineQuiet),
                      Or(given.cycleEngine, cycleEngineQuiet),
                      Or(given.cyclePanels, cyclePanelsQuiet),
                      Or(given.cycleSystem, cycleSystemQuiet),
                      Or(given.shotViews, shotViewsQuiet),
                      Or(given.shotSound, shotSoundQuiet),
                      Or(given.shotTests, shotTestsQuiet),
                      Or(given.stopMotion, stopMotionQuiet),
                      Or(given.panes, panesQuiet),
                      Or(given.targetPanes, targetPanesQuiet),
                      Or(given.projectorWindow, projectorWindowQuiet),
                      Or(given.projectorLaunch, projectorLaunchQuiet),
                      Or(given.projectorCycle, projectorCycleQuiet),
                      Or(given.countdown, countdownQuiet),
                      Or(given.gameTargets, gameTargetsQuiet),
                      Or(given.arcade, arcadeQuiet),
                      Or(given.coachingHost, coachingHostQuiet),
                      Or(given.gunMotionView, gunMotionViewQuiet),
                      Or(given.soundMeter, soundMeterQuiet),
                      Or(given.replayCommands, replayCommandsQuiet),
                      Or(given.settings, settingsQuiet),
                      Or(given.courseWalk, courseWalkQuiet),
                      Or(given.currentObjects, currentObjectsQuiet),
                      Or(given.layoutLoading, layoutLoadingQuiet),
                      Or(given.userCommands, userCommandsQuiet),
                      Or(given.exposure, exposureQuiet),
                      Or(given.shootDialogs, shootDialogsQuiet),
                      Or(given.squadWindow, squadWindowQuiet),
                      Or(given.trainingWindow, trainingWindowQuiet),
                      Or(given.rifleWindow, rifleWindowQuiet),
                      Or(given.rifleTargetDialog, rifleTargetDialogQuiet),
                      Or(given.rifleShots, rifleShotsQuiet)};
  }
  // Each frame has quiet ports of its own, so the one that keeps state, the id counter of the
  // training window, starts anew with each frame. The references made by Ports point at these
  // members, which is why they must exist before the frame core and outlive it.
  QuietGunMotionClient gunMotionQuiet;
  QuietDeviceCheck deviceCheckQuiet;
  QuietAfterShow afterShowQuiet;
  QuietCommandLine commandLineQuiet;
  QuietCycleEngine cycleEngineQuiet;
  QuietCyclePanels cyclePanelsQuiet;
  QuietCycleSystem cycleSystemQuiet;
  QuietShotViews shotViewsQuiet;
  QuietShotSound shotSoundQuiet;
  QuietShotTest shotTestsQuiet;
  QuietStopMotion stopMotionQuiet;
  QuietFramePanes panesQuiet;
  QuietTargetPanes targetPanesQuiet;
  QuietProjectorWindow projectorWindowQuiet;
  QuietProjectorLaunch projectorLaunchQuiet;
  QuietProjectorCycle projectorCycleQuiet;
  QuietCountdown countdownQuiet;
  QuietGameTarget gameTargetsQuiet;
  QuietFrameArcade arcadeQuiet;
  QuietCoachingHost coachingHostQuiet;
  QuietGunMotionView gunMotionViewQuiet;
  QuietSoundMeter soundMeterQuiet;
  QuietReplayCommands replayCommandsQuiet;
  QuietFrameSettings settingsQuiet;
  QuietCourseWalk courseWalkQuiet;
  QuietCurrentObjects currentObjectsQuiet;
  QuietLayoutLoading layoutLoadingQuiet;
  QuietUserCommands userCommandsQuiet;
  QuietExposure exposureQuiet;
  CancelledShootDialogs shootDialogsQuiet;
  QuietSquadWindow squadWindowQuiet;
  QuietTrainingWindow trainingWindowQuiet;
  QuietRifleWindow rifleWindowQuiet;
  CancelledRifleTargetDialog rifleTargetDialogQuiet;
  QuietRifleShots rifleShotsQuiet;
};

// The frame without windows: what only the window build does (the engine's sounds and clays, the
// unit's serial, the score upload, the statistics and anchor points dialogs) does nothing here, and
// the ports a test does not give in WindowlessPorts are the quiet ones above.
struct WindowlessFrame : private QuietFramePorts, public FrameCore {
  // Bases are built in the order they are declared: QuietFramePorts first, so its members exist
  // when Ports(given) runs and binds references to them, then FrameCore. Destruction goes the
  // other way, so the ports are still there while FrameCore's destructor runs. Swapping the two
  // bases would break both.
  WindowlessFrame(CAppData& app, FrameWindowPort& window, FrameViewsPort& views, LayoutChooserPort& chooser,
                  SleepPort& sleep, SessionWindowPort& sessionPort, ShootAccessPort& accessPort,
                  const WindowlessPorts& given = {})
      : FrameCore(app, window, views, chooser, sleep, sessionPort, accessPort, Ports(given)) {}
  void PlaySoundSequence(const CSoundCueList&, unsigned) override {}
  void PlaySoundFile(const wchar_t*, unsigned) override {}
  // Answers -1 and does not write the array of doubles.
  int GetClayPosition(int, double, double*) override { return -1; }
  std::uint32_t GetUnitSerialNumber() override { return 0; }
  // The upload is dropped. To see whether a session tried to upload, a test uses
  // RefusingSession::uploads below, which counts before anything gets this far.
  void PostScoreUpload(const CJsonRoot&) override {}
  void ShowStatistics(const StatisticsRequest&) override {}
  int RunAnchorPointsDialog() override { return 0; }
  void* GetMessageWindowHandle() override { return nullptr; }
};

// The test's session installed as the shoot commands install theirs (session control's
// SetSession): the frame owns it from then on, and deletes it when it is replaced or closed.
template <class Session>
Session& InstallSession(FrameCore& frame, std::unique_ptr<Session> session, int option = 0) {
  // Taken before release, which empties the unique_ptr. The session must not be null, as it is
  // dereferenced here. The result keeps the test's own type, so a test can go on to read fields
  // such as RefusingSession::uploads; it must stop using the reference once the frame has replaced
  // or closed the session.
  Session& installed = *session;
  frame.SessionControl().SetSession(session.release(), option);
  return installed;
}

// A squad started as the squad command (32898) starts one: the squad of the named shooters, each
// added to the users list with a gun of his own, chosen in the squad list and logged in to shoot
// the frame's current layout. Made before the frame, which is given its dialogs; the frame's window
// must find the unit ready.
struct SquadCommand {
  // Use in this order: With before the frame is built, then the frame, then Shoot. The frame
  // refers to these dialogs and the dialogs point at the squad below, so this object must stay
  // where it is, neither copied nor moved, until the frame is gone.
  SquadLoginDialogs dialogs;
  CSquad squad;
  // Works on a copy, so the test's own WindowlessPorts is unchanged and the result is what has to
  // be passed to the frame.
  WindowlessPorts With(WindowlessPorts ports) {
    ports.shootDialogs = &dialogs;
    return ports;
  }
  // True when the squad's session started.
  bool Shoot(FrameCore& frame, std::initializer_list<const wchar_t*> names) {
    // The shooters go into the users list of the frame's own settings, so that the session finds
    // them by the names put in the squad. The squad is not emptied first: a second Shoot on the
    // same object adds its names to those already there.
    CAppData& app = frame.App();
    squad.name = L"Squad";
    for (const wchar_t* name : names) {
      CUserDetails* user = Users(app).Add(std::make_unique<CUserDetails>(app, name));
      // The count is taken after the user was added, so each shooter gets a different number.
      // Starting from an empty list, the first gets 1 and the second 2; with one user already
      // present they get 2 and 3.
      user->GunIndex = Users(app).GetCount();  // the gun he shoots
      // AddGunCopy returns the copy held by the user, and the id is set on that copy, not on the
      // temporary passed in. It has to equal GunIndex, which is how the user's chosen gun is
      // matched to the one in his list.
      user->AddGunCopy(CGunDetails(app, 0))->GunID = user->GunIndex;
      squad.AddMember(name);
    }
    // Squad and layout path are set before the command because the command runs the dialogs, which
    // read both. A null squad would count as Cancel and no session would start.
    dialogs.chosen = &squad;
    dialogs.layoutPath = frame.CurrentLayoutPath();
    frame.SessionControl().RunSessionCommand(32898);
    // Both are required: an active squad, and session control reporting that the squad is in
    // progress.
    return frame.ActiveSquad() != nullptr && frame.SessionControl().SquadInProgress();
  }
};

// A layout made current the program's way: its text read by the frame's reload (the views and
// the window's layout steps are told as for a file). The reload's answer: -1 when it was read.
inline int LoadLayoutFromText(FrameCore& frame, const std::wstring& text) {
  // The pointer from c_str is valid for this call. The text is passed without its length, so a
  // null character inside it would end the layout there.
  return frame.ReloadCurrentLayout(kReloadFromText, text.c_str());
}

// A shooter of the users list (which owns him and his gun), with one gun of the kind when the
// kind is not negative: a test makes him current with SetShooter, as the shooter commands do.
inline CUserDetails* AddShooter(CAppData& app, const wchar_t* name, int gunKind = -1) {
  auto user = std::make_unique<CUserDetails>(app, name);
  // Kind 0 is a kind like the others and gives a gun; the default -1 gives none. The gun is added
  // while the user is still held here, since the move on the next line empties the variable. No
  // GunIndex or GunID is set, unlike in SquadCommand::Shoot.
  if (gunKind >= 0) user->guns.Add(std::make_unique<CGunDetails>(app, gunKind));
  return Users(app).Add(std::move(user));
}

// A session that answers ConfirmChange as told and counts its score uploads.
struct RefusingSession : CShootingSession {
  // Refuses by default. Set to true, it lets the change go on, and it can be switched between two
  // steps of one test because ConfirmChange reads it on each call.
  bool answer = false;
  int uploads = 0;
  bool ConfirmChange() override { return answer; }
  // Counts and does not call the base class, so no score is built or sent.
  void UploadScore() override { ++uploads; }
};

// A recording's creation time: always the same.
struct FixedRecordingClock : RecordingClock {
  // A test can compare a recording's time field by field, whenever and in whatever time zone it
  // runs.
  RecordingTime LocalNow() override { return RecordingTime{2026, 3, 1, 2, 10, 30, 0, 0}; }
};

// The gun-motion client: every call recorded; exists once created (or when the test says so).
struct FakeGunMotion : GunMotionClient {
  // One list for all recorded calls, so a test can check their order as well as their presence.
  // Arguments follow the name after a space: LabelRecording(2, L"A") is kept as "label 2 A". Plain
  // questions such as Exists, IsRecording, IsConnected and CurrentAim leave no entry.
  std::vector<std::string> calls;
  bool exists = false;
  // Set by TargetLaunched and cleared by StopRecording. TargetEnded leaves it alone, so between
  // the end of the target and the stop the client still says it is recording.
  bool recording = false;
  // Set by the test alone. Connect answers 0 but does not touch it, so IsConnected stays false
  // after a connect until the test changes it. SetRealtime gives this value as its answer too.
  bool connected = false;
  int sensors = 0;
  unsigned types = 0;
  // What StopRecording answers. It is not counted from the calls, so a test sets it to the number
  // its case needs.
  int stored = 0;
  bool aim = false;
  double aimH = 0, aimV = 0;
  // The shots of the latest export, replaced on each call; the entry in calls keeps the number for
  // each one.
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
    // Clears exists but neither recording nor connected, so a test that goes on after a shutdown
    // resets those itself if they matter.
    calls.push_back("shutdown");
    exists = false;
  }
  void TargetLaunched(bool suppress, unsigned flags) override {
    // TargetLaunched(true, 2) is kept as "launched suppress 2" and TargetLaunched(false, 2) as
    // "launched 2". Recording starts in both cases.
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
    // The move leaves the member empty, so a second call returns null unless the test has put in
    // another recording.
    return std::move(detached);
  }
  bool CurrentAim(double* h, double* v) override {
    *h = aimH;
    *v = aimV;
    // Both outputs were written before this, so aimH and aimV reach the caller even when the
    // answer is false. The pointers must not be null.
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
    // Compares whole entries, arguments included: after Create(L"hub"), Called("create hub") is
    // true and Called("create") is false.
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }
};

// The frame's panes, views and status bar, each call recorded.
struct FakePanes : FramePanesPort {
  // As in FakeGunMotion, one list in the order of the calls. The two questions,
  // FormPaneHoldsWindow and RifleSimulationExists, are answered from the fields below and are not
  // recorded.
  std::vector<std::string> calls;
  bool formWindow = true;
  bool rifle = false;
  FrameNotice notice;
  bool FormPaneHoldsWindow() override { return formWindow; }
  void SendNotice(const FrameNotice& n) override {
    // A copy of the latest notice; earlier ones are overwritten. The list gets one "notice" entry
    // for each, so their number can still be checked.
    notice = n;
    calls.push_back("notice");
  }
  void SetFormPaneHeight(int height) override { calls.push_back("form " + std::to_string(height)); }
  void SetPaneText(int pane, const CString& text) override {
    calls.push_back("pane " + std::to_string(pane) + " " + text.ToUtf8());
  }
  void SetPaneMessage(int pane, unsigned message) override {
    // The # tells a message number from a text: message 57 in pane 1 is "pane 1 #57", while the
    // text 57 from SetPaneText is "pane 1 57".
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
    // std::to_string writes a double with six decimals, so stand 1, target 2 and eye 1.6 are kept
    // as "shooter 1 2 1.600000". An expected string must be written that way.
    calls.push_back("shooter " + std::to_string(stand) + " " + std::to_string(target) + " " + std::to_string(eye));
  }
  void StopSimulator() override { calls.push_back("simstop"); }
  bool RifleSimulationExists() override { return rifle; }
  void RepaintRifleTargetPlate() override { calls.push_back("plate"); }
  void ClearProjectorBlankScreen() override { calls.push_back("unblank"); }
};

// The session window of a frame without windows (tests of other parts): nothing is shown.
struct QuietSessionWindow : SessionWindowPort {
  // False at first. A test sets it to true before LoadOneShooterTraining or SquadCommand::Shoot,
  // as both need a ready unit; the bool argument of IsSimulatorReady plays no part in the answer.
  bool simulatorReady = false;  // the unit is open
  bool IsSimulatorReady(bool) override { return simulatorReady; }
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
  void AllowRoomAnchorButton(bool) override {}
  void EnableAngleControls(bool) override {}
  void EnableCommands(const std::vector<unsigned>&, bool) override {}
  void StartTimer(int, int) override {}
  void KillTimer(int) override {}
  void ShowPanelNotice(int, int) override {}
  void SetSectionState(int, int) override {}
  // The side panel's sections, the one thing kept.
  std::vector<std::string> sections;
  void SetSectionButtons(int section, unsigned buttons) override {
    // Section and buttons are written as decimal numbers: section 2 with buttons 5 is "buttons 2
    // 5". ExpandSection adds to the same list, so the order between the two kinds of call can be
    // checked.
    sections.push_back("buttons " + std::to_string(section) + " " + std::to_string(buttons));
  }
  void ExpandSection(int section) override { sections.push_back("expand " + std::to_string(section)); }
  // Stays -1 after ExpandSection, which records the call but keeps no current section.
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
  // Each call is appended, those that switch detection off included, so the last pair for a head
  // is its present state. The list itself is declared below, which is allowed because member
  // bodies see the whole class.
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
    // Noted before the test for marks, so a test can see which size was asked for even when there
    // is no card. The starting value -1 shows that nothing has asked yet.
    scoreGroupSize = groupSize;
    // Without marks the answer is false and the caller's string is left as it was.
    if (scoreMarks.IsEmpty()) return false;
    marks = scoreMarks;
    return true;
  }
  void SendPanelNotification(WindowHandle, int, int) override {}
  void SetTitle(const CString&) override {}
};
