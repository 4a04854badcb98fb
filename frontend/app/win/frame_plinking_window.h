// The plinking session's window side on the main frame: the rifle panel, the projector window's
// view group, the score card and the main 3D view's engine.
#pragma once
#include <string>

#include "app/frame_plinking.h"
#include "platform/win/frame.h"
#include "platform/win/splitter.h"

class CMainFormView;
class CProjectorView;
class CRiflePanelView;
class CScoreCardView;
class FrameCore;
class FramePanesPort;
class FrameProjectorWindow;
class FrameViews;

// The main window's windows the plinking session shows in.
struct PlinkingWindows {
  CFrameWindowImplBase<>& frame;
  CHorSplitterWindow& formSplitter;
  CSplitterWindow& sideSplitter;
  CMainFormView& mainForm;
  CRiflePanelView& riflePanel;
  CScoreCardView& scoreCard;
  FrameViews& views;
  FrameProjectorWindow& projector;
};

class FramePlinkingWindow final : public PlinkingWindowPort {
 public:
  // panes: the projector's blank screen cleared when a message shows.
  FramePlinkingWindow(FrameCore& frame, FramePanesPort& panes, const PlinkingWindows& windows);
  PlinkingServices& Services() { return m_services; }
  // A plinking layout's form pane is the rifle panel, with a sight adjustment per target of the
  // round and the current shooter; the main form is put away. Nothing for other layouts.
  void ShowPanelForLayout();
  // The test server's "projector plinking": each row of the round as target:state, the last
  // message shown and where the last scored shot went by each standing target. With a folder, the
  // score card's list, painted into memory, is left there as plinking_card.bmp.
  std::string Report(const CString& pictureFolder);

  WindowHandle RiflePanelWindow() override;
  void PreparePanel() override;
  void SetStartButtonText(const CString& text) override;
  void ClearGameTargets() override;
  void PrepareGameTargets(int firstViewFlags) override;
  void SetCountdown(int value) override;
  void RedrawViews() override;
  void ShowMessage(const CString& text, int mode) override;
  bool AngleToScreen(double yaw, double pitch, double& x, double& y) override;
  bool TargetRectangle(int row, PlinkingRect& rect) override;
  int GetClayPosition(int trap, double position[3]) override;
  int Project(const double position[3], double screen[2]) override;
  int FieldOfView(double corners[4]) override;
  void AppendCardMark(int row, wchar_t mark) override;
  void RestartProjectorTimeout() override;

 private:
  CProjectorView* FirstView();
  // The rifle panel's sight adjustments, one per target of the current round.
  void GiveTargets();

  FrameCore& m_frame;
  FramePanesPort& m_panes;
  PlinkingWindows m_windows;
  FramePlinking m_services;
  std::string m_message;  // the last one shown, for the report
  CString m_tableLayout;  // the layout whose round the panel's table was made for
};
