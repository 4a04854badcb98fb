// The target cycle's state beyond the sessions' TargetCycleState, the ports through which the
// target cycle (FrameTargetCycle, target_cycle.cpp) reaches the engine and views, the panels, and
// the window's timers, clock, chance, waits, boxes and sounds, and the part itself. CMainFrame
// implements the ports; native tests give recording fakes and a clock that fires timer ids.
//
//   frame.SelectTarget(3, 1);  frame.RunTarget(0);      // played into the unit, armed
//   frame.TargetCyclePart().OnTimer(kCountdownTimer);   // ... until the countdown releases it
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "data/user_access_file.h"
#include "platform/core/cstring.h"

struct ShotRecord;

class CAppData;
class GameRule;
class CShootingSession;

// Timers of the frame window, by id.
enum FrameTimer : unsigned {
  kWalkStepTimer = 5,
  kClockTimer = 8,
  kPatternTestTimer = 9,
  kResultTimer = 30,
  kCountdownTimer = 32,
  kIndicatorTimer = 33,
  kSecondClayTimer = 40,
  kAutoShotTimer = 43,
  kGunMotionTimer = 44,
  kRifleTickTimer = 45,
  kSessionCountdownTimer = 46,
  kProjectorIdleTimer = 47,
  kDisplayChangeTimer = 48,
};

// Root messages of the cycle.
enum TargetCycleMessage : int {
  kReadyToCallMessage = 450,
  kLaunchedMessage = 451,
  kExerciseStepMessage = 462,
  kCountdownMessage = 464,
  kFlightDataWarningMessage = 525,
  kCreditsShortMessage = 554,
  kCreditShortMessage = 555,
  kPairOrderMessage = 710,
  kTrapAFirstMessage = 711,
  kTrapBFirstMessage = 712,
  kReportPairMessage = 713,
  kRoundRepeatMessage = 715,
  kRoundMessage = 717,
  kNoTrapAMessage = 810,
  kNoTrapBMessage = 811,
};

// Lamp colours (0x00BBGGRR) of the session panel and the forms.
enum LampColour : std::uint32_t { kLampGrey = 0xC0C0C0, kLampRed = 0xFF, kLampYellow = 0xFFFF, kLampGreen = 0xFF00 };

class FrameTargetCycle;

// The shot lock held (TargetRunState::LockShots): what only the lock's holder may change.
using ShotLockHeld = std::unique_lock<std::mutex>;

// The target cycle's own state: what the frame's parts read of the current target's run. Only the
// cycle's operations change it (FrameTargetCycle, one writer for every field); the parts read it
// through the const getters and ask the cycle for a change.
class TargetRunState {
 public:
  TargetRunState() = default;
  TargetRunState(const TargetRunState&) = delete;
  TargetRunState& operator=(const TargetRunState&) = delete;

  // A session's targets run (session control's start, the rifle target; a dialog pauses them).
  bool SessionRunning() const { return m_sessionRunning; }
  // The current target is played into the unit and waits for its release.
  bool ReleasePending() const { return m_releasePending; }
  // RunTarget presented the target (a trial target is not presented).
  bool TargetPresented() const { return m_targetPresented; }
  // 1 while the frame fires simulated shots itself.
  int AutoShotMode() const { return m_autoShotMode; }
  // A timed step (timer 5: a course walk, a session's walk to its stand) runs.
  bool WalkRunning() const { return m_walkRunning; }
  // The clay speed factor of the running target.
  double Speed() const { return m_speed; }
  // Bit 0: the last preparation found a game target that cannot fly.
  int GameTargetWarning() const { return m_gameTargetWarning; }
  // Stop motion's display is up; its mode (0 none, 1 normal, 2 laser; -1 while it is being reset).
  bool StopMotionActive() const { return m_stopMotionActive; }
  int StopMotionMode() const { return m_stopMotionMode; }
  // The engine objects of the last shot's patterns (0 trap A's, 1 trap B's) and of the marker.
  int ShotObject(int index) const { return m_shotObjects[index == 1 ? 1 : 0]; }
  int ShotMarkerObject() const { return m_shotMarkerObject; }
  // Clays killed on the current target by the main view (first clay) and the second view
  // (second clay), clays the main view counted (layout option "star"), and the shots displayed.
  int KillsA() const { return m_killsA; }
  int KillsB() const { return m_killsB; }
  int CountedA() const { return m_countedA; }
  int DisplayedShots() const { return m_displayedShots; }

