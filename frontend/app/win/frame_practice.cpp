/*
 * Runs ring-target practice inside the main frame in one of two shapes: a panel in the form pane
 * with a dialog over the frame, or a single view that takes the left pane of the view splitter. At
 * most one of them is open at a time, and closing hands the borrowed panes back. While it runs,
 * the practice calls back through the host and engine methods, which mostly forward to the main 3D
 * view and its engine. The simulator's event window is borrowed in the same way: the first take
 * remembers the old one and the give-back restores it.
 */
#include "app/win/frame_practice.h"

#include <cstring>

#include "app/frame_core.h"
#include "app/frame_ports.h"
#include "app/win/frame_views.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "simulator/sim_events.h"

namespace {

constexpr int kPracticeShootMessage = 20;
constexpr int kPracticeTitleMessage = 21;
constexpr int kPanelHeightDlu = 206;  // the panel's template down to its last buttons, and a margin

}  // namespace

// The windows are destroyed while their C++ objects still exist; the unique_ptr members free the
// objects only after this body has run.
FramePractice::~FramePractice() {
  if (m_window && m_window->IsWindow()) m_window->DestroyWindow();
  if (m_view && m_view->IsWindow()) m_view->DestroyWindow();
}

void FramePractice::Open(bool formPane) {
  CTargetPracticePanelForm& panel = m_windows.panel;
  // A practice that is already open only gets the focus, whichever shape it has, so formPane
  // counts only when nothing is open.
  if (m_window && m_window->IsWindow()) {
    m_window->SetFocus();
    return;
  }
  if (m_view && m_view->IsWindow()) {
    m_view->SetFocus();
    return;
  }
  if (!formPane) {
    OpenView();
    return;
  }
  if (!panel.m_hWnd) return;
  panel.SetHost(this);
  m_frame.SessionWindow().ShowSessionPanel(panel.m_hWnd);
  // The form pane holds the whole panel, its buttons below the settings.
  if (m_windows.formSplitter.m_hWnd) {
    // MapDialogRect turns the dialog units into pixels by the panel's own font: with a base height
    // of 16 pixels, 206 units become 206 * 16 / 8 = 412.
    RECT size{0, 0, 0, kPanelHeightDlu};
    ::MapDialogRect(panel, &size);
    // Read before the splitter moves, so that Close can put the form pane back at its earlier
    // height.
    m_savedFormPane = m_windows.formSplitter.GetSplitterPos();
    m_windows.formSplitter.SetSplitterPos(size.bottom);
    m_windows.frame.UpdateLayout();
  }
  m_window = std::make_unique<CTargetPracticeDlg>(m_frame.App(), *this, panel, m_frame.Random(), m_clock);
  if (m_window->Create(m_windows.frame.m_hWnd) == nullptr) {
    m_window.reset();
    m_frame.SessionControl().ShowMainFormPanel(true);
    return;
  }
  m_window->ShowWindow(SW_SHOW);
}

void FramePractice::CloseAuxiliaryViews() { m_closeAuxiliaryViews(); }

void FramePractice::Close() {
  // The window or the view may be the caller (OK, Cancel, Close): it is destroyed here and its
  // object kept until the practice opens again or the frame ends.
  if (m_window && m_window->IsWindow()) {
    m_window->DestroyWindow();
    // A saved position of -1 means that none was recorded, and the splitter is then left where it
    // is.
    if (m_savedFormPane >= 0 && m_windows.formSplitter.m_hWnd) m_windows.formSplitter.SetSplitterPos(m_savedFormPane);
    m_savedFormPane = -1;
    m_frame.SessionControl().ShowMainFormPanel(true);
  }
  CloseView();
}

// The view takes the view pane's place of the 3D views, as the rifle target does.
void FramePractice::OpenView() {
  CSplitterWindow& splitter = m_windows.viewSplitter;
  if (!splitter.m_hWnd) return;
  m_view = std::make_unique<CTargetPracticeView>(m_frame.App(), *this, m_frame.Random(), m_clock);
  if (m_view->Create(splitter) == nullptr) {
    m_view.reset();
    return;
  }
  FrameViews& views = m_windows.views;
  // The second view stays as the right pane and single-pane mode keeps it out of sight. The main
  // view is no longer a pane at all, so it has to be hidden by hand below.
  splitter.SetSplitterPanes(*m_view, views.secondView);
  splitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
  views.mainView.ShowWindow(SW_HIDE);
  views.secondView.ShowWindow(SW_HIDE);
  m_view->ShowWindow(SW_SHOW);
  m_windows.frame.UpdateLayout();
}

