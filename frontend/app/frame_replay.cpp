// The frame's replay commands (frame_replay.h).
#include "app/frame_replay.h"

#include <memory>
#include <string>

#include "app/frame_session.h"
#include "app/layout_loading.h"
#include "app/target_cycle.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "foundation/text_list.h"
#include "results/replay_log.h"

namespace {

enum ReplayMessage : int {
  kReplayOfferMessage = 420,
  kNoStoredShotMessage = 421,
  kExportOfferMessage = 424,
  kExportTitleMessage = 405,
  kExportFailedMessage = 524,
  kNoReplayLogMessage = 562,
  kReplayLayoutStatusMessage = 51,
  kShareNoInternetMessage = 622,
  kReplayLogClearedMessage = 972,
};

constexpr int kShareNoInternet = -1;  // ReplayCommandsPort::ShareLayout without an Internet session

// With the NUL counted, the longest name that passes has 259 characters.
constexpr int kPathLimit = 260;  // the file dialog's buffer, its NUL included

// Without a backslash ReverseFind gives -1, so Mid starts at 0 and the whole string is the file
// name.
CString FileNameOf(const CString& path) { return path.Mid(path.ReverseFind(L'\\') + 1); }

// Replay mode's log: the replayed shots go to the frame's replay.
class FrameReplayLog : public ReplayLogPort, private ReplayTarget {
 public:
  FrameReplayLog(FrameReplay& replay, const CAppData& app, ReplayLogStorage& storage)
      : m_replay(replay), m_log(app, storage) {}
  int CurrentShot() override { return m_log.LastRecord(); }
  // Passes itself as the replay target, so the layout and the shot that the log reads come back
  // through the two private overrides below and reach FrameReplay.
  bool ReplayShot(int shot) override { return m_log.ReplayShot(*this, shot); }
  int ShotCount() override { return m_log.RecordCount(); }

 private:
  FrameReplay& m_replay;
  CReplayLog m_log;
  void LoadReplayLayout(const CReplayShot& shot) override { m_replay.LoadReplayLayout(shot); }
  void ShowReplayedShot(const CReplayShot& shot) override { m_replay.ShowReplayedShot(shot); }
};

}  // namespace

FrameReplay::FrameReplay(FrameForReplay& frame, CAppData& app, SessionWindowPort& sessionWindow,
                         ReplayCommandsPort& commands)
    : m_frame(frame), m_app(app), m_sessionWindow(sessionWindow), m_commands(commands) {}

FrameReplay::~FrameReplay() = default;

ReplayLogStorage& FrameReplay::Storage() { return m_storage != nullptr ? *m_storage : SystemReplayLogStorage(); }

// Ends replay mode without destroying the log: it moves to m_retiredLog and lives until the next
// OnReplay or a later Leave replaces it. Code still running inside the log when this is called
// therefore keeps a valid object. False means no replay was running.
bool FrameReplay::Leave() {
  if (m_log == nullptr) return false;
  m_log = nullptr;
  m_retiredLog = std::move(m_ownedLog);
  return true;
}

// Replay logging off: Yes to the offer switches it on and saves the settings.
bool FrameReplay::OfferReplayLogging(int message) {
  // False lets the caller carry on, as logging is already on. Once the question has been asked the
  // result is true even after Yes, so the command stops there and must be given again.
  if (m_app.Replay == 1) return false;
  CycleSystemPort& system = m_frame.CycleSystem();
  const int answer = system.ShowMessageBox(system.RootMessage(message, {}), system.RootMessage(kMessageBoxCaption, {}),
                                           msgbox::kYesNo | msgbox::kIconQuestion);
  if (answer == msgbox::kIdYes) {
    m_app.Replay = 1;
    m_app.WriteIniFile();
  }
  return true;
}

void FrameReplay::OnReplay() {
  if (OfferReplayLogging(kReplayOfferMessage)) return;
  if (m_log != nullptr || !m_frame.MayLeaveForReplay()) return;
  m_frame.StopTarget();
  // Both are references into the frame, so the assignments below change the frame's own values;
  // the copies taken first allow them to be put back if nothing is replayed.
  CString& savedLayoutPath = m_frame.SavedLayoutPath();
  int& savedTarget = m_frame.SavedTarget();
  const CString previousSaved = savedLayoutPath;
  const int previousTarget = savedTarget;
  // Must be stored before ReplayShot, which can reach LoadReplayLayout and overwrite the current
  // layout path; afterwards the way back to the user's layout would be lost.
  savedLayoutPath = m_frame.CurrentLayoutPath();
  savedTarget = m_frame.Cycle().currentTarget;
  m_retiredLog.reset();
  m_ownedLog = std::make_unique<FrameReplayLog>(*this, m_app, Storage());
  // A non-null m_log is what marks replay mode for the other methods, so it is set before the
  // first shot is replayed.
  m_log = m_ownedLog.get();
  m_frame.ClearViewMessages();
  m_sessionWindow.SetFrontView();
  if (m_log->ReplayShot(-1)) {
    Commands().ShowReplayMode();
    return;
  }
  CycleSystemPort& system = m_frame.CycleSystem();
  system.ShowMessageBox(system.RootMessage(kNoStoredShotMessage, {}), system.RootMessage(kMessageBoxCaption, {}),
                        msgbox::kOk | msgbox::kIconWarning);
  // The plain pointer is cleared before its owner frees the log, so it never points to a destroyed
  // object.
  m_log = nullptr;
  m_ownedLog.reset();
  // Nothing was replayed: the layout was not borrowed.
  savedLayoutPath = previousSaved;
  savedTarget = previousTarget;
}