  // ---- shared with the engine's thread ----
  // The engine's thread asks AcceptShot about each shot the unit hears. The shot counts below,
  // the sessions' shotsFired (TargetCycleState) and the session's replacement are changed on
  // either side only with this lock held, and the engine's thread reads the rest of the target's
  // state from the gate, a copy the window thread renews under it. The window thread holds it only
  // briefly and never calls out with it.
  ShotLockHeld LockShots() const { return ShotLockHeld(m_shotLock); }
  // The target follows the previous one without a pause (cleared by the release, the unit's ding,
  // the first shot and the stop).
  bool Continuing() const { return m_continuing; }
  int FlightsEnded() const { return m_flightsEnded; }
  int ShotsHeard() const { return m_shotsHeard; }
  std::uint32_t ShotTimerStart() const { return m_shotTimerStart; }  // tick count of the last accepted shot
  struct Gate {
    bool sessionRunning = false;
    int sessionMode = 1;
    bool releasePending = false;
    bool stopMotionActive = false;
    int stopMotionMode = 0;
    bool projectorShowsTargets = false;  // laser-mode stop motion then takes shots too
    int firstTrap = 0;                   // the target's first-trap value (negative: report order)
    int trapA = 0, trapB = 0;
    int shotsAllowed = 2;
    bool plinking = false;
    bool duckPond = false;            // no shot sound: the duck pond plays its own
    bool designerVisible = false;     // the course designer's view takes no shot
    std::uint32_t gunNoFireTime = 0;  // ms, the current gun's own least interval between shots
  };
  const Gate& ShotGate() const { return m_gate; }

 private:
  friend class FrameTargetCycle;
  bool m_sessionRunning = false;
  bool m_releasePending = false;
  bool m_targetPresented = false;
  std::uint32_t m_countdownStart = 0;  // tick count of the release countdown's start
  int m_autoShotMode = 0;
  bool m_walkRunning = false;
  double m_speed = 1.0;
  double m_flightTimes[2] = {};  // seconds, of trap A and trap B as last prepared
  int m_gameTargetWarning = 0;
  bool m_stopMotionActive = false;
  int m_stopMotionMode = 0;
  int m_shotObjects[2] = {};
  int m_shotMarkerObject = 0;
  int m_killsA = 0, m_killsB = 0, m_countedA = 0;
  int m_displayedShots = 0;
  // Under m_shotLock.
  mutable std::mutex m_shotLock;
  bool m_continuing = false;
  int m_flightsEnded = 0;
  int m_shotsHeard = 0;
  std::uint32_t m_shotTimerStart = 0;
  Gate m_gate;
};

// What a part of the frame that works on the current target reads of the frame (FrameCore): the
// target cycle's state (the session mode, the current target, its traps and shot counts), its run
// state (the shot objects, stop motion's mode, the shot lock) and the cycle that changes it, its
// ports, the layout and the gun.
class CGunDetails;
class CWorldDefinition;
class CycleEnginePort;
class CyclePanelsPort;
class CycleSystemPort;
struct TargetCycleState;
class TargetCycleFrame {
 public:
  virtual ~TargetCycleFrame() = default;
  virtual TargetCycleState& Cycle() = 0;
  // The cycle's run state as it stands, and the cycle whose operations change it.
  virtual const TargetRunState& RunState() = 0;
  virtual FrameTargetCycle& TargetCyclePart() = 0;
  virtual CycleEnginePort& CycleEngine() = 0;
  virtual CyclePanelsPort& CyclePanels() = 0;
  virtual CycleSystemPort& CycleSystem() = 0;
  virtual const CWorldDefinition& CurrentLayout() = 0;
  virtual CGunDetails* CurrentGun() = 0;
  // The target's state that the engine's thread reads copied for it.
  virtual void SyncShotGate() = 0;
};

// A step of the current exercise (the training plans' own object).
class CycleExercise {
 public:
  virtual ~CycleExercise() = default;
  // 0: a list of layout targets.
  virtual int Type() = 0;
  virtual int RandomReleaseDelayMs() = 0;
  // The exercise's hit decision on an evaluated shot (pointing exercises).
  virtual bool IsPointingAccurate(const ShotRecord& shot) = 0;
};

