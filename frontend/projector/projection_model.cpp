/*
 * Keeps a working picture rectangle and a list of laser-adjust points, and turns grid cells of
 * that rectangle into wall points and projector pixels. Edits reach the settings and the unit's
 * point file through Apply, so dropping the model drops them. Two free functions serve the
 * dialogs' shots: one asks the engine how far a shot lies from the laser's point, the other packs
 * both heads' distances into a new point, which SetPoints can later take over.
 */
#include "projector/projection_model.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "data/layout_services.h"
#include "foundation/app_data.h"
#include "projector/projector_view.h"
#include "simulator/graph_view.h"

// The cast keeps the low 32 bits, so the count wraps after about 49.7 days; unsigned subtraction
// of two ticks stays right across the wrap.
std::uint32_t ProjectionDialogOwner::TickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

ProjectionModel::ProjectionModel(CAppData& app) : m_app(app), m_points(app, false, nullptr) { ResetRect(); }

void ProjectionModel::ResetRect() {
  if ((m_app.ProjDisplayOptions & 1) != 0) {
    SetRect(m_app.ProjScreenLeft, m_app.ProjScreenTop, m_app.ProjScreenRight, m_app.ProjScreenBottom);
    return;
  }
  const double top = static_cast<double>(m_app.CeilingHeight) - 0.4;
  SetRect(-1.2, top, 1.2, top - 1.5);
}

void ProjectionModel::SetRect(double left, double top, double right, double bottom) {
  rect[kLeft] = left;
  rect[kTop] = top;
  rect[kRight] = right;
  rect[kBottom] = bottom;
}

// The model's own points are deleted first, so list must be a different one. The flag is set for
// an empty list too, and Apply then saves an empty set.
void ProjectionModel::SetPoints(CLaserPositionList& list) {
  m_points.DeleteAll();
  while (list.GetCount() > 0) m_points.Add(list.Take(0));
  m_changed |= kPointsChanged;
}

int ProjectionModel::Apply() {
  int error = 0;
  if (m_changed != 0 && m_engine != nullptr) {
    error = m_points.SaveToFile(m_engine->GetUnitSerialNumber());
    // A failed save keeps the flag, so the next Apply tries again.
    if (error == 0) m_changed = 0;
  }
  m_app.ProjScreenLeft = rect[kLeft];
  m_app.ProjScreenTop = rect[kTop];
  m_app.ProjScreenRight = rect[kRight];
  m_app.ProjScreenBottom = rect[kBottom];
  return error;
}

int ProjectionModel::SendPoints() {
  if (m_engine == nullptr) return 0;
  return m_points.SendToSimulator(*m_engine, nullptr);
}

int ProjectionModel::LoadPoints() {
  if (m_engine == nullptr) return 0;
  return m_points.LoadFromFile(m_engine, m_engine->GetUnitSerialNumber());
}

void ProjectionModel::CellToScreen(CProjectorView* view, int cell, PlanePoint* plane, PixelPoint* pixel) const {
  // The rectangle is divided into 128 units each way, and 64 is the middle. Cell 6 is column 1,
  // row 2, so u = 44 and v = 84. The w / 256 and h / 256 terms add half a unit to the right and
  // upwards.
  double u = 64, v = 64;
  if (cell >= 0 && cell <= 15) {
    u = 40.0 * (cell / 4) + 4;  // NOLINT(bugprone-integer-division): the column is a whole number
    v = 40.0 * (cell % 4) + 4;
  }
  const double w = rect[kRight] - rect[kLeft];
  const double h = std::fabs(rect[kBottom] - rect[kTop]);
  PlanePoint p;
  p.x = rect[kLeft] + u * w / 128 + w / 256 + static_cast<double>(m_app.SimulatorToRight);
  p.y = rect[kTop] - v * h / 128 + h / 256 - static_cast<double>(m_app.ShooterHeight);
  if (plane != nullptr) *plane = p;
  if (pixel != nullptr && view != nullptr) view->AngleToScreen(*pixel, p.x, p.y, rect, 1);
}

std::uint16_t AimAtShot(GraphView& view, const SimTargetRecord& laser, const SimShotSlot& shot, AimRequestEx& aim,
                        const wchar_t* caller) {
  // Cleared first, so no distance from an earlier shot is left in aim.
  aim = AimRequestEx{};
  aim.size = sizeof(AimRequestEx);
  aim.request.x = laser.x;
  aim.request.y = laser.y;
  std::memcpy(&aim.request.spotX, shot.bytes + 4, 4);  // the shot's imager spot
  std::memcpy(&aim.request.head, shot.bytes + 16, 2);
  aim.flags = 1;
  const std::uint16_t error = view.Engine().AimEx(&aim);
  if (error != 0) view.ReportEngineError(error, caller);
  return error;
}

std::unique_ptr<CLaserPosition> MeasuredLaserPosition(CAppData& app, LayoutEngine& unit, const SimTargetRecord& laser,
                                                      const AimRequest& head1, const AimRequest& head2) {
  auto position = std::make_unique<CLaserPosition>(app);
  // This comes first so that the values set below win over what the unit reports.
  position->ReadAllFromSimulator(unit);
  position->x = laser.x;
  position->y = laser.y;
  position->kind = 1;
  position->offsetKind = 1;  // the aim's distances, metres
  position->offsets[0][0] = head1.errorFirst;
  position->offsets[0][1] = head1.errorSecond;
  position->offsets[1][0] = head2.errorFirst;
  position->offsets[1][1] = head2.errorSecond;
  return position;
}