void FramePractice::CloseView() {
  if (!m_view || !m_view->IsWindow()) return;
  CSplitterWindow& splitter = m_windows.viewSplitter;
  const HWND view = m_view->m_hWnd;
  // The 3D views go back only if the practice view still holds the left pane. This comes before
  // DestroyWindow, so that the splitter is not left with the handle of a destroyed window.
  if (splitter.m_hWnd && splitter.GetSplitterPane(SPLIT_PANE_LEFT) == view) {
    FrameViews& views = m_windows.views;
    splitter.SetSplitterPanes(views.mainView, views.secondView);
    views.mainView.ShowWindow(SW_SHOW);
    splitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
  }
  m_view->DestroyWindow();
  if (m_windows.frame.m_hWnd) m_windows.frame.UpdateLayout();
}

BOOL FramePractice::PreTranslateMessage(MSG* msg) {
  if (m_windows.panel.m_hWnd && m_windows.panel.PreTranslateMessage(msg)) return TRUE;
  return m_view && m_view->IsWindow() && m_view->PreTranslateMessage(msg);
}

void FramePractice::TakeSimulatorEvents(HWND window) {
  // Only the first take saves the old window. If A was set and the practice takes the events for
  // P1 and then P2, giving them back restores A, not P1.
  if (!m_tookEvents) m_savedEventWindow = SimEventState::Instance().EventWindow();
  m_tookEvents = true;
  SimEventState::Instance().SetEventWindow(window);
}

void FramePractice::GiveBackSimulatorEvents() {
  // Without an earlier take this changes nothing, so a repeated give-back does not overwrite a
  // window set since.
  if (m_tookEvents) SimEventState::Instance().SetEventWindow(m_savedEventWindow);
  m_tookEvents = false;
}

bool FramePractice::CopyShotRecord(LPARAM posted, std::uint8_t (&record)[460]) {
  SimShotSlot slot{};
  // On failure the caller's record is left untouched.
  if (!SimEventState::Instance().CopyPosted(posted, slot)) return false;
  static_assert(sizeof slot.bytes == sizeof record, "the posted shot record");
  std::memcpy(record, slot.bytes, sizeof record);
  return true;
}

void FramePractice::PlayShotSound() { m_shotSound.PlayShotSound(0); }

bool FramePractice::SimulatorReady() { return m_frame.SessionWindow().IsSimulatorReady(false); }

void FramePractice::SendSimValues() { m_windows.views.mainView.Engine().SetSimValues(false); }

void FramePractice::SendEnvironment() {
  // With no current user the eye height goes out as -1.0.
  m_windows.views.mainView.SetEnvironment(m_frame.CurrentGun(),
                                          m_frame.CurrentUser() ? m_frame.CurrentUser()->eyeHeight : -1.0);
}

int FramePractice::ShowStaticTarget(float x, float y) {
  // The braces zero the fields that are not set below; the result of SimTarget goes back to the
  // caller as it is.
  SimTargetRecord target{};
  target.x = x;
  target.y = y;
  target.laserMode = 1;
  target.head = 1;
  target.options = 1;
  return m_windows.views.mainView.SimTarget(&target);
}

int FramePractice::CalibrateMuzzle(MuzzleCalibrationEx& record) {
  return m_windows.views.mainView.Engine().CalibrateMuzzleEx(&record);
}

int FramePractice::Aim(AimRequest& request) { return m_windows.views.mainView.Engine().Aim(&request); }

void FramePractice::StopTarget() { m_windows.views.mainView.SimStop(-1); }

void FramePractice::ShowPracticeCaption(bool shown) {
  if (!shown) {
    m_windows.views.mainView.SetCaption(nullptr, nullptr, nullptr, 0, 5);
    return;
  }
  CMessageSection section;
  section.LoadSubSection(RootMessageSection, L"TargetPractice");
  const CString text = section.GetText(kPracticeShootMessage);
  const CString title = section.GetText(kPracticeTitleMessage);
  m_windows.views.mainView.SetCaption(text.GetString(), title.GetString(), nullptr, 1, 5);
}

void FramePractice::ReportError(int error, const wchar_t* context) {
  m_windows.views.mainView.ReportEngineError(error, context);
}
