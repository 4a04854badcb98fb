// ProjectorWindowCore: what the projector window does apart from its window. It finds the
// projector's monitor, samples each trap's flight from the engine before launch, keeps the
// target's clock (corrected by the unit's own trap time), runs the animation loop on a thread of
// its own (at most 120 updates a second), breaks a clay when it is hit and asks the main window to
// end the target once. The monitor list, the clock, the engine and the window are small
// interfaces: the program gives the Win32 ones (win/projector_window.h), the tests hand-moved fakes.
//
//   ProjectorWindowCore core(app, view, engine, clock, host);
//   core.LaunchTarget(&frame, trapA, trapB, kind, 1.0, precision);   // present
//   core.BeginSession(&frame);                                      // release: the loop runs
//   core.HitTarget(&frame, trap, 0, hitSeconds, shotPosition);      // a hit breaks the clay
//   core.StartTarget(&frame);                                       // end: the loop stops
//
// Threads: the window thread calls every operation; the animation loop reads the tracks and the
// copy of the target taken at BeginSession, and the main window only through the flight the frame
// hands it then (ProjectorWindowFrame::BeginFlight: a copy of what the animation reads, dropped
// once the loop was joined), besides the shots heard (ShotHeardTimes). Tracks are only freed
// after the loop was joined.
#pragma once
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/controls/picture_geometry.h"
#include "projector/projector_frame.h"
#include "projector/projector_view.h"
#include "vkgraph.h"

class CAppData;

// One trap's flight sampled every 5 ms before launch.
struct ClayTrack {
  static constexpr int kSamplesPerSecond = 200;
  double duration = 0;      // s
  double showTime = 0;      // s of target time before which the clay is not drawn
  double onScreenTime = 0;  // s, ComputeOnScreenFraction
  double projectedTime = 0;
  std::atomic<bool> hold{false};  // the clock waits for RecordTargetTime
  int sampleCount = 0;
  std::vector<ClayPositionRecordEx> samples;
  std::atomic<int> start{0};  // ms of target time at which the track's clock starts

  void Allocate(double seconds);
  // The sample at target time t (ms), or null.
  const ClayPositionRecordEx* Lookup(int t, bool ignoreHold) const;
};

// The displays as the window system lists them.
struct ProjectorMonitor {
  PixelRect rect;
  void* handle = nullptr;
};
class ProjectorMonitors {
 public:
  virtual ~ProjectorMonitors() = default;
  // Per display adapter in order, the state bits of each of its monitors (bit 0: active).
  virtual std::vector<std::vector<unsigned>> Adapters() = 0;
  // The monitors whose information could be read, in the system's order.
  virtual std::vector<ProjectorMonitor> Monitors() = 0;
};

// The engine calls the window makes.
class ProjectorWindowEngine {
 public:
  virtual ~ProjectorWindowEngine() = default;
  virtual std::uint16_t GetClayPosition(int trap, ClayPositionRecord& record) = 0;
  virtual std::uint16_t GetClayPositionEx(int trap, ClayPositionRecordEx& record) = 0;
  virtual std::uint16_t SimGetTrapTime(int trap, SimTrapTimeRecord& record) = 0;
};

// The millisecond clock of the window's performance timer and the loop's sleep.
class ProjectorClock {
 public:
  virtual ~ProjectorClock() = default;
  virtual int NowMs() = 0;
  virtual void Sleep(int ms) = 0;
};

// What the core asks of its window.
class ProjectorWindowHost {
 public:
  virtual ~ProjectorWindowHost() = default;
  virtual bool IsVisible() = 0;
  // Posts WM_USER+80: the window thread then ends the target on the main window.
  virtual void PostEndTarget() = 0;
  // Timer 61 set for seconds, or killed.
  virtual void SetResultsTimer(int seconds) = 0;
  virtual void KillResultsTimer() = 0;
};

// The shots heard on the engine's thread while a target flies: that thread only notes when it
// heard the last one (the projector clock's milliseconds); the window's loop takes it and turns it
// into the time of flight the shot blinks from. Lock-free: the engine's thread never waits here.
class ShotHeardTimes {
 public:
  void Heard(int nowMs) { m_heardAt.store(nowMs); }
  // The time the last shot was heard, once: false when none was heard since the last take.
  bool Take(int& heardAtMs) {
    const std::int64_t at = m_heardAt.exchange(kNone);
    if (at == kNone) return false;
    heardAtMs = static_cast<int>(at);
    return true;
  }

