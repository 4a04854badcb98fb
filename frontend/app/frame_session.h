// The main frame's session control: which session runs, how it is made, installed, started,
// finished and closed, and the shoot commands that start one. FrameSessionControl owns the state
// only it uses and runs the operations; the window effects go through SessionWindowPort, which
// CMainFrame implements and native tests record. It reaches the rest of the frame through
// FrameForSessionControl, which FrameCore hands it.
//
//   frame.SessionControl().RunSessionCommand(32776);  // shoot the layout
//   frame.SessionControl().CloseSession();            // whatever runs ends
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "data/shot_log.h"
#include "data/user_access_file.h"
#include "platform/core/cstring.h"
#include "sessions/session_frame.h"
#include "sessions/shooting_session.h"
#include "app/target_cycle.h"
#include "vkgraph.h"

class CActiveSquad;
class CAppData;
class CCompetition;
class CRifleSimulation;
class CSquad;
class CUserDetails;
class FrameArcade;
class FrameGunMotion;
class FrameShotGroup;
class FrameSquadSession;
class FrameTraining;
class FrameViewsPort;
class FrameWindowPort;
class GunMotionClient;
class ProjectorCycleSteps;
class ProjectorWindowPort;
class SoundMeterPort;
class SquadWindowPort;

// Session types (TargetCycleState::sessionMode).
enum SessionType : int {
  kSessionSingleTarget = 1,
  kSessionCompleteLayout = 2,
  kSessionExercise = 3,
  kSessionRestart = 4,  // the current session started again; read by the cycle as a competition
  kSessionSquad = 5,
};

// The sessions the factory makes, by type and the layout's first option word.
enum class SessionKind { kSingleTarget, kCompleteLayout, kPlinking, kExercise, kSquad };
// Layouts with any of these discipline bits (pop-up, static, light targets) are plinking layouts.
inline constexpr int kPlinkingLayoutFlags = 0x7000000;
// Type 4 makes nothing (the caller restarts the current session); any other type one kind.
SessionKind SessionKindFor(int type, int layoutFlags);

// The frame's makers of sessions by kind (the sessions core's own SessionFactory holds the makers
// of competition and squad sessions, which need more than a kind). Kinds without a maker are
// refused.
class FrameSessionMakers {
 public:
  using Maker = std::function<std::unique_ptr<CShootingSession>()>;
  // With the makers of the single-target and complete-layout sessions.
  FrameSessionMakers();
  void SetMaker(SessionKind kind, Maker maker);
  bool HasMaker(SessionKind kind) const;
  // Null for a kind without a maker.
  std::unique_ptr<CShootingSession> Make(SessionKind kind) const;

 private:
  std::map<SessionKind, Maker> m_makers;
};

// The process-wide session-active flag: written on the window thread, read by the simulator's
// event callback on the engine's thread.
void SetSessionActive(bool active);
bool IsSessionActive();

// Commands a squad or a training keeps from the user while it is loaded (squad, competition,
// trainings and their plans).
const std::vector<unsigned>& ModeCommands();
// Commands a running competition, squad or rifle session disables (the mode commands and the
// shoot commands); session mode's end and a stopped target enable them.
const std::vector<unsigned>& SessionCommands();
// EndSquad enables these (the squad commands ahead of the session commands).
const std::vector<unsigned>& SquadEndCommands();
// Commands a borrowed layout (the test plate, a shot test) disables; the user's layout back
// enables them.
const std::vector<unsigned>& BorrowedLayoutCommands();
// The demonstration check mark of the menu.
constexpr unsigned kDemoCommand = 32994;
// The start/stop button (item 1003) shows 111 while idle and 113 while a session runs.
enum SessionRootMessage : int {
  kMessageBoxCaption = 1,
  kMessageStandView = 32,
  kMessageStartButton = 111,
  kMessageStopButton = 113,
  kMessageExerciseButton = 160,
  kMessageSquadPlanButton = 167,
  kMessageReady = 452,
  kMessageSimulatorClosed = 517,
  kMessageSquadMembersWithoutGuns = 550,
  kMessageChargeOutstanding = 552,
  kMessageNoShooters = 557,
  kMessageNoRifle = 564,
  kMessageUnifiedView = 692,
  kMessageSeparateViews = 693,
};
// Side-panel notice kinds.
enum PanelNoticeKind : int { kNoticeSquadEnded = 1, kNoticeUnifiedView = 3, kNoticeSeparateViews = 4 };
// Frame timers that session control starts and stops.
enum SessionTimer : int { kTimerRifleTick = 45, kTimerCountdown = 46, kTimerProjectorRestart = 47 };
// Section states of the side panel.
enum SectionState : int { kSectionHidden = 0, kSectionShown = 5 };