// The 44-byte clay-drawing request, in the engine's layout: the line of the path, 10 points a
// second, a dashed pattern, colour 7 and width 3.
#pragma pack(push, 2)
struct ClayDrawRequest {
  std::uint32_t size = 44;
  std::uint16_t parts = 1, points = 10;
  std::uint16_t stipplePattern = 0xFF00, stippleRepeat = 1;
  std::uint16_t colours[3] = {7, 7, 7};
  std::uint16_t unused = 0;
  float lineWidth = 3.0f;
  float values[4] = {};
  std::uint32_t object = 0;  // the drawing's object number, filled by the engine
};
#pragma pack(pop)
static_assert(sizeof(ClayDrawRequest) == 44, "the engine reads 44 bytes");

// A trap that the layout's anchor points could not place in the room: the engine's error, and the
// room stand's name when the target is shot from one.
struct TrapAnchorError {
  int trap = 0;
  int error = 0;
  CString detail;
};

// The 3D views and, through the simulator view, the unit.
class CycleEnginePort {
 public:
  virtual ~CycleEnginePort() = default;
  // 1 for a one-head unit, 2 for two heads.
  virtual int DeviceType() = 0;
  // Every scene object of the engine object list deleted.
  virtual void DeleteSceneObjects() = 0;
  // A shot pattern of the object list; the shot marker through the main view.
  virtual void DeleteShotObject(int id) = 0;
  virtual void DeleteMarkerObject(int id) = 0;
  virtual void SimStop(int code) = 0;
  // Main view: SetView and the shooter figure at the stand (indices from 0).
  virtual void ShowShooterInMainView(int stand, int station) = 0;
  // Simulator view: the current gun and the shooter's eye height.
  virtual void SetSimulatorShooter() = 0;
  virtual void InvalidateViews() = 0;
  virtual void SetSimulatorView() = 0;
  // The view walks from one stand to the next (indices from 0, 0 for none); false: the stand
  // view (view 2) instead of the main view (view 0).
  virtual void WalkToStand(int view, int fromStand, int toStand, int fromTarget, int toTarget) = 0;
  // Simulator view: SetView and the camera at the stand (indices from 0).
  virtual void SetCameraToStand(int stand, int station) = 0;
  virtual int ShowTargetOfStand(int target, int station, int kind, int trap, unsigned flags) = 0;
  // Defines, calibrates and launches the trap in the engine; a session given adjusts the launch.
  virtual void PrepareTrap(int trap, int flags, CShootingSession* adjuster) = 0;
  // The flight time (seconds) of the trap prepared last kept as trap index 0 or 1's; returns it.
  virtual double StoreFlightTime(int index) = 0;
  virtual void LoadDisplayOffsets() = 0;
  virtual void ClearPendingShot() = 0;
  virtual int ShowTrapLaunchPosition(int trap, int head, int target) = 0;
  // The simulator view places the target's traps by the layout's anchor points; what failed.
  virtual std::vector<TrapAnchorError> AnchorTraps(int trapA, int trapB, int target) = 0;
  // False: "cannot reach the traps" (error 13).
  virtual bool TrapsStartInRoom(int trapA, int trapB) = 0;
  // Preview objects: deleted; a clay path drawn in the main view (0 or the engine's error; id
  // of the object), then shown in the main and second views.
  virtual void DeletePreviewObjects() = 0;
  virtual int DrawClayPath(int trap, const ClayDrawRequest& request, int* id) = 0;
  virtual void ShowPreviewObject(int id) = 0;
  virtual void RandomizeWind() = 0;
  // Distance words (8 with DistanceFormat), pending shot values cleared, shot panel repainted.
  virtual void SetDistanceWords(int words) = 0;
  // VKSimPlay through the simulator view: 0 or the engine's error.
  virtual int SimPlay(int trapA, int trapB, unsigned flags, int mode, int heads, double speed, int step) = 0;
  virtual int SimLaunch() = 0;
  virtual int SimAcousticRelease(int on, int milliseconds) = 0;
  // A head's laser at the start of the flight (0x40 marker), or off (zero position).
  virtual void PointLaser(int head, bool atStart) = 0;
  // The simulator view's current head and the one that can show trap A.
  virtual int CurrentHead() = 0;
  virtual int HeadForTrap(int trap) = 0;
  // The simulator view's shot context copied into the main and second views.
  virtual void CopyShotContext() = 0;
  virtual void ShowStatusText(const CString& text) = 0;
  virtual void ClearViewMessages() = 0;
  // WM_SETREDRAW of the main and second views.
  virtual void SetViewsRedraw(bool on) = 0;
  // The main view's message: the session's text for a target without a kill.
  virtual void ShowNoKillText(const CString& text) = 0;
  // The engine's clock (VKGetTime): its two time values; false when it cannot be read.
  virtual bool EngineClock(int* first, int* second) = 0;
  virtual void ResetFirstShots() = 0;
};

