/*
 * Measures how far the lasers miss along a walk over the projection rectangle. A cell becomes a
 * point in 128ths, then a plane point, then a laser record sent to the heads; a shot that comes
 * back is handed to the engine's Aim, and once the heads in use have answered, the point is stored
 * and the next cell shown. m_laser, m_aim, m_shotMask and m_cell carry the state between shots.
 * Begin must precede End, and shots count only after Start, because m_cell is -1 until then.
 */
#include "projector/projector_alignment.h"

#include <cmath>
#include <cstdarg>
#include <cwchar>
#include <cstring>
#include <memory>

#include "data/layout_services.h"
#include "foundation/app_data.h"
#include "projector/projector_view.h"
#include "simulator/graph_view.h"
#include "simulator/layout_engine.h"

namespace {

CString AlignmentFormat(const wchar_t* format, ...) {
  wchar_t buffer[256];
  va_list args;
  va_start(args, format);
  std::vswprintf(buffer, 256, format, args);
  va_end(args);
  return CString(buffer);
}

}  // namespace

ProjectorAlignmentCore::ProjectorAlignmentCore(CAppData& app, ProjectionDialogOwner& owner,
                                               ProjectorAlignmentWindow& window)
    : m_app(app), m_owner(owner), m_window(window), m_points(app, false, nullptr) {}

// Bit 2 of the cell is set in the odd rows, and there the column runs backwards, so the laser
// steps to a neighbouring cell at a row's end. Cell 5 is row 1, column 3 - 1 = 2, with its centre
// at (80, 48).
void ProjectorAlignmentCore::CellCentre(int cell, int& cx, int& cy) {
  const int column = (cell & 4) != 0 ? 3 - (cell & 3) : (cell & 3);
  cx = 32 * column + 16;
  cy = 32 * (cell / 4) + 16;
}

ProjectionModel::PlanePoint ProjectorAlignmentCore::PlaneAt(int cx, int cy) const {
  const double* r = m_owner.Model().rect;
  const double w = r[ProjectionModel::kRight] - r[ProjectionModel::kLeft];
  const double h = std::fabs(r[ProjectionModel::kBottom] - r[ProjectionModel::kTop]);
  ProjectionModel::PlanePoint p;
  // The unit's offset to the right, as the calibration's cells (the mark's conversion takes it off).
  p.x = r[ProjectionModel::kLeft] + cx * w / 128 + w / 256 + static_cast<double>(m_app.SimulatorToRight);
  // The laser's heights count from the eye, hence ShooterHeight is taken off. The h / 256 is half
  // of a 128th and moves the point to the middle of its step.
  p.y = r[ProjectionModel::kTop] - cy * h / 128 - h / 256 - static_cast<double>(m_app.ShooterHeight);
  return p;
}

int ProjectorAlignmentCore::Heads() const { return m_app.SimulatorHeadCount >= 2 ? 2 : 1; }

void ProjectorAlignmentCore::Begin(void* dialog) {
  m_savedEventWindow = SimEventState::Instance().EventWindow();
  SimEventState::Instance().SetEventWindow(dialog);
  m_cell = -1;
  PointAt(kCentre, kCentre, 0);
}

void ProjectorAlignmentCore::End() { SimEventState::Instance().SetEventWindow(m_savedEventWindow); }

void ProjectorAlignmentCore::PointAt(int cx, int cy, int mode) {
  const ProjectionModel::PlanePoint p = PlaneAt(cx, cy);
  m_laser = SimTargetRecord{};
  m_laser.x = static_cast<float>(p.x);
  m_laser.y = static_cast<float>(p.y);
  m_laser.laserMode = 1;
  m_laser.flags = static_cast<std::uint16_t>(mode);
  m_laser.options = 1;  // shots detected at the point: without it the unit reports none
  GraphView& view = m_owner.SimulatorView();
  for (int head = 1; head <= Heads(); ++head) {
    m_laser.head = static_cast<std::uint16_t>(head);
    const std::uint16_t error = view.SimTarget(&m_laser);
    if (error != 0) view.ReportEngineError(error, L"CProjectorAlignmentDlg::PointAt");
  }
  // The loop leaves the last head in the record; it goes back to 1 because OnShot later stores
  // this same record as the measured point.
  m_laser.head = 1;
  m_targetSet = true;
  PixelPoint pixel;
  if (CProjectorView* projector = m_owner.ProjectorView())
    projector->AngleToScreen(pixel, p.x, p.y, m_owner.Model().rect, 1);
  m_owner.SetMarkPixel(pixel.x, pixel.y);
  m_window.SetItemText(kAlignmentPosition, AlignmentFormat(L"Laser: %g,%g  Screen: %d,%d  Cell: %d,%d", p.x, p.y,
                                                           pixel.x, pixel.y, cx, cy));
}

