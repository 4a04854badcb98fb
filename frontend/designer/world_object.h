// WorldObject: the base of everything placed on the course designer's canvas (stands, traps,
// trees, hills, fences, walls, game points). Each kind registers a maker under its layout
// keyword; the factory builds objects from layout lines through them, converting the older
// "#object" lines on the way, so the base knows no kind of its own.
//
// An object lives in a World (which owns it) and has a window there while the World's window
// exists (win/ObjectWindow, reached through ObjectHost). The handlers here are the portable part of
// the base message map; the window calls them.
#pragma once
#include <cstdint>
#include <memory>

#include "designer/draw_list.h"
#include "designer/plan_shapes.h"
#include "foundation/controls/designer_geometry.h"
#include "platform/core/cstring.h"

namespace designer {

// The box of several figures (left, least y, width, height); empty for none.
PlanRect FiguresBounds(const std::vector<PlanFigure>& figures);

class HeightSlider;
class ObjectHost;
struct UndoRestoreRecord;
class World;

enum ObjectKind : std::int32_t {
  kKindNone = 0,
  kKindTrap = 1,
  kKindStand = 2,
  kKindTree = 3,
  kKindHill = 4,
  kKindFence = 5,
  kKindWall = 6,
  kKindGame = 7,
};

class WorldObject {
 public:
  // Builds an object from the rest of a layout line (after its keyword); it sets its valid flag
  // when it understood the line to the end.
  using Maker = std::unique_ptr<WorldObject> (*)(const CString& rest);

  WorldObject() = default;
  virtual ~WorldObject() = default;
  WorldObject(const WorldObject&) = delete;
  WorldObject& operator=(const WorldObject&) = delete;

  // The keyword (lower case) under which a kind is built; a later registration replaces one.
  static void RegisterMaker(const wchar_t* keyword, Maker maker);
  static void UnregisterMaker(const wchar_t* keyword);
  // The factory: the first token (blank or comma) of the line, in lower case, chooses the maker;
  // "#stand" is the stand's older keyword and "#object" the older form of several kinds. None
  // when no maker builds a valid object. The object has no owner and no window yet.
  static std::unique_ptr<WorldObject> CreateFromLine(const CString& line);
  static std::unique_ptr<WorldObject> CreateFromObjectLine(const CString& rest);
  // The text an "#object" line's pieces give the maker of its kind, with the kind's keyword;
  // false for a kind it does not convert or too few pieces.
  static bool ConvertObjectLine(const CString& rest, CString& keyword, CString& text);

  // The object's layout line or lines, each ending in CR LF.
  virtual CString GetLayoutLine() const { return CString(); }
  // The "#Hitzone" line of a game point; empty for the others.
  virtual CString GetHitZoneLine() const { return CString(); }
  // The object as it stands, on the World's drawing object (and labels on the overlay); its
  // window draws the list when the World paints.
  virtual void Paint(DrawList& list) const {}  // nothing to do: each kind draws itself
  virtual void MoveTo(float x, float y, float z);
  virtual void MoveBy(float dx, float dy);
  // left <= x < left + width and bottom <= y < bottom + height.
  virtual bool IsInRect(float left, float bottom, float width, float height) const;
  // The outline a new object like this one would have at a world point, on the overlay: the
  // tool panel shows it while a new object is dragged onto the canvas.
  virtual void DrawPreviewAt(DrawList& list, PlanPoint at) const {}  // nothing to do: each kind draws its own
  // The outline shifted by a drag offset, while the selection is dragged.
  virtual void DrawDragOutline(DrawList& list, float dx, float dy) const {}  // nothing to do: each kind draws its own
  virtual void SetPosition(float x, float y, float z);
  // An object read from a file goes where the designer could have put it: its position within
  // the layout's limits, its bearing within a turn. A trap takes its aim point along.
  virtual void HoldWithin(float leastX, float leastY, float greatestX, float greatestY);
  virtual void SetDirection(float bearing) { m_direction = bearing; }
  // When the window is created: the kind's pens and brushes.
  virtual void CreateDrawingTools() {}  // nothing to do: each kind creates its own
  // When the window is created and after every zoom: sizes kept in pixels (handles, hit
  // tolerances) taken into metres again with World::PixelsToWorld.
  virtual void UpdatePenWidths() {}  // nothing to do: each kind sizes its own
  // The answer of the object's WM_NCHITTEST for a world point: -1 when the point misses it (the
  // traps, stands and game points answer by their figures).
  virtual int HitTest(PlanPoint point) const { return -1; }
  // True only for a game point with a flight (a second game point of a target needs one).
  virtual bool IsDefined() const { return false; }
  // WM_USER+20 after an undo step: restore what the record's code names.
  virtual void OnRestore(const UndoRestoreRecord& record) {}
  // The drag offset of WM_USER+7: the x and y the object would get, shown in the side bar.
  virtual void OnDragOffset(float dx, float dy);
  // WM_USER+8.
  virtual void OnDragEnd();

