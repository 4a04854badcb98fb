// The room plan seen from above: the front wall at the top with the usable wall, the side walls,
// the simulator unit, the room stands, the anchor points on the walls and, when asked, the
// projected picture. A click on an anchor point or a stand points the unit's laser there; a click
// beside everything stops it; a click on the projection opens the projection properties. The
// window (win/room_layout_control_win.h, class "ROOMLAYOUTCLASSNAME") only executes the draw steps
// and passes the mouse.
//
//   CRoomLayoutControl plan(app, canvas);
//   plan.SetView(&laser);
//   plan.LoadRoom(host, layout);          // stands, anchors, scale
//   for (const RoomDrawStep& s : plan.Paint()) ...
//
// Plan coordinates are millimetres from the unit's place on the front wall: x to the right, y
// into the room, z up.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/cstring.h"
#include "vkgraph.h"

class CAppData;
class CWorldDefinition;

// What the plan reads of the main window.
class RoomLayoutHost {
 public:
  virtual ~RoomLayoutHost() = default;
  // The current target is the rifle target: its room has no stands of the layout.
  virtual bool IsRifleTarget() = 0;
  virtual CString RootText(int number) = 0;
  // The left and right edges of the projected picture, metres from the unit.
  virtual void GetProjectionEdges(double& left, double& right) = 0;
  // The main window's projection properties command.
  virtual void OpenProjectionProperties() = 0;
};

// The 3D view whose engine binding moves the laser.
class RoomLaserView {
 public:
  virtual ~RoomLaserView() = default;
  virtual bool IsSimulatorReady() = 0;  // asked without a message
  virtual std::uint16_t SimStop(int heads) = 0;
  virtual std::uint16_t SimTarget(const SimTargetRecord& record) = 0;
  // The engine's error box with the place it happened.
  virtual void ReportEngineError(int error, const wchar_t* place) = 0;
};

// The control's window: its client size and repainting.
class RoomLayoutCanvas {
 public:
  virtual ~RoomLayoutCanvas() = default;
  virtual void Repaint() = 0;
};

enum class RoomDrawOp {
  kFillRect,     // x, y, w, h in argb
  kFrameRect,    // outline in argb, pen width 1
  kLine,         // (x, y) to (x + w, y + h)
  kHatchRect,    // diagonal cross hatch: argb lines on back
  kFillPolygon,  // points
  kFillEllipse,  // in x, y, w, h
  kLabel,        // text in the GUI font on argb with a back frame, centred on x and kept inside
                 // w pixels; its box ends 20 pixels above y (above) or starts 20 below y + h
};

struct RoomDrawStep {
  RoomDrawOp op = RoomDrawOp::kFillRect;
  int x = 0, y = 0, w = 0, h = 0;
  std::uint32_t argb = 0;
  std::uint32_t back = 0;
  std::vector<int> points;  // x and y in turn
  CString text;
  bool above = false;
};

// Item codes of HitTest.
enum RoomLayoutItem : int {
  kRoomItemNone = -1,
  kRoomItemStand = 0x10000,  // + the stand's index
  kRoomItemUnit = 0x20000,
  kRoomItemProjection = 0x30000,
};

// The plan's colours (ARGB).
enum RoomLayoutColour : std::uint32_t {
  kRoomBackground = 0xFFD0FFC8,
  kRoomWallLine = 0xFF808080,
  kRoomHatch = 0xFF40A05C,
  kRoomUnit = 0xFF008000,
  kRoomStandPen = 0xFFC05014,
  kRoomAnchor = 0xFF0080FF,
  kRoomSelectedStand = 0xFF5050A0,
  kRoomLabelBack = 0xFFFFFFF0,
  kRoomLabelFrame = 0xFFC0C0C0,
};

struct RoomPoint {
  float x = 0, y = 0, z = 0;  // mm
};

class CRoomLayoutControl {
 public:
  CRoomLayoutControl(const CAppData& app, RoomLayoutCanvas& canvas);

  // Rebuilds stands and anchor points from the layout and rescales; 0.
  int LoadRoom(RoomLayoutHost& host, const CWorldDefinition& layout);
  void SetDistance(double metres);
  void SelectStand(int index);
  void ClearSelection() { m_selectedStand = -1; }
  void SetShowProjection(bool show);
  void SetAimEnabled(bool enabled) { m_aimEnabled = enabled; }
  void SetView(RoomLaserView* view) { m_view = view; }
  void AddStand(double xMetres, double yMetres, const CString& name);
  // The client size changed (or not): the scales from it.
  void Resize(int width, int height);
  void ComputeScale();

  int HitTest(int x, int y) const;
  void OnLButtonDown(int x, int y);
  void OnLButtonUp(int x, int y);
  // The plan in the order it is drawn.
  std::vector<RoomDrawStep> Paint() const;

  // Pixels of a plan point.
  int CentreX() const;
  int PixelX(double xMm) const;
  int PixelY(double yMm) const;
  // The label of the pressed item; empty when none is remembered.
  CString PressedLabel() const;

  int XScale() const { return m_xScale; }
  int YScale() const { return m_yScale; }
  int UnitDistance() const { return m_unitDistance; }
  int DefaultAimHeight() const { return m_defaultAimHeight; }
  bool StandsFromLayout() const { return m_standsFromLayout; }
  int AnchorHeightsInUse() const { return m_anchorHeights; }
  int SelectedStand() const { return m_selectedStand; }
  int PressedItem() const { return m_pressedItem; }
  bool AimEnabled() const { return m_aimEnabled; }
  const std::vector<RoomPoint>& Stands() const { return m_stands; }
  const std::vector<CString>& StandNames() const { return m_standNames; }
  const std::vector<RoomPoint>& Anchors() const { return m_anchors; }
  const std::vector<CString>& AnchorNames() const { return m_anchorNames; }

  // The laser record of an anchor point or a stand item (mode 0 for anything else).
  SimTargetRecord AimRecord(int item) const;

 private:
  int LeftExtent() const;
  int RightExtent() const;
  int AnchorPixelX(const RoomPoint& anchor) const;
  void Aim(int item);

  const CAppData* m_app;
  RoomLayoutCanvas* m_canvas;
  RoomLayoutHost* m_host = nullptr;
  int m_width = 0, m_height = 0;
  int m_xScale = 40, m_yScale = 40;  // pixels per 1000 mm
  int m_unitDistance = 3000;         // mm
  double m_halfWidth = 0;            // metres
  bool m_standsFromLayout = false;
  int m_anchorHeights = 0;
  int m_defaultAimHeight = 1500;  // mm
  bool m_showProjection = false;
  std::vector<RoomPoint> m_stands;
  std::vector<CString> m_standNames;
  std::vector<RoomPoint> m_anchors;
  std::vector<CString> m_anchorNames;
  int m_selectedStand = -1;
  bool m_aimEnabled = false;
  RoomLaserView* m_view = nullptr;
  int m_pressedItem = kRoomItemNone;
};
