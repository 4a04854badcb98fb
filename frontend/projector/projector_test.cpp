/*
 * Points both laser heads at one place in the projection rectangle and puts a marker on the pixel
 * computed for it, so that the two can be compared by eye. Opening, a click and a change of
 * adjustments all run through AimAtCell, which turns the cell into a plane point, sends it, marks
 * it and shows the heads' offsets there. Calibration cells bring their own point and pixel and
 * leave the current cell alone, so ApplyAdjustments goes back to the last aimed cell.
 */
#include "projector/projector_test.h"

#include "projector/projector_options.h"

ProjectorTestCore::ProjectorTestCore(const double rect[4], double shooterHeight, double simulatorToRight,
                                     ProjectorTestPort& port)
    : m_shooterHeight(shooterHeight), m_simulatorToRight(simulatorToRight), m_port(port) {
  for (int i = 0; i < 4; ++i) m_rect[i] = rect[i];
}

void ProjectorTestCore::Open() {
  m_port.SendAdjustments(true);
  AimAtCell(kGridCentre, kGridCentre, kAimLaser);
}

void ProjectorTestCore::SendBoth(double across, double height, int mode) {
  for (int head = 1; head <= 2; ++head) m_port.SimTarget(ProjectorTestRecord(across, height, head, mode));
}

void ProjectorTestCore::ShowAdjustments(double across, double height) {
  HeadAdjustment heads[2];
  for (int head = 1; head <= 2; ++head) {
    LaserAdjustEntry query{};
    query.size = sizeof(LaserAdjustEntry);
    query.position[0] = static_cast<float>(across);
    query.position[1] = static_cast<float>(height);
    HeadAdjustment& a = heads[head - 1];
    a.error = m_port.GetLaserAdjust(head, query);
    a.x = query.result[0];
    a.y = query.result[1];
  }
  m_port.ShowAdjustment(HeadAdjustmentText(heads[0], heads[1]));
}

void ProjectorTestCore::AimAtCell(int cx, int cy, int mode) {
  double across = 0, height = 0;
  ProjectorTestCellPoint(m_rect, m_shooterHeight, m_simulatorToRight, cx, cy, across, height);
  SendBoth(across, height, mode);
  const PixelPoint pixel = m_port.PlaneToPixel(across, height);
  m_port.SetMarker(pixel.x, pixel.y);
  ShowAdjustments(across, height);
  m_cellX = cx;
  m_cellY = cy;
}

void ProjectorTestCore::OnPicture(int code, int x, int y, int width, int height) {
  // kAimMove is 0, so "no mode" has to be negative; a code other than 1, 2, 4 or 5 leaves here.
  int mode = -1;
  if (code == 1 || code == 4) mode = kAimLaser;
  if (code == 2 || code == 5) mode = kAimMove;
  if (mode < 0) return;
  AimAtCell(ProjectorTestGridCell(x, width), ProjectorTestGridCell(y, height), mode);
}

void ProjectorTestCore::NextCalibrationCell() {
  ProjectionModel::PlanePoint plane;
  PixelPoint pixel;
  m_port.CalibrationCell(m_counter, plane, pixel);
  SendBoth(plane.x, plane.y, kAimLaser);
  m_port.SetMarker(pixel.x, pixel.y);
  m_counter = (m_counter + 1) % kCalibrationCells;
}

void ProjectorTestCore::ApplyAdjustments(bool apply) {
  // The list goes out before the aim is repeated, and the repeat has the laser on even if the cell
  // was reached by a move only.
  m_port.SendAdjustments(apply);
  AimAtCell(m_cellX, m_cellY, kAimLaser);
}