// The frame's session state that its parts share (FrameCore derives from it and changes it
// through the links it hands its parts); what only session control uses is FrameSessionControl's.
class FrameSessionState {
 public:
  FrameSessionState();
  ~FrameSessionState();
  FrameSessionState(const FrameSessionState&) = delete;
  FrameSessionState& operator=(const FrameSessionState&) = delete;

  // The shot each 3D view (main 0, second 1) showed last for the current target, as the view
  // recorded it; the sessions log it. Forgotten when the view shows the next target's shot.
  struct ViewShot {
    bool kept = false;
    ShotInfo info;
    int trap = 0;
    bool noted = false;  // the unit marked the shot (a fault): logged only when forced
  };
  // The layout's squad order the squad shoots (its login chose it).
  int SquadOrderNumber() const { return squadOrderNumber; }
  // A layout chosen for a session (the squad login's, the test plate's) replaces the user's.
  bool SessionLayoutLoaded() const { return sessionLayout; }
  // The squad that shoots (made by the squad command, deleted by session control), else null.
  const CActiveSquad* ActiveSquad() const { return activeSquad.get(); }

 private:
  friend class FrameCore;  // which hands it to its parts through their links
  int squadOrderNumber = 0;
  bool sessionLayout = false;
  // Owned; made and deleted only by session control (FrameSessionControl::DeleteActiveSquad).
  std::unique_ptr<CActiveSquad> activeSquad;
  ViewShot viewShots[2];
};

