// The game flight editor's portable side:
//
//   GameFlightPlan      the flight control's model: one flight seen from above (room y up), its
//                       points selected, dragged and added with the mouse, drawn as draw steps;
//   the sliders' conversions (height, tension and bias, scale), the rules for a point's typed
//   time and velocity, the time shift of the game properties page, and the engine's request to
//   draw a flight's path.
//
// The window (modes/win/game_flight_control.h) hands the plan its messages and executes the
// steps; the plan asks it for a repaint, the mouse capture and the notifications to the parent.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "modes/game_flight.h"
#include "platform/core/cstring.h"
#include "sessions/score_card_draw.h"
#include "vkgraph_paths.h"

class CGameTarget;
class CWorldDefinition;

// Codes of the control's WM_COMMAND notifications to its parent.
enum GameFlightNotification {
  kFlightSelectionChanged = 1,  // every left-button release
  kFlightDragStarted = 2,
  kFlightDragEnded = 4,
  kFlightPointMoved = 5,
};

class GameFlightPlanWindow {
 public:
  virtual ~GameFlightPlanWindow() = default;
  virtual void Notify(int code) = 0;
  virtual void Repaint() = 0;
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
};

class GameFlightPlan {
 public:
  static constexpr int kNearPixels = 25;  // the rubber band shows this close to the last point
  static constexpr int kPointRadius = 3;  // a point's disc and its hit square
  static constexpr int kBandSquare = 11;
  static constexpr std::uint32_t kBackground = 0xFFFFFFFF;
  static constexpr std::uint32_t kLaunchPoint = 0xFF20C000;
  static constexpr std::uint32_t kPoint = 0xFF002080;
  static constexpr std::uint32_t kLine = 0xFF0040C0;
  static constexpr std::uint32_t kSelection = 0xFFC0C000;
  static constexpr std::uint32_t kBand = 0xFFC0C0C0;
  static constexpr double kInitialScale = 4.0;
  static constexpr float kAppendedTimeStep = 2.0f;  // an added point flies 2 s after the one before

  GameFlightPlan(const GameModeContext& context, GameFlightPlanWindow& window) : m_context(context), m_window(window) {}

  // ---- the control's operations ----
  // The target's points (a copy), or its flight file's when it has no flight; no selection.
  CGameFlight* SetTarget(const CGameTarget& target);
  // The plan's points into the flight; with fit, a scale that shows them all. The flight.
  CGameFlight* CopyPointsTo(CGameFlight* flight, bool fit);
  void SetScale(double pixelsPerMetre);
  const GameFlightPoint* GetPoint(int index) const;
  // A point at the room position, timed 2 s after the one before; its index, -1 when the flight
  // is full.
  int AppendPoint(double x, double y);
  // 0 when the selected point (not the launch point) was removed, else -1.
  int DeleteSelectedPoint();
  // The first point whose square (-3 to +3 pixels, right and bottom edges out) holds (x, y); -1.
  int HitTestPoint(int x, int y) const;

  // ---- mapping (room x right, y up; window y down) ----
  int WindowX(double x) const;
  int WindowY(double y) const;
  void RoomPosition(int windowX, int windowY, double& x, double& y) const;

  // ---- the window's messages ----
  void OnCreate();
  void OnSize(int width, int height);
  void OnLButtonDown(int x, int y);
  void OnMouseMove(int x, int y);
  void OnLButtonUp(int x, int y);
  // The client of width x height.
  void AddPaintSteps(std::vector<DrawStep>& steps, int width, int height) const;

  CGameFlight* Flight() const { return m_flight.get(); }
  int Selection() const { return m_selection; }
  int PreviousSelection() const { return m_previous; }
  bool Dragging() const { return m_dragging; }
  double Scale() const { return m_scale; }
  bool NearLastPoint() const { return m_near; }
  int LastMouseX() const { return m_lastX; }
  int LastMouseY() const { return m_lastY; }

 private:
  bool InSquare(int index, int x, int y) const;
  void FitScale();

  const GameModeContext& m_context;
  GameFlightPlanWindow& m_window;
  std::unique_ptr<CGameFlight> m_flight;
  int m_lastX = 0, m_lastY = 0;
  int m_selection = -1;
  int m_previous = -1;
  bool m_dragging = false;
  double m_scale = kInitialScale;
  int m_centreX = 0, m_centreY = 0;
  int m_width = 0, m_height = 0;
  bool m_near = false;
  int m_bandX = 0, m_bandY = 0;
};

// The flight editor's 3D preview: a view of the layout's scene that flies one target and draws
// its path (the 3D views give it: simulator/win/game_flight_preview.h).
class GameFlightPreview {
 public:
  virtual ~GameFlightPreview() = default;
  // A visible, bordered child of the window over the rectangle (client pixels), drawn once,
  // showing the layout. False when it cannot be made.
  virtual bool Create(void* parentWindow, int left, int top, int right, int bottom, const CWorldDefinition& layout) = 0;
  // The earlier path deleted, the target flown from its start along the middle of its bounds,
  // without wind, with the first clay of the list: 0 with its path drawn and shown, else the
  // engine's error number.
  virtual int Fly(CGameTarget& target) = 0;
  virtual void StandView(const CWorldDefinition& layout, int stand) = 0;
  virtual void FrontView() = 0;
  // The drawn path deleted (the editor closes).
  virtual void Clear() = 0;
  // The engine object of the drawn path; 0 none.
  virtual std::int32_t PathObject() const = 0;
};

// ---- sliders ----
// Height: 0..2000, 2000 at z = 0, 100 a metre.
int HeightSliderPosition(double z);
double HeightFromSlider(int position);
// Tension and bias: 0..200, 100 at 0, 100 per unit.
int CurveSliderPosition(double value);
double CurveFromSlider(int position);
// Scale: 1..40, pixels per metre times 5.
int ScaleSliderPosition(double scale);
double ScaleFromSlider(int position);

// ---- a point's typed time and velocity ----
// Empty texts mean no value. Message 0: the values were taken (the point's timing kind stays);
// else the message of section "GameFlight" to show, with its items ("%0.2f").
struct PointValueAnswer {
  unsigned message = 0;
  CString items[2];
};
enum GameFlightMessage : unsigned {
  kFlightListLine = 50,        // a target of the list: !1 name, !2 id, !3 trap
  kLaunchNeedsVelocity = 201,  // point 0 without a velocity
  kLastPointUntimed = 202,     // the last point with neither time nor velocity
  kTimeNotAfter = 203,         // not after !1 (no later point is timed)
  kTimeNotBetween = 204,       // not between !1 and !2
  kFlightInLayout = 205,       // the layout holds the flight: not written to a file
  kFlightNotWritten = 206,     // !1 the file, !2 the error
};
PointValueAnswer ApplyPointValues(CGameFlight& flight, int index, const CString& time, const CString& velocity);

// The properties page's time of point `index`: every timed point from it on moves by the change
// when that is above 0.001 s. True when points moved.
bool ShiftPointTimes(CGameFlight& flight, int index, double time);

// The engine's request to draw a flight's path (44 bytes; the engine writes the object's id).
void FillFlightPathRequest(DrawClayRecord& request);