void ProjectorAlignmentCore::Start() {
  m_points.DeleteAll();
  m_window.ClearRows();
  m_shotMask = 0;
  ShowCell(0);
}

void ProjectorAlignmentCore::ShowCell(int cell) {
  m_cell = cell;
  m_shotMask = 0;
  int cx = kCentre, cy = kCentre;
  if (cell >= 0) CellCentre(cell, cx, cy);
  PointAt(cx, cy, 0);
  m_shownTick = m_window.TickCount();
}

void ProjectorAlignmentCore::OnPictureClick(int notification, int px, int py, int w, int h) {
  if (w <= 0 || h <= 0) return;
  if (notification != 1 && notification != 2 && notification != 4 && notification != 5) return;
  PointAt(px * 128 / w, py * 128 / h, notification == 1 || notification == 4 ? 2 : 0);
}

void ProjectorAlignmentCore::OnShotMessage(std::uintptr_t wParam, std::intptr_t lParam) {
  if (wParam != 1) return;
  SimShotSlot record{};
  if (!SimEventState::Instance().CopyPosted(lParam, record)) return;
  OnShot(record);
}

void ProjectorAlignmentCore::OnShot(const SimShotSlot& record) {
  if (!m_targetSet || m_cell < 0) return;
  // Shots within 500 ms of the new point are dropped. The unsigned difference also holds when the
  // tick counter wraps: shown at 0xFFFFFFF0 and shot at 0x10 gives 32.
  if (m_window.TickCount() - m_shownTick < kShotGuardMs) return;
  std::uint16_t headWord = 0;
  std::memcpy(&headWord, record.bytes + 16, 2);
  const int h = Heads() == 1 ? 0 : (headWord == 2 ? 1 : 0);
  AimRequest& aim = m_aim[h];
  aim = AimRequest{};
  aim.x = m_laser.x;
  aim.y = m_laser.y;
  std::memcpy(&aim.spotX, record.bytes + 4, 4);  // the shot's imager spot
  aim.head = headWord;
  GraphView& view = m_owner.SimulatorView();
  const std::uint16_t error = view.Engine().Aim(&aim);
  if (error != 0) {
    view.ReportEngineError(error, L"CProjectorAlignmentDlg::OnShotDetected");
    return;
  }
  m_window.SetItemText(
      kAlignmentDistances,
      AlignmentFormat(L"Distance.X=%g Distance.Y=%g / Distance.X=%g Distance.Y=%g", m_aim[0].errorFirst,
                      m_aim[0].errorSecond, m_aim[1].errorFirst, m_aim[1].errorSecond));
  m_shotMask |= 1 << h;
  // With two heads both bits are needed (1 | 2 = 3); a repeated shot by one head replaces its own
  // distances and the cell waits for the other. With one head the first shot completes the cell.
  if (m_shotMask != 3 && Heads() == 2) return;
  VKGraphLayoutEngine unit(view.Engine());
  m_points.Add(MeasuredLaserPosition(m_app, unit, m_laser, m_aim[0], m_aim[1]));
  const float distances[4] = {m_aim[0].errorFirst, m_aim[0].errorSecond, m_aim[1].errorFirst, m_aim[1].errorSecond};
  m_window.AddRow(m_laser.x, m_laser.y, distances);
  ShowCell(m_cell < 15 ? m_cell + 1 : -1);
}
