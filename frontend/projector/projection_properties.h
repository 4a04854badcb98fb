// ProjectionPropertiesCore: the portable half of the projection properties dialog
// (CProjectionPropertiesDlg, win/). The user shifts the projected picture by millimetres until the
// red dot the projector view draws at the eye's straight-ahead point (0, 0) sits on the laser
// spot of head 1, which points there. Only the rectangle moves; its width and height stay.
//
//   ProjectionPropertiesCore core(app, simulatorView, projectorView, window);
//   core.Open();   ... core.OnCommand(id) ...   (OK applies the rectangle to the settings)
#pragma once
#include <cstdint>

#include "foundation/controls/picture_geometry.h"
#include "projector/projection_model.h"

class CAppData;
class CProjectorView;
class GraphView;

enum ProjectionPropertiesControls : int {
  kPropertiesDown = 1437,   // y - 1 mm
  kPropertiesUp = 1438,     // y + 1 mm
  kPropertiesRight = 1719,  // x + 1 mm
  kPropertiesLeft = 1721,   // x - 1 mm
  kPropertiesReset = 1122,
  kPropertiesOptions = 1784,  // ends the dialog, asking for the projector options
  kPropertiesHelp = 9,
};

class ProjectionPropertiesWindow {
 public:
  virtual ~ProjectionPropertiesWindow() = default;
  virtual void Close(int result) = 0;
  virtual void ShowHelp(const wchar_t* page) = 0;
};

class ProjectionPropertiesCore {
 public:
  static constexpr double kStep = 0.001;  // metres per press
  static constexpr int kDotDiameter = 8;
  static constexpr std::uint32_t kDotArgb = 0xFFFF0000u;

  // view: the projector view the dot is drawn on (null: none).
  ProjectionPropertiesCore(CAppData& app, GraphView& simulator, CProjectorView* view,
                           ProjectionPropertiesWindow& window);

  ProjectionModel& Model() { return m_model; }
  CProjectorView* View() const { return m_view; }
  void Open();
  // The rectangle moved by (dx, dy) metres, the view repainted and head 1 pointed at (0, 0).
  void Move(double dx, double dy);
  // Buttons, reset, OK, Cancel, projector options and help.
  void OnCommand(int id);
  // The dot's centre on the view; false without a view.
  bool DotPixel(PixelPoint& out) const;

 private:
  GraphView& m_simulator;
  CProjectorView* m_view;
  ProjectionPropertiesWindow& m_window;
  ProjectionModel m_model;
};