 private:
  static constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
  std::atomic<std::int64_t> m_heardAt{kNone};
};

// A flight as its animation loop sees the main window: taken when the flight begins (the traps,
// the game targets, the gun, the eye height, the station, the room's ceiling and the 3D view's
// offsets), never changed while the loop runs, read by the loop alone and dropped once it was
// joined. The window thread meanwhile reads and changes the main window itself.
class ProjectorFlight : public ProjectorConversions {
 public:
  // The aim point of a perfect shot of the flight's gun at a trap (barrel 1 or 2) after seconds
  // of flight, as a plane point; false (no aim point) without a gun or on an engine error.
  virtual bool AimPoint(int trap, int barrel, double seconds, const float position[3], ProjectorAimRecord& aim) = 0;
  // Whether the game target of clay index 0/1 falls (hit, not yet down); false without one.
  virtual bool GameTargetFalling(int index) = 0;
  // One animation step of the game target of clay index 0/1: false when there is none; else its
  // flight time is set to seconds, it is drawn (with the aim mark when given, moved by the
  // layout's precision pair), and its state read (falling: hit and not yet down; finished:
  // started, or down).
  virtual bool StepGameTarget(int index, double seconds, const ProjectorAimRecord* aim, int dx, int dy, bool& falling,
                              bool& finished) = 0;
};

// What the window reads of the main window besides the view's frame.
class ProjectorWindowFrame : public ProjectorFrame {
 public:
  // A flight begins (BeginSession): the frame's game targets start it fresh (not hit, not down,
  // at time 0), and what its animation loop reads of the main window is copied for the loop.
  virtual std::unique_ptr<ProjectorFlight> BeginFlight() = 0;
  // The current target's kind (0 single, 1 simultaneous pair, 2 report pair, 3 following pair).
  virtual int TargetKind() = 0;
  // The frame's display flags.
  virtual unsigned DisplayFlags() = 0;
  // Whether either of the frame's game targets exists.
  virtual bool HasGameTargets() = 0;
  // The last shot heard since the last take (ShotHeardTimes::Take); any thread.
  virtual bool TakeShotHeard(int& heardAtMs) = 0;
  // A hit by the shot on the game target of clay index 0/1: false when the clay has none; else
  // the engine's answer of its fall in error, 0 when it falls.
  virtual bool HitGameTarget(int index, int trap, float hitSeconds, const ShotRecord* shot, std::uint16_t& error) = 0;
  // At the end of a target the unit is told of each game target that did not finish (bit i of
  // finishedMask clear) and has a positive delay.
  virtual void EndGameTargets(unsigned finishedMask) = 0;
  // The frame ends the target (EndTarget(0, -1, 1)).
  virtual void EndTarget() = 0;
};

class ProjectorWindowCore : public ClayStateSource {
 public:
  static constexpr int kUpdatesPerSecond = 120;
  static constexpr int kFramesAfterHit = 60;
  static constexpr int kErrorNoTrapTime = 59;
  static constexpr int kErrorEndOfFlight = 4;
  static constexpr int kPositionMode = 5;

  ProjectorWindowCore(CAppData& app, CProjectorView& view, ProjectorWindowEngine& engine, ProjectorClock& clock,
                      ProjectorWindowHost& host);
  ~ProjectorWindowCore() override;
  ProjectorWindowCore(const ProjectorWindowCore&) = delete;
  ProjectorWindowCore& operator=(const ProjectorWindowCore&) = delete;

  // ---- monitors ----
  // Finds the projector's monitor (the first whose left edge is not 0): true when found.
  bool FindProjectorMonitor(ProjectorMonitors& monitors);
  bool HasProjectorMonitor() const { return m_projectorMonitor != nullptr; }
  const PixelRect& ProjectorRect() const { return m_projectorRect; }
  const PixelRect& MainRect() const { return m_mainRect; }
  int ActiveMonitorCount() const { return m_activeMonitors; }
  // -1 with a projector monitor, else whether the saved rectangle overlaps the main monitor.
  int IsPlacementUsable(const PixelRect& saved) const;
  // Intersects the rectangle with the main (0) or projector (1) monitor: 1, else 0.
  int ClipToMonitor(int which, PixelRect& rect) const;

