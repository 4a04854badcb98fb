/*
 * Runs the laser position dialog and its anchor variant: it loads stored positions, points the
 * heads at the current one, takes nudges and typed edits and saves the result. m_positions owns
 * the positions, m_rows holds plain pointers to them in window row order, and m_current is the one
 * being edited. Showing a position sets m_current, remembers its offsets and aims; commands then
 * change it in memory and aim again, and Ok saves. LaserAnchorAdjustCore reuses the aiming and
 * nudging but has its own filling, enabling and saving, with one position per anchor or a single
 * basic one.
 */
#include "setup/laser_adjust_core.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "data/layout_services.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/units.h"
#include "setup/anchor_points_core.h"
#include "simulator/graph_view.h"
#include "foundation/number_text.h"

namespace {

const wchar_t kLaserSaveOperation[] = L"CLaserAdjustDlg - SavePosition";

// Surface drop list 1568: message -> surface.
const std::pair<int, int> kLaserSurfaces[] = {{104, 0}, {105, 2}, {106, 3}, {107, 1}};

// For surfaces 2 and 3 the sign is ignored; elsewhere an offset of zero takes 151 with the
// positive ones.
int LaserSideMessage(int surface, double offset) {
  if (surface == 2 || surface == 3) return 153;
  return offset < 0 ? 150 : 151;
}

}  // namespace

// Each head has eight arrows, in steps of 1 and 5 both ways along a and b, which go to Nudge as
// they stand. OnCommand and LaserHeadControls both work from this table, so an arrow missing here
// would neither react nor be enabled.
const std::vector<LaserArrow>& LaserArrows() {
  static const std::vector<LaserArrow> arrows = {
      {1004, 1, 0, 5, true, 0xF1},   {1003, 1, 0, 1, false, 0xE9}, {1009, 1, -5, 0, true, 0xEF},
      {1005, 1, -1, 0, false, 0xE7}, {1006, 1, 1, 0, false, 0xE8}, {1010, 1, 5, 0, true, 0xF0},
      {1007, 1, 0, -1, false, 0xEA}, {1008, 1, 0, -5, true, 0xF2}, {1012, 2, 0, 5, true, 0xF1},
      {1011, 2, 0, 1, false, 0xE9},  {1017, 2, -5, 0, true, 0xEF}, {1013, 2, -1, 0, false, 0xE7},
      {1014, 2, 1, 0, false, 0xE8},  {1018, 2, 5, 0, true, 0xF0},  {1015, 2, 0, -1, false, 0xEA},
      {1016, 2, 0, -5, true, 0xF2},
  };
  return arrows;
}

std::vector<int> LaserHeadControls(int head) {
  std::vector<int> ids;
  for (const LaserArrow& a : LaserArrows())
    if (a.head == head) ids.push_back(a.id);
  ids.push_back(head == 1 ? kLaserCentre1 : kLaserCentre2);
  return ids;
}

LaserAdjustCore::LaserAdjustCore(CAppData& app, GraphView& view, LayoutEngine& engine, LaserAdjustWindow& window,
                                 bool imperial)
    : m_app(app),
      m_view(view),
      m_engine(engine),
      m_window(window),
      m_imperial(imperial),
      m_positions(app, false, nullptr) {}

LaserAdjustCore::~LaserAdjustCore() = default;

int LaserAdjustCore::HeadCount() { return m_engine.GetHeadCount(); }

CString LaserAdjustCore::LengthText(double metres) const {
  CString text;
  text.Format(L"%0.2f", m_imperial ? metres / kMetresPerInch : metres);
  return text;
}

// For text that is no number metres is left unchanged, and the caller must refuse the edit.
bool LaserAdjustCore::ParseLength(const CString& text, double& metres) const {
  double value = 0;
  if (!TypedNumber(text.GetString(), value)) return false;
  metres = m_imperial ? value * kMetresPerInch : value;
  return true;
}

