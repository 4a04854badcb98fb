// The frame's projection dialogs: the projector's first-time page of the after-show step, the
// projection properties and the projected target positions.
#include "app/win/frame_settings_ports.h"
#include "app/win/main_frame.h"
#include "modes/game_target.h"
#include "modes/target_precision.h"
#include "projector/win/projected_targets_dlg.h"
#include "projector/win/projection_first_time_dlg.h"
#include "projector/win/projection_properties_dlg.h"
#include "projector/win/projector_window.h"

int CMainFrame::RunProjectorFirstTime(bool& dontShowAgain) {
  CProjectionFirstTimeDlg page(App(), m_projectorWindow.Engine());
  const int result = static_cast<int>(page.DoModal(::GetActiveWindow()));
  dontShowAgain = page.DontShowAgain();
  return result;
}

int FrameSettingsPorts::RunProjectionProperties() {
  // The dot goes on the projector window's view, else on the main window's embedded one.
  CProjectorViewWindow* view = nullptr;
  if (CProjectorWindow* window = m_frame.m_projectorWindow.Window())
    view = &window->ViewWindow();
  else if (m_frame.projectorView && m_frame.projectorView->IsWindow())
    view = m_frame.projectorView.get();
  CProjectionPropertiesDlg dialog(m_frame.App(), m_frame.MainView(), view);
  const int result = static_cast<int>(dialog.DoModal(::GetActiveWindow()));
  if (result == 1) WriteSettings();  // the rectangle is kept beyond this run
  return result;
}

namespace {

// What the projected target positions dialog asks of the frame: its layout and current target,
// the rifle side's precision controller for the laser spot, the projector window's view.
class FrameProjectedTargets final : public ProjectedTargetsHost {
 public:
  FrameProjectedTargets(FrameCore& frame, GraphView& simulator, PrecisionEngine& precision, CProjectorView* view)
      : m_frame(frame),
        m_simulator(simulator),
        m_precision(precision),
        m_view(view),
        m_current(frame.CycleState().currentTarget) {}
  CWorldDefinition& Layout() override { return *m_frame.GetLayout(); }  // the frame's loaded layout
  void SelectTarget(int target) override { m_frame.SelectTarget(target < 0 ? m_current : target, 1); }
  int ShowSpot(int target) override {
    CTargetPrecisionController controller(m_frame.CurrentLayout(), m_precision);
    const int error = controller.SelectTarget(target);
    if (error == 0) controller.MoveSpot(0, 0);
    return error;
  }
  void DrawTarget(int trap, CGameTarget& target, const PrecisionOffset& offset) override {
    if (m_view == nullptr) return;
    m_view->DrawGameTargetFrame(nullptr, trap, 0, &target, target.GetStartPosition(), nullptr, kProjectedTargetAimMark,
                                offset.x, offset.y);
  }
  void StopUnit() override { m_simulator.SimStop(-1); }

 private:
  static constexpr unsigned kProjectedTargetAimMark = 0x40000;
  FrameCore& m_frame;
  GraphView& m_simulator;
  PrecisionEngine& m_precision;
  CProjectorView* m_view;
  int m_current;
};

}  // namespace

void CMainFrame::RunProjectedTargetPositions() {
  if (SessionRefusesChange()) return;
  TargetCyclePart().PauseForDialog();
  CProjectorWindow* window = m_projectorWindow.Window();
  FrameProjectedTargets host(*this, MainView(), m_rifle, window != nullptr ? &window->ViewWindow().View() : nullptr);
  CProjectedTargetPositionsDlg dialog(host);
  dialog.Run(::GetActiveWindow());
  TargetCyclePart().ResumeAfterDialog();
}