  // The object's window exists (after its drawing tools were made): the kinds build their
  // outlines, place the window and attach their height slider's window.
  virtual void OnWindowCreated() {}  // nothing to do: kinds without a window of their own
  // WM_USER+2 after a move, with the deltas (either may be missing): the kinds place their windows
  // and move their sliders with them.
  virtual void OnMoved(const float* dx, const float* dy) {}  // nothing to do: kinds without a window of their own
  // WM_USER+5: the selection state changed.
  virtual void OnSelectionChanged() {}  // nothing to do: kinds that show nothing when selected
  // The mouse on the object's window. WM_LBUTTONDOWN runs the base's selection handling unless a
  // kind grabs a handle; WM_MOUSEMOVE and WM_LBUTTONUP matter while the kind's window holds the
  // capture; WM_MOUSELEAVE after the mouse left it.
  virtual void OnMouseDown() { OnLButtonDown(); }
  virtual void OnMouseMove() {}   // nothing to do: kinds without handles of their own
  virtual void OnMouseUp() {}     // nothing to do: kinds without handles of their own
  virtual void OnMouseLeave() {}  // nothing to do: kinds without a hover state
  // WM_USER+9 from the height slider: its value, and whether the change is complete.
  virtual void OnSliderValue(int value, bool complete) {}  // nothing to do: kinds without a height slider
  // The kind's height slider, or none.
  virtual HeightSlider* GetSlider() { return nullptr; }

  // A click on the object (WM_LBUTTONDOWN): selects it as Ctrl says and starts a drag.
  void OnLButtonDown();

  PlanPoint GetPosition2D() const { return {m_x, m_y}; }
  float GetZ() const { return m_z; }
  float GetDirection() const { return m_direction; }
  ObjectKind GetKind() const { return m_kind; }
  World* GetWorld() const { return m_world; }
  bool IsValid() const { return m_valid != 0; }
  int GetSelectionState() const { return m_selectionState; }
  // Sends WM_USER+5 when the object has a window.
  void SetSelectionState(int state);
  // Stores the owner, then moves to the object's own position so that its window is placed.
  void SetWorld(World* world);
  // The object's window, or none.
  void SetHost(ObjectHost* host) { m_host = host; }
  ObjectHost* GetHost() const { return m_host; }

 protected:
  explicit WorldObject(ObjectKind kind) : m_kind(kind) {}
  void SetValid(bool valid) { m_valid = valid ? 1 : 0; }

  // Helpers of the kinds. An undo step whose restore record names this object by its number, the
  // code 308 and the slider's anchor (undo shows the slider there again).
  void PushHeightUndo(const HeightSlider& slider);
  // The window over a world box (left, least y, width, height) grown by pixels on every side.
  void PlaceWindowOver(const PlanRect& box, int growPixels, bool bottom) const;
  // The cursor's world point; (0, 0) without a World.
  PlanPoint CursorPoint() const;
  bool IsImperial() const;
  // A press on a handle: the selection's drag that the click started ends (with its capture) and
  // the object's own window takes the mouse.
  void TakeOverDrag();
  // An undo step when the layout differs from the current step's (a text edit that ended).
  void PushUndoIfChanged();
  float Pixels(float pixels) const;
  void InvalidateView() const;

 private:
  ObjectKind m_kind = kKindNone;
  World* m_world = nullptr;
  ObjectHost* m_host = nullptr;
  std::int32_t m_valid = 0;
  std::int32_t m_selectionState = 0;
  float m_x = 0;
  float m_y = 0;
  float m_z = 0;
  float m_direction = 0;
};

}  // namespace designer