LaserPointItems LaserAdjustCore::ItemsOf(int surface, double offset, double height, int angle) const {
  LaserPointItems items;
  items.offset = FormatDistanceText(std::fabs(offset), kUnitInches, m_imperial);
  items.height = FormatDistanceText(height, kUnitInches, m_imperial);
  items.unitMessage = m_imperial ? 70 : 50;
  items.sideMessage = LaserSideMessage(surface, offset);
  items.surfaceMessage = surface == 1 ? 153 : 152;
  items.angle = angle;
  return items;
}

LaserRow LaserAdjustCore::RowOf(const CLaserPosition& p) {
  LaserRow row;
  row.name = p.name;
  row.surfaceMessage = 140 + p.kind;
  const LaserPointItems items = ItemsOf(p.kind, p.x, p.y, p.tilt);
  const int messages[3] = {133, 131, 132};
  for (int i = 0; i < 3; ++i) row.texts[i] = m_window.PointText(messages[i], items);
  return row;
}

void LaserAdjustCore::Open() {
  FillPositions();
  // This comes after FillPositions, whose UpdateEnabled leaves head 2's controls alone on a
  // one-head unit; here they are hidden, and the group shows the one-head text instead.
  if (HeadCount() < 2) {
    for (int id : LaserHeadControls(2)) m_window.ShowItem(id, false);
    m_window.ShowItem(kLaserHead2Group, true);
    m_window.EnableItem(kLaserHead2Group, true);
    m_window.ShowItem(kLaserOneHeadText, true);
    m_window.EnableItem(kLaserOneHeadText, true);
  }
}

void LaserAdjustCore::FillPositions() {
  std::vector<std::pair<CString, int>> surfaces;
  for (const auto& [message, surface] : kLaserSurfaces) surfaces.emplace_back(m_window.Text(message), surface);
  m_window.FillDropList(kLaserSurface, surfaces, 0);
  m_positions.LoadFromFile(&m_engine, m_engine.GetUnitSerialNumber());
  // Set before rows are compared or made, as NewPosition copies it into tilt.
  m_angle = static_cast<int>(m_app.TiltAngle);
  FillList();
  int first = -1;
  for (int i = 0; i < static_cast<int>(m_rows.size()) && first < 0; ++i)
    if (m_rows[i]->tilt == m_angle) first = i;
  // No position has the present angle, so one is made: the dialog then opens on a row that
  // OnSelectionChanged would accept.
  if (first < 0) {
    NewPosition();
    first = static_cast<int>(m_rows.size()) - 1;
  }
  ShowPosition(first);
  m_window.SelectRow(first, true);
  if (m_imperial) {
    m_window.SetItemText(kLaserOffsetUnit, m_window.Text(70));
    m_window.SetItemText(kLaserHeightUnit, m_window.Text(70));
  }
  UpdateEnabled();
}

void LaserAdjustCore::FillList() {
  m_window.ClearRows();
  m_rows.clear();
  // Every position counts as listed: the file keeps no flag word.
  for (int i = 0; i < m_positions.GetCount(); ++i) AddRow(m_positions.Get(i));
}

// The index in m_rows and the window's row number must agree, since the handlers use one for the
// other.
void LaserAdjustCore::AddRow(CLaserPosition* position) {
  m_rows.push_back(position);
  m_window.InsertRow(static_cast<int>(m_rows.size()) - 1, RowOf(*position));
}

int LaserAdjustCore::RowOfPosition(const CLaserPosition* position) const {
  for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
    if (m_rows[i] == position) return i;
  return -1;
}

// The new position takes the present angle and the shooter's height, and its number from the
// count: with three positions in the list, "!1" becomes 4. A simulator error is reported, but the
// position is still added.
void LaserAdjustCore::NewPosition() {
  auto p = std::make_unique<CLaserPosition>(m_app);
  CString number;
  number.Format(L"%d", m_positions.GetCount() + 1);
  p->name = m_window.Text(130);
  p->name.Replace(L"!1", number.GetString());
  p->x = 0;
  p->y = m_app.ShooterHeight;
  p->tilt = m_angle;
  if (const std::uint16_t error = p->ReadAllFromSimulator(m_engine))
    m_engine.ReportEngineError(error, kLaserSaveOperation);
  CLaserPosition* added = p.get();
  m_positions.Add(std::move(p));
  AddRow(added);
}

