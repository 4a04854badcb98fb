// The projector test: both laser heads point at a cell of the projection rectangle and the
// projector shows a marker where the picture says that place is, so a user sees how well lasers
// and picture agree. The window (win/projector_test_dlg.h) passes clicks and the test button.
//
//   ProjectorTestCore test(model.rect, shooterHeight, simulatorToRight, unit);
//   test.Open();                    // the model's adjustments sent, both heads at (64, 64)
//   test.AimAtCell(10, 20, 0);      // a pointed cell
//   test.NextCalibrationCell();     // cells 0 .. 15 in turn
#pragma once
#include <cstdint>

#include "foundation/controls/picture_geometry.h"
#include "platform/core/cstring.h"
#include "projector/projection_model.h"
#include "vkgraph.h"

// What the test needs of the unit, the projector and its own window.
class ProjectorTestPort {
 public:
  virtual ~ProjectorTestPort() = default;
  virtual std::uint16_t SimTarget(const SimTargetRecord& record) = 0;
  // The head's offsets at the query point; the engine's error number.
  virtual std::uint16_t GetLaserAdjust(int head, LaserAdjustEntry& query) = 0;
  // The working model's adjustments to the unit, or an empty list of saved positions.
  virtual void SendAdjustments(bool model) = 0;
  // A plane point (across, height above the shooter) to a projector pixel.
  virtual PixelPoint PlaneToPixel(double across, double height) = 0;
  // Calibration cell n's laser position and pixel (the model's CellToScreen).
  virtual void CalibrationCell(int n, ProjectionModel::PlanePoint& plane, PixelPoint& pixel) = 0;
  // The options dialog's marker cross.
  virtual void SetMarker(int x, int y) = 0;
  // Text 1692.
  virtual void ShowAdjustment(const CString& text) = 0;
};

class ProjectorTestCore {
 public:
  enum AimMode : int { kAimMove = 0, kAimLaser = 2 };
  static constexpr int kGridCentre = 64;
  static constexpr int kCalibrationCells = 16;

  ProjectorTestCore(const double rect[4], double shooterHeight, double simulatorToRight, ProjectorTestPort& port);

  void Open();
  void AimAtCell(int cx, int cy, int mode);
  // The picture's notification (1 and 4 aim with the laser on, 2 and 5 move only) at the pointer.
  void OnPicture(int code, int x, int y, int width, int height);
  // Calibration cell n to both heads and the marker; n advances and wraps after the last.
  void NextCalibrationCell();
  // Box 1444: the model's adjustments or none, then the current cell again.
  void ApplyAdjustments(bool apply);

  int CellX() const { return m_cellX; }
  int CellY() const { return m_cellY; }
  int Counter() const { return m_counter; }

 private:
  double m_rect[4] = {};
  double m_shooterHeight = 0;
  double m_simulatorToRight = 0;
  ProjectorTestPort& m_port;
  int m_counter = 0;
  int m_cellX = kGridCentre, m_cellY = kGridCentre;

  void SendBoth(double across, double height, int mode);
  void ShowAdjustments(double across, double height);
};
