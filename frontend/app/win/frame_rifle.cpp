/*
 * Joins a rifle session to the main window: it lends the session the 3D engine, the current
 * shooter and the gun, and swaps the target plate and the rifle panel into the panes of the main
 * view and the main form. Create makes the simulation and sets m_made, which many of the calls
 * test first; Destroy clears it, and those calls then do nothing or return a neutral answer.
 * ShowRifleWindows and ClosePlate are a pair, the second undoing the pane changes of the first.
 * Sight adjustments go from the application data to the panel, and back when the session stops.
 */
#include "app/win/frame_rifle.h"

#include <windows.h>

#include <utility>

#include "app/frame_core.h"
#include "app/win/frame_views.h"
#include "app/win/main_form_view.h"
#include "app/win/rifle_panel_view.h"
#include "modes/win/target_plate_view.h"
#include "sessions/win/score_card_view.h"
#include "modes/win/rifle_target_dlg.h"

FrameRifle::FrameRifle(CAppData& app, FrameCore& frame, std::function<void()> closeAuxiliaryViews,
                       const RifleWindows& windows)
    : m_app(app), m_frame(frame), m_closeAuxiliaryViews(std::move(closeAuxiliaryViews)), m_windows(windows) {}

FrameRifle::~FrameRifle() = default;

bool FrameRifle::Create() {
  m_simulation = std::make_unique<CRifleSimulation>(m_loader, m_reporter, m_app, m_clock);
  // Set before Bind and kept when Bind fails: the result tells only whether the library is ready,
  // while calls for the plate and the dialog are let through either way.
  m_made = true;
  return m_simulation->Bind();
}

void FrameRifle::Destroy() {
  // Cleared first, so that a call arriving during the steps below, also from the engine's thread,
  // already finds the flag down. A second Destroy ends at the null test.
  m_made = false;
  if (!m_simulation) return;
  // The aim source comes off while the simulation still exists, and the library is closed only if
  // it was ready; reset must be last because both steps use the object.
  m_simulation->AttachAimSource(nullptr);
  if (m_simulation->IsReady()) m_simulation->Entries().RFClose();
  m_simulation.reset();
}

const LaunchRecord* FrameRifle::WindSource() { return m_made ? &m_windows.views.mainView.Launch() : nullptr; }

const CUserDetails* FrameRifle::CurrentShooter() { return m_frame.CurrentUser(); }

const CGunDetails* FrameRifle::CurrentGun() { return m_frame.CurrentGun(); }

int FrameRifle::TargetPosition(int trap, float time, float position[3]) {
  if (!m_made) return -1;
  ClayPositionRecordEx clay{};
  clay.size = sizeof clay;
  clay.position.time = time;
  clay.position.mode = 0;
  const int error = m_windows.views.mainView.Engine().GetClayPositionEx(static_cast<uint32_t>(trap), &clay);
  // `position` is written only when the engine reports 0. On an error, or before Create, the
  // caller's three values stay as they were, so the result must be tested before they are used.
  if (error == 0) {
    for (int i = 0; i < 3; ++i) position[i] = clay.position.position[i];
  }
  return error;
}

// ---- the rifle session's engine and windows ----

void FrameRifle::ShowTargetDisplay(const RifleTargetDisplay& display) {
  if (!m_made) return;
  SimTargetRecord target{};
  target.x = display.x;
  target.y = display.y;
  target.reference = display.zero;
  target.laserMode = display.shooting;
  target.head = display.words[0];
  target.flags = display.words[1];
  target.options = display.words[2];
  m_windows.views.mainView.SimTarget(&target);
}

// Without the engine there is no aim: the shot is not scored.
int FrameRifle::Aim(AimRequest& request) { return m_made ? m_windows.views.mainView.Engine().Aim(&request) : -1; }

void FrameRifle::LoadRifleSound(const CString& file) {
  if (!m_made) return;
  CVKGraphFunc& engine = m_windows.views.mainView.Engine();
  // A file that fails to load leaves the previous sound in place.
  if (engine.LoadSoundFile(file.GetString()) == 0) m_loadedSound.store(engine.LoadedSound);
}

