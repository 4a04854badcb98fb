// GraphView: the portable side of a 3D graph view (CVKGraphView, win/vk_graph_view.h). The engine
// draws the current layout's scene into the view's window; the view steers its camera (front,
// stand and above views, keys and mouse), builds the world from the layout text and the world
// library "Layouts4\general.wlf", sets up the environment and the shooter, draws an overlay of
// panels over the picture (result texts, a message panel, a status box, a strip of buttons) and
// shows each evaluated shot with its result.
//
//   view.LoadWorld(layout.GetPath(), 0);     // true when the engine took the world
//   view.SetWorldExtent(layout);  view.SetEnvironment(gun, -1);  view.SetFrontView();
//   view.ProcessShot(&layout, 0, &result, GraphView::kShotLog);   // event 6 of the simulator
//
// Each view owns its engine binding; the world and the simulator are the process's. The window
// side (GraphViewHost) gives the window, timers, the mouse capture, fonts, the current folder,
// the GL colour and images of the overlay; everything else is here and runs on the window thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/trap_details.h"
#include "foundation/app_data.h"
#include "platform/core/cstring.h"
#include "results/replay_shot.h"
#include "simulator/engine_object_list.h"
#include "simulator/graph_view_rules.h"
#include "simulator/main_window_services.h"
#include "simulator/vkgraph_func.h"
#include "vkgraph_paths.h"

class CWorldDefinition;
class CUserDetails;
class CGunDetails;
class CShotLog;
struct ShotInfo;
class TextTableDevice;
class RandomSource;
class CShootingSession;
struct ClayRecord;
struct LayoutTrap;

// An event the window thread waits on and an engine thread sets.
class GraphViewEvent {
 public:
  virtual ~GraphViewEvent() = default;
  virtual void Set() = 0;
  // False when the time ran out.
  virtual bool Wait(unsigned milliseconds) = 0;
};

// What a view asks of its window and the system.
class GraphViewHost {
 public:
  virtual ~GraphViewHost() = default;
  virtual void* Window() = 0;        // the view's window (HWND)
  virtual void* ParentWindow() = 0;  // its parent, for a view without a main window
  virtual void Repaint() = 0;
  virtual void StartTimer(unsigned id, unsigned milliseconds) = 0;
  virtual void StopTimer(unsigned id) = 0;
  virtual void ClientSize(int& width, int& height) = 0;
  virtual void TakeFocus() = 0;
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  virtual std::uint32_t TickCount() = 0;
  // Blocks the window thread (the pause before a flight camera returns).
  virtual void Pause(unsigned milliseconds) = 0;
  virtual CString CurrentFolder() = 0;
  virtual bool SetCurrentFolder(const CString& folder) = 0;
  // The file played once, asynchronously, by the system's sound player.
  virtual void PlaySoundFile(const CString& path) = 0;
  // Arial of a character height in pixels, antialiased, variable pitch.
  virtual void* MakeFont(int height, bool bold) = 0;
  virtual void FreeFont(void* font) = 0;
  // ---- inside the overlay (the engine's frame, its GL context current) ----
  virtual void SetColour(int red, int green, int blue, int alpha) = 0;
  // An image file into the rectangle; false when it cannot be read.
  virtual bool DrawImage(const CString& path, const TextRect& rect) = 0;
  // Lines of the current colour between the points (x1, y1, x2, y2, ...).
  virtual void DrawLines(const std::vector<int>& points) = 0;
  virtual std::unique_ptr<GraphViewEvent> MakeEvent() = 0;
};

// The result of a shot as the caller gets it (GetShotPosition).
struct GraphShotResult {
  // The camera's place on the charge's path, ZoomDistance back from the clay; the third not below 0.
  float pattern[3] = {};
  float values[3] = {};   // the pattern's centre (the shot record's +112 to +120; the last not below 0)
  float further[2] = {};  // the pattern's radius there and its distance from the shooter
};

