#include "app/win/frame_replay_commands.h"

#include <windows.h>

#include <commdlg.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/win/frame_views.h"
#include "app/win/main_form_view.h"
#include "platform/win/splitter.h"
#include "projector/win/projector_view_window.h"
#include "results/win/report_outputs.h"
#include "foundation/text_list.h"
#include "data/user_details.h"
#include "foundation/win/layout_upload.h"
#include "platform/ui_seam.h"
#include "results/win/report_generator_dlg.h"
#include "sessions/win/report_card_outputs.h"
#include "sessions/win/statistics_dlg.h"

namespace {

constexpr int kExportTitleMessage = 405, kExportFilterMessage = 406;
constexpr int kReplayLayoutSceneObject = 97;

FILETIME FileTimeOf(std::int64_t time) {
  const auto value = static_cast<std::uint64_t>(time > 0 ? time : 0);
  return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// What the report generator takes from the frame: the shooter, the results report and the
// statistics dialog of the sessions above it.
class FrameReportGeneratorHost final : public ReportGeneratorHost {
 public:
  FrameReportGeneratorHost(FrameCore& frame, const ReplayWindows& windows) : m_frame(frame), m_windows(windows) {}
  CUserDetails* CurrentShooter() override { return m_frame.CurrentUser(); }
  // Columns 8 and 9: the main 3D view's result text of the logged shot with the column's message.
  CString ShotResult(const CReplayShot& shot, int message) override {
    return m_windows.views.mainView.ComposeResultText(shot.record, static_cast<unsigned>(message), 0);
  }
  std::unique_ptr<ResultsReportPages> MakeReport() override {
    return PagesReportOutputs(m_windows.reportOutputs, m_frame.App().Platform()).MakeReport();
  }
  void ShowStatistics(HWND owner, const ReportStatisticsRequest& request) override {
    PagesReportOutputs outputs(m_windows.reportOutputs, m_frame.App().Platform());
    CStatisticsDlg dialog(outputs);
    dialog.AddEntry(request.shooter, request.shooter != nullptr ? request.shooter->name : CString(), request.shots,
                    request.title);
    dialog.SetStationList(request.stations);
    dialog.SetDateRange(FileTimeOf(request.first), FileTimeOf(request.last));
    dialog.DoModal(owner);
  }

 private:
  FrameCore& m_frame;
  const ReplayWindows& m_windows;
};

}  // namespace

bool FrameReplayCommands::AskExportName(CString& name) {
  wchar_t file[MAX_PATH] = L"";
  const std::wstring filter = FileDialogFilter(RootText(kExportFilterMessage).Left(297));
  const CString title = RootText(kExportTitleMessage);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_windows.frame.m_hWnd;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrDefExt = L"csv";
  ofn.lpstrTitle = title.GetString();
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
  if (!vk::ui::RunSaveFileDialog(&ofn)) return false;
  name = file;
  return true;
}

int FrameReplayCommands::CopyFileOver(const CString& from, const CString& to) {
  return ::CopyFileW(from.GetString(), to.GetString(), FALSE) ? 0 : static_cast<int>(::GetLastError());
}

bool FrameReplayCommands::FileExists(const CString& path) {
  const DWORD attributes = ::GetFileAttributesW(path.GetString());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void FrameReplayCommands::RunReportGenerator(const CString& logPath) {
  FrameReportGeneratorHost host(m_frame, m_windows);
  CReportGeneratorDlg dialog(m_frame.App(), m_windows.reportOutputs, host, logPath);
  dialog.DoModal(m_windows.frame.m_hWnd);
}

void FrameReplayCommands::ShowReplayMode() {
  m_windows.views.mainView.SetStatusText(L"");
  if (m_windows.mainForm.m_hWnd) m_windows.mainForm.SetReplayMode(true);
  if (m_windows.viewSplitter.m_hWnd) m_windows.viewSplitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
  // A replayed shot has no session behind it: the pane's projector view drops a session's
  // result panels (the projector window's own view keeps its mode).
  if (m_windows.projectorView && m_windows.projectorView->IsWindow()) m_windows.projectorView->View().SetDisplayMode(0);
}

void FrameReplayCommands::ShowReplayLayout() {
  if (m_windows.mainForm.m_hWnd) m_windows.mainForm.SetReplayMode(false);
  m_panes.DeleteSceneObjects(kReplayLayoutSceneObject);
  m_panes.ShowScene(m_frame.App().ViewScene);
  m_panes.RepaintSideViews();
}

void FrameReplayCommands::AfterReplayLayout() {
  // A caption that slid in keeps its texts: the view does not tell whether one is shown.
  CVKGraphView& front = m_windows.views.standView;
  if (front.m_hWnd) front.SetFrontView();
}

void FrameReplayCommands::SetMainViewStatusText(const CString& text) {
  m_windows.views.mainView.SetStatusText(text.GetString());
}

int FrameReplayCommands::ShareLayout(const CString& path) {
  CLayoutUpload upload;
  upload.ReadSimulatorSerial(&m_windows.views.SimulatorBinding());
  // Without a unit the service knows the sharer by the shooter's address.
  if (m_frame.CurrentUser() != nullptr) upload.SetEmail(m_frame.CurrentUser()->Email);
  return upload.Upload(path.GetString(), m_windows.frame.m_hWnd);
}