// The main form, the side panel's panels, the status bar and the stand window.
class CyclePanelsPort {
 public:
  virtual ~CyclePanelsPort() = default;
  // Status-bar pane 0.
  virtual void SetStatusText(const CString& text) = 0;
  virtual void ShowTargetOnForm(int target) = 0;
  virtual void ShowTargetNameOnForm(const CString& name) = 0;
  // The lamps of the main form and the exercise form.
  virtual void SetFormLamps(std::uint32_t colour) = 0;
  // WM_USER+110 to the session panel (colour, milliseconds left) and WM_USER+111 (delay).
  virtual void SendPanelLamp(std::uint32_t colour, int millisecondsLeft) = 0;
  virtual void SendPanelDelay(int milliseconds) = 0;
  // The target tools panel: angle, trap names (items 1787, 1788), controls.
  virtual void ShowToolsAngle(double angle) = 0;
  virtual void ShowTrapNames(const CString& trapA, const CString& trapB) = 0;
  virtual void InitialiseToolsControls() = 0;
  virtual void SetStandWindowCaption(const CString& text) = 0;
  virtual void ResetStopMotionControls() = 0;
  virtual void MarkScoreCardTarget(int index) = 0;
  virtual void MarkRoomStand(int index) = 0;
  // The room plans (the score card's, the squad shooters window's, the room layout's) drawn
  // again from the layout's anchors and room stands, and the status bar's panes updated.
  virtual void RefreshRoomPlans() = 0;
  virtual void RefreshStatusLine() = 0;
  // The anchor errors in one warning box over the frame.
  virtual void ShowAnchorErrors(const std::vector<TrapAnchorError>& errors) = 0;
  // The clock of the main form (the engine's two time values).
  virtual void ShowFormClock(int first, int second) = 0;
  // The window with the keyboard focus is an "Edit": it gets a space (WM_CHAR); true then.
  virtual bool SendSpaceToFocusedEdit() = 0;
  // The distances of the traps without a session.
  virtual void ShowTargetDistances(int station, int trapA, int trapB) = 0;
  // The main form's target list (item 1362): an entry's value (below 0: round -1 - value).
  virtual std::intptr_t TargetListItemData(int index) = 0;
  // The main view's splitter pane shown alone again.
  virtual void ShowMainViewPane() = 0;
  // The score card's cell of a position gets its mark ('/', '1', '2', 'x').
  virtual void MarkScoreCardCell(int position, wchar_t mark) = 0;
  // WM_USER+112 (code, value) to the session's panel.
  virtual void SendPanelNotification(int code, int value) = 0;
  // Status-bar pane 12003's icon cleared.
  virtual void ClearStatusIcon() = 0;
  // The main form's score text.
  virtual void ShowScoreText(const CString& text) = 0;
};