void FrameReplay::LoadReplayLayout(const CReplayShot& shot) {
  ReplayCommandsPort& port = Commands();
  CString name = shot.layoutName;
  if (!EndsWithNoCase(name, L".wdf")) name += L".wdf";
  CString& currentLayoutPath = m_frame.CurrentLayoutPath();
  // The stored name itself is tested for empty, because name has become ".wdf" by now. Case is
  // ignored: a shot from "Skeet" with "skeet.wdf" loaded keeps the current layout and skips the
  // reload.
  if (!shot.layoutName.IsEmpty() && name.CompareNoCase(FileNameOf(currentLayoutPath)) != 0) {
    const CString path = m_app.layoutsFolder + name;
    m_sessionWindow.SimStop(20);
    m_frame.ShowMainFormPanel(false);
    // This writes the frame's own path through the reference, before the world is loaded and the
    // layout reloaded, so the frame already names the replayed layout during those steps.
    currentLayoutPath = path;
    m_frame.LoadWorld(path);
    port.ShowReplayLayout();
    m_frame.ReloadCurrentLayout(kReloadClearCaptions);
    m_frame.FillStandCombo();
    port.SetMainViewStatusText(
        m_frame.CycleSystem().RootMessage(kReplayLayoutStatusMessage, {m_frame.CurrentLayout().GetDisplayName()}));
  } else {
    // The layout already loaded is the right one, so a text left by an earlier borrowed layout is
    // taken off.
    port.SetMainViewStatusText(CString());
  }
  port.AfterReplayLayout();
  m_frame.CheckCommand(32830, false);
}

void FrameReplay::OnExportReplay() {
  if (OfferReplayLogging(kExportOfferMessage)) return;
  ReplayCommandsPort& port = Commands();
  CString name;
  if (!port.AskExportName(name)) return;
  // The ending is added before the length check so that it counts: 255 characters grow to 259 and
  // pass, 256 grow to 260 and are refused without a copy being tried.
  if (!EndsWithNoCase(name, L".csv")) name += L".csv";
  // A name that no longer fits the system's paths is refused as a failed copy.
  if (name.GetLength() >= kPathLimit || port.CopyFileOver(CReplayLog::DataFolderPath(m_app), name) != 0) {
    CycleSystemPort& system = m_frame.CycleSystem();
    system.ShowMessageBox(system.RootMessage(kExportFailedMessage, {name}), system.RootMessage(kExportTitleMessage, {}),
                          msgbox::kOk | msgbox::kIconWarning);
  }
}

void FrameReplay::OnReplayReport() {
  const CString path = CReplayLog::DataFolderPath(m_app);
  if (OfferReplayLogging(kExportOfferMessage)) return;
  ReplayCommandsPort& port = Commands();
  if (!port.FileExists(path)) {
    CycleSystemPort& system = m_frame.CycleSystem();
    CString text = system.RootMessage(kNoReplayLogMessage, {});
    // A message table without a text for the first number gives an empty string; the stored-shot
    // message then stands in, so the box is not blank.
    if (text.IsEmpty()) text = system.RootMessage(kNoStoredShotMessage, {});
    system.ShowMessageBox(text, system.RootMessage(kMessageBoxCaption, {}), msgbox::kOk | msgbox::kIconWarning);
    return;
  }
  port.RunReportGenerator(path);
}

void FrameReplay::OnClearReplayLog() {
  // Cleared whether or not a replay runs: a log file starts again with its header; without one
  // there is nothing to clear and nothing is made.
  CReplayLog(m_app, Storage()).Reset();
  // The shots being replayed are gone with the file: replay mode ends as a stopped target ends it.
  if (m_log != nullptr) m_frame.ResetTargetState();
  m_frame.SetStatusMessage(kReplayLogClearedMessage);
}

void FrameReplay::OnShareLayout() {
  // Only the layouts that came with the program's layout collection are shared.
  const CWorldDefinition& layout = m_frame.CurrentLayout();
  if (!layout.IsCdLayout()) return;
  // Only the missing Internet session is reported here; any other result ends the command without
  // a message from this method.
  if (Commands().ShareLayout(layout.GetPath()) == kShareNoInternet) {
    CycleSystemPort& system = m_frame.CycleSystem();
    system.ShowMessageBox(system.RootMessage(kShareNoInternetMessage, {}), system.RootMessage(1, {}),
                          msgbox::kOk | msgbox::kIconWarning);
  }
}

// True means that the id belongs to the replay commands, not that the command succeeded: a
// cancelled export also returns true. False leaves the id to the caller.
bool FrameReplay::RunCommand(unsigned id) {
  switch (id) {
    case 32793:
      OnReplay();
      return true;
    case 32795:
      OnExportReplay();
      return true;
    case 32913:
      OnReplayReport();
      return true;
    case 32794:
      OnClearReplayLog();
      return true;
    case 33002:
      OnShareLayout();
      return true;
    default:
      return false;
  }
}