// m_current is set early because TakeCentre, UpdateEnabled and AimBoth read it, and the name goes
// into its field before UpdateEnabled, whose OnNameChanged tests that field. A row out of range
// leaves the current position as it was.
void LaserAdjustCore::ShowPosition(int row) {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
  CLaserPosition* p = m_rows[row];
  m_current = p;
  m_currentRow = row;
  m_window.SetItemText(kLaserName, p->name);
  m_window.SetItemText(kLaserOffset, LengthText(std::fabs(p->x)));
  m_window.SetItemText(kLaserHeight, LengthText(p->y));
  m_window.SelectDropData(kLaserSurface, p->kind);
  FillDirections(p->kind, p->x);
  SetSurfaceText(p->kind);
  TakeCentre();
  UpdateEnabled();
  AimBoth(2);
}

void LaserAdjustCore::FillDirections(int surface, double offset) {
  std::vector<std::pair<CString, int>> entries;
  if (surface == 0 || surface == 1) {
    entries = {{m_window.Text(108), 1}, {m_window.Text(109), -1}};
  } else {
    entries = {{m_window.Text(110), 1}};
  }
  const int sign = (surface == 0 || surface == 1) && offset < 0 ? -1 : 1;
  // The entries are refilled only when the surface changes; otherwise just the selection moves.
  // OnSurfaceChanged sets m_lastSurface to -1 to force a refill.
  if (surface != m_lastSurface) {
    m_window.FillDropList(kLaserDirection, entries, sign);
    m_lastSurface = surface;
  } else {
    m_window.SelectDropData(kLaserDirection, sign);
  }
}

void LaserAdjustCore::SetSurfaceText(int surface) {
  m_window.SetItemText(kLaserSurfaceText, m_window.Text(surface == 1 ? 153 : 152));
}

// The centre buttons go back to these offsets, the ones held when the position was shown, not to
// zero.
void LaserAdjustCore::TakeCentre() {
  if (m_current == nullptr) return;
  for (int h = 0; h < 2; ++h)
    for (int c = 0; c < 2; ++c) m_centre[h][c] = m_current->offsets[h][c];
}

void LaserAdjustCore::UpdateEnabled() {
  const bool current = m_current != nullptr;
  for (int id : {static_cast<int>(kLaserPositionGroup), static_cast<int>(kLaserHead1Group)}) {
    m_window.ShowItem(id, current);
    m_window.EnableItem(id, current);
  }
  for (int id : LaserHeadControls(1)) m_window.EnableItem(id, current);
  if (HeadCount() >= 2) {
    m_window.ShowItem(kLaserHead2Group, current);
    m_window.EnableItem(kLaserHead2Group, current);
    for (int id : LaserHeadControls(2)) m_window.EnableItem(id, current);
    m_window.ShowItem(kLaserOneHeadText, false);
  }
  for (int id : {kLaserName, kLaserSurface, kLaserOffset, kLaserDirection, kLaserHeight, kLaserDelete})
    m_window.EnableItem(id, current);
  m_window.EnableItem(kLaserAimBoth, current);
  m_window.EnableItem(kLaserNew, true);
  m_window.EnableItem(kLaserDeleteAll, !m_rows.empty());
  OnNameChanged();
}

void LaserAdjustCore::OnNameChanged() {
  const bool named = !m_window.GetItemText(kLaserName).IsEmpty();
  // With every position deleted OK still saves the empty list.
  m_window.EnableItem(1, named || m_current == nullptr);
  m_window.EnableItem(kLaserApply, named && m_current != nullptr);
}