// The window effects of session control.
class SessionWindowPort {
 public:
  virtual ~SessionWindowPort() = default;
  // The simulator view's readiness; with showMessage, message 517 when it is closed.
  virtual bool IsSimulatorReady(bool showMessage) = 0;
  // The panel splitter at 92 and the client area laid out below the rebar (ViewState bit 0).
  virtual void RelayoutWithSidePanel() = 0;
  // The main form, enabled and shown, as the panel splitter's first pane; other side forms hidden.
  virtual void ShowMainFormPanel() = 0;
  // A session's panel as the panel splitter's first pane (the main form hidden unless it is it).
  virtual void ShowSessionPanel(WindowHandle panel) = 0;
  // Ring-target practice: with the form pane its panel there and its window over the frame.
  virtual void OpenTargetPractice(bool formPane) = 0;
  virtual void HideExerciseForm() = 0;
  // The main form's start/stop button (item 1003) shows a root message.
  virtual void SetStartButtonText(int message) = 0;
  // Item 1001 of the exercise form shows a root message.
  virtual void SetExerciseButtonText(int message) = 0;
  // A status-bar pane (0 or 12001) shows a root message.
  virtual void SetPaneText(int pane, int message) = 0;
  // The 3D views' status texts: the main view's to a root message (0: empty), or both cleared.
  virtual void SetMainViewStatus(int message) = 0;
  virtual void ClearViewStatusTexts() = 0;
  // The main form's target list (item 1362) selects an entry.
  virtual void SelectTargetListEntry(int index) = 0;
  // The main form shows the layout and squad order.
  virtual void ShowLayoutOnForm() = 0;
  // The progress lamps of the main form and the exercise form.
  virtual void SetProgressLamps(unsigned colour) = 0;
  // The view splitter shows its first pane (the main 3D view) alone, or both.
  virtual void ShowMainViewOnly() = 0;
  virtual void ShowBothViews() = 0;
  // The frame's view layout refreshed.
  virtual void RefreshViewLayout() = 0;
  // The views and projected targets arranged for "UnifiedView".
  virtual void ArrangeViews() = 0;
  // The main 3D view's camera at the current stand.
  virtual void SetCameraToStand() = 0;
  // The main view's own view (CVKGraphView::SetView); the front view to its front view.
  virtual void ResetMainView() = 0;
  virtual void SetFrontView() = 0;
  // The title window shows root message 20 with its items.
  virtual void ResetTitle() = 0;
  // CVKGraphView::SimStop on the simulator view's engine.
  virtual void SimStop(int code) = 0;
  // The engine's shot sound: "duckhit.wav" for duck layouts, else the current gun's.
  virtual void ReloadShotSound(bool duck) = 0;
  virtual void ShowRoomLayoutHint(bool show) = 0;
  // The room plan's anchor points button (1001) may be used (it still needs anchor points).
  virtual void AllowRoomAnchorButton(bool allowed) = 0;
  virtual void EnableAngleControls(bool enable) = 0;
  virtual void EnableCommands(const std::vector<unsigned>& ids, bool enable) = 0;
  virtual void StartTimer(int id, int milliseconds) = 0;
  virtual void KillTimer(int id) = 0;
  // The side panel's notice (a root message, kind PanelNoticeKind).
  virtual void ShowPanelNotice(int message, int kind) = 0;
  // Side-panel sections.
  virtual void SetSectionState(int section, int state) = 0;
  virtual void SetSectionButtons(int section, unsigned buttons) = 0;
  virtual void ExpandSection(int section) = 0;
  virtual int ExpandedSection() = 0;
  virtual bool IsSidePanelHidden() = 0;
  virtual bool HasConfigurationSection() = 0;
  // The side splitter at position with both panes shown.
  virtual void SetSidePanelSplit(int position) = 0;
  // The squad shooters window drops its squad (before the squad is deleted).
  virtual void ClearSquadWindow() = 0;
  // The score card: whether it exists, and what it lists.
  virtual bool HasScoreCard() = 0;
  virtual void ScoreCardShowTarget(int target) = 0;
  virtual void ScoreCardShowLayout(const CTargetRound* order) = 0;
  // Empties item 1223 of the main form (the shot group's rounds were cleared).
  virtual void ClearShotGroupText() = 0;
  virtual bool ProjectorWindowExists() = 0;
  // The layout reloaded into the main 3D view, its session objects gone and the views repainted.
  virtual void ShowRestoredLayout() = 0;
  // A warning box with a text (caption root message 1).
  virtual void ShowWarningBox(const CString& text) = 0;
  virtual void ShowInformationBox(const CString& text) = 0;
  // Head head's laser pointed at a horizontal offset; shot detection armed on a head.
  virtual void AimHeadLaser(int head, double offset) = 0;
  virtual void ArmShotDetection(int head, int mode) = 0;
  virtual bool IsGunMotionConnected() = 0;

  // What the sessions ask of the windows (SessionFrame).
  virtual WindowHandle FrameWindow() = 0;
  virtual WindowHandle MainFormWindow() = 0;
  virtual WindowHandle SidePanelContainer() = 0;
  virtual void ShowTargetDistances(double first, double second) = 0;
  virtual int GetTargetListSelection() = 0;
  virtual std::intptr_t GetTargetListItemData(int index) = 0;
  virtual void FillTargetList() = 0;
  virtual bool GetScoreString(int groupSize, CString& marks) = 0;
  virtual void SendPanelNotification(WindowHandle panel, int code, int value) = 0;
  virtual void SetTitle(const CString& title) = 0;
};

