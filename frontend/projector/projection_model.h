// ProjectionModel: the working copy of the projector calibration that the projection dialogs
// edit. The rectangle is where the projected picture lies on the wall (metres on the wall plane,
// top above bottom); the points are the unit's laser-adjust positions. Nothing is written before
// Apply: the four "ProjScreen..." settings, and "velkora.hpa" for the unit when the points were
// replaced. A dialog that is cancelled drops its changes with the model.
//
//   ProjectionModel model(app);           // rectangle from the settings or the default
//   model.SetEngine(&unitEngine);         // the unit whose points these are
//   model.SetPoints(collected);           // ownership moves; collected is left empty
//   model.Apply();
//
// ProjectionDialogOwner is what the calibration, set-up and alignment dialogs need of the dialog
// that runs them (the projector options dialog): its model, the projector view, the calibration
// marks it draws on the projector and its own window.
#pragma once
#include <cstdint>
#include <memory>

#include "data/laser_positions.h"
#include "foundation/controls/picture_geometry.h"
#include "simulator/sim_events.h"
#include "vkgraph.h"

class CAppData;
class CProjectorView;
class GraphView;
class LayoutEngine;

class ProjectionModel {
 public:
  enum Changed : int { kPointsChanged = 2 };
  enum Rect : int { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };
  struct PlanePoint {
    double x = 0, y = 0;
  };

  explicit ProjectionModel(CAppData& app);
  ProjectionModel(const ProjectionModel&) = delete;
  ProjectionModel& operator=(const ProjectionModel&) = delete;

  // The unit the points belong to (borrowed; null: no unit, so no points are saved or sent).
  void SetEngine(LayoutEngine* engine) { m_engine = engine; }
  LayoutEngine* Engine() const { return m_engine; }

  // The settings' rectangle when "ProjDisplayOptions" bit 0 is set; otherwise 2.4 m wide about the
  // unit's line and 1.5 m high, its top 0.4 m below the ceiling.
  void ResetRect();
  double rect[4] = {};  // left, top, right, bottom
  void SetRect(double left, double top, double right, double bottom);

  // The list's entries move to the model (the list is left empty); the points count as changed.
  void SetPoints(CLaserPositionList& list);
  CLaserPositionList& Points() { return m_points; }
  int ChangedFlags() const { return m_changed; }

  // New points into "velkora.hpa" for the unit's serial, then the rectangle into the settings.
  // 0, or the save's error (the rectangle is published either way: it does not depend on it).
  int Apply();
  // The points to the unit's laser heads (the model keeps them).
  int SendPoints();
  // The points saved for the unit appended to the list.
  int LoadPoints();

  // Cell 0..15 of the 4 x 4 grid (column n / 4, row n % 4); any other index is the centre. The
  // plane point is relative to the eye and the unit; the pixel comes through the view's
  // AngleToScreen with this rectangle. Either output may be null.
  void CellToScreen(CProjectorView* view, int cell, PlanePoint* plane, PixelPoint* pixel) const;

 private:
  CAppData& m_app;
  LayoutEngine* m_engine = nullptr;
  int m_changed = 0;
  CLaserPositionList m_points;
};

class ProjectionDialogOwner {
 public:
  virtual ~ProjectionDialogOwner() = default;
  virtual ProjectionModel& Model() = 0;
  // The main window's 3D view: the engine binding and the unit.
  virtual GraphView& SimulatorView() = 0;
  // The projector window's view (null when there is none).
  virtual CProjectorView* ProjectorView() = 0;
  // The calibration mark: its pixel on the projector, its mode (0 plain; 3 with variant 1 or 2
  // shows the rectangle) and the two mark displays.
  virtual void SetMarkPixel(int x, int y) = 0;
  virtual void SetMarkMode(int mode, int variant, const double rect[4]) = 0;
  virtual void ShowFirstMark(bool shown) = 0;
  virtual void ShowSecondMark(bool shown) = 0;
  // The owner's own window hidden while a wizard runs, and shown again.
  virtual void HideOwner(bool hidden) = 0;
  // The owner's window (the wizard's parent).
  virtual void* Window() = 0;
  // The clock of the shots' guards, in milliseconds (a monotonic clock unless the owner has its own).
  virtual std::uint32_t TickCount();
};

// The engine's distances from the laser's point to where a shot went: the 40-byte request with
// the shot's imager spot and head, asking for the plain eye-to-point direction. 0, or the
// engine's error, which the view reports under the caller's name.
std::uint16_t AimAtShot(GraphView& view, const SimTargetRecord& laser, const SimShotSlot& shot, AimRequestEx& aim,
                        const wchar_t* caller);

// A laser-adjust point where the laser is, with the unit's own settings read from it and each
// head's measured distances as its offsets (metres).
std::unique_ptr<CLaserPosition> MeasuredLaserPosition(CAppData& app, LayoutEngine& unit, const SimTargetRecord& laser,
                                                      const AimRequest& head1, const AimRequest& head2);
