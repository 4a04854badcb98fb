#include "designer/selection.h"

#include <algorithm>
#include <memory>

#include "designer/designer_messages.h"
#include "designer/layout_target.h"
#include "designer/world.h"
#include "designer/world_object.h"

namespace designer {

namespace {

constexpr int kOnlySelected = 2;
constexpr int kOneOfSeveral = 3;
// A drag shorter than this many pixels is a click.
constexpr float kDragPixels = 5;

bool Has(const std::vector<WorldObject*>& list, const WorldObject* object) {
  return std::find(list.begin(), list.end(), object) != list.end();
}

}  // namespace

void Selection::SetStatesAfterAdd() {
  if (m_selected.size() == 1) {
    m_selected.front()->SetSelectionState(kOnlySelected);
  } else {
    for (WorldObject* o : m_selected) o->SetSelectionState(kOneOfSeveral);
  }
}

void Selection::NotifyChanged() {
  if (m_world != nullptr) m_world->GetSideBar().SelectionChanged(*this);
}

void Selection::Add(WorldObject* object, bool noNotify) {
  if (object == nullptr || Contains(object)) return;
  m_selected.push_back(object);
  SetStatesAfterAdd();
  if (!noNotify) NotifyChanged();
}

void Selection::AddRange(const std::vector<WorldObject*>& objects, bool noNotify) {
  for (WorldObject* o : objects) {
    if (o == nullptr || Contains(o)) continue;
    m_selected.push_back(o);
    SetStatesAfterAdd();
  }
  if (!noNotify) NotifyChanged();
}

void Selection::Remove(WorldObject* object, bool noNotify) {
  const auto found = std::find(m_selected.begin(), m_selected.end(), object);
  if (found == m_selected.end()) return;
  m_selected.erase(found);
  object->SetSelectionState(0);
  if (noNotify) return;
  if (m_selected.size() == 1) m_selected.front()->SetSelectionState(kOnlySelected);
  NotifyChanged();
}

void Selection::RemoveRange(const std::vector<WorldObject*>& objects, bool noNotify) {
  for (WorldObject* o : objects) {
    const auto found = std::find(m_selected.begin(), m_selected.end(), o);
    if (found == m_selected.end()) continue;
    m_selected.erase(found);
    o->SetSelectionState(0);
  }
  if (!noNotify) NotifyChanged();
}

void Selection::Clear(bool noNotify, bool forgetTarget, bool forgetCopied) {
  if (forgetTarget) m_currentTarget = nullptr;
  if (forgetCopied) m_copied.clear();
  std::vector<WorldObject*> selected;
  selected.swap(m_selected);
  for (WorldObject* o : selected) o->SetSelectionState(0);
  if (!noNotify) NotifyChanged();
}

void Selection::SelectOnly(WorldObject* object, bool noNotify) {
  Clear(true, false, false);
  Add(object, true);
  if (!noNotify) NotifyChanged();
}

void Selection::SelectTarget(LayoutTarget* target) {
  SetCurrentTarget(target);
  Clear(true, false, false);
  if (target == nullptr) return;
  for (WorldObject* o : target->GetObjects()) {
    if (Contains(o)) continue;
    m_selected.push_back(o);
    o->SetSelectionState(kOneOfSeveral);
  }
}

void Selection::SetCurrentTarget(LayoutTarget* target) {
  m_currentTarget = target;
  if (target != nullptr && m_world != nullptr) m_world->GetSideBar().ShowTarget(target);
}

void Selection::Drop(const WorldObject* object) {
  m_selected.erase(std::remove(m_selected.begin(), m_selected.end(), object), m_selected.end());
  m_copied.erase(std::remove(m_copied.begin(), m_copied.end(), object), m_copied.end());
}

bool Selection::Contains(const WorldObject* object) const { return Has(m_selected, object); }

std::vector<WorldObject*> Selection::ObjectsOfKind(int kind) const {
  std::vector<WorldObject*> objects;
  for (WorldObject* o : m_selected)
    if (o->GetKind() == kind) objects.push_back(o);
  return objects;
}

bool Selection::ContainsExactly(const std::vector<WorldObject*>& objects) const {
  for (WorldObject* o : objects)
    if (!Contains(o)) return false;
  return std::all_of(m_selected.begin(), m_selected.end(), [&objects](WorldObject* o) { return Has(objects, o); });
}

bool Selection::IsInCurrentTarget(const WorldObject* object) const {
  return m_currentTarget != nullptr && m_currentTarget->References(object);
}

bool Selection::AnyLinkedTargets() const { return !LinkedTargets().empty(); }

std::vector<LayoutTarget*> Selection::LinkedTargets() const {
  std::vector<LayoutTarget*> linked;
  if (m_world == nullptr) return linked;
  for (WorldObject* o : m_selected) {
    for (LayoutTarget* t : m_world->TargetsReferencing(o))
      if (std::find(linked.begin(), linked.end(), t) == linked.end()) linked.push_back(t);
  }
  return linked;
}

bool Selection::CanFormTarget() const {
  const size_t stands = ObjectsOfKind(kKindStand).size();
  const size_t traps = ObjectsOfKind(kKindTrap).size();
  const std::vector<WorldObject*> games = ObjectsOfKind(kKindGame);
  const size_t n = m_selected.size();
  if (n == stands + traps && n < 4 && stands == 1 && (traps == 1 || traps == 2)) return true;
  if (n == stands + games.size() && n < 4 && stands == 1) {
    if (games.size() == 1) return true;
    // The second game point of a target flies after the first: it needs a flight of its own.
    if (games.size() == 2) return games[1]->IsDefined();
  }
  return false;
}

void Selection::Paste() {
  if (m_world == nullptr) return;
  for (WorldObject*& copied : m_copied) {
    std::unique_ptr<WorldObject> made = WorldObject::CreateFromLine(copied->GetLayoutLine());
    if (made == nullptr) continue;
    WorldObject* pasted = m_world->AddObject(std::move(made), true);
    pasted->MoveBy(1, -1);
    if (WorldWindows* windows = m_world->GetWindows()) windows->SetObjectZOrder(*pasted, false);
    copied = pasted;
  }
  m_world->PushUndoState();
  Clear(true, false, false);
  AddRange(m_copied, true);
  NotifyChanged();
  m_world->GetView().InvalidateView();
  m_world->GetSideBar().Refresh();
}

void Selection::DeleteSelected() {
  if (m_world == nullptr) return;
  if (AnyLinkedTargets()) {
    const int answer = m_world->GetView().ShowMessageBox(
        L"The current selection is associated with one or more targets.\nDeleting the selection will also delete "
        L"the targets.\n\nAre you sure you want to continue?",
        L"Delete Targets?", kBoxOkCancel | kBoxIconWarning);
    if (answer != kAnswerOk) return;
    if (!m_world->DeleteTargets(LinkedTargets(), true)) return;
    if (m_world->GetSideBar().OpenPane() == kPanelTargetList) m_world->GetSideBar().TargetsDeleted();
  }
  const std::vector<WorldObject*> selected = m_selected;
  for (WorldObject* o : selected) m_world->RemoveObject(o);
  m_selected.clear();
  NotifyChanged();
  m_world->PushUndoState();
}

void Selection::MoveBy(float dx, float dy) {
  if (m_world == nullptr) return;
  for (WorldObject* o : m_selected) o->MoveBy(dx, dy);
  m_world->PushUndoState();
  m_world->GetView().InvalidateView();
  SideBarPort& sideBar = m_world->GetSideBar();
  sideBar.ValueFinal(kControlX);
  sideBar.ValueFinal(kControlY);
  sideBar.Refresh();
  if (m_currentTarget != nullptr) sideBar.ShowTarget(m_currentTarget);
}

void Selection::BeginDrag() {
  if (m_world == nullptr) return;
  m_dragStart = m_world->GetCursorWorldPoint();
  UpdateDrag();
  if (WorldWindows* windows = m_world->GetWindows()) windows->CaptureForSelection();
}

void Selection::UpdateDrag() {
  if (m_world == nullptr || !m_dragStart) return;
  m_dragPoint = m_world->GetCursorWorldPoint();
  m_dragOffset = VectorBetween(m_dragStart->x, m_dragStart->y, m_dragPoint->x, m_dragPoint->y);
  m_dragBearing = BearingAndDistance(m_dragStart->x, m_dragStart->y, m_dragPoint->x, m_dragPoint->y);
}

void Selection::DrawDragOutlines(DrawList& list) const {
  if (!m_dragOffset) return;
  for (const WorldObject* object : m_selected) object->DrawDragOutline(list, m_dragOffset->dx, m_dragOffset->dy);
}

void Selection::EndDrag() {
  if (m_world != nullptr) {
    if (WorldWindows* windows = m_world->GetWindows()) windows->ReleaseCapture();
  }
  m_dragStart.reset();
  m_dragPoint.reset();
  m_dragOffset.reset();
  m_dragBearing.reset();
}

void Selection::OnMouseMove() {
  if (m_world == nullptr || !m_dragStart) return;
  UpdateDrag();
  if (!m_dragOffset) return;
  const PlanVector offset = *m_dragOffset;
  for (WorldObject* o : m_selected) o->OnDragOffset(offset.dx, offset.dy);
  m_world->GetView().InvalidateView();
}

void Selection::OnLButtonUp() {
  if (m_world == nullptr || !m_dragStart) return;
  UpdateDrag();
  if (m_dragOffset && m_dragBearing && m_dragPoint) {
    const PlanVector offset = *m_dragOffset;
    const PlanPoint point = *m_dragPoint;
    if (m_dragBearing->distance > m_world->PixelsToWorld(kDragPixels) && m_world->IsInView(point.x, point.y))
      MoveBy(offset.dx, offset.dy);
  }
  EndDrag();
  WorldWindows* windows = m_world->GetWindows();
  for (WorldObject* o : m_selected) {
    o->OnDragEnd();
    // Trees and hills stay beneath the other objects for the mouse.
    if (windows != nullptr) windows->SetObjectZOrder(*o, o->GetKind() == kKindTree || o->GetKind() == kKindHill);
  }
}

}  // namespace designer