// The dialogs the shoot commands run, each modal; a frame without windows has them cancelled.
class ShootDialogs {
 public:
  virtual ~ShootDialogs() = default;
  struct CompetitionChoice {
    bool ok = false;
    bool hasShooters = false;
    std::shared_ptr<CCompetition> competition;  // the chosen one
  };
  virtual CompetitionChoice RunOpenCompetition() = 0;
  // The competition's end-of-round dialog with the text; false when there is none to show it.
  virtual bool ShowCompetitionText(CCompetition& competition, const CString& text) = 0;
  // The squad chosen in the squad list (the select squad dialog's choosing use); null for Cancel.
  virtual CSquad* RunSelectSquad() = 0;
  struct SquadLogin {
    bool ok = false;
    CString layoutPath;  // the layout to shoot (the login may choose another)
    int squadOrder = 0;  // the layout's squad order to shoot
  };
  // The members of the squad sign in to shoot the layout. On OK the login rewrote the squad's
  // members, and, given the squad's record (chosen in the list), stored its result there.
  virtual SquadLogin RunSquadLogin(CActiveSquad& squad, bool reused, const CString& layoutPath, CSquad* record) = 0;
};

// The user-access file's gates of the shoot commands.
class ShootAccessPort {
 public:
  virtual ~ShootAccessPort() = default;
  // Each shoot command opens the gates for its shooter (null: none chosen) before asking them.
  virtual void Open(const CUserDetails* user) = 0;
  // The file asks for passwords (its second flag).
  virtual bool PasswordsRequired() = 0;
  // The current user's password (or a new one): 1 when it was given.
  virtual int AskUserPasswordOrSet() = 0;
  // The charge for targets and clays (0: covered), and the user's credit left (the file's counter
  // holds it negated).
  virtual int GetCharge(int targets, int clays) = 0;
  virtual int GetCredits() = 0;
  // Every shooter pays for himself: a squad is chosen anew each time.
  virtual bool ShootersPay() = 0;
};

// The gates as the user-access file ("velkora.dua") answers them, read afresh at each opening.
class UserAccessGate final : public ShootAccessPort {
 public:
  // projector: the projector window's message for the password question, while it exists.
  explicit UserAccessGate(CAppData& app, std::function<ProjectorMessageTarget*()> projector = {});
  ~UserAccessGate() override;
  UserAccessGate(const UserAccessGate&) = delete;
  UserAccessGate& operator=(const UserAccessGate&) = delete;
  void Open(const CUserDetails* user) override;
  bool PasswordsRequired() override;
  int AskUserPasswordOrSet() override;
  int GetCharge(int targets, int clays) override;
  int GetCredits() override;
  bool ShootersPay() override;

 private:
  UserAccessFile& Access();
  CAppData& m_app;
  std::function<ProjectorMessageTarget*()> m_projector;
  AccessShooter m_shooter;
  std::unique_ptr<UserAccessFile> m_access;
};

