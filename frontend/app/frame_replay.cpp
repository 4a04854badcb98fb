// The frame's replay commands: replay mode over the data folder's replay log (its shots shown
// again one by one, each with its own layout), the log's export and the report over it, and the
// sharing of the open layout. Replay logging itself is the main view's, while the setting
// "Replay" is 1; each replay command first offers to switch it on.
#include <memory>
#include <string>

#include "app/frame_core.h"
#include "app/layout_loading.h"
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

constexpr int kPathLimit = 260;  // the file dialog's buffer, its NUL included

CString FileNameOf(const CString& path) { return path.Mid(path.ReverseFind(L'\\') + 1); }

// Replay mode's log: the replayed shots go to the frame.
class FrameReplayLog : public ReplayLogPort, private ReplayTarget {
 public:
  FrameReplayLog(FrameCore& frame, const CAppData& app, ReplayLogStorage& storage)
      : m_frame(frame), m_log(app, storage) {}
  int CurrentShot() override { return m_log.LastRecord(); }
  bool ReplayShot(int shot) override { return m_log.ReplayShot(*this, shot); }
  int ShotCount() override { return m_log.RecordCount(); }

 private:
  FrameCore& m_frame;
  CReplayLog m_log;
  void LoadReplayLayout(const CReplayShot& shot) override { m_frame.LoadReplayLayout(shot); }
  void ShowReplayedShot(const CReplayShot& shot) override { m_frame.ShowReplayedShot(shot); }
};

}  // namespace

ReplayCommandsPort& FrameCore::ReplayCommands() { return *replayCommands; }

// Replay logging off: Yes to the offer switches it on and saves the settings.
bool FrameCore::OfferReplayLogging(int message) {
  if (m_app->Replay == 1) return false;
  const int answer =
      m_system->ShowMessageBox(m_system->RootMessage(message, {}), m_system->RootMessage(kMessageBoxCaption, {}),
                               msgbox::kYesNo | msgbox::kIconQuestion);
  if (answer == msgbox::kIdYes) {
    m_app->Replay = 1;
    m_app->WriteIniFile();
  }
  return true;
}

void FrameCore::OnReplay() {
  if (OfferReplayLogging(kReplayOfferMessage)) return;
  if (replayLog != nullptr || cycle.sessionMode == kSessionSquad) return;
  if (session != nullptr && !session->ConfirmChange()) return;
  StopTarget();
  const CString previousSaved = savedLayoutPath;
  const int previousTarget = savedTarget;
  savedLayoutPath = currentLayoutPath;
  savedTarget = cycle.currentTarget;
  retiredReplayLog.reset();
  ownedReplayLog = std::make_unique<FrameReplayLog>(
      *this, *m_app, replayStorage != nullptr ? *replayStorage : SystemReplayLogStorage());
  replayLog = ownedReplayLog.get();
  ClearViewMessages();
  sessionWindow.SetFrontView();
  if (replayLog->ReplayShot(-1)) {
    ReplayCommands().ShowReplayMode();
    return;
  }
  m_system->ShowMessageBox(m_system->RootMessage(kNoStoredShotMessage, {}),
                           m_system->RootMessage(kMessageBoxCaption, {}), msgbox::kOk | msgbox::kIconWarning);
  replayLog = nullptr;
  ownedReplayLog.reset();
  // Nothing was replayed: the layout was not borrowed.
  savedLayoutPath = previousSaved;
  savedTarget = previousTarget;
}

void FrameCore::LoadReplayLayout(const CReplayShot& shot) {
  ReplayCommandsPort& port = ReplayCommands();
  CString name = shot.layoutName;
  if (!EndsWithNoCase(name, L".wdf")) name += L".wdf";
  if (!shot.layoutName.IsEmpty() && name.CompareNoCase(FileNameOf(currentLayoutPath)) != 0) {
    const CString path = m_app->layoutsFolder + name;
    sessionWindow.SimStop(20);
    ShowMainFormPanel(false);
    currentLayoutPath = path;
    m_views->LoadWorld(path, 0);
    port.ShowReplayLayout();
    ReloadCurrentLayout(kReloadClearCaptions);
    FillStandCombo();
    port.SetMainViewStatusText(m_system->RootMessage(kReplayLayoutStatusMessage, {layout.GetDisplayName()}));
  } else {
    port.SetMainViewStatusText(CString());
  }
  port.AfterReplayLayout();
  m_window->CheckCommand(32830, false);
}

void FrameCore::OnExportReplay() {
  if (OfferReplayLogging(kExportOfferMessage)) return;
  ReplayCommandsPort& port = ReplayCommands();
  CString name;
  if (!port.AskExportName(name)) return;
  if (!EndsWithNoCase(name, L".csv")) name += L".csv";
  // A name that no longer fits the system's paths is refused as a failed copy.
  if (name.GetLength() >= kPathLimit || port.CopyFileOver(CReplayLog::DataFolderPath(*m_app), name) != 0)
    m_system->ShowMessageBox(m_system->RootMessage(kExportFailedMessage, {name}),
                             m_system->RootMessage(kExportTitleMessage, {}), msgbox::kOk | msgbox::kIconWarning);
}

void FrameCore::OnReplayReport() {
  const CString path = CReplayLog::DataFolderPath(*m_app);
  if (OfferReplayLogging(kExportOfferMessage)) return;
  ReplayCommandsPort& port = ReplayCommands();
  if (!port.FileExists(path)) {
    CString text = m_system->RootMessage(kNoReplayLogMessage, {});
    if (text.IsEmpty()) text = m_system->RootMessage(kNoStoredShotMessage, {});
    m_system->ShowMessageBox(text, m_system->RootMessage(kMessageBoxCaption, {}), msgbox::kOk | msgbox::kIconWarning);
    return;
  }
  port.RunReportGenerator(path);
}

void FrameCore::OnClearReplayLog() {
  // Without a log there is nothing to clear: the user is told so rather than left guessing.
  if (!ReplayCommands().FileExists(CReplayLog::DataFolderPath(*m_app))) {
    m_system->ShowMessageBox(m_system->RootMessage(kNoReplayLogMessage, {}),
                             m_system->RootMessage(kMessageBoxCaption, {}), msgbox::kOk | msgbox::kIconInformation);
    return;
  }
  CReplayLog(*m_app, replayStorage != nullptr ? *replayStorage : SystemReplayLogStorage()).Reset();
  // The shots being replayed are gone with the file: replay mode ends as a stopped target ends it.
  if (replayLog != nullptr) ResetTargetState();
  SetStatusMessage(kReplayLogClearedMessage);
}

void FrameCore::OnShareLayout() {
  // Only the layouts that came with the program's layout collection are shared.
  if (!layout.IsCdLayout()) return;
  if (ReplayCommands().ShareLayout(layout.GetPath()) == kShareNoInternet)
    m_system->ShowMessageBox(m_system->RootMessage(kShareNoInternetMessage, {}), m_system->RootMessage(1, {}),
                             msgbox::kOk | msgbox::kIconWarning);
}

bool FrameCore::RunReplayCommand(unsigned id) {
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
