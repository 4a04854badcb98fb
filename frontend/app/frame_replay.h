// The frame's replay commands: replay mode over the data folder's replay log (its shots shown
// again one by one, each with its own layout), the log's export and the report over it, and the
// sharing of the open layout. Replay logging itself is the main view's, while the setting
// "Replay" is 1; each replay command first offers to switch it on.
//
// FrameReplay owns replay mode's log; it reaches the rest of the frame through FrameForReplay,
// which FrameCore hands it. The window side is ReplayCommandsPort (CMainFrame's
// FrameReplayCommands; native tests give fakes).
//
//   frame.Replay().RunCommand(32793);          // replay mode from the log's last shot
//   frame.Replay().Log()->ReplayShot(n);       // another stored shot, with its layout
#pragma once
#include <memory>

#include "app/target_cycle.h"
#include "platform/core/cstring.h"

class CAppData;
class CGunDetails;
class CReplayShot;
class CUserDetails;
class CWorldDefinition;
class CycleEnginePort;
class CycleSystemPort;
class ProjectorCycleSteps;
class ReplayLogStorage;
class SessionWindowPort;
class TargetPanesPort;
struct TargetCycleState;
class TargetRunState;

// The replay log of replayed shots, while one is open.
class ReplayLogPort {
 public:
  virtual ~ReplayLogPort() = default;
  virtual int CurrentShot() = 0;
  // Stored shot n (-1 the last) shown; false when there is no such shot.
  virtual bool ReplayShot(int shot) = 0;
  virtual int ShotCount() = 0;
};

// The replay commands' window side.
class ReplayCommandsPort {
 public:
  virtual ~ReplayCommandsPort() = default;
  // The save dialog of the export (title root message 405, filter 406, extension "csv", the
  // overwrite asked); false on Cancel.
  virtual bool AskExportName(CString& name) = 0;
  // A file copied over another; 0 or the system's error number.
  virtual int CopyFileOver(const CString& from, const CString& to) = 0;
  virtual bool FileExists(const CString& path) = 0;
  virtual void RunReportGenerator(const CString& logPath) = 0;
  // Replay mode's look: the main view's status text cleared, the main form in its replay state
  // (its stop-motion controls), the view splitter's first pane alone, the projector view's
  // display mode 0.
  virtual void ShowReplayMode() = 0;
  // A replayed shot's other layout in the views: the main form out of its replay state, the
  // stand-view flag cleared, scene object 97 deleted, the "ViewScene" scene, the second and
  // front views repainted.
  virtual void ShowReplayLayout() = 0;
  // The main view's caption texts again when one had slid in; the front view to its front view.
  virtual void AfterReplayLayout() = 0;
  virtual void SetMainViewStatusText(const CString& text) = 0;
  // The layout file posted to the layout-sharing service (the unit's serial read first) and its
  // share page opened: 0 shared, -1 no Internet session (the caller says so), 1 failed and
  // already shown to the user.
  virtual int ShareLayout(const CString& path) = 0;
};

// What replay reads and changes of the rest of the frame.
class FrameForReplay : public TargetCycleFrame {
 public:
  // Besides the target cycle's own (TargetCycleFrame): the round's panes and the projector's steps.
  virtual TargetPanesPort& Panes() = 0;
  virtual ProjectorCycleSteps& ProjectorCycle() = 0;
  // The layout paths of the selection: the current one and the one a mode borrows it from.
  virtual CString& CurrentLayoutPath() = 0;
  virtual CString& SavedLayoutPath() = 0;
  virtual int& SavedTarget() = 0;
  // No squad shoots and the session, if any, lets its layout go.
  virtual bool MayLeaveForReplay() = 0;
  virtual void StopTarget() = 0;
  virtual void ClearViewMessages() = 0;
  virtual void ShowMainFormPanel(bool force) = 0;
  // The main view builds the layout's world.
  virtual void LoadWorld(const CString& path) = 0;
  virtual int ReloadCurrentLayout(int flags) = 0;
  virtual void FillStandCombo() = 0;
  virtual void CheckCommand(unsigned id, bool check) = 0;
  virtual void ResetTargetState() = 0;
  virtual void SetStatusMessage(int message) = 0;
  virtual void UpdateAnchorErrors() = 0;
  virtual void SetShooter(CUserDetails* user, CGunDetails* gun, int flags) = 0;
  virtual void ShowShotDisplay(int mode, const double* cameraPose) = 0;
};

class FrameReplay {
 public:
  FrameReplay(FrameForReplay& frame, CAppData& app, SessionWindowPort& sessionWindow, ReplayCommandsPort& commands);
  ~FrameReplay();
  FrameReplay(const FrameReplay&) = delete;
  FrameReplay& operator=(const FrameReplay&) = delete;
  // The log's files (null: the system's).
  void SetStorage(ReplayLogStorage* storage) { m_storage = storage; }

  // Replay mode's log: the one OnReplay opened, or a test's; null outside replay mode.
  ReplayLogPort* Log() const { return m_log; }
  bool Replaying() const { return m_log != nullptr; }
  void UseLog(ReplayLogPort* log) { m_log = log; }
  // Replay mode ends (the target's state reset); false when it was not on. A log of our own is
  // only retired: the end may come from inside one of its own replays, so it goes at the next
  // replay mode.
  bool Leave();

  // The replay commands (32793, 32795, 32913, 32794, 33002); false for any other.
  bool RunCommand(unsigned id);
  // 32793: replay mode over the data folder's replay log, from its last shot.
  void OnReplay();
  // The replayed shot's layout made current when it is another (the layouts folder's file).
  void LoadReplayLayout(const CReplayShot& shot);
  // Called by the replay log with one of its shots.
  void ShowReplayedShot(const CReplayShot& shot);
  // 32795: the log copied to a file the user chooses.
  void OnExportReplay();
  // 32913: the report generator over the log.
  void OnReplayReport();
  // 32794: the log emptied down to its header (replay mode ends).
  void OnClearReplayLog();
  // Command 33002: a layout of a "\CDLayouts\" folder shared; root message 622 without Internet.
  void OnShareLayout();
  ReplayCommandsPort& Commands() { return m_commands; }
  // With "Replay" not 1, the offer (root message 420 or 424) to switch it on: true, the command
  // ends there.
  bool OfferReplayLogging(int message);

 private:
  ReplayLogStorage& Storage();

  FrameForReplay& m_frame;
  CAppData& m_app;
  SessionWindowPort& m_sessionWindow;
  ReplayCommandsPort& m_commands;
  ReplayLogStorage* m_storage = nullptr;
  ReplayLogPort* m_log = nullptr;
  std::unique_ptr<ReplayLogPort> m_ownedLog;
  // Replay mode ended from inside one of its own replays: the log goes at the next replay mode.
  std::unique_ptr<ReplayLogPort> m_retiredLog;
};