// What session control reads and changes of the rest of the frame.
class FrameForSessionControl : public TargetCycleFrame {
 public:
  // ---- the selection ----
  virtual CWorldDefinition& Layout() = 0;
  virtual CString& CurrentLayoutPath() = 0;
  virtual CString& SavedLayoutPath() = 0;
  virtual int& SavedTarget() = 0;
  // A layout chosen for a session replaces the user's (the frame's sessionLayout).
  virtual bool& SessionLayout() = 0;
  virtual int& SquadOrderNumber() = 0;
  virtual CUserDetails* CurrentUser() = 0;
  virtual bool SimulatorOpen() = 0;
  // ---- the session, owned by the frame ----
  virtual CShootingSession* Session() = 0;
  // The frame as the sessions see it.
  virtual SessionFrame& Sessions() = 0;
  // The session installed under the shot lock (null: none) and the one before deleted once no
  // shot can reach it; only ReplaceSession calls it.
  virtual void InstallSession(CShootingSession* session) = 0;
  virtual CActiveSquad* ActiveSquad() = 0;
  // The active squad replaced (null: none), the one before deleted.
  virtual void SetActiveSquad(std::unique_ptr<CActiveSquad> squad) = 0;
  virtual const FrameSessionState::ViewShot& ViewShotOf(int view) = 0;
  virtual void SetAnchorErrors(std::vector<TrapAnchorError> errors) = 0;
  // ---- the frame window ----
  virtual bool IsCommandChecked(unsigned id) = 0;
  virtual void CheckCommand(unsigned id, bool check) = 0;
  virtual CString RootMessage(int n, const std::vector<CString>& items) = 0;
  // ---- the layout and the target cycle ----
  virtual int ReloadCurrentLayout(int flags) = 0;
  // The main view builds the layout's world.
  virtual void LoadWorld(const CString& path) = 0;
  virtual void FillStandCombo() = 0;
  virtual bool SelectTarget(int target, int refresh) = 0;
  virtual int PrepareTargets(int trapA, int trapB, int loadUnit, int flags) = 0;
  virtual void RunTarget(int speedPercent) = 0;
  virtual void StopTarget() = 0;
  virtual void LeaveStopMotion(int resume) = 0;
  // The session's targets run from now on, or no longer (the target cycle's running flag).
  virtual void BeginSessionTargets() = 0;
  virtual void EndSessionTargets() = 0;
  virtual void DeleteSceneObjects() = 0;
  virtual void ClearViewMessages() = 0;
  virtual void ShowScoreText() = 0;
  virtual void SetSimulatorEnvironment(CGunDetails* gun, double eyeHeight) = 0;
  // ---- the frame's hooks (virtual on the frame, so that the window build and tests follow them) ----
  virtual void FinishSession(bool stoppedByUser) = 0;
  virtual void ResetAfterSession() = 0;
  virtual void UpdateScoreCard() = 0;
  virtual void RestorePreviousLayout() = 0;
  virtual void ArmArcadeShooting(int flags) = 0;
  // ---- the other parts ----
  virtual bool Replaying() = 0;
  // Replay mode left when it was on (FrameReplay::Leave).
  virtual bool LeaveReplay() = 0;
  // The record of the course walk's stand while it walks; null otherwise.
  virtual const LayoutTarget* WalkedRecord() = 0;
  virtual bool MultiShooterTraining() = 0;
  virtual FrameTraining& Training() = 0;
  virtual FrameShotGroup& ShotGroup() = 0;
  virtual FrameGunMotion& GunMotion() = 0;
  virtual FrameArcade& Arcade() = 0;
  virtual FrameSquadSession& SquadSession() = 0;
  virtual SquadWindowPort& SquadWindow() = 0;
  virtual ProjectorCycleSteps& ProjectorCycle() = 0;
  virtual void OnRifleTarget() = 0;
};

class FrameSessionControl {
 public:
  // The ports session control works through.
  struct Ports {
    SessionWindowPort& window;
    ShootDialogs& dialogs;
    ShootAccessPort& access;
    FrameViewsPort& views;
    ProjectorWindowPort& projectorWindow;
    GunMotionClient& gunMotion;
    SoundMeterPort& soundMeter;
  };
  FrameSessionControl(FrameForSessionControl& frame, CAppData& app, const Ports& ports)
      : m_frame(frame), m_app(app), m_ports(ports) {}
  FrameSessionControl(const FrameSessionControl&) = delete;
  FrameSessionControl& operator=(const FrameSessionControl&) = delete;

  // The running session's panel (null: none), and whether it asked for the side panel's sections
  // back at the end of session mode.
  WindowHandle SessionPanel() const { return sessionPanel; }
  int CustomSidebar() const { return customSidebar; }
  // The demonstration's check mark as the last shoot command took it.
  int DemoFlag() const { return demoFlag; }
  // A squad shoots: from its session's start after the login until EndSquad settles it.
  bool SquadInProgress() const { return squadInProgress; }
  // The side panel's section RestoreSidebarSections expands again (-1: none).
  int RememberedSection() const { return rememberedSection; }
  // What the score card lists: 1 a target, 2 the round, 3 a training plan (0: nothing yet).
  int ScoreCardMode() const { return scoreCardMode; }