class GraphView {
 public:
  // Timers and messages of the window.
  enum Timer : unsigned { kAimTimer = 10, kSlideTimer = 11 };
  static constexpr unsigned kWmUser = 0x400;
  enum Message : unsigned {
    kTitleBandMessage = kWmUser + 40,
    kHelpBoxMessage = kWmUser + 41,
    kButtonMessage = kWmUser + 42
  };
  enum ViewMode : int { kFrontView = 0, kStandView = 1, kAboveView = 2 };
  // Buttons of the strip, in the order they are placed from the right.
  enum Button : unsigned { kStandButton = 1, kAboveButton = 2, kCornerButton256 = 256, kCornerButton512 = 512 };
  // LoadWorld's flags.
  enum WorldFlags : int { kWorldIsText = 0x2 };
  // Flags of ProcessShot and ShowResult.
  enum ShotFlags : unsigned {
    kShotTextOnly = 0x2,    // the text even without option bit 15; no drawing
    kShotFlagged = 0x4,     // the entry's flag word is not 0
    kShotSecondText = 0x8,  // the second result text
    kShotNoDrawing = 0x10,
    kShotNoHalo = 0x20,
    kShotLog = 0x1000,           // write the replay log
    kShotExercise = 0x2000,      // the exercise decides the hit
    kShotEvaluate = 0x4000,      // evaluate again
    kShotEvaluateOnly = 0x8000,  // evaluate again for the error only
    kShotHit = 0x10000,          // ProcessShot: the hit decided by the caller
    kShotMiss = 0x20000,         //   and the miss
    kShotBullet = 0x40000,       // a bullet rather than a charge of shot
    // DrawShotObjects: the layout's own world file, a game bird's functions.
    kDrawOwnWorld = 0x10000,
    kDrawGame = 0x20000,
  };
  static constexpr int kMaxStandMarkers = 240;
  static constexpr int kShooterObject = 98;

  GraphView(CAppData& app, SimulatorPlatform& platform, GraphViewHost& host);
  virtual ~GraphView();
  GraphView(const GraphView&) = delete;
  GraphView& operator=(const GraphView&) = delete;

  // The process-wide registered messages (the window side registers them) and the world library.
  static void SetRegisteredMessages(unsigned flightComplete, unsigned walkProgress);
  static unsigned FlightCompleteMessage();
  static unsigned WalkProgressMessage();
  static const CString& WorldLibraryPath();

  CVKGraphFunc& Engine() { return m_engine; }
  bool EngineLoaded() const { return m_engineLoaded; }
  void SetMainFrame(MainWindowServices* main) { m_main = main; }
  MainWindowServices* MainFrame() const { return m_main; }
  void SetReplayLog(ReplayLogWriter* log) { m_replayLog = log; }
  EngineObjectList& Objects() { return m_objects; }
  CReplayShot& ReplayShot() { return m_replayShot; }

  // ---- set-up ----
  void CreateFonts(int height);
  bool LoadWorld(const wchar_t* layout, int flags);
  int SetEnvironment(CGunDetails* gun, double eyeHeight);
  int SetShooter(CGunDetails* gun, int flags, double eyeHeight);
  void UpdatePoiAngles(CGunDetails* gun, CUserDetails* shooter, double eyeHeight, int barrels, int firstFire);
  int SetV3Environment(bool quiet);
  void SetNorthAndTime();
  void SetWorldExtent(const CWorldDefinition& layout);
  void LoadDisplayOffsets();
  bool IsSimulatorReady(bool ask);
  int OpenSimulator(int flags);
  std::uint16_t ReopenSimulator(std::uint16_t mode);
  int ReportEngineError(int error, const wchar_t* operation);

  // ---- cameras ----
  void SetView();
  void SetFrontView();
  void SetStandView();
  void SetAboveView();
  void SetCameraToStand(const CWorldDefinition* layout, int stand, int station, const CUserDetails* shooter,
                        double forward);
  void WalkToStand(const CWorldDefinition* layout, int fromStand, int fromStation, int toStand, int toStation,
                   const CUserDetails* shooter);
  void StartAimView(const CWorldDefinition* layout);
  // VKRenderEx with this view's overlay: mode 0 draws a frame at once, 1 and 2 pace the window's
  // frames (the engine draws them); a negative mode keeps the view's mode.
  void Render(int mode = -1);
  // The picture again: drawn now while unpaced, else at the engine's next frame.
  void Repaint();
  void GetViewSize(float& x, float& y) const;
  float GetViewAngle(int index) const;
  float GetMaxViewAngle() const;

  // ---- scene objects ----
  void ShowShooter(const CWorldDefinition* layout, const CUserDetails* shooter, int stand, int station, float value);
  bool AddStandMarker(int id, float x, float y);
  void RemoveStandMarkers();
  void ShowScene(float value);