void LaserAdjustCore::OnSurfaceChanged() {
  const int surface = m_window.DropData(kLaserSurface);
  double offset = 0;
  // Only the sign matters: -1 keeps the chosen direction when the new surface offers it too. From
  // surface 0 to 1 it stays, from 0 to 2 the single entry 1 is selected.
  if (m_window.DropData(kLaserDirection) < 0) offset = -1;
  m_lastSurface = -1;
  FillDirections(surface, offset);
  SetSurfaceText(surface);
}

void LaserAdjustCore::OnSelectionChanged(int row, int selectedCount) {
  // Each count swallows one selection change; OnRefusedSelection sets it for the one it causes
  // itself.
  if (m_guard > 0) {
    --m_guard;
    return;
  }
  if (selectedCount != 1 || row < 0 || row >= static_cast<int>(m_rows.size())) return;
  // A position of another tilt angle cannot become current. The message and the restoring of the
  // selection are left to OnRefusedSelection.
  if (m_rows[row]->tilt != m_angle) {
    if (row != m_currentRow) m_window.PostRefusal(row);
    return;
  }
  // Selecting the current row again must do nothing, or ShowPosition would overwrite typed fields
  // not yet stored and take new centre offsets.
  if (m_rows[row] != m_current) ShowPosition(row);
}

void LaserAdjustCore::OnRefusedSelection(int row) {
  m_window.ShowMessage(160);
  m_guard = 1;
  m_window.SelectRow(row, false);
  if (m_currentRow >= 0) m_window.SelectRow(m_currentRow, true);
}

// The aim is the position's base servo value plus its offset, for each head separately: base 1200
// and offset -5 give 1195. A head the unit lacks is skipped, so AimBoth can ask for both
// regardless.
void LaserAdjustCore::AimHead(int head, int mode) {
  if (m_current == nullptr || HeadCount() < head || head < 1 || head > 2) return;
  SimTargetRecord record{};
  record.x = static_cast<float>(m_current->baseServo[head - 1][0]) + m_current->offsets[head - 1][0];
  record.y = static_cast<float>(m_current->baseServo[head - 1][1]) + m_current->offsets[head - 1][1];
  record.reference = static_cast<std::uint16_t>(m_current->kind);
  // The held mode needs a mode of zero or less and the left button down. Nudge passes -1 and so
  // gets it while the button is held on an arrow; the other callers here pass 2 and get the normal
  // mode.
  const bool held = mode <= 0 && m_window.LeftButtonDown();
  record.laserMode = held ? kHeld : kNormal;
  record.head = static_cast<std::uint16_t>(head);
  record.flags = held ? kHeldFlags : kNormalFlags;
  record.options = 0;
  m_view.SimTarget(&record);
}

void LaserAdjustCore::AimBoth(int mode) {
  AimHead(1, mode);
  AimHead(2, mode);
}

void LaserAdjustCore::Nudge(const LaserArrow& arrow) {
  if (m_current == nullptr) return;
  m_current->Nudge(arrow.head, arrow.a, arrow.b);
  AimBoth(-1);
}

// Returns true for an id it knows, even when no position is current and nothing happens, and false
// for the rest. The arrows are looked up in their table first.
bool LaserAdjustCore::OnCommand(int id) {
  for (const LaserArrow& arrow : LaserArrows()) {
    if (arrow.id != id) continue;
    Nudge(arrow);
    return true;
  }
  switch (id) {
    case kLaserCentre1:
    case kLaserCentre2: {
      if (m_current == nullptr) return true;
      const int h = id == kLaserCentre1 ? 0 : 1;
      m_current->offsets[h][0] = m_centre[h][0];
      m_current->offsets[h][1] = m_centre[h][1];
      AimBoth(2);
      return true;
    }
    case kLaserAimBoth:
      AimBoth(2);
      return true;
    case kLaserApply:
      if (StoreEdits(true) == 0) AimBoth(2);
      return true;
    case kLaserNew:
      // The typed fields go into the old position first, since ShowPosition will overwrite them; a
      // failure keeps the user on that position.
      if (StoreEdits(true) != 0) return true;
      NewPosition();
      if (m_currentRow >= 0) m_window.SelectRow(m_currentRow, false);
      m_guard = 0;
      // NewPosition appends, so the new row is the last. ShowPosition makes it current before
      // SelectRow, so a selection change for it finds nothing left to do.
      ShowPosition(static_cast<int>(m_rows.size()) - 1);
      m_window.SelectRow(m_currentRow, true);
      return true;
    case kLaserDelete:
      DeletePosition();
      return true;
    case kLaserDeleteAll:
      DeleteAllPositions();
      return true;
    default:
      return false;
  }
}

