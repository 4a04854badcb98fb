/*
 * Keeps a layout's objects and targets and converts between positions on the ground and pixels of
 * the canvas. The vectors own both, and their order gives the numbers, counted from 1; the
 * selection, the target order and the edited target refer to them by plain pointer, so code that
 * deletes has to clear those too. Passing noUndo leaves out the undo state, which lets a caller
 * join several changes into one step. The view rectangle is in world units with y pointing up, so
 * its top is its greatest y; layout and zoom set it, and the grid and the conversions read it.
 */
#include "designer/world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "designer/designer_messages.h"
#include "foundation/file_system.h"

namespace designer {

namespace {

// Made at first use, so hooks can be set even during static initialisation. One set serves every
// World.
LayoutLineHooks& Hooks() {
  static LayoutLineHooks hooks;
  return hooks;
}

// Lines from the multiple of the spacing nearest start, every spacing in the direction of sign,
// while short of end.
std::vector<float> GridSteps(float start, float end, float spacing, float sign) {
  std::vector<float> lines;
  // Written as a negated test so that a NaN spacing is refused along with zero and negative ones.
  if (!(spacing > 0)) return lines;
  const float first = RoundToMultiple(start, spacing);
  // The distance to the end in spacings, positive in either direction. From 12 to 47 by 10, first
  // is 10 and span 3.7, so four lines follow: 10, 20, 30 and 40.
  const double span = sign * (static_cast<double>(end) - first) / spacing;
  if (!(span > 0)) return lines;
  // Capped while still a double, since converting a value too large for an int is undefined.
  const double count = std::min(std::ceil(span), static_cast<double>(World::kMostGridLines));
  const int n = static_cast<int>(count);
  lines.reserve(static_cast<size_t>(n));
  // Each line is computed from the first one rather than from its neighbour, so rounding errors do
  // not add up.
  for (int i = 0; i < n; ++i) lines.push_back(static_cast<float>(first + sign * static_cast<double>(spacing) * i));
  return lines;
}

}  // namespace

// Gives 90 minus the bearing, brought above 0 and up to 360 for bearings from 0 to below 360: 0
// gives 90, 45 gives 45, 180 gives 270. A bearing of 90 gives 360, not 0.
float ToLayoutAngle(float bearing) { return bearing >= 90 ? 360 - (bearing - 90) : 360 - (bearing + 270); }

// Undoes ToLayoutAngle: 90 gives 0 and 270 gives 180. Both 0 and 360 give 90, so either form of
// that direction can be read.
float FromLayoutAngle(float angle) {
  const float x = 360 - angle;
  return x >= 270 ? x - 270 : x + 90;
}

// Turns C:\Layouts\My-First.wdf into "My First". Mid keeps the backslash, which Remove then takes
// out. A file name without a dot gives an empty name, and only the last extension is cut.
CString LayoutDisplayName(const CString& path) {
  const int slash = path.ReverseFind(L'\\');
  CString name = slash < 0 ? path : path.Mid(slash);
  const int dot = name.ReverseFind(L'.');
  name = dot < 0 ? CString() : name.Left(dot);
  name.Remove(L'\\');
  name.Replace(L'-', L' ');
  return name;
}

bool IsValidTargetComposition(const LayoutTarget& target) {
  const std::vector<WorldObject*> objects = target.GetObjects();
  int stands = 0;
  int launchers = 0;
  for (const WorldObject* o : objects) {
    if (o->GetKind() == kKindStand) ++stands;
    if (o->GetKind() == kKindTrap || o->GetKind() == kKindGame) ++launchers;
  }
  // One stand and two launchers already make three objects, so an object of another kind fits only
  // beside a single launcher.
  return stands == 1 && launchers >= 1 && launchers <= 2 && objects.size() <= 3;
}

void World::SetLineHooks(const LayoutLineHooks& hooks) { Hooks() = hooks; }

const LayoutLineHooks& World::GetLineHooks() { return Hooks(); }

World::World(const WorldServices& services, const CString& nameOrPath, const CString& text, int mode)
    : m_services(services) {
  // The selection and the order must know their World before a layout is read. Any other mode
  // leaves the layout empty. The state pushed at the end records the layout as it starts, before
  // the first edit.
  Init();
  if (mode == kOpenFile) {
    NameFromPath(nameOrPath);
    ReadLayout(nameOrPath, false);
  } else if (mode == kOpenText) {
    m_layoutName = nameOrPath;
    ReadLayout(text, true);
  }
  PushUndoState(nullptr);
}

World::~World() {
  // With no window interface, ClearAll only resets the host pointers and makes no call into a
  // canvas that may already be gone.
  m_windows = nullptr;
  ClearAll();
}

void World::Init() {
  m_selection.SetWorld(this);
  m_order.Init();
  m_order.SetWorld(this);
}

void World::NameFromPath(const CString& path) {
  const CString display = LayoutDisplayName(path);
  if (path.Find(L"CDLayouts") >= 0) {
    m_layoutName = display;
    return;
  }
  // A shipped layout is saved as the user's own: a name that no designer file has yet.
  const CString base = display + L" (Custom)";
  m_layoutName = base;
  // Tries "Name (Custom)", then "Name (Custom) (1)", "Name (Custom) (2)" and so on until no file
  // has the name. Each try is built from base, so the numbers do not pile up.
  for (int n = 1; m_services.files.Exists(LayoutPathForName(m_layoutName)); ++n) {
    m_layoutName.Format(L"%ls (%d)", base.GetString(), n);
  }
}

CString World::LayoutPathForName(const CString& name) const {
  // "My First" becomes My-First.wdf in the layouts folder. Names that differ only in a space or a
  // hyphen share one file.
  CString file = name;
  file.Replace(L' ', L'-');
  return m_services.layoutsFolder + L"\\" + file + L".wdf";
}

// ---- windows -------------------------------------------------------------------------------

bool World::AttachWindows(WorldWindows* windows) {
  m_windows = windows;
  if (m_windows != nullptr) {
    for (auto& o : m_objects)
      if (o->GetHost() == nullptr) m_windows->CreateObjectWindow(*o);
  }
  // Tells whether the layout has an anchor value, not whether attaching worked.
  return m_anchor != 0;
}

void World::DetachWindows() {
  // Clears pointers only; the windows themselves are left for the canvas to free.
  for (auto& o : m_objects) o->SetHost(nullptr);
  m_windows = nullptr;
}

void World::DestroyWindowOf(WorldObject& object) {
  if (m_windows != nullptr && object.GetHost() != nullptr) m_windows->DestroyObjectWindow(object);
  object.SetHost(nullptr);
}

// ---- clearing ------------------------------------------------------------------------------

void World::ClearAll() {
  m_layoutName.Empty();
  m_info.Empty();
  // The order, the selection and the side bar let go before anything they may refer to is freed,
  // and each object's window is destroyed before the object it draws.
  m_order.DeleteAll();
  m_selection.Clear(true, true, true);
  m_services.sideBar.ClosePane();
  for (auto& o : m_objects) DestroyWindowOf(*o);
  m_objects.clear();
  m_targets.clear();
  m_editedTarget = nullptr;
}

void World::ClearTrapsAndTargets() {
  m_order.DeleteAll();
  m_selection.Clear(true, true, true);
  m_services.sideBar.ClosePane();
  // Stands and objects of other kinds stay. All targets go, even those whose stand is kept.
  for (auto it = m_objects.begin(); it != m_objects.end();) {
    if ((*it)->GetKind() == kKindTrap || (*it)->GetKind() == kKindGame) {
      ForgetInDrafts(it->get());
      DestroyWindowOf(**it);
      it = m_objects.erase(it);
    } else {
      ++it;
    }
  }
  m_targets.clear();
  m_editedTarget = nullptr;
}

// ---- objects -------------------------------------------------------------------------------

WorldObject* World::AddObject(std::unique_ptr<WorldObject> object, bool noUndo) {
  // Taken before the move, which leaves the unique_ptr empty. The object gets its World before its
  // window is made, so messages sent during creation can rely on it.
  WorldObject* added = object.get();
  m_objects.push_back(std::move(object));
  added->SetWorld(this);
  if (m_windows != nullptr) m_windows->CreateObjectWindow(*added);
  if (!noUndo) PushUndoState(nullptr);
  return added;
}

void World::RemoveObject(WorldObject* object) {
  const auto found =
      std::find_if(m_objects.begin(), m_objects.end(), [object](const auto& o) { return o.get() == object; });
  // An unknown pointer is only compared, not followed. Targets that use the object are not changed
  // here and no undo state is pushed; TargetsReferencing finds those targets for a caller.
  if (found == m_objects.end()) return;
  // Copy, Delete, Paste must not paste a deleted object.
  m_selection.Drop(object);
  ForgetInDrafts(object);
  DestroyWindowOf(*object);
  m_objects.erase(found);
}

std::vector<std::unique_ptr<WorldObject>> World::DetachObjectsOfKind(int kind) {
  std::vector<std::unique_ptr<WorldObject>> detached;
  for (auto it = m_objects.begin(); it != m_objects.end();) {
    if ((*it)->GetKind() == kind) {
      // Ownership passes to the caller. The object's window, its host pointer and its place in the
      // selection are left as they are, and the objects that remain close up, so their numbers
      // change.
      detached.push_back(std::move(*it));
      it = m_objects.erase(it);
    } else {
      ++it;
    }
  }
  return detached;
}

std::vector<WorldObject*> World::ObjectsOfKind(int kind) const {
  std::vector<WorldObject*> objects;
  for (const auto& o : m_objects)
    if (o->GetKind() == kind) objects.push_back(o.get());
  return objects;
}

WorldObject* World::GetObjectByNumber(int number) const {
  // Numbers start at 1, so 0, which GetObjectNumber returns for an object not found, gives null
  // here.
  if (number <= 0 || number > GetObjectCount()) return nullptr;
  return m_objects[static_cast<size_t>(number) - 1].get();
}

int World::GetObjectNumber(const WorldObject* object) const {
  for (size_t i = 0; i < m_objects.size(); ++i)
    if (m_objects[i].get() == object) return static_cast<int>(i) + 1;
  return 0;
}

namespace {

// Numbers among the objects of a kind, counted in place rather than from a list made each time:
// a layout of many traps asks for every trap's number again and again while it is read.
using ObjectList = std::vector<std::unique_ptr<WorldObject>>;

// In a list of trap, stand, trap, the last one is trap 2. An object of another kind or one not in
// the list gives 0.
int PositionOfKind(const ObjectList& objects, int kind, const WorldObject* object) {
  int n = 0;
  for (const auto& o : objects) {
    if (o->GetKind() != kind) continue;
    ++n;
    if (o.get() == object) return n;
  }
  return 0;
}

WorldObject* NumberOfKind(const ObjectList& objects, int kind, int number) {
  if (number <= 0) return nullptr;
  int n = 0;
  for (const auto& o : objects)
    if (o->GetKind() == kind && ++n == number) return o.get();
  return nullptr;
}

int CountOfKind(const ObjectList& objects, int kind) {
  int n = 0;
  for (const auto& o : objects) n += o->GetKind() == kind ? 1 : 0;
  return n;
}

}  // namespace

int World::GetStandNumber(const WorldObject* stand) const { return PositionOfKind(m_objects, kKindStand, stand); }

int World::GetTrapNumber(const WorldObject* trap) const { return PositionOfKind(m_objects, kKindTrap, trap); }

int World::GetGameTrapNumber(const WorldObject* game) const {
  const int position = PositionOfKind(m_objects, kKindGame, game);
  // Games are numbered after all traps: with 3 traps, the second game is number 5. Adding or
  // removing a trap therefore shifts the number of every game.
  return position == 0 ? 0 : CountOfKind(m_objects, kKindTrap) + position;
}

WorldObject* World::GetStand(int n) const { return NumberOfKind(m_objects, kKindStand, n); }

WorldObject* World::GetTrap(int n) const { return NumberOfKind(m_objects, kKindTrap, n); }

WorldObject* World::GetGameByNumber(int n) const {
  // Reverses GetGameTrapNumber: with 3 traps, 5 becomes game 2, while 3 or less becomes zero or
  // negative and so gives null.
  return NumberOfKind(m_objects, kKindGame, n - CountOfKind(m_objects, kKindTrap));
}

WorldObject* World::FindObjectUnderCursor() const {
  const PlanPoint cursor = GetCursorWorldPoint();
  for (const auto& o : m_objects) {
    const ObjectKind kind = o->GetKind();
    if (kind != kKindTrap && kind != kKindStand && kind != kKindGame) continue;
    // HitTest returns -1 for a miss. Where objects overlap, the earliest in the list wins,
    // whatever the z-order of their windows.
    if (o->HitTest(cursor) != -1) return o.get();
  }
  return nullptr;
}

// ---- targets -------------------------------------------------------------------------------

LayoutTarget* World::AddTarget(std::unique_ptr<LayoutTarget> target, bool noUndo) {
  LayoutTarget* added = target.get();
  added->SetWorld(this);
  m_targets.push_back(std::move(target));
  if (!noUndo) PushUndoState(nullptr);
  return added;
}

bool World::HasTarget(const LayoutTarget* target) const { return GetTargetNumber(target) != 0; }

LayoutTarget* World::GetTarget(int number) const {
  if (number <= 0 || number > GetTargetCount()) return nullptr;
  return m_targets[static_cast<size_t>(number) - 1].get();
}

int World::GetTargetNumber(const LayoutTarget* target) const {
  for (size_t i = 0; i < m_targets.size(); ++i)
    if (m_targets[i].get() == target) return static_cast<int>(i) + 1;
  return 0;
}

std::vector<LayoutTarget*> World::GetTargets() const {
  std::vector<LayoutTarget*> targets;
  targets.reserve(m_targets.size());
  for (const auto& t : m_targets) targets.push_back(t.get());
  return targets;
}

std::vector<LayoutTarget*> World::TargetsReferencing(const WorldObject* object) const {
  std::vector<LayoutTarget*> targets;
  for (const auto& t : m_targets)
    if (t->References(object)) targets.push_back(t.get());
  return targets;
}

int World::CountTargetsOfKind(int kind) const {
  int count = 0;
  for (const auto& t : m_targets) {
    // A game in either slot makes the target kind 2, even beside a trap; otherwise it is kind 1.
    // Any other kind asked for counts 0.
    const int k = t->GetGame(1) != nullptr || t->GetGame(2) != nullptr ? 2 : 1;
    if (k == kind) ++count;
  }
  return count;
}

void World::DeleteTargetNow(LayoutTarget* target) {
  // The selection's current target and the edited target must not outlive it.
  if (m_selection.GetCurrentTarget() == target) m_selection.SetCurrentTarget(nullptr);
  if (m_editedTarget == target) m_editedTarget = nullptr;
  m_order.RemoveObject(target);
  // The target must be in the list, because erasing end() is undefined; both callers check
  // HasTarget first.
  m_targets.erase(
      std::find_if(m_targets.begin(), m_targets.end(), [target](const auto& t) { return t.get() == target; }));
}

int World::DeleteTarget(LayoutTarget* target, bool noUndo) {
  if (m_targets.size() < 2) {
    m_services.view.ShowMessageBox(
        L"You are attempting to delete the last remaining target. This would render the "
        L"layout invalid. You must have at least one target at all times.",
        L"Sorry, but...", kBoxOk | kBoxIconWarning);
    return 0;
  }
  // A target that is not in the list counts as done: 0 is returned only when the last target would
  // go.
  if (!HasTarget(target)) return 1;
  DeleteTargetNow(target);
  if (!noUndo) {
    PushUndoState(nullptr);
    if (m_services.sideBar.OpenPane() == kPanelTargetList) m_services.sideBar.TargetsDeleted();
  }
  return 1;
}

bool World::DeleteTargets(const std::vector<LayoutTarget*>& targets, bool noUndo) {
  // Compares the number of entries, so a list that names one target twice counts it twice. With
  // fewer entries than targets, at least one target is sure to remain.
  if (targets.size() >= m_targets.size()) {
    m_services.view.ShowMessageBox(
        L"You are attempting to delete all of the remaining targets. This will cause the "
        L"layout to be invalid. You must have at least one target at all times.",
        L"Sorry, but...", kBoxOk | kBoxIconWarning);
    return false;
  }
  for (LayoutTarget* t : targets) {
    // Checked again for each entry, since a repeated target is already freed by then; HasTarget
    // compares the pointer without following it.
    if (HasTarget(t)) DeleteTargetNow(t);
  }
  if (!noUndo) {
    PushUndoState(nullptr);
    if (m_services.sideBar.OpenPane() == kPanelTargetList) m_services.sideBar.TargetsDeleted();
  }
  return true;
}

bool World::SwapTargets(int i, int j) {
  const int count = GetTargetCount();
  // Indices here start at 0, unlike the numbers that GetTarget takes.
  if (i < 0 || j < 0 || i >= count || j >= count) return false;
  std::swap(m_targets[static_cast<size_t>(i)], m_targets[static_cast<size_t>(j)]);
  PushUndoState(nullptr);
  return true;
}

void World::ReplaceTarget(LayoutTarget* old, std::unique_ptr<LayoutTarget> replacement) {
  const int number = GetTargetNumber(old);
  if (number == 0 || replacement == nullptr) return;
  LayoutTarget* made = replacement.get();
  made->SetWorld(this);
  // All references move to the new target before the assignment below frees the old one. The slot
  // stays the same, so the target keeps its number.
  m_order.ReplaceObject(old, made);
  if (m_selection.GetCurrentTarget() == old) m_selection.SetCurrentTarget(made);
  if (m_editedTarget == old) m_editedTarget = made;
  m_targets[static_cast<size_t>(number) - 1] = std::move(replacement);
  PushUndoState(nullptr);
}

void World::RetargetLauncher(const WorldObject* trap, WorldObject* game) {
  for (auto& t : m_targets) {
    // Both slots are checked, as one trap may fill both. No undo state is pushed, which leaves
    // that to the caller.
    for (int slot = 1; slot <= 2; ++slot)
      if (t->GetTrap(slot) == trap) t->SetGameLauncher(slot, game);
  }
}

// ---- geometry ------------------------------------------------------------------------------

LimitsRect World::GetLimitsRect() const {
  LimitsRect r;
  // The area is centred on the origin, but cut to whole numbers. The far side is worked out from
  // the near one, which keeps the full size: a width of 101 gives -50 to 51, and a depth of 101
  // gives 50 down to -51.
  r.leastX = TruncatedToInt(-m_width * 0.5F);
  r.greatestX = TruncatedToInt(static_cast<float>(r.leastX) + m_width);
  r.greatestY = TruncatedToInt(m_depth * 0.5F);
  r.leastY = TruncatedToInt(static_cast<float>(r.greatestY) - m_depth);
  return r;
}

LimitsRect World::ObjectsExtent() const {
  LimitsRect r;
  for (const auto& o : m_objects) {
    const PlanPoint p = o->GetPosition2D();
    const int x = TruncatedToInt(p.x);
    const int y = TruncatedToInt(p.y);
    // Negative positions move only the least sides and positive ones only the greatest, so objects
    // standing between 20 and 40 leave leastX at its starting value.
    if (x < 0 && x < r.leastX) r.leastX = x;
    if (x > 0 && x > r.greatestX) r.greatestX = x;
    if (y < 0 && y < r.leastY) r.leastY = y;
    if (y > 0 && y > r.greatestY) r.greatestY = y;
  }
  return r;
}

std::vector<float> World::GridXs() const {
  return GridSteps(m_view.left, m_view.left + m_view.width, m_gridSpacing, 1.0F);
}

std::vector<float> World::GridYs() const {
  // Runs downwards from the top, because y decreases towards the bottom of the view.
  return GridSteps(m_view.top, m_view.top - m_view.height, m_gridSpacing, -1.0F);
}

void World::HoldWithinLimits(WorldObject& object) const {
  const LimitsRect r = GetLimitsRect();
  object.HoldWithin(static_cast<float>(r.leastX), static_cast<float>(r.leastY), static_cast<float>(r.greatestX),
                    static_cast<float>(r.greatestY));
}

bool World::IsWithinLimits(float x, float y) const {
  const LimitsRect r = GetLimitsRect();
  // The edges count as inside, whereas IsInView leaves its own edges out.
  return x >= static_cast<float>(r.leastX) && x <= static_cast<float>(r.greatestX) &&
         y >= static_cast<float>(r.leastY) && y <= static_cast<float>(r.greatestY);
}

PlanPoint World::ClientToWorld(int x, int y) const {
  // With view left -50, top 40 and a scale of 8 pixels per unit, pixel (80, 80) is the point (-40,
  // 30). y is subtracted because pixels count downwards.
  const float s = Scale();
  return {m_view.left + static_cast<float>(x) / s, m_view.top - static_cast<float>(y) / s};
}

ClientPoint World::WorldToClient(float x, float y) const {
  const float s = Scale();
  // Cutting goes towards zero, so a point half a pixel left of the view still lands on pixel 0.
  return {TruncatedToInt((x - m_view.left) * s), TruncatedToInt((m_view.top - y) * s)};
}

bool World::IsInView(float x, float y) const {
  return m_view.left < x && x < m_view.left + m_view.width && m_view.top - m_view.height < y && y < m_view.top;
}

PlanPoint World::GetCursorWorldPoint() const {
  const ClientPoint cursor = m_services.view.GetCursorPoint();
  return ClientToWorld(cursor.x, cursor.y);
}

ClientRect World::OnLayoutArea(const ClientRect& area) {
  const float s = Scale();
  const LimitsRect limits = GetLimitsRect();
  // Right and bottom are used as width and height, so the area is expected to start at 0, 0.
  const float areaWidth = static_cast<float>(area.right);
  const float areaHeight = static_cast<float>(area.bottom);
  ClientRect window{0, 0, area.right, area.bottom};
  // Left and top both at exactly -1 stand for a view not yet placed; it is then centred on the
  // objects and the canvas fills the area.
  if (m_view.left == -1.0F && m_view.top == -1.0F) {
    // The halves in 64 bits: the extent of an int's whole range overflows an int. The centre
    // stays within the limits, which the view never leaves.
    const LimitsRect extent = ObjectsExtent();
    const long long cx = extent.leastX + (static_cast<long long>(extent.greatestX) - extent.leastX) / 2;
    const long long cy = extent.greatestY + (static_cast<long long>(extent.leastY) - extent.greatestY) / 2;
    m_view.width = areaWidth / s;
    m_view.height = areaHeight / s;
    m_view.left = static_cast<float>(std::clamp<long long>(cx, limits.leastX, limits.greatestX)) - m_view.width / 2;
    m_view.top = static_cast<float>(std::clamp<long long>(cy, limits.leastY, limits.greatestY)) + m_view.height / 2;
    return window;
  }
  const int pw = TruncatedToInt(s * m_width);
  // The whole world is narrower than the area, so all of it is shown and the canvas is centred: an
  // area of 1000 and a world of 600 pixels give 200 to 800.
  if (area.right > pw) {
    m_view.left = static_cast<float>(limits.leastX);
    m_view.width = m_width;
    window.left = area.right / 2 - pw / 2;
    window.right = window.left + pw;
  } else {
    const float width = areaWidth / s;
    // Resizes about the centre: growing from 100 to 120 units moves the left edge by 10.
    m_view.left -= (width - m_view.width) / 2;
    m_view.width = width;
    // A view that now reaches past the right limit is pushed back, unless it sits exactly on the
    // left limit.
    if (m_view.left != static_cast<float>(limits.leastX) &&
        m_view.left + m_view.width >= static_cast<float>(limits.greatestX))
      m_view.left = static_cast<float>(limits.greatestX) - m_view.width;
  }
  const int ph = TruncatedToInt(s * m_depth);
  // The same for the height, with the signs turned round because top is the greatest y.
  if (area.bottom > ph) {
    m_view.top = static_cast<float>(limits.greatestY);
    m_view.height = m_depth;
    window.top = area.bottom / 2 - ph / 2;
    window.bottom = window.top + ph;
  } else {
    const float height = areaHeight / s;
    m_view.top += (height - m_view.height) / 2;
    m_view.height = height;
    if (m_view.top != static_cast<float>(limits.greatestY) &&
        static_cast<float>(limits.leastY) >= m_view.top - m_view.height)
      m_view.top = static_cast<float>(limits.leastY) + m_view.height;
  }
  return window;
}

void World::SetZoom(float zoom, float cx, float cy) {
  const LimitsRect limits = GetLimitsRect();
  // Must be taken before m_zoom changes. Going from 1 to 2 halves the view, so 100 units become
  // 50; zooming out stops at the size of the world. Both zooms must be above 0.
  const float r = zoom / m_zoom;
  m_view.width = std::min(m_view.width / r, m_width);
  m_view.height = std::min(m_view.height / r, m_depth);
  m_view.left = cx - m_view.width / 2;
  // cx and cy are the wanted centre in world units, given up where the view would leave the
  // limits. The right and bottom checks come last, so they win if both sides are exceeded.
  if (m_view.left < static_cast<float>(limits.leastX)) m_view.left = static_cast<float>(limits.leastX);
  if (m_view.left + m_view.width > static_cast<float>(limits.greatestX))
    m_view.left = static_cast<float>(limits.greatestX) - m_view.width;
  m_view.top = cy + m_view.height / 2;
  if (m_view.top > static_cast<float>(limits.greatestY)) m_view.top = static_cast<float>(limits.greatestY);
  if (m_view.top - m_view.height < static_cast<float>(limits.leastY))
    m_view.top = static_cast<float>(limits.leastY) + m_view.height;
  m_zoom = zoom;
  // Told only once view and zoom are both stored, so that windows which convert positions in reply
  // use the new values.
  if (m_windows != nullptr) m_windows->NotifyZoomChanged();
  m_services.view.ViewChanged();
}

// ---- the rubber band -----------------------------------------------------------------------

void World::OnLButtonDown() {
  // Ctrl keeps the present selection, so that the band can add to it or take from it.
  if (!m_services.view.IsCtrlDown()) {
    m_selection.Clear(true, false, false);
    m_selection.SetCurrentTarget(nullptr);
  }
  const ClientPoint cursor = m_services.view.GetCursorPoint();
  // Both ends start at the cursor, for an empty band. They are kept in client pixels and converted
  // to world units only when used.
  m_bandAnchor = cursor;
  m_bandPoint = cursor;
  if (m_windows != nullptr) m_windows->CaptureForWorld();
  m_services.view.FocusView();
  m_services.view.InvalidateView();
}

void World::OnMouseMove() {
  // Without the capture the drag is over, so moves and the release are ignored; the next press
  // sets both ends anew.
  if (m_windows == nullptr || !m_windows->WorldHasCapture() || !m_bandAnchor) return;
  m_bandPoint = m_services.view.GetCursorPoint();
  m_services.view.InvalidateView();
}

void World::OnLButtonUp() {
  if (m_windows == nullptr || !m_windows->WorldHasCapture() || !m_bandAnchor) return;
  m_bandPoint = m_services.view.GetCursorPoint();
  const PlanPoint a = ClientToWorld(m_bandAnchor->x, m_bandAnchor->y);
  const PlanPoint b = ClientToWorld(m_bandPoint->x, m_bandPoint->y);
  const PlanRect band = NormaliseRect(a.x, a.y, b.x, b.y);
  const bool ctrl = m_services.view.IsCtrlDown();
  for (const auto& o : m_objects) {
    if (!o->IsInRect(band.left, band.top, band.width, band.height)) continue;
    // With Ctrl the band toggles: selected objects inside it are removed and the others added.
    // Without Ctrl it only adds, to the selection that the press has cleared.
    if (!ctrl || o->GetSelectionState() < 1) {
      m_selection.Add(o.get(), true);
    } else {
      m_selection.Remove(o.get(), true);
    }
  }
  m_services.sideBar.SelectionChanged(m_selection);
  // The canvas paints the band only while it has the capture, so releasing it before the repaint
  // makes the band disappear.
  m_windows->ReleaseCapture();
  m_bandAnchor.reset();
  m_bandPoint.reset();
  m_services.view.InvalidateView();
}

}  // namespace designer