  // ---- texts ----
  void SetMessage(const wchar_t* result, const wchar_t* caption, unsigned flags);
  void ClearMessage();
  void SetCaption(const wchar_t* text, const wchar_t* title, const wchar_t* caption, int direction, int step);
  void SetStatusText(const wchar_t* text);
  void ClearStatusText();
  void SetTitleText(const wchar_t* text, int value);
  void SetOverlayMode(int mode, bool repaint);
  void HideResultText();
  unsigned SetSelection(unsigned mask);
  int GetSlidePosition(bool goal) const { return goal ? m_slideGoal : m_slide; }
  bool HasMessage() const { return !m_messageTitle.IsEmpty() || !m_messageText.IsEmpty(); }
  bool IsWalking() const { return m_walking != 0; }
  const CString& ResultText(int i) const { return m_resultTexts[i]; }
  const CString& ShotNote() const { return m_resultTexts[2]; }
  const CString& StatusText() const { return m_statusText; }
  const CString& TitleText() const { return m_titleText; }
  int ResultMode() const { return m_resultMode; }
  // The result panels the overlay draws now (the first, then the second on its own line); empty
  // while none is drawn or a message panel covers the first. The window answers it as its text.
  CString ShownResultText() const;
  int ViewModeNow() const { return m_viewMode; }
  // Where the last stand camera was put: its eye and its heading in degrees.
  const float* StandEyeNow() const { return m_standEye; }
  float StandHeadingNow() const { return m_standHeading; }
  const graph_view::OverlayRects& HitRects() const { return m_rects; }

  // The overlay, from the engine's frame: stage 0 draws, 2 frees the message fonts.
  virtual int DrawOverlay(void* dc, const std::int32_t* client, unsigned stage);

  // ---- the window's messages ----
  void OnKeyDown(unsigned key);
  void OnKeyUp(unsigned key);
  void OnLButtonDown(int x, int y);
  void OnMouseMove(int x, int y, unsigned keys);
  void OnLButtonUp(int x, int y);
  void OnMouseWheel(int delta);
  void OnLButtonDblClk();
  void OnTimer(unsigned id);
  void OnFlightComplete();
  void OnWalkProgress();

  // ---- shots and results ----
  int ProcessShot(const CWorldDefinition* layout, int index, GraphShotResult* result, unsigned flags);
  int ShowResult(const CWorldDefinition* layout, const SimClayResult& entry, int index, int trap,
                 GraphShotResult* result, unsigned message, unsigned flags);
  // A stored shot's result text with a root message of the caller's (its items as ShowResult
  // gives them: !1 the shot's number 1, !2 the verdict, !3 !4 the lead, !5 !6 the line, ...),
  // composed only: nothing is drawn or shown. Flags: kShotFlagged.
  CString ComposeResultText(const ShotRecord& record, unsigned message, unsigned flags);
  int ShowStoredResult(const CWorldDefinition* layout, int slot, int entry, int trap, GraphShotResult* result,
                       unsigned message, unsigned flags);
  int DrawShotObjects(const CWorldDefinition* layout, const ShotRecord& record, double factor, std::int32_t* haloSlot,
                      unsigned flags);
  int GetShotPosition(int trap, const ShotRecord& record, GraphShotResult* result);
  // The view's camera at a shot's place (the result's pattern) looking at its pattern centre, or
  // at a pose of eye and look point; false when there is none or the engine refused it.
  bool LookAlongShot(const GraphShotResult& shot);
  bool LookFrom(const float pose[6]);
  int DrawClay(int trap, DrawClayRecord* record);
  CString FormatDistance(double metres, bool longForm) const;
  // The items !1 to !12 of a shot's result message; message becomes 426 for a layout that
  // measures the pattern from the trap's line (unless kShotTextOnly).
  std::vector<CString> ResultItems(const CWorldDefinition* layout, const ShotRecord& r, int index, int trap,
                                   unsigned& message, unsigned flags);
  void AddReplayShotToLog(CShotLog* log);
  void AddShotToLog(CShotLog* log, int value, bool force);
  // The view's record of the shot it processed last: the target and stand it was shot at, its
  // place in the pair, the engine's evaluation and the view's count of it; false before any.
  bool LastShotInfo(ShotInfo* info) const;
  int LastShotSlot() const { return m_lastShotSlot; }
  const int* PatternValues() const { return m_patternValues; }
  std::int32_t HaloId(int index) const { return index >= 0 && index < 2 ? m_haloIds[index] : 0; }