void LaserAdjustCore::DeletePosition() {
  if (m_current == nullptr) return;
  m_window.SelectRow(m_currentRow, true);
  if (!m_window.AskYesNo(162, m_current->name)) return;
  const int row = m_currentRow;
  // gone takes the position over and frees it on return, so the list, m_rows and m_current must
  // all let go of the pointer within this function.
  std::unique_ptr<CLaserPosition> gone(m_current);
  m_positions.Remove(m_current);
  m_rows.erase(m_rows.begin() + row);
  m_window.DeleteRow(row);
  m_current = nullptr;
  m_currentRow = -1;
  UpdateEnabled();
}

void LaserAdjustCore::DeleteAllPositions() {
  if (!m_window.AskYesNo(163, CString())) return;
  m_positions.DeleteAll();
  m_rows.clear();
  m_window.ClearRows();
  m_current = nullptr;
  m_currentRow = -1;
  UpdateEnabled();
}

// Returns 0, kRefuseEdit for a length that is no number, or the simulator's error. Both lengths
// are parsed before the position is touched, so a refused edit changes nothing. With no current
// position there is nothing to store, and the answer is 0.
int LaserAdjustCore::StoreEdits(bool send) {
  if (m_current == nullptr) return 0;
  double offset = 0, height = 0;
  if (!ParseLength(m_window.GetItemText(kLaserOffset), offset)) {
    m_window.FocusItem(kLaserOffset);
    return kRefuseEdit;
  }
  if (!ParseLength(m_window.GetItemText(kLaserHeight), height)) {
    m_window.FocusItem(kLaserHeight);
    return kRefuseEdit;
  }
  if (m_window.DropData(kLaserDirection) == -1) offset = -offset;
  const int surface = m_window.DropData(kLaserSurface);
  CLaserPosition& p = *m_current;
  // A new surface moves the point as much as a new offset does.
  const bool moved =
      static_cast<float>(offset) != p.x || static_cast<float>(height) != p.y || (surface >= 0 && surface != p.kind);
  // The assignments must follow the test for a move, which needs the old values. That test
  // compares in float because 0.1 as a double never equals 0.1 as a float, and an unchanged point
  // would count as moved.
  p.name = m_window.GetItemText(kLaserName);
  p.x = static_cast<float>(offset);
  p.y = static_cast<float>(height);
  if (surface >= 0) p.kind = surface;
  p.offsetKind = 1;
  if (m_currentRow >= 0) m_window.SetRow(m_currentRow, RowOf(p));
  if (send && moved) {
    if (const std::uint16_t error = p.ReadAllFromSimulator(m_engine)) {
      m_engine.ReportEngineError(error, kLaserSaveOperation);
      return error;
    }
  }
  return 0;
}

int LaserAdjustCore::SavePositions() {
  // The list has reported a failed write: the dialog stays open, nothing of the session lost.
  return m_positions.SaveToFile(m_engine.GetUnitSerialNumber()) == 0 ? 0 : -1;
}

bool LaserAdjustCore::Ok() {
  // A refused edit returns before SimStop, so the dialog goes on as it was. After all positions
  // are deleted StoreEdits gives 0, and the empty list is saved.
  if (StoreEdits(false) == kRefuseEdit) return false;
  m_view.SimStop(-1);
  return SavePositions() == 0;
}

