/*
 * Shifts the picture rectangle in a working model while head 1 stays pointed at the eye's (0, 0),
 * so the user can bring the projected dot onto the laser spot. Each button press goes through
 * Move, which repaints the view and points the laser again; the settings change on OK alone.
 */
#include "projector/projection_properties.h"

#include "foundation/app_data.h"
#include "projector/projector_view.h"
#include "simulator/graph_view.h"

ProjectionPropertiesCore::ProjectionPropertiesCore(CAppData& app, GraphView& simulator, CProjectorView* view,
                                                   ProjectionPropertiesWindow& window)
    : m_simulator(simulator), m_view(view), m_window(window), m_model(app) {}

void ProjectionPropertiesCore::Open() {
  if (m_view != nullptr) m_view->SetBlankScreen(false, true);
  Move(0, 0);
}

void ProjectionPropertiesCore::Move(double dx, double dy) {
  m_model.rect[ProjectionModel::kLeft] += dx;
  m_model.rect[ProjectionModel::kRight] += dx;
  m_model.rect[ProjectionModel::kTop] += dy;
  m_model.rect[ProjectionModel::kBottom] += dy;
  // Unblanking with reset repaints the view, and the dot with it.
  if (m_view != nullptr) m_view->SetBlankScreen(false, true);
  // x and y stay 0: the laser's target is fixed and the picture moves towards it.
  SimTargetRecord laser{};
  laser.laserMode = 1;
  laser.head = 1;
  laser.options = 1;
  const std::uint16_t error = m_simulator.SimTarget(&laser);
  if (error != 0) m_simulator.ReportEngineError(error, L"CProjectionPropertiesDlg::Move");
}

void ProjectionPropertiesCore::OnCommand(int id) {
  switch (id) {
    case kPropertiesDown:
      Move(0, -kStep);
      break;
    case kPropertiesUp:
      Move(0, kStep);
      break;
    case kPropertiesRight:
      Move(kStep, 0);
      break;
    case kPropertiesLeft:
      Move(-kStep, 0);
      break;
    case kPropertiesReset:
      m_model.ResetRect();
      Move(0, 0);
      break;
    case 1:
      m_simulator.SimStop(-1);
      m_model.Apply();
      m_window.Close(1);
      break;
    case 2:
    case kPropertiesOptions:
      // The model is not applied here, and the id goes out as the result so the caller can tell
      // Cancel from the options button.
      m_simulator.SimStop(-1);
      m_window.Close(id);
      break;
    case kPropertiesHelp:
      m_window.ShowHelp(L"ProjectionProperties");
      break;
    default:
      break;
  }
}

bool ProjectionPropertiesCore::DotPixel(PixelPoint& out) const {
  if (m_view == nullptr) return false;
  // The point is constant but the rectangle is not, so each Move changes the pixel.
  m_view->AngleToScreen(out, 0, 0, m_model.rect, 1);
  return true;
}
