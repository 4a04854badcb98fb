// ProjectorAlignmentCore: the portable half of the projector alignment dialog
// (CProjectorAlignmentDlg). The lasers of both heads point at a grid of 4 x 4 cells of the
// owner's projection rectangle, walked row by row back and forth; each cell is shot, the engine
// answers each head's distance from the laser point, and the point with the four distances
// becomes a laser-adjust position. Positions are in 128ths of the rectangle.
//
//   ProjectorAlignmentCore core(app, owner, window);
//   core.Begin(dialog);  core.Start();  ... core.OnShot(record) ...  core.End();
#pragma once
#include <cstdint>

#include "data/laser_positions.h"
#include "platform/core/cstring.h"
#include "projector/projection_model.h"
#include "simulator/sim_events.h"
#include "vkgraph.h"

class CAppData;

enum ProjectorAlignmentControls : int {
  kAlignmentStart = 1001,
  kAlignmentPosition = 1685,  // the laser point, its pixel and the cell
  kAlignmentDistances = 1686,
  kAlignmentPicture = 1587,
  kAlignmentList = 1651,
};

class ProjectorAlignmentWindow {
 public:
  virtual ~ProjectorAlignmentWindow() = default;
  virtual void SetItemText(int id, const CString& text) = 0;
  // A row of the list view: the laser point and the four distances (head 1 x, y, head 2 x, y).
  virtual void AddRow(double x, double y, const float distances[4]) = 0;
  virtual void ClearRows() = 0;
  virtual std::uint32_t TickCount() = 0;
};

class ProjectorAlignmentCore {
 public:
  static constexpr std::uint32_t kShotGuardMs = 500;
  static constexpr int kCentre = 64;

  ProjectorAlignmentCore(CAppData& app, ProjectionDialogOwner& owner, ProjectorAlignmentWindow& window);
  ProjectorAlignmentCore(const ProjectorAlignmentCore&) = delete;
  ProjectorAlignmentCore& operator=(const ProjectorAlignmentCore&) = delete;

  // Cell a (0..15): the rows from the top, walked left to right and back.
  static void CellCentre(int cell, int& cx, int& cy);
  // The plane point of (cx, cy) 128ths of the rectangle, relative to the eye.
  ProjectionModel::PlanePoint PlaneAt(int cx, int cy) const;

  void Begin(void* dialog);  // WM_INITDIALOG: the event window, the centre
  void End();                // WM_DESTROY: the event window put back
  // Both heads at (cx, cy) (mode: the laser record's mode word), the owner's mark on its pixel.
  void PointAt(int cx, int cy, int mode);
  void Start();
  // A click on the picture at (px, py) of a picture w x h (notification 1, 2, 4 or 5).
  void OnPictureClick(int notification, int px, int py, int w, int h);
  void OnShotMessage(std::uintptr_t wParam, std::intptr_t lParam);
  void OnShot(const SimShotSlot& record);

  int Cell() const { return m_cell; }
  const SimTargetRecord& Laser() const { return m_laser; }
  CLaserPositionList& Points() { return m_points; }

 private:
  CAppData& m_app;
  ProjectionDialogOwner& m_owner;
  ProjectorAlignmentWindow& m_window;
  SimTargetRecord m_laser{};
  bool m_targetSet = false;
  AimRequest m_aim[2] = {};
  int m_cell = -1;
  int m_shotMask = 0;
  std::uint32_t m_shownTick = 0;
  void* m_savedEventWindow = nullptr;
  CLaserPositionList m_points;

  int Heads() const;
  void ShowCell(int cell);
};