  // The maker of a kind of session (the window build's plinking session, a plan's exercise
  // session); none refuses the kind.
  void SetSessionMaker(SessionKind kind, FrameSessionMakers::Maker maker);
  bool StartSession(int type, int option);
  // The squad's session started after its login: from then on the squad is in progress, and a
  // stop part-way (EndSquad without force) settles it.
  bool StartSquadSession();
  // A session of the kind can be made (its maker exists); the session made, or null.
  bool CanMakeSession(SessionKind kind) const;
  std::unique_ptr<CShootingSession> MakeSession(SessionKind kind);
  int SetSession(CShootingSession* newSession, int option);
  // The session installed (null: none) and the one before deleted, safely for the engine's thread.
  void ReplaceSession(CShootingSession* newSession);
  void FinishSession(bool stoppedByUser);
  void ResetAfterSession();
  void ResetTargetState();
  void EndSessionMode();
  // A running or not yet stopped session ends as the stop command ends it (its session mode
  // too), before a command puts another in its place.
  void EndRunningSession();
  void EndSquad(bool force);
  void CloseSession();
  // The program closes: a session still there ends as the stop command ends it, so what it
  // borrowed (a layout, the automatic release, the shooter's gun) is back before the settings are
  // written; what a squad still owes is tried once more.
  void EndForExit();
  int OnSessionState(unsigned code);
  void UpdateScoreCard();
  // The main form's reset: the score, the targets counted and the round's score zeroed and shown.
  void ResetScore();
  void RestoreSidebarSections();
  // The accordion expands a section while the frame is visible (the user's choice, not the
  // program's own expansion): it is remembered for RestoreSidebarSections. Design mode remembers
  // the section it closed over the same way.
  void RememberExpandedSection(int section);
  // The remembered section expanded again, and forgotten.
  void ExpandRememberedSection();
  void RestorePreviousLayout();
  void ArmArcadeShooting(int flags);
  void UpdateAnchorErrors();
  void RestartProjectorTimeout();
  // The one place that deletes the active squad: its window lets go of it first.
  void DeleteActiveSquad();
  void ShowMainFormPanel(bool force);
  void RelayoutWithSidePanel();
  ArcadeGame* GetArcadeGame(bool force);
  const LayoutTarget* GetStationName();
  int GetTargetViewAngle();
  // The shot the view (0 main, 1 second) showed for the current target; false for none.
  bool GetViewShotInfo(int view, ShotInfo& info) const;
  void AddEmptyShotToLog(int view, CShotLog& log);
  void AddShotToLog(int view, CShotLog& log, int value, bool force);
  // The session commands (32775, 32776, 32852, 32898, 32917, 32999); false for another.
  bool RunSessionCommand(unsigned id);
  void OnShootLayout();
  void OnShootTarget();
  void OnShootFromTarget();
  void PrepareLayoutSession(int options);
  void OnOpenCompetition();
  void OnShootSquad();
  // The demonstration's flag taken from the menu's check mark (while "DemoMode" is above 0).
  void TakeDemoCheck();
  // The score card lists a training plan (or, false, nothing).
  void ListPlanOnScoreCard(bool shown);

 private:
  WindowHandle sessionPanel = nullptr;
  int customSidebar = 0;
  int demoFlag = 0;
  bool squadInProgress = false;
  int rememberedSection = -1;  // expanded again by RestoreSidebarSections
  int scoreCardMode = 0;
  FrameSessionMakers sessionMakers;
  FrameForSessionControl& m_frame;
  CAppData& m_app;
  Ports m_ports;
  // The installed session was attached or started and has not been stopped since: a session
  // replaced or closed in that state is stopped first, so that what it borrowed comes back once.
  bool m_sessionOwesStop = false;
};