// The window's timers and clock, chance, waits, boxes, sounds and texts.
class CycleSystemPort {
 public:
  virtual ~CycleSystemPort() = default;
  virtual void SetTimer(unsigned id, unsigned milliseconds) = 0;
  virtual void KillTimer(unsigned id) = 0;
  virtual std::uint32_t TickCount() = 0;
  // 0 to 32767.
  virtual int Random() = 0;
  virtual void Sleep(int milliseconds) = 0;
  // A box over the frame (msgbox style bits); the button pressed.
  virtual int ShowMessageBox(const CString& text, const CString& caption, unsigned style) = 0;
  // "VKGraph error %d in %s".
  virtual void ReportEngineError(int error, const wchar_t* operation) = 0;
  // A file of the install folder ("release.wav"), or a list played as one sequence.
  virtual void PlaySoundFile(const wchar_t* name, unsigned flags) = 0;
  virtual void PlaySoundSequence(const std::vector<CString>& names, unsigned flags) = 0;
  // Root message n, items "!1", "!2", ... replaced.
  virtual CString RootMessage(int n, const std::vector<CString>& items) = 0;
  virtual void KeepDisplayOn() = 0;
  virtual void PostFrameMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

// What the cycle asks of a layout's game targets (the target modes' own objects).
class GameTargetPort {
 public:
  virtual ~GameTargetPort() = default;
  // The game flight attached; -1 when it cannot be loaded.
  virtual int LoadFlight(GameRule* target) = 0;
  // The next shooting-position letter ('S' for none); 0 restarts the sequence.
  virtual int NextSequenceCode(GameRule* target, int restart) = 0;
  virtual bool HasFlight(GameRule* target) = 0;
  virtual CString Name(GameRule* target) = 0;
  // Its start field (negative: the projector shows no texts) and its shots per bird.
  virtual int StartValue(GameRule* target) = 0;
  virtual int ShotCount(GameRule* target) = 0;
  // On a one-head unit the second bird flies after trap A, whose flight lasts trapASeconds.
  virtual void FollowTrapA(GameRule* target, double trapASeconds) = 0;
  // The pictures shown while the bird is presented (highlight) and after a shot (normal).
  virtual void ShowHighlightImages(GameRule* target) = 0;
  virtual void ShowNormalImages(GameRule* target) = 0;
  // The bird's hit zones against an evaluated shot (radius set 0 for a shotgun, 1 for other
  // guns): 1 hit, 0 miss, -1 when the target has no zones to test.
  virtual int TestShot(GameRule* target, const ShotRecord& shot, int radiusSet) = 0;
  // The bird's hit radius of a set (metres; 0 without one).
  virtual double HitRadius(GameRule* target, int set) = 0;
};

// The countdown's indicator on the projector (value, total); (-1, 0) clears it.
class CountdownIndicator {
 public:
  virtual ~CountdownIndicator() = default;
  virtual void SetStatusIndicator(int value, int total) = 0;
};

// The arcade game's share of the frame's timers and release.
class ArcadeTimerHook {
 public:
  virtual ~ArcadeTimerHook() = default;
  // Above 0 when the game consumed the timer.
  virtual int OnTimer(unsigned id) = 0;
  virtual bool IsActive() = 0;
  virtual void Restart() = 0;
};

// The PC microphone's level meter: it reports a call to the frame as WM_USER+90.
class SoundMeterPort {
 public:
  virtual ~SoundMeterPort() = default;
  // Armed, it reports; value: a wait in ms before each reading.
  virtual void Arm(int on, int value) = 0;
  virtual bool IsMade() = 0;
  // Makes the meter when there is none and starts it on the microphone, not armed.
  virtual void Start(const CString& microphoneId, int threshold) = 0;
  virtual void StopCapture() = 0;
};

// The venue's credit accounts of the current shooter (the user-access file).
class CreditAccountPort {
 public:
  virtual ~CreditAccountPort() = default;
  virtual bool ChargesTargets() = 0;
  // Credits missing for the target (0: enough).
  virtual int GetCharge(int targets, int clays) = 0;
  // The credit left (the file's counter holds it negated): the warnings name the charge less it.
  virtual int GetCredits() = 0;
  virtual int GetChargeMode(int flights) = 0;
  virtual void AddCredits(int usage, int credit) = 0;
};

// The account of the frame's access user (the current shooter, or the squad's who shoots) in the
// user-access file, read again for every question: an administrator may change it meanwhile.
class AccessFileCredits final : public CreditAccountPort {
 public:
  AccessFileCredits(const CAppData& app, const AccessShooter& shooter) : m_app(app), m_shooter(shooter) {}
  bool ChargesTargets() override;
  int GetCharge(int targets, int clays) override;
  int GetCredits() override;
  int GetChargeMode(int flights) override;
  void AddCredits(int usage, int credit) override;

