// CRifleShootingSession: rifle shooting on one ring target. It shows the target (its centre on
// the wall at the shooter's eye level), opens shooting by the trigger mode, turns each shot the
// simulator reports into a bullet's impact through the rifle simulation, scores it into the
// target's group, watches the shot and target times, and stores finished groups in the target
// history "targetrecord.dat".
//
// Trigger modes: 1 the first shot while the target is shown opens shooting (that shot is not
// scored); 2 the release command; 3 the release, armed by the shooter's call; 4 a countdown from
// the target's showing (the release shows a new target).
//
// Everything runs on the window thread except OnEngineEvent of type 0, which the engine's event
// callback calls on its own thread: it reads only the shot index and the frame's target kind,
// which the window thread publishes as atomics, and plays the loaded sound.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "modes/rifle_score.h"
#include "modes/rifle_simulation.h"
#include "sessions/layout_sessions.h"

// The simulator's target display (the engine's target record): the centre on the wall, the
// shooting flag (1 while shots are awaited) and the display's fixed words.
struct RifleTargetDisplay {
  float x = 0, y = 0;
  uint16_t zero = 0;
  uint16_t shooting = 0;
  uint16_t words[3] = {1, 2, 1};
};

// The rifle panel's items the session sets as it goes: attached (start/stop shows "stop", next
// target disabled and shown), started (next target enabled, the gun list holds the current gun
// only), finished (next target disabled) and stopped (next target shown, the gun lists refilled,
// the typed sight adjustment kept in the settings).
enum class RiflePanelStage { kAttached, kStarted, kFinished, kStopped };

// What the rifle session asks of the main window besides SessionFrame: the engine, the views,
// the rifle panel, the target plate view and the projector group.
class RifleSessionFrame {
 public:
  virtual ~RifleSessionFrame() = default;
  // ---- the engine ----
  virtual void ShowTargetDisplay(const RifleTargetDisplay& display) = 0;
  // The engine's last raw shot record: its 32-bit word at byte 4 and its 16-bit word at 16.
  virtual uint32_t LastRawShotWord() = 0;
  virtual uint16_t LastRawHead() = 0;
  // VKAim: 0, the aim offsets written into the request.
  virtual int Aim(AimRequest& request) = 0;
  virtual void LoadRifleSound(const CString& file) = 0;
  virtual void PlayLoadedSound() = 0;  // the engine's thread may call it
  virtual void RandomizeWind() = 0;
  virtual const LaunchRecord* TrapLaunch() = 0;
  virtual int CurrentTrap() = 0;
  virtual CUserDetails* CurrentShooter() = 0;
  virtual const CGunDetails* CurrentGun() = 0;
  virtual void CountShot() = 0;  // the frame's shot counter
  // The session stopped: the gun the rifle target took over back, the commands the session
  // disabled available again, the room layout's hint shown.
  virtual void RestoreAfterRifle() = 0;
  // ---- the window ----
  virtual void SetStatusText(const CString& text) = 0;
  virtual void AddRifleCardLine(const CString& marks, bool newLine, int style, RifleTargetScore* group) = 0;
  // ---- the target plate view, the rifle panel and the projector ----
  virtual void RiflePanel(RiflePanelStage stage) = 0;
  // The rifle panel, the session's side panel; null without one.
  virtual WindowHandle RiflePanelWindow() = 0;
  virtual void PlateText(const CString& text, bool alert) = 0;
  virtual void RepaintPlate() = 0;
  // The plate's large countdown number (-1: none, its font released).
  virtual void PlateCountdown(int number) = 0;
  virtual void ProjectorMessage(const CString& text, int seconds, int style) = 0;
  virtual void ProjectorAimPoint(const float* point) = 0;  // none clears it
  virtual void ProjectorUnblank() = 0;
  virtual void ProjectorRedraw() = 0;
  virtual bool HasProjector() = 0;
};

class RifleHistoryFiles {
 public:
  virtual ~RifleHistoryFiles() = default;
  // "targetrecord.dat" of the data folder opened "a+b"; none when it cannot be opened.
  virtual std::unique_ptr<RecordFile> OpenHistory() = 0;
  virtual int64_t UtcSeconds() = 0;
};

namespace rifle {
enum SessionStatus : int { kTargetTimeUp = 1, kShotTimedOut = 2 };
enum RifleFrameEvent : int {
  kShootingOn = 1,
  kShootingOff = 2,
  kAcousticRelease = 3,
  kRifleTick = 4,
  kCardLineChosen = 6,
  kDingSound = 7,
};
constexpr int kEndTextBase = 682;  // + trigger mode; mode 4: 687
constexpr int kTimedOutText = 681;
constexpr int kTitleText = 2;  // "!1" the layout or the rifle target's title
constexpr int kCaptionText = 1;
constexpr int kRifleTitleText = 820;
}  // namespace rifle

class CRifleShootingSession : public CSingleTargetShootingSession {
 public:
  CRifleShootingSession(CRifleSimulation& simulation, RifleSessionFrame& rifleFrame, RifleHistoryFiles& files,
                        RifleClock& clock);
  ~CRifleShootingSession() override;

  void Attach(SessionFrame* frame, int option) override;
  WindowHandle GetPanelWindow() override { return m_rifle.RiflePanelWindow(); }
  int Start(SessionFrame* frame) override;
  void OnStopped(SessionFrame* frame) override;
  void OnFinished(int score, int standScore, int flags) override;
  void ShowTargetDistances(const CWorldDefinition*, int, int, int) override {}
  int BeginTarget(CString* status) override;
  int SelectNextTarget() override;
  int Release() override;
  int OnEngineEvent(int type, SimShotRecord* event) override;
  int EvaluateShot(SimShotRecord*, ShotRecord*) override { return 0; }
  bool AdvanceTarget() override { return true; }
  void SetSightAdjustment(double x, double y) override;
  int OnFrameEvent(int code, void* data) override;

  void StartShooting();
  void NextShot();
  void FinishTarget(bool roundComplete);
  void MarkActivity(bool shooting);
  void AppendHistory();
  void ShowStatus(const CString& text);

  int ShotIndex() const { return m_shotIndex.load(); }
  RifleTargetScore* CurrentGroup() const { return m_current; }
  CRifleSimulation& Simulation() const { return m_simulation; }
  int Status() const { return m_status; }
  const RifleTargetDisplay& Display() const { return m_display; }
  const std::vector<std::unique_ptr<RifleTargetScore>>& Groups() const { return m_groups; }

 private:
  void PublishShotIndex(int index);
  void RifleTick();
  bool OwnsGroup(const RifleTargetScore* group) const;
  uint32_t Now();

  CRifleSimulation& m_simulation;
  RifleSessionFrame& m_rifle;
  RifleHistoryFiles& m_files;
  RifleClock& m_clock;
  int m_trap = 0;
  RifleTargetDisplay m_display;
  // Read by the engine's thread: written on the window thread only.
  std::atomic<int> m_shotIndex{-1};
  std::atomic<bool> m_awaitingRifle{false};  // the frame's target kind is the rifle's
  std::vector<std::unique_ptr<RifleTargetScore>> m_groups;
  RifleTargetScore* m_current = nullptr;
  // The group shooting opened, until its shots are in the history.
  RifleTargetScore* m_open = nullptr;
  std::unique_ptr<RifleTargetScore> m_practice;
  int m_countdown = -1;
  uint32_t m_countdownEnd = 0;
  uint32_t m_lastActivity = 0;
  int m_status = 0;
  float m_savedTilt = 0;
};