  // ---- traps, flights and simulator motion ----
  enum TrapFlags : unsigned { kTrapNoVariation = 0x1, kTrapSecondHead = 0x2, kTrapQuiet = 0x4 };
  static constexpr unsigned kServosDoneMessage = kWmUser + 56;
  // The engine trap that carries the aim path (200; 0 switches the aim path off).
  static void SetAimTrap(int trap) { s_aimTrap = trap; }
  static int AimTrap() { return s_aimTrap; }
  // The generator of random integers 0..32767 (the process's unless set).
  void SetRandomSource(RandomSource* random) { m_random = random; }
  void EnableTrapPreparation(bool enabled) { m_preparationEnabled = enabled; }
  LaunchRecord& Launch() { return m_launch; }
  // The two 248-byte simulator target records the main window fills for LaunchTrapPair.
  std::uint8_t* TargetRecords() { return m_targetRecords; }
  struct ClayCheckPoint {
    double values[2] = {};
    std::int32_t surface = 0;
  };
  struct ClayCheckPoints {
    ClayCheckPoint points[4];
    CString warning;
  };
  const ClayCheckPoints& CheckPoints(int place) const { return m_checkPoints[place == 0 ? 0 : 1]; }
  struct AnchorFailure {
    int trap;
    int error;
    const wchar_t* detail;  // the room stand's name, or null
  };

  // A trap freed and defined anew outside PrepareTrap (an exercise's own trap) is prepared again.
  void ForgetPreparedTrap(int trap) {
    if (trap >= 0 && trap <= 31) m_preparedTraps &= ~(1u << trap);
  }
  int PrepareTrap(const CWorldDefinition* layout, int trap, unsigned flags, const float* aimPoint,
                  const CReplayShot* kept, ExerciseServices* exercise, CShootingSession* session, CGunDetails* gun);
  int PrepareGameTrap(GameLaunchServices* game, int trap, unsigned flags, CShootingSession* session, CGunDetails* gun);
  void KeepDuration(int trap) {
    if (trap >= 0 && trap <= 31) m_preparedDurations[trap] = m_launch.duration;
  }
  int LaunchTrapPair(const TrapDefinition* first, const LaunchRecord* firstLaunch, const TrapDefinition* second,
                     const LaunchRecord* secondLaunch, unsigned flags, bool wait);
  int SimPlay(int first, int second, std::uint32_t mode, std::uint32_t value1, std::uint16_t value2, float speed,
              float step, const std::uint8_t* records, bool wait);
  std::uint16_t SimLaunch();
  std::uint16_t SimStop(int headMask);
  std::uint16_t SimTarget(const SimTargetRecord* record);
  std::uint16_t SimHitTarget(const std::uint32_t* record);
  void RandomizeWind();
  std::uint16_t SetLaserMode(int mode);
  std::uint16_t ParkLasers();
  int ExerciseServos(int cycles, unsigned waitMs);
  void AbortEngineWait();
  int ReadCalibration();
  int FreezeTarget(int station, int trap, int place, int milliseconds, ClayPositionRecordEx* clay, unsigned flags,
                   int* value);
  int ChooseHead(const CWorldDefinition* layout, int targetIndex, int trap, int* value);
  int ComputeClayCheckPoints(const CWorldDefinition* layout, int trap, int place, int station);
  void ShowClayPositions();
  bool TrapsStartInRoom(int first, int second);
  int ApplyAnchors(const CWorldDefinition* layout, int first, int second, int target,
                   std::vector<AnchorFailure>* errors);
  void FollowClay(const CWorldDefinition* layout, int trap, float value);
  // The tour: eight key points, each an eye and a target (six floats).
  void ShowFlightPath(const float* tour, double factor);
  float GetFlightTime(int index);
  // The trap prepared as the layout defines it (no variation) and its clay
  // asked at time 0 and at the end of the flight: the trap details' figures.
  TrapFlightFigures MeasureTrap(const CWorldDefinition* layout, int trap);
  // A prepared trap's launch point shown by head index 0 or 1 (laser on once there); 0 or the
  // engine's error. Nothing without an open unit, a second head or the trap.
  int ShowTrapLaunchPosition(const CWorldDefinition* layout, int trap, int head, int target);
  // 2 when the open unit shows the stand's target's trap on its second head (the play then starts
  // there), else 0.
  int ShowTargetOfStand(int target, int station, int kind, int trap, unsigned flags);
  std::uint16_t ProgramAVR(const CString& path, SimProgressCallback progress, std::int32_t user);
  std::uint16_t ProgramImager(std::uint16_t head, const CString& path, SimProgressCallback progress, std::int32_t user);
  std::uint16_t ProgramUSB(const CString& serial);
  int AimPathPoints() const { return m_aimPathPoints; }
  double RandomAngle() const { return m_randomAngle; }
  double RandomFraction() const { return m_randomFraction; }
  // The heading and offset factor the next game trap launches with (a preview's are 0).
  void SetLaunchVariation(double angle, double fraction) {
    m_randomAngle = angle;
    m_randomFraction = fraction;
  }
  // Engine threads: the registered "flight complete" message to a view's window.
  static void PostFlightComplete(void* window);
  static GraphView* FindView(std::uint32_t id);

