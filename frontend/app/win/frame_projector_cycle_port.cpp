// The target cycle's other steps on the projector views (ProjectorCyclePort): the projector
// window's view and the main window's pane view, through the frame's view group where every view
// takes the call.
#include "app/win/main_frame.h"

#include "app/win/frame_projector_window.h"

#include "projector/win/projector_window.h"

// Only the projector window's view is uncovered here; the pane view keeps its state. Without a
// window the call does nothing.
void FrameProjectorWindow::PresentOnWindow(bool shotAim) {
  if (!Exists()) return;
  CProjectorView& view = m_window->View();
  view.SetBlankScreen(false, false);
  view.SetShowShotAim(shotAim);
}

void FrameProjectorWindow::SetOverlayFlag(bool on) {
  if (Exists()) m_window->View().SetOverlayFlag(on);
}

void FrameProjectorWindow::SetOverlayMode(int mode) {
  if (Exists()) m_window->View().SetOverlayMode(mode);
}

// Goes to the group as RebuildGroup last filled it, so a projector window that was hidden at that
// time is not told.
void FrameProjectorWindow::SetSessionState(int state) { m_group.OnSessionState(state); }

void FrameProjectorWindow::ShowTrace(ProjectorRecording* trace, int mode, int shotCount) {
  if (!Exists()) return;
  CProjectorView& view = m_window->View();
  // The recording is projected for this view before ShowResults gets it. A null trace skips that
  // step but still reaches ShowResults with the mode.
  if (trace != nullptr) {
    view.ProjectRecording(*trace, shotCount);
    // The trace with its clays; the text blocks stay hidden over it.
    view.SetMarkerFlags(0, 1);
  }
  view.ShowResults(trace, mode);
}

void FrameProjectorWindow::ResetViews() {
  EachView([](CProjectorView& view, int) { view.Reset(); });
}

void FrameProjectorWindow::AttachPaneView() {
  if (CProjectorView* view = ViewAt(0)) view->AttachWindow();
}

void FrameProjectorWindow::MarkPaneClay(int trap, const double position[3]) {
  // Marks the pane view alone with the fixed value 1; MarkClay is the call that takes the value
  // from its caller and goes through EachView.
  if (CProjectorView* view = ViewAt(0)) {
    view->AddShot(1, trap, position);
    view->Invalidate();
  }
}

void FrameProjectorWindow::UnblankWindow() {
  if (!Exists()) return;
  m_window->View().SetBlankScreen(false, false);
  m_window->View().Redraw();
}

void FrameProjectorWindow::ClearWindowForStopMotion() {
  if (!Exists()) return;
  CProjectorView& view = m_window->View();
  // The old picture and text are cleared before the blank screen is lifted, so that they do not
  // show again for a moment.
  view.Reset();
  view.ClearText(3);
  view.SetBlankScreen(false, false);
}

void FrameProjectorWindow::SetTextFlags(bool none) {
  EachView([none](CProjectorView& view, int) {
    if (none)
      view.SetDisplayFlags(0);
    else
      view.ReloadDisplayOptions();
  });
}

void FrameProjectorWindow::DrawStartMarks(bool slotA, bool slotB) {
  EachView([slotA, slotB](CProjectorView& view, int) {
    // The counters are cleared and the view redrawn even when neither slot is set, so passing
    // false twice samples no new path.
    view.ClearCounters();
    // Each set trap's path sampled over its slot's own duration.
    if (slotA) view.SampleClayPath(0, -1.0);
    if (slotB) view.SampleClayPath(1, -1.0);
    view.Invalidate(true);
  });
}

void FrameProjectorWindow::SetStatusIndicator(bool paneView, int value, int total) {
  // Index 0 is the pane view and 1 the projector window's; just the chosen one is updated, and
  // only if it exists.
  if (CProjectorView* view = ViewAt(paneView ? 0 : 1)) view->SetStatusIndicator(value, total);
}

void FrameProjectorWindow::SetStatusIndicator(int value, int total) {
  // This overload leaves the choice of view to the frame's projector steps.
  m_frame.ProjectorSteps().SetStatusIndicator(value, total);
}

void FrameProjectorWindow::ClearWindowMessage() {
  if (Exists()) m_window->View().ShowMessage(nullptr, 0, 0);
}

void FrameProjectorWindow::ResetForSession() {
  EachView([](CProjectorView& view, int) {
    view.Reset();
    view.ClearText(3);
  });
  // The blank-screen call is for the projector window alone, after its view has been reset with
  // the others.
  if (Exists()) m_window->View().SetBlankScreen(false, true);
}

void FrameProjectorWindow::DetachSession(bool reset) {
  EachView([reset](CProjectorView& view, int) { view.SetSession(nullptr, reset); });
}

void FrameProjectorWindow::SetCaption(const CString& caption) {
  EachView([&caption](CProjectorView& view, int) {
    view.SetCaption(caption.GetString());
    view.Invalidate(false);
  });
}

void FrameProjectorWindow::ClearTextAndRedraw(unsigned flags) {
  EachView([flags](CProjectorView& view, int) {
    view.ClearText(flags);
    view.Invalidate(false);
  });
}

void FrameProjectorWindow::SetStopMotionShotAim(bool windowView, bool on) {
  // The stop-motion display's own group: the window's view when it shows the targets, the pane's.
  CProjectorViewGroup group;
  // The group lives for this call only and leaves m_group's members as they are. With windowView
  // false the window's view keeps its display bit.
  group.Init();
  group.Add(ViewAt(0));
  if (windowView) group.Add(ViewAt(1));
  group.SetDisplayBit(on);
}

void FrameProjectorWindow::ClearClayMarks() {
  EachView([](CProjectorView& view, int) {
    view.ClearShots();
    view.Invalidate(false);
  });
}

void FrameProjectorWindow::MarkClay(int value, int trap, const double position[3]) {
  EachView([&](CProjectorView& view, int) {
    view.AddShot(value, trap, position);
    view.Invalidate(false);
  });
}

void FrameProjectorWindow::ShowGroupMessage(const CString& text, int kind) {
  // An empty text becomes null, the same value ClearWindowMessage passes to take a message down.
  m_group.ShowMessage(text.IsEmpty() ? nullptr : text.GetString(), kind, 0);
}

void FrameProjectorWindow::ResetForReplay() {
  // The window's view gets the full reset; the pane view loses only its clay marks.
  if (Exists()) m_window->View().Reset();
  EachView([](CProjectorView& view, int) { view.ClearShots(); });
}

void FrameProjectorWindow::RedrawViews() {
  EachView([](CProjectorView& view, int) { view.Invalidate(false); });
}

void FrameProjectorWindow::LockWindow(bool on) {
  // Lock and Unlock are separate calls on the window's core, so a caller that passes true has to
  // pass false later.
  if (!Exists()) return;
  if (on)
    m_window->Core().Lock();
  else
    m_window->Core().Unlock();
}

void FrameProjectorWindow::KeepBurstFrames() {
  // These are the frames that Report copies when it is asked for the burst.
  if (Exists()) m_window->ViewWindow().KeepBurstFrames();
}