void FrameRifle::PlayLoadedSound() {
  if (!m_made) return;
  SoundPlayRequest request{};
  request.size = sizeof request;
  request.sound = m_loadedSound.load();
  // <windows.h>'s PlaySound macro would rename the engine's operation.
#pragma push_macro("PlaySound")
#undef PlaySound
  m_windows.views.mainView.Engine().PlaySound(&request);
#pragma pop_macro("PlaySound")
}

void FrameRifle::AddRingScores(const CString& marks, bool newLine, int style, void* group) {
  if (!m_made) return;
  m_windows.scoreCard.AddRingScores(marks, newLine, style, group);
}

void FrameRifle::ShowRifleWindows(CRifleShootingSession* session) {
  RifleWindows& f = m_windows;
  if (!m_made || !f.viewSplitter.m_hWnd) return;
  CTargetPlateView& plate = f.targetPlate;
  // The plate's window is made the first time it is needed. ClosePlate only hides it, so later
  // sessions find it here and reuse it.
  if (!plate.m_hWnd)
    plate.Create(f.viewSplitter, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  plate.SetSession(session);
  FrameViews& views = f.views;
  // The plate takes the left pane, where the main view was, and single-pane mode gives it the
  // whole splitter. The main view is hidden explicitly below, since leaving a pane does not by
  // itself hide a window.
  f.viewSplitter.SetSplitterPanes(plate, views.secondView);
  f.viewSplitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
  views.mainView.ShowWindow(SW_HIDE);
  views.secondView.ShowWindow(SW_HIDE);
  plate.ShowWindow(SW_SHOW);
  plate.Repaint();
  if (f.formSplitter.m_hWnd && f.riflePanel.m_hWnd) {
    CRiflePanelView& panel = f.riflePanel;
    // The kStopped stage in RiflePanel writes these two values, so a pair typed in one session is
    // offered in the next.
    panel.SetContext(m_app.TargetAdjustX, m_app.TargetAdjustY);
    panel.ShowShooter(m_frame.CurrentUser(), m_frame.CurrentGun());
    panel.ShowStands(m_frame.CurrentLayout());
    panel.ResetToDefault();
    f.formSplitter.SetSplitterPane(SPLIT_PANE_TOP, panel);
    f.mainForm.ShowWindow(SW_HIDE);
    panel.ShowWindow(SW_SHOW);
  }
  f.frame.UpdateLayout();
}

void FrameRifle::HideRifleWindows() {
  if (!m_made) return;
  ClosePlate();
  m_closeAuxiliaryViews();
}

bool FrameRifle::PlateInPanes() {
  RifleWindows& f = m_windows;
  // A hidden plate still counts while the left pane holds it, because the pane must then be given
  // back to the main view.
  const bool plate =
      f.targetPlate.m_hWnd &&
      (f.targetPlate.IsWindowVisible() ||
       (f.viewSplitter.m_hWnd && f.viewSplitter.GetSplitterPane(SPLIT_PANE_LEFT) == f.targetPlate.m_hWnd));
  // The handle tests matter: an empty pane and a window not yet made are both null and would
  // otherwise compare as equal.
  return plate || (f.formSplitter.m_hWnd && f.riflePanel.m_hWnd &&
                   f.formSplitter.GetSplitterPane(SPLIT_PANE_TOP) == f.riflePanel.m_hWnd);
}

void FrameRifle::ClosePlate() {
  RifleWindows& f = m_windows;
  // The gun the rifle target took over is given back by now: the panel's lists show the shooter's.
  f.riflePanel.ShowShooter(m_frame.CurrentUser(), m_frame.CurrentGun());
  CTargetPlateView& plate = f.targetPlate;
  // The session is taken off before the plate is hidden, so the plate, which lives on for the next
  // session, no longer holds it.
  plate.SetSession(nullptr);
  if (plate.m_hWnd) plate.ShowWindow(SW_HIDE);
  if (f.viewSplitter.m_hWnd && f.viewSplitter.GetSplitterPane(SPLIT_PANE_LEFT) == plate.m_hWnd) {
    FrameViews& views = f.views;
    // ShowRifleWindows hid both 3D views; only the main one is shown again, and single-pane mode
    // keeps the second out of sight.
    f.viewSplitter.SetSplitterPanes(views.mainView, views.secondView);
    views.mainView.ShowWindow(SW_SHOW);
    f.viewSplitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
  }
  // The form pane is tested apart from the view pane, as ShowRifleWindows can have swapped in the
  // plate without the panel.
  if (f.formSplitter.m_hWnd && f.riflePanel.m_hWnd &&
      f.formSplitter.GetSplitterPane(SPLIT_PANE_TOP) == f.riflePanel.m_hWnd) {
    f.riflePanel.ShowSessionState(false);
    f.riflePanel.ShowWindow(SW_HIDE);
    f.formSplitter.SetSplitterPane(SPLIT_PANE_TOP, f.mainForm);
    f.mainForm.ShowWindow(SW_SHOW);
  }
  if (f.frame.m_hWnd) f.frame.UpdateLayout();
}

bool FrameRifle::PlateShown() { return m_windows.targetPlate.m_hWnd && m_windows.targetPlate.IsWindowVisible(); }

WindowHandle FrameRifle::RiflePanelWindow() { return m_windows.riflePanel.m_hWnd; }

void FrameRifle::RiflePanel(RiflePanelStage stage) {
  CRiflePanelView& panel = m_windows.riflePanel;
  if (!panel.m_hWnd) return;
  switch (stage) {
    case RiflePanelStage::kAttached:
      panel.ShowSessionState(true);
      panel.EnableNextTarget(false);
      panel.ShowNextTarget();
      break;
    case RiflePanelStage::kStarted:
      panel.EnableNextTarget(true);
      // The lists shrink to the gun in use while the session runs; ShowShooter in ClosePlate fills
      // them again.
      panel.ShowOnlyGun(m_frame.CurrentGun());
      break;
    case RiflePanelStage::kFinished:
      panel.EnableNextTarget(false);
      break;
    case RiflePanelStage::kStopped: {
      panel.ShowNextTarget();
      // The sight adjustment typed last is the rifle target's default from now on.
      const AdjustmentPair typed = panel.TypedPair();
      m_app.TargetAdjustX = typed.x;
      m_app.TargetAdjustY = typed.y;
      break;
    }
  }
}

void FrameRifle::PlateText(const CString& text, bool alert) {
  if (!m_made) return;
  // An empty text is passed on as null, not as an empty string.
  m_windows.targetPlate.SetStatus(text.IsEmpty() ? nullptr : text.GetString(), alert);
}

void FrameRifle::RepaintPlate() {
  if (m_made) m_windows.targetPlate.Repaint();
}

void FrameRifle::PlateCountdown(int number) {
  if (m_windows.targetPlate.m_hWnd) m_windows.targetPlate.SetCountdown(number);
}

bool FrameRifle::Run(RifleTargetChoice& choice) {
  if (!m_made) return false;
  CRifleTargetDlg dialog;
  dialog.m_choice = choice;
  // The dialog works on its own copy, and 1 is the OK button's result (IDOK): with another result
  // the caller's choice stays unchanged.
  if (dialog.DoModal(m_windows.frame.m_hWnd) != 1) return false;
  choice = dialog.m_choice;
  return true;
}

std::uint16_t FrameRifle::Project(ProjectRecord& record, int headOneTrap) {
  return m_windows.views.mainView.Engine().Project(static_cast<std::uint32_t>(headOneTrap), &record);
}

int FrameRifle::SimTarget(const SimTargetRecord& record) { return m_windows.views.mainView.SimTarget(&record); }

int FrameRifle::HeadOneTrap() { return m_frame.CycleState().trapA; }