  // The move and turn steps of the keyboard.
  double MoveStep() const { return m_moveStep; }
  double TurnStep() const { return m_turnStep; }

 protected:
  CAppData& m_app;
  SimulatorPlatform& m_platform;
  GraphViewHost& m_host;
  CVKGraphFunc m_engine;
  bool m_engineLoaded = false;
  MainWindowServices* m_main = nullptr;
  ReplayLogWriter* m_replayLog = nullptr;

  // Stand camera: eye and heading.
  float m_standEye[3] = {};
  float m_standHeading = 0;
  CString m_resultTexts[3];  // first, second; the third is the shot note
  int m_lastShotSlot = 0;
  int m_patternValues[2] = {};
  bool m_preparationEnabled = true;
  CReplayShot m_replayShot;
  EngineObjectList m_objects;
  void* m_fonts[6] = {};
  CString m_messageTitle, m_messageText, m_caption, m_statusText, m_titleText;
  int m_resultMode = 0;
  int m_slide = 0, m_slideGoal = 0, m_slideStep = 0;
  graph_view::OverlayRects m_rects;
  int m_pressedOn = graph_view::kNoArea;
  int m_titleValue = 0;
  float m_extent[4] = {0, 60, 0, 120};
  int m_viewMode = kFrontView;
  int m_lastMouse[2] = {};
  bool m_dragging = false;
  std::uint32_t m_preparedTraps = 0;
  float m_preparedDurations[32] = {};  // each prepared trap's flight time
  bool m_simulatorClosed = false;
  int m_anchorCount = 0;
  float m_displayOffsets[2] = {};
  std::string m_worldLibrary;  // the library's text, in the thread's code page
  float m_flightTimes[2] = {};
  double m_moveStep = 0.05, m_turnStep = 0;
  bool m_shooterShown = false;
  std::uint32_t m_aimStart = 0;
  bool m_aimSoundPlayed = false;
  int m_following = 0;
  int m_followReturnMode = 0;
  int m_walking = 0;
  std::vector<std::int32_t> m_standMarkers;
  unsigned m_buttons = 0;
  std::int32_t m_haloIds[2] = {};
  std::uint32_t m_overlayId = 0;
  // Traps and launches.
  static int s_aimTrap;
  RandomSource* m_random = nullptr;
  LaunchRecord m_launch{};
  double m_randomAngle = 0, m_randomFraction = 0;
  std::uint8_t m_targetRecords[2 * kShotRecordExtendedSize] = {};
  ClayCheckPoints m_checkPoints[2];
  int m_aimPathPoints = 0;
  // The servo exercise: the engine thread's progress reaches the event under the lock.
  std::mutex m_waitLock;
  std::unique_ptr<GraphViewEvent> m_exerciseWait;
  bool m_exerciseEndPosted = false;  // the main window hears of each exercise's end once
  std::atomic<bool> m_abortWait{false};
  int m_exerciseCycles = 0;
  int m_renderMode = 0;

  MainWindowServices* Main() const { return m_main; }
  void* Owner();
  void* MessageTarget();
  int CallWorldFunction(const char* function, const std::vector<float>& values, const CString* worldFile = nullptr);
  void MoveAndKeepAboveGround(float x, float y, float z);
  CString RootText(unsigned n) const;
  void DrawPanel(TextTableDevice& dc, void* dcHandle, int width, int height, const CString& text, int mode,
                 bool second);
  void DrawMessagePanel(TextTableDevice& dc, void* dcHandle, int width, int height);
  void DrawShadedBox(void* dc, const TextRect& box);
  void DrawButtonStrip(void* dc, int width);
  void Post(unsigned message, std::uintptr_t wParam);
  float EyeHeightOf(const CWorldDefinition* layout, const CUserDetails* shooter) const;
  RandomSource& Random();
  const ClayRecord* ClayOfTrap(const LayoutTrap& trap) const;
  int CalibrateTrap(int trap);
  void LaunchAimPath(int trapNumber, const LayoutTrap& trap, CGunDetails* gun);
  bool CheckPoint(int trap, float time, float distance, std::uint16_t mode, std::uint16_t retryMode, unsigned warning,
                  ClayCheckPoint& point, CString& text);
  void EndExerciseWait();
  static std::int32_t VKAPI ExerciseProgress(std::int32_t user, std::int32_t step, std::int32_t total,
                                             std::int32_t done);
  bool StandEye(const CWorldDefinition* layout, int stand, int station, const CUserDetails* shooter, float eye[3],
                float& heading) const;
};