 private:
  const CAppData& m_app;
  const AccessShooter& m_shooter;
};

// Release delay in milliseconds (fractions dropped at the end).
struct ReleaseDelayInput {
  double voiceReleaseDelay = 0;  // seconds, always added
  double layoutMinimum = 0, layoutMaximum = 0;
  double trapDelay = 0, randomLaunchDelay = 0;
  bool exerciseStep = false;
  int exerciseRandomDelayMs = 0;
  int random = 0;  // 0..32767
};
// No number or less than nothing: 0; beyond an int's milliseconds: the most an int holds.
int ReleaseDelayMs(const ReleaseDelayInput& in);
// The report delay before a pair's second clay: "OnReportDelay" with the exercise step's random
// delay, else "RandomLaunchDelay"'s share of a random draw (drawn only when needed), in
// milliseconds as ReleaseDelayMs counts them.
int ReportDelayMs(const CAppData& app, CycleExercise* step, CycleSystemPort& system);

// The flags VKSimPlay gets from RunTarget.
struct PlayFlagsInput {
  int targetKind = 0;
  int laserStartingPosition = 0;
  int standDisplay = 0;  // ShowTargetOfStand's answer
  int firstTrap = 0;     // the record's first-trap value; -1 report order
  int trapB = 0;
  bool projectorVisible = false;
  bool simulatorOpen = true;
  unsigned arcadeOptions = 0;
  bool gameTarget = false;
  bool rifleGun = false;
  bool gameTargetAWithoutFlight = false;
  bool standingTargets = false;  // PlinkingTargetsStand
};
unsigned SimPlayFlags(const PlayFlagsInput& in);
// A plinking layout shot as a layout: its targets stand, played without motion, from their play
// until its session fells them; there is no flight to release.
bool PlinkingTargetsStand(int disciplineFlags, int sessionMode);

// The score card's mark of a target: '/' every shot killed, '1' or '2' the first or the second
// clay of two shots killed, 'x' otherwise.
wchar_t ScoreCardMark(int shots, int kills, bool firstKilled);
// The frame's points for a target from the kills of its first and second clay.
int TargetPoints(int killsA, int killsB, int firstValue, int secondValue, int bothValue);

// The station's facing angle of a universal-trench layout (stations 1 to 5); false for others.
bool TrenchStationAngle(int station, double* angle);

// ---- the part ------------------------------------------------------------------------------

class CActiveSquad;
class CUserDetails;
class FrameArcade;
class FrameCoaching;
class FrameGunMotion;
class FrameShotGroup;
class FrameStopMotion;
class FrameTargetShots;
class FrameTraining;
class FrameViewsPort;
class FrameWalk;
class FrameWindowOps;
class GunMotionClient;
class ProjectorCycleSteps;
class ProjectorLaunchSteps;
class ProjectorWindowPort;
class RifleWindowPort;
class SessionWindowPort;
class ShotTests;
class SquadWindowPort;

// What the target cycle reads and changes of the rest of the frame. The frame's own operations
// are asked of it, so that a frame deriving from it (the window build, a test) is heard.
class FrameForTargetCycle : public TargetCycleFrame {
 public:
  virtual CWorldDefinition& Layout() = 0;
  // The current session (null: none); replaced and deleted only under the shot lock.
  virtual CShootingSession* Session() = 0;
  virtual CUserDetails* CurrentUser() = 0;
  virtual CActiveSquad* ActiveSquad() = 0;
  virtual CycleExercise* ExerciseStep() = 0;
  // The arcade game's hook while a game runs (null: no game).
  virtual ArcadeTimerHook* ArcadeTimers() = 0;
  virtual const std::vector<TrapAnchorError>& AnchorErrors() = 0;
  // 0: the result waits for the result timer; above 0 the after-shot display follows each shot.
  virtual int ShowShotResultsMode() = 0;
  virtual bool Replaying() = 0;
  // The shot test runs on the test plate's own layout.
  virtual bool ShotTestMode() = 0;
  // ---- the other parts ----
  virtual FrameCoaching& Coaching() = 0;
  virtual FrameTraining& Training() = 0;
  virtual FrameWalk& Walk() = 0;
  virtual FrameArcade& Arcade() = 0;
  virtual FrameGunMotion& GunMotion() = 0;
  virtual FrameStopMotion& StopMotionPart() = 0;
  virtual FrameTargetShots& TargetShots() = 0;
  virtual FrameShotGroup& ShotGroup() = 0;
  virtual ShotTests& ShotTestPart() = 0;
  virtual FrameWindowOps& WindowOps() = 0;
  virtual ProjectorLaunchSteps& ProjectorLaunch() = 0;
  virtual ProjectorCycleSteps& ProjectorCycle() = 0;
  virtual RifleWindowPort& RifleWindow() = 0;
  virtual SquadWindowPort& SquadWindow() = 0;
  // ---- the frame's operations ----
  virtual bool SelectTarget(int target, int refresh) = 0;
  virtual int PrepareTrap(int trap, int flags) = 0;
  virtual int DrawFlightPaths() = 0;
  virtual int CheckFlightData() = 0;
  virtual void RunTarget(int speedPercent) = 0;
  // The current target prepared and run again (a dialog's end, a session's relaunch).
  virtual void RelaunchCurrentTarget() = 0;
  virtual void ReleaseTarget(bool newTarget) = 0;
  virtual void StopTarget() = 0;
  virtual void UpdateScoreCard() = 0;
  virtual void EndTarget(int mode) = 0;
  virtual void ContinueSession() = 0;
  virtual void FireAutoShot() = 0;
  virtual void ArmArcadeShooting(int flags) = 0;
  virtual void UpdateAnchorErrors() = 0;
  virtual void UpdateModeButtons() = 0;
  virtual void PostCommand(unsigned id) = 0;
  // The too-far warning made for a distance above 0 (metres), deleted for 0; started at a launch.
  virtual void SetTooFarDistance(double distance) = 0;
  virtual void StartTooFarWarning() = 0;
};

// The target cycle: a layout target made current, its traps prepared in the engine and played
// into the unit, the countdown or the shooter's call releasing it after its delay, and the frame's
// timers. It owns the cycle's run state; the rest of the frame comes through FrameForTargetCycle.
class FrameTargetCycle {
 public:
  // The ports the cycle works through.
  struct Ports {
    CycleEnginePort& engine;
    CyclePanelsPort& panels;
    CycleSystemPort& system;
    FrameViewsPort& views;
    GameTargetPort& gameTargets;
    ProjectorWindowPort& projectorWindow;
    GunMotionClient& gunMotion;
    // The projector's countdown indicator.
    CountdownIndicator& countdown;
    SoundMeterPort& soundMeter;
    SessionWindowPort& sessionWindow;
  };
  FrameTargetCycle(FrameForTargetCycle& frame, CAppData& app, const AccessShooter& accessUser, const Ports& ports)
      : m_frame(frame), m_app(app), m_ports(ports), m_accessCredits(app, accessUser) {}
  FrameTargetCycle(const FrameTargetCycle&) = delete;
  FrameTargetCycle& operator=(const FrameTargetCycle&) = delete;

