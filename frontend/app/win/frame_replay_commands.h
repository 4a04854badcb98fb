// The replay commands' port over the frame's windows: the export's save dialog and copy, the
// replay mode's look, a replayed shot's layout in the views, the layout's upload for sharing.
// CMainFrame owns one.
#pragma once
#include <memory>

#include "app/frame_core.h"
#include "platform/win/splitter.h"

class FrameViews;
class CMainFormView;
class CProjectorViewWindow;
class ReportOutputs;

// The main window's windows the replay shows in, and the reports' outputs.
struct ReplayWindows {
  CWindow& frame;
  FrameViews& views;
  CMainFormView& mainForm;
  CSplitterWindow& viewSplitter;
  const std::unique_ptr<CProjectorViewWindow>& projectorView;
  ReportOutputs& reportOutputs;
};

class FrameReplayCommands final : public ReplayCommandsPort {
 public:
  FrameReplayCommands(FrameCore& frame, FramePanesPort& panes, const ReplayWindows& windows)
      : m_frame(frame), m_panes(panes), m_windows(windows) {}
  bool AskExportName(CString& name) override;
  int CopyFileOver(const CString& from, const CString& to) override;
  bool FileExists(const CString& path) override;
  void RunReportGenerator(const CString& logPath) override;
  void ShowReplayMode() override;
  void ShowReplayLayout() override;
  void AfterReplayLayout() override;
  void SetMainViewStatusText(const CString& text) override;
  int ShareLayout(const CString& path) override;

 private:
  FrameCore& m_frame;
  FramePanesPort& m_panes;
  ReplayWindows m_windows;
};
