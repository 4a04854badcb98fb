// The anchor points dialog as the main frame runs it: the command 32908, and through the
// sessions' frame port the score card's and the squad shooters window's Ctrl+R (32901). The unit
// stops, the dialog edits the current layout's anchors, and OK writes them into the layout's
// ".custom" settings; its laser anchors button runs the laser anchor adjustment on them. The
// frame's steps after it are FrameRoomCommands::OnAnchorPoints.
#include <memory>

#include "app/win/main_frame.h"
#include "data/world_definition.h"
#include "simulator/layout_engine.h"
#include "setup/win/anchor_points_dlg.h"
#include "setup/win/laser_adjust_dlg.h"

namespace {

constexpr int kAnchorPointsStopCode = 6;

}  // namespace

int CMainFrame::RunAnchorPointsDialog() {
  if (m_views.IsSimulatorOpen()) m_views.mainView.SimStop(kAnchorPointsStopCode);
  // The anchor computations are the engine's own: without the unit they run on the library alone.
  LayoutEngine* unit = UnitLayoutEngine();
  std::unique_ptr<VKGraphLayoutEngine> library;
  if (unit == nullptr) library = std::make_unique<VKGraphLayoutEngine>(m_views.mainView.Engine(), m_hWnd);
  LayoutEngine& engine = unit != nullptr ? *unit : *library;
  CAppData& app = App();
  AnchorPointsCore::Loader loader = [&app](const CString& path) -> std::unique_ptr<CWorldDefinition> {
    auto fresh = std::make_unique<CWorldDefinition>(app);
    if (fresh->Load(path, CWorldDefinition::kLoadKeepTilt) != CWorldDefinition::kLoadOk) return nullptr;
    return fresh;
  };
  // Button 1574: the laser anchor adjustment on the dialog's layout, its pending edits shown.
  LaserAnchorRunner laserAnchors = [this, &app, &engine](CWorldDefinition& adjusted, int mode,
                                                         const AnchorPointsCore& edits) {
    HWND owner = ::GetActiveWindow();
    return RunLaserAnchorAdjust(owner != nullptr ? owner : m_hWnd, app, m_views.mainView, engine, adjusted, mode,
                                &edits.AnchorEdits());
  };
  CAnchorPointsDlg dialog(app, *GetLayout(), engine, loader, laserAnchors, m_views.IsSimulatorOpen());
  if (dialog.DoModal(m_hWnd) != 1) return 0;
  dialog.ApplyChanges(*GetLayout());
  return 1;
}

void CMainFrame::RefreshRoomPlans() {
  roomLayoutWindow.Refresh();
  scoreCardView.RefreshPlan();
  squadShootersWindow.RefreshPlan();
}