  // The cycle's run state as it stands; the frame's parts change it through the operations below.
  const TargetRunState& Run() const { return m_run; }

  // ---- a session's targets: the running flag ----
  // A session starts (session control's start, the rifle target): its targets run.
  void BeginSessionTargets();
  // No session's targets run any more (a session finished or refused its start, the target's
  // stop).
  void EndSessionTargets();
  // A dialog over the cycle: the countdown stops, and a running session's targets wait, not
  // running, until ResumeAfterDialog.
  void PauseForDialog();
  // After the dialog: a waiting session's current target prepared and run again; otherwise the
  // arcade lasers armed again.
  void ResumeAfterDialog();

  // ---- selection and preparation ----
  // Makes a target of the layout current (0: the first record's stand, no target); false,
  // changing nothing, beyond the layout's target count.
  bool SelectTarget(int target, int refresh);
  void OnTargetSelected(int itemIndex);
  int PrepareTargets(bool loadUnit, int flags);
  // The same with trap A and B made current first.
  int PrepareTargets(int trapA, int trapB, int loadUnit, int flags);
  // The frame's preparation step: the traps prepared without loading the unit, the flight paths
  // drawn, an unreachable trap remembered for the warning (not shown here).
  int PrepareWithChecks();
  // The current traps prepared (the unit loaded with checkStart) and, outside the session types 2
  // and 5, their flights drawn; a flight the unit cannot reach (13) is remembered for the
  // warning, which checkStart shows at once. The preparation's answer.
  int PrepareCurrentTargets(bool checkStart);
  // show runs with another target of the layout made current for it (its station and traps
  // prepared as the preparation step does), the current target made current and prepared again
  // after it; for the current target, no target or one the layout lacks, show just runs.
  void ShowForTarget(int target, const std::function<void()>& show);
  int PrepareTrap(int trap, int flags);
  void PrepareTrapInEngine(int trap, int flags, CShootingSession* adjuster);
  void SetTargetViewAngle(int station, int angle);
  void ClearShotObjects();
  int DrawFlightPaths();
  void RefreshProjectorTargets();
  int CheckFlightData();
  // ---- running a target ----
  void RunTarget(int speedPercent);
  int RunTrialTarget(int speedPercent);
  void ContinueTarget();
  void RunArcadeTarget(int value);
  void ChargeTargetCredits();
  void ShowCreditWarning(const CString& user, int charge, int credits, int message);
  // ---- releasing it ----
  void ReleaseTarget(bool newTarget);
  void OnReleaseCommand();
  void OnContinueRelease();
  void OnVoiceRelease();
  void OnDing();
  // ---- stop motion's entry and exit ----
  bool EnterStopMotion();
  void LeaveStopMotion(int resume);
  // A second clay flew: the gun-motion recording starts again without telling the hub.
  void NoteSecondClayLaunched();
  // ---- the frame's timers ----
  void OnTimer(unsigned id);