void LaserAdjustCore::Cancel() { m_view.SimStop(-1); }

// ---- the anchor dialog ----

LaserAnchorAdjustCore::LaserAnchorAdjustCore(CAppData& app, GraphView& view, LayoutEngine& engine,
                                             LaserAdjustWindow& window, bool imperial, CWorldDefinition& layout,
                                             int mode, const std::vector<AnchorEdit>* pending)
    : LaserAdjustCore(app, view, engine, window, imperial), m_layout(layout), m_mode(mode), m_pending(pending) {}

// In the anchors variant position i belongs to anchor i, which ShowAnchor and SavePositions rely
// on; otherwise only the first position of the loaded list is worked on.
void LaserAnchorAdjustCore::FillPositions() {
  m_angle = static_cast<int>(m_app.TiltAngle);
  const std::uint32_t serial = m_engine.GetUnitSerialNumber();
  if (AnchorsVariant()) {
    std::vector<std::pair<CString, int>> names;
    for (int i = 0; i < m_layout.GetAnchorPointCount(); ++i) {
      auto p = std::make_unique<CLaserPosition>(m_app);
      const CAnchorPoint* anchor = m_layout.GetAnchorPoint(i);
      // Stopping here instead of skipping keeps the two indices equal.
      if (anchor == nullptr) break;
      // Any answer but 0 means there is no stored adjustment to use, so the offsets start at zero.
      // SaveHeadAdjustment has the opposite sense: it answers true for success.
      if (m_layout.LoadHeadAdjustment(i, serial, *p, 1) != 0) {
        for (auto& head : p->offsets) head[0] = head[1] = 0;
        p->ReadAllFromSimulator(m_engine);
      } else {
        p->ReadFromSimulator(m_engine, 1);
        p->ReadFromSimulator(m_engine, 2);
      }
      m_positions.Add(std::move(p));
      names.emplace_back(anchor->name, i);
    }
    // Here the direction list holds the anchors' names with their indices as data, which
    // OnAnchorCommand reads back.
    m_window.FillDropList(kLaserDirection, names, 0);
    if (!names.empty()) ShowAnchor(0);
  } else {
    m_positions.LoadFromFile(&m_engine, serial);
    if (m_positions.GetCount() == 0) {
      auto p = std::make_unique<CLaserPosition>(m_app);
      p->name = m_window.Text(210);
      p->kind = 0;
      p->x = 0;
      p->y = m_app.ShooterHeight;
      if (const std::uint16_t error = p->ReadAllFromSimulator(m_engine))
        m_engine.ReportEngineError(error, L"CLaserAnchorAdjustDlg - FillPositions");
      m_positions.Add(std::move(p));
    }
    m_window.ShowItem(kLaserAnchorName, true);
    m_window.ShowItem(kLaserDirection, false);
    m_window.EnableItem(kLaserDirection, false);
    m_window.SetItemText(kLaserAnchorLabel, m_window.Text(205));
    m_window.SetItemText(kLaserAnchorGroup, m_window.Text(206));
    m_window.SetItemText(kLaserAnchorIntro, m_window.Text(208));
    ShowBasicPosition();
  }
  UpdateEnabled();
}

// The anchor's position is a fraction of the usable half width: 0.5 of 3 metres gives 1.5. Pending
// edits then replace the result outright, so an edit with flags 1 and position 2 gives 2 and
// leaves the height; of several edits for one index the last wins. The anchor must exist, which
// ShowAnchor checks first.
void LaserAnchorAdjustCore::AnchorPoint(int index, double& offset, double& height, int& wall) const {
  const CAnchorPoint* anchor = m_layout.GetAnchorPoint(index);
  offset = anchor->position * m_app.GetUsableWallHalfWidth(false);
  height = anchor->extended ? anchor->height : m_app.ShooterHeight;
  wall = anchor->wall;
  if (m_pending == nullptr) return;
  for (const AnchorEdit& e : *m_pending) {
    if (e.index != index) continue;
    if (e.flags & 1) offset = e.position;
    if (e.flags & 2) height = e.height;
  }
}

