// The replay commands' port over the frame's windows: the export's save dialog and copy, the
// replay mode's look, a replayed shot's layout in the views, the layout's upload for sharing.
// CMainFrame owns one.
#pragma once
#include "app/frame_core.h"

class CMainFrame;

class FrameReplayCommands final : public ReplayCommandsPort {
 public:
  explicit FrameReplayCommands(CMainFrame& frame) : m_frame(frame) {}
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
  CMainFrame& m_frame;
};
