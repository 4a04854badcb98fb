// Selection: the course designer's multi-selection (the objects selected on the canvas), the
// objects copied for pasting and the current target (the one the side bar shows). It moves the
// selected objects by dragging, deletes them (asking first when targets depend on them), copies
// and pastes them, and tells the side bar when the selection changes. One is embedded in each
// World; its window (win/, through WorldWindows) holds the mouse capture while objects are dragged.
//
// Selection states written into the objects: 0 not selected, 2 the only selected object, 3 one of
// several. noNotify 0 tells the side bar afterwards that the selection changed.
#pragma once
#include <optional>
#include <vector>

#include "foundation/controls/designer_geometry.h"

namespace designer {

class DrawList;
class LayoutTarget;
class World;
class WorldObject;

class Selection {
 public:
  void SetWorld(World* world) { m_world = world; }

  void Add(WorldObject* object, bool noNotify);
  void AddRange(const std::vector<WorldObject*>& objects, bool noNotify);
  void Remove(WorldObject* object, bool noNotify);
  void RemoveRange(const std::vector<WorldObject*>& objects, bool noNotify);
  void Clear(bool noNotify, bool forgetTarget, bool forgetCopied);
  void SelectOnly(WorldObject* object, bool noNotify);
  // Makes the target current (the side bar shows it) and selects its objects, all in state 3;
  // the side bar is not told of a selection change.
  void SelectTarget(LayoutTarget* target);
  void SetCurrentTarget(LayoutTarget* target);
  LayoutTarget* GetCurrentTarget() const { return m_currentTarget; }
  // Takes the object out of the selected and copied lists without touching its state: it is
  // about to be deleted.
  void Drop(const WorldObject* object);

  bool Contains(const WorldObject* object) const;
  int GetCount() const { return static_cast<int>(m_selected.size()); }
  bool IsEmpty() const { return m_selected.empty(); }
  const std::vector<WorldObject*>& Selected() const { return m_selected; }
  const std::vector<WorldObject*>& Copied() const { return m_copied; }
  std::vector<WorldObject*> ObjectsOfKind(int kind) const;
  bool ContainsExactly(const std::vector<WorldObject*>& objects) const;
  bool IsInCurrentTarget(const WorldObject* object) const;
  bool AnyLinkedTargets() const;
  // The targets that refer to selected objects, each once, in the order found.
  std::vector<LayoutTarget*> LinkedTargets() const;
  // One stand with one or two traps, or one stand with one or two game points (the second with
  // a flight).
  bool CanFormTarget() const;

  void Copy() { m_copied = m_selected; }
  void Paste();
  void DeleteSelected();
  void MoveBy(float dx, float dy);

  // Dragging: started by a click on a selected object, ended by the release.
  void BeginDrag();
  void UpdateDrag();
  void EndDrag();
  bool IsDragging() const { return m_dragStart.has_value(); }
  std::optional<BearingDistance> GetDragBearingDistance() const { return m_dragBearing; }
  std::optional<PlanVector> GetDragOffset() const { return m_dragOffset; }
  // While a drag moves the selection: every selected object's outline at the drag offset.
  void DrawDragOutlines(DrawList& list) const;
  // The selection window's WM_MOUSEMOVE and WM_LBUTTONUP while it holds the capture.
  void OnMouseMove();
  void OnLButtonUp();

 private:
  void SetStatesAfterAdd();
  void NotifyChanged();

  World* m_world = nullptr;
  std::vector<WorldObject*> m_selected;
  std::vector<WorldObject*> m_copied;
  LayoutTarget* m_currentTarget = nullptr;
  std::optional<PlanPoint> m_dragStart;
  std::optional<PlanPoint> m_dragPoint;
  std::optional<PlanVector> m_dragOffset;
  std::optional<BearingDistance> m_dragBearing;
};

}  // namespace designer