void LaserAnchorAdjustCore::ShowPointTexts(int surface, double offset, double height) {
  m_window.SetItemText(kLaserName, m_window.Text(140 + surface));
  const LaserPointItems items = ItemsOf(surface, offset, height, m_angle);
  m_window.SetItemText(kLaserAnchorText1, m_window.PointText(131, items));
  m_window.SetItemText(kLaserAnchorText2, m_window.PointText(132, items));
}

void LaserAnchorAdjustCore::ShowAnchor(int index) {
  if (m_layout.GetAnchorPoint(index) == nullptr || m_positions.Get(index) == nullptr) return;
  double offset = 0, height = 0;
  int wall = 0;
  AnchorPoint(index, offset, height, wall);
  ShowPointTexts(wall, offset, height);
  m_anchor = index;
  // Nudges stay in each anchor's own position, so switching between anchors loses none of them
  // before SavePositions.
  m_current = m_positions.Get(index);
  m_currentRow = -1;
  TakeCentre();
  AimBoth(2);
}

void LaserAnchorAdjustCore::ShowBasicPosition() {
  CLaserPosition* p = m_positions.Get(0);
  if (p == nullptr) return;
  ShowPointTexts(p->kind, p->x, p->y);
  m_window.SetItemText(kLaserAnchorName, p->name);
  m_current = p;
  m_currentRow = -1;
  TakeCentre();
  AimBoth(2);
}

void LaserAnchorAdjustCore::UpdateEnabled() {
  const bool current = m_current != nullptr;
  m_window.ShowItem(kLaserHead1Group, current);
  m_window.EnableItem(kLaserHead1Group, current);
  for (int id : LaserHeadControls(1)) m_window.EnableItem(id, current);
  if (HeadCount() >= 2) {
    m_window.ShowItem(kLaserHead2Group, current);
    m_window.EnableItem(kLaserHead2Group, current);
    for (int id : LaserHeadControls(2)) m_window.EnableItem(id, current);
    m_window.ShowItem(kLaserOneHeadText, false);
  }
  m_window.EnableItem(kLaserAimBoth, current);
  m_window.EnableItem(kLaserAnchorReset, current);
  if (AnchorsVariant()) m_window.ShowItem(kLaserAnchorName, false);
}

// close is cleared on each call and set only when the advanced dialog answers 1; the return value
// tells only whether the id was known here.
bool LaserAnchorAdjustCore::OnAnchorCommand(int id, int& close) {
  close = 0;
  switch (id) {
    case kLaserDirection:
      if (AnchorsVariant()) ShowAnchor(m_window.DropData(kLaserDirection));
      return true;
    case kLaserAnchorReset:
      if (m_current == nullptr) return true;
      m_current->Reset(&m_engine);
      AimBoth(2);
      return true;
    case kLaserAnchorAdvanced:
      if (m_window.RunAdvanced() == 1) close = 1;
      return true;
    default:
      return false;
  }
}

int LaserAnchorAdjustCore::SavePositions() {
  const std::uint32_t serial = m_engine.GetUnitSerialNumber();
  if (!AnchorsVariant()) return LaserAdjustCore::SavePositions();
  bool saved = true;
  // The save is the left operand of &&, so a failure at one anchor does not keep the following
  // ones from being written.
  for (int i = 0; i < m_positions.GetCount() && i < m_layout.GetAnchorPointCount(); ++i)
    saved = m_layout.SaveHeadAdjustment(i, serial, *m_positions.Get(i)) && saved;
  if (saved) return 0;
  // Reported once for all the anchors; the corrections stay in the dialog to try again.
  m_window.ShowMessage(kLaserAnchorSaveFailedMessage);
  return -1;
}