  // ---- target cycle ----
  int LaunchTarget(ProjectorWindowFrame* frame, int trapA, int trapB, int targetKind, double timeScale, int precisionA,
                   int precisionB);
  void BeginSession(ProjectorWindowFrame* frame);
  void RecordTargetTime(ProjectorWindowFrame* frame);
  // The clay of index 0/1 broken at hitSeconds of flight by a shot at shotPosition (a game
  // target falls by the shot's record): 0, or the engine's error of the fall.
  std::uint16_t HitTarget(ProjectorWindowFrame* frame, int trap, int index, float hitSeconds, const float* shotPosition,
                          const ShotRecord* shot = nullptr);
  void StartTarget(ProjectorWindowFrame* frame);
  void OnResultsTimer();
  void StopAnimation(bool wait);
  int GetFlightTimeMs();
  // Sample and aim point of clay i at target time t (ms); flags bit 0 ignores the hold.
  std::uint16_t GetClayState(int index, int t, const ClayPositionRecordEx** sample, ProjectorAimRecord* aim,
                             unsigned flags);
  bool GetClayStateAtTime(int trap, double seconds, double position[3]) override;
  // The on-screen share of a track's flight, -1 when no sample projected.
  double ComputeOnScreenFraction(int index);
  // The loop's body (a thread runs it; the tests call it on their own thread).
  void RunAnimationLoop();
  void UpdateFrame(int t);
  // The view operations the main window reaches through the window.
  void ClearText(unsigned flags) { m_view.ClearText(flags); }
  void ResetView() { m_view.Reset(); }
  void ToggleViewOption() { m_view.ToggleClays(); }
  void Lock() { m_lock.lock(); }
  void Unlock() { m_lock.unlock(); }

  // ---- state ----
  const ClayTrack& Track(int index) const { return m_tracks[index == 1 ? 1 : 0]; }
  int FramesPerSecond() const { return m_framesPerSecond.load(); }
  int FramesToRun() const { return m_framesToRun.load(); }
  double LastShotTime() const { return m_lastShotTime; }
  double TimeScale() const { return m_timeScale; }
  int HitTime(int index) const { return m_hitTimes[index == 1 ? 1 : 0].load(); }
  bool AnimationRunning() const { return m_thread.joinable(); }
  ProjectorWindowFrame* Frame() const { return m_frame.load(); }
  void SetFrame(ProjectorWindowFrame* frame) { m_frame = frame; }
  int PrecisionA() const { return m_precision[0]; }
  int PrecisionB() const { return m_precision[1]; }

 private:
  // What the loop reads of the main window and the settings, copied at BeginSession.
  struct TargetCopy {
    int trap[2] = {};
    int clayType[2] = {};
    bool gameTargets = false;
    bool aimMarks = false;    // "ProjDisplayOptions" bit 5
    bool shotsBlink = false;  // the layout's shots blink (display flag 0x1000) for blinkTime > 0
    double blinkTime = 0;     // "BlinkTime", seconds
    bool valid = false;
  };
  void SampleTrap(ProjectorWindowFrame& frame, int index, int trap);
  void JoinAnimation();
  // The loop joined: its flight is dropped.
  void EndFlight();
  // A shot heard since the last frame marks the flight time t (ms, unscaled) less the time since.
  void TakeShotHeard(ProjectorWindowFrame& frame, int t);

  CAppData& m_app;
  CProjectorView& m_view;
  ProjectorWindowEngine& m_engine;
  ProjectorClock& m_clock;
  ProjectorWindowHost& m_host;
  std::atomic<ProjectorWindowFrame*> m_frame{nullptr};  // set on the window thread, read by the loop
  // The flight's copy of the main window: made at BeginSession before the loop starts, dropped
  // once it was joined; the loop's alone meanwhile.
  std::unique_ptr<ProjectorFlight> m_flight;

  PixelRect m_projectorRect, m_mainRect;
  void* m_projectorMonitor = nullptr;
  int m_activeMonitors = 0;

  // Written on the window thread while the loop is joined; read by the loop.
  ClayTrack m_tracks[2];
  TargetCopy m_target;
  int m_baseTime = 0;
  double m_timeScale = 1.0;
  int m_precision[2] = {};
  // Read and written by both threads.
  std::atomic<double> m_lastShotTime{0};
  std::atomic<int> m_framesPerSecond{0};
  std::atomic<int> m_hitTimes[2] = {};
  std::atomic<int> m_framesToRun{-1};
  std::atomic<int> m_engineOffset{0};
  std::atomic<unsigned> m_finishedMask{0};
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_endPosted{false};
  std::atomic<bool> m_loopEnded{true};
  std::thread m_thread;
  std::recursive_mutex m_lock;  // the window lock: HitTarget, UpdateFrame, Lock/Unlock
};
