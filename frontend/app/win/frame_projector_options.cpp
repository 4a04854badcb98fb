// The frame's projector options command: the options dialog over the main window, with the
// projector window's view for its marks, the current layout for its own background and the open
// unit for the calibration; the main configuration for the calibration's room check and the
// set-up's boundary test.
#include "app/win/frame_settings_ports.h"
#include "app/win/main_frame.h"
#include "data/laser_positions.h"
#include "data/win/system_config_dlgs.h"
#include "projector/win/projector_options_dlg.h"
#include "projector/win/projector_window.h"

namespace {

class FrameProjectorOptionsHost final : public ProjectorOptionsHost {
 public:
  FrameProjectorOptionsHost(CMainFrame& frame, CProjectorViewWindow* view, LayoutEngine* engine)
      : m_frame(frame), m_view(view), m_engine(engine) {}
  GraphView& SimulatorView() override { return m_frame.MainView(); }       // the main 3D view
  CProjectorViewWindow* ProjectorViewWindow() override { return m_view; }  // none without a projector
  CWorldDefinition* Layout() override { return m_frame.GetLayout(); }      // the frame's loaded layout
  LayoutEngine* UnitEngine() override { return m_engine; }                 // the unit's engine; none when closed
  void ApplyLaserPositions() override {
    if (m_engine == nullptr) return;
    CLaserPositionList positions(m_frame.App(), true, m_engine);
    positions.SendToSimulator(*m_engine, m_frame.GetLayout());
  }
  // The room check and the boundary test are the main configuration's operations.
  void RefreshRoom() override { m_frame.configuration.SetEnvironment(); }
  void OpenConfiguration() override { m_frame.configuration.OnConfiguration(); }
  std::uint32_t TickCount() override {
    return m_frame.projectionClock ? m_frame.projectionClock() : ::GetTickCount();  // a test's clock when it set one
  }
  void TestStoredRoomBoundary(HWND owner) override {
    // The set-up stored new walls: the engine gets them first. The test alone, not the
    // configuration dialog's state (which would read, or make, the access file).
    m_frame.configuration.SetEnvironment();
    CMainConfigurationDlg::ShowRoomTestResult(
        owner, SystemConfigCore::TestStoredRoomBoundary(m_frame.App(), m_frame.configuration));
  }

 private:
  CMainFrame& m_frame;
  CProjectorViewWindow* m_view;
  LayoutEngine* m_engine;
};

}  // namespace

ProjectorOptionsAnswer FrameSettingsPorts::RunProjectorOptions(int /*page*/, unsigned arcadeOptions) {
  CProjectorViewWindow* view = nullptr;
  if (CProjectorWindow* window = m_frame.m_projectorWindow.Window())
    view = &window->ViewWindow();
  else if (m_frame.projectorView && m_frame.projectorView->IsWindow())
    view = m_frame.projectorView.get();
  FrameProjectorOptionsHost host(m_frame, view, m_frame.UnitLayoutEngine());
  CProjectorOptionsDlg dialog(m_frame.App(), host, arcadeOptions);
  ProjectorOptionsAnswer answer;
  answer.result = static_cast<int>(dialog.DoModal(m_frame.m_hWnd));
  if (answer.result == IDOK) {
    // The file holds the options the dialog left, not the frame's while it was up.
    answer.arcadeOptions = dialog.ArcadeOptions();
    m_frame.App().ArcadeOptions = answer.arcadeOptions;
    m_frame.App().WriteIniFile();
  }
  // The view shows the stored background again (the dialog's preview may have changed it).
  m_frame.m_projectorWindow.SetProjectorBackground();
  return answer;
}

void FrameSettingsPorts::ProjectorOptionsClosed() { m_frame.configuration.ApplyDeferred(); }