  // ---- the run state's changes that the other parts of the frame ask for ----
  // The current target is no longer armed, nor continued (its stop, the walk's end of it).
  void DropRelease();
  // The demonstration's and the shoot commands' automatic shots (1) or none (0).
  void SetAutoShotMode(int mode);
  // A timed step (timer 5) begins or ends: the walk's launches are released and counted meanwhile.
  void BeginTimedStep();
  void EndTimedStep();
  // Stop motion's display is up in a mode: the shots heard so far are forgotten.
  void ShowingStopMotion(int mode);
  // The last shot's pattern objects deleted; a pattern drawn (index 0 trap A's, 1 trap B's); a
  // new marker, the one before deleted.
  void DeletePatterns();
  void KeepPattern(int index, int id);
  void KeepShotMarker(int id);
  // A view (0 main, 1 second) displayed the target's shot; when it could show it, whether it
  // counted the clay killed.
  void NoteShotShown(int view, bool shown, bool kill);
  // The shot tests count their shots afresh: none displayed yet.
  void ForgetDisplayedShots();
  // With the shot lock held (the engine's thread asks under it too): a target's shot counts
  // forgotten (the flights ended, the shots heard, the continuation), only its ended flights, a
  // flight ended (the count now), every launched flight ended, a shot heard (the count now), the
  // shot timer restarted, the continuation set or cleared, the gate renewed, the gun's no-fire time.
  void ForgetShotCounts(const ShotLockHeld& held);
  void ForgetFlightsEnded(const ShotLockHeld& held);
  int CountFlightEnded(const ShotLockHeld& held);
  void EndAllFlights(const ShotLockHeld& held, int launched);
  int CountShotHeard(const ShotLockHeld& held);
  void RestartShotTimer(const ShotLockHeld& held, std::uint32_t now);
  void SetContinuing(const ShotLockHeld& held, bool on);
  void SetShotGate(const ShotLockHeld& held, const TargetRunState::Gate& gate);
  void SetGunNoFireTime(const ShotLockHeld& held, std::uint32_t milliseconds);

 private:
  // What RunTarget plays into the unit: the play flags, the launch mode, the acoustic release,
  // whether the target continues the one before and whether its targets stand (plinking).
  struct PlayRequest {
    unsigned flags = 0;
    int mode = 3;
    int acoustic = 1;
    bool continuing = false;
    bool standingTargets = false;
  };
  // RunTarget's steps, in their order.
  bool CreditsCoverTarget();
  void TakeTargetKind();
  void TakeShootingPosition();
  void ReadyTarget(int speedPercent, CString* status);
  void ShowTargetStatus();
  void MarkTargetOnPanels();
  void CheckGameTargetFlight();
  void AddRoundText(CString* status);
  void AddPairText(CString* status);
  void FollowTrapAOnOneHead();
  PlayRequest BuildPlay();
  bool PlayIntoUnit(PlayRequest& play);
  void ArmTarget(const PlayRequest& play);
  void LaunchOnProjector(double speed, bool presented);
  void ShowTargetOnViews(const CString& status);
  void StartCountdown();
  void StartRifleTarget();
  void RestartProjectorIdleTimer();
  // ReleaseTarget's steps, in their order.
  bool TakePendingRelease();
  bool PlayAnnouncement();
  void MarkLaunchOnGunMotion();
  void RestartArcadeLasers();
  void WaitReleaseDelay();
  void CountFlightsAndShots(bool newTarget);
  void ShowReleasedTarget();
  int Launch();
  void AfterLaunch();
  void StartLaunchTimers();

  void OnCountdownTick();
  // The lock given is the run state's shot lock, held.
  void CheckHeld(const ShotLockHeld& held) const;

  FrameForTargetCycle& m_frame;
  CAppData& m_app;
  Ports m_ports;
  TargetRunState m_run;
  // The access file's account of the access user (the frame's current shooter).
  AccessFileCredits m_accessCredits;
  // A dialog paused a running session's targets: they run again after it.
  bool m_resumeAfterDialog = false;
};
