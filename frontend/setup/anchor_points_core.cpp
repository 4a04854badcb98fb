/*
 * Holds anchor and stand edits beside the layout's own values and places the stands again when an
 * anchor cell changes, putting the old values back if that fails. CurrentAnchor lays the edits
 * over the layout; ComputeRoomStands turns the merged values into engine requests and stores the
 * outcome in the stands, m_standResults and the stand edits. Positions are metres in the edits and
 * results but fractions of m_halfWidth in the layout. A negative anchor height means unknown, and
 * its size is the distance to compute the height from. ApplyChanges expects a successful Ok first,
 * because it writes the mode, height and handicap set there.
 */
#include "setup/anchor_points_core.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "data/anchor_request_block.h"
#include "data/layout_placement.h"
#include "data/layout_services.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/units.h"
#include "foundation/number_text.h"

namespace {

constexpr int kAnchorModeWithHeights = 120;
constexpr int kAnchorModeComputed = 121;
constexpr int kAnchorModeOff = 122;
constexpr int kAnchorModeOn = 123;
constexpr int kAnchorFrontWall = 138;
constexpr int kAnchorLeftWall = 139;
constexpr int kAnchorRightWall = 137;
constexpr int kAnchorHeightMessage = 104;
constexpr int kAnchorTooClose = 200;
constexpr int kAnchorRoomTooSmall = 201;
constexpr int kAnchorPreferredGiven = 210;
constexpr int kAnchorPreferredNone = 211;
// Results of ComputeTrap, not message numbers: 122 and 123 also occur above as mode texts, but the
// two sets are never compared.
constexpr int kAnchorResultTooClose = 122;
constexpr int kAnchorResultTooSmall = 123;
constexpr int kAnchorPlacementTrap = 1;
constexpr int kAnchorLimitOptions = 0x38;
constexpr double kAnchorWallMargin = 0.3;
constexpr double kAnchorLowestHeight = 0.5, kAnchorHighestHeight = 3.0;
constexpr double kAnchorLowestInches = 18, kAnchorHighestInches = 120;
const wchar_t kAnchorPlacementOperation[] = L"RoomStand::GetPosition";
const wchar_t kAnchorHeightOperation[] = L"GetAnchorHeight";

// The format must take exactly one int: L"RoomStandPos_%d" with 0 gives RoomStandPos_0, so the
// settings keys count from 0 like the list indexes.
CString AnchorKey(const wchar_t* format, int n) {
  CString key;
  key.Format(format, n);
  return key;
}

}  // namespace

// The controls start from the stored values, so a computation made before the dialog calls
// SetControls uses the layout's own height and handicap.
AnchorPointsCore::AnchorPointsCore(CAppData& app, CWorldDefinition& layout, LayoutEngine& engine,
                                   AnchorPointsReports& reports, bool imperial, Loader loader)
    : m_app(app),
      m_layout(&layout),
      m_engine(engine),
      m_reports(reports),
      m_imperial(imperial),
      m_loader(std::move(loader)),
      m_halfWidth(app.GetUsableWallHalfWidth(false)) {
  m_anchorCount = layout.CountActiveAnchorPoints();
  m_mode = layout.GetAnchorMode();
  m_shooterHeight = layout.GetAnchorShooterHeight();
  m_handicap = layout.GetAnchorHandicap();
  m_controlHeight = m_shooterHeight;
  // Needs m_handicap set first. A distance outside 16 to 27 yards selects index 0, so the control
  // falls back to 16 yards.
  m_controlYards = kFirstYards + HandicapSelection();
  const double preferred = layout.ReadSettingDouble(nullptr, L"PreferredDistanceFromWall", 0);
  // A stored distance of 0 or less counts as none given; the shooter's distance then serves as the
  // value shown, while m_preferredSet stays false.
  m_preferredSet = preferred > 0;
  m_preferred = m_preferredSet ? preferred : app.ShooterToWall;
  FillStandResults();
}

AnchorPointsCore::~AnchorPointsCore() = default;

void AnchorPointsCore::Open() {
  // Stands never placed for this room are placed now.
  if (m_layout->ReadSettingInt(nullptr, L"RoomDimensions", 0) == 0 &&
      ComputeRoomStands(kAllStands, 0, kTrapFlagsOpening, 0) == 0)
    FillStandResults();
}

// Rebuilds the results from the layout, one per stand in stand order, so that index n means the
// same stand in both. Position 0.5 with a half width of 3 m becomes 1.5; the distance is already
// in metres.
void AnchorPointsCore::FillStandResults() {
  m_standResults.clear();
  for (int n = 0; n < m_layout->GetRoomStandCount(); ++n) {
    const LayoutRoomStand* stand = m_layout->GetRoomStand(n);
    m_standResults.emplace_back(static_cast<float>(stand->position * m_halfWidth), static_cast<float>(stand->distance));
  }
}

int AnchorPointsCore::WallMessageOf(int row) const {
  double position = 0, height = 0;
  int wall = 0;
  CurrentAnchor(row, position, height, wall);
  return wall == 0 ? kAnchorFrontWall : wall == 2 ? kAnchorLeftWall : kAnchorRightWall;
}

std::vector<TargetAnchorRow> AnchorPointsCore::TargetAnchorRows() const {
  std::vector<TargetAnchorRow> rows;
  // Targets are numbered from 1, while the anchors and room stands are numbered from 0.
  for (int n = 1; n <= m_layout->GetTargetCount(); ++n) {
    const LayoutTarget* target = m_layout->GetTarget(n);
    if (target == nullptr || target->anchorIds[0] == 0) continue;
    TargetAnchorRow row;
    row.target = target->name;
    // The id list ends at the first 0 or at the array's full size. An id without an anchor point
    // is left out of the names, and the row is still shown.
    for (int k = 0; k < layout::kAnchorIdsSize && target->anchorIds[k] != 0; ++k) {
      const CAnchorPoint* anchor = m_layout->FindAnchorPoint(target->anchorIds[k]);
      if (anchor == nullptr) continue;
      if (!row.anchors.IsEmpty()) row.anchors += L", ";
      row.anchors += anchor->name;
    }
    for (int s = 0; s < m_layout->GetRoomStandCount(); ++s) {
      const LayoutRoomStand* stand = m_layout->GetRoomStand(s);
      if (stand->id == target->roomStandId) row.roomStand = stand->name;
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<RoomStandRow> AnchorPointsCore::RoomStandRows() const {
  std::vector<RoomStandRow> rows;
  for (size_t n = 0; n < m_standResults.size(); ++n) {
    const LayoutRoomStand* stand = m_layout->GetRoomStand(static_cast<int>(n));
    // The results may outnumber the stands; the rows end at the first stand that is missing.
    if (stand == nullptr) break;
    rows.push_back({CString(stand->name), LengthText(m_standResults[n].first), LengthText(m_standResults[n].second)});
  }
  return rows;
}

bool AnchorPointsCore::IsAmericanTrap() const { return (m_layout->DisciplineFlags() & layout::kAtaDisciplines) != 0; }

std::vector<std::pair<int, int>> AnchorPointsCore::ModeEntries() const {
  // The second number is the mode value that Ok receives and the layout stores. Value 2 is offered
  // only when the layout has active anchors.
  if (HasAnchors()) return {{kAnchorModeWithHeights, 1}, {kAnchorModeComputed, 2}, {kAnchorModeOff, 0}};
  return {{kAnchorModeOn, 1}, {kAnchorModeOff, 0}};
}

int AnchorPointsCore::ModeSelection() const {
  const auto entries = ModeEntries();
  int fallback = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].second == m_mode) return static_cast<int>(i);
    // Remembers where value 1 stands, for a stored mode the list does not offer: mode 2 in a
    // layout without anchors selects entry 0.
    if (entries[i].second == 1) fallback = static_cast<int>(i);
  }
  return fallback;
}

int AnchorPointsCore::HandicapSelection() const {
  // Rounds to whole yards because the stored value is in metres: 18.288 m is 20 yards, which is
  // index 4.
  const long yards = std::lround(m_handicap / kMetresPerYard);
  return yards >= kFirstYards && yards <= kLastYards ? static_cast<int>(yards - kFirstYards) : 0;
}

CString AnchorPointsCore::LengthText(double metres) const {
  CString text;
  text.Format(L"%0.3f", m_imperial ? metres / kMetresPerInch : metres);
  return text;
}

CString AnchorPointsCore::ShooterHeightText() const {
  CString text;
  text.Format(L"%0.2f", m_imperial ? m_controlHeight / kMetresPerInch : m_controlHeight);
  return text;
}

// Leaves metres untouched when the text is not a number, so callers can keep the old value. In
// imperial mode "72" gives 1.8288.
bool AnchorPointsCore::ParseLength(const CString& text, double& metres) const {
  double value = 0;
  if (!TypedNumber(text.GetString(), value)) return false;
  metres = m_imperial ? value * kMetresPerInch : value;
  return true;
}

// The imperial limits are not the metric ones converted: 18 to 120 inches is 0.4572 to 3.048 m,
// against 0.5 to 3.0 m. The small tolerance lets a typed limit pass after its conversion to metres
// and back.
bool AnchorPointsCore::HeightInRange(double metres) const {
  if (m_imperial) {
    const double inches = metres / kMetresPerInch;
    return inches >= kAnchorLowestInches - 1e-9 && inches <= kAnchorHighestInches + 1e-9;
  }
  return metres >= kAnchorLowestHeight - 1e-9 && metres <= kAnchorHighestHeight + 1e-9;
}

// ---- pending edits ------------------------------------------------------------------------

AnchorEdit& AnchorPointsCore::AnchorEditFor(int index) {
  // Keeps at most one edit per anchor, so later changes merge into it through the flags. The
  // returned reference holds only until another edit is added, since the vector may then move its
  // elements.
  for (AnchorEdit& e : m_anchorEdits)
    if (e.index == index) return e;
  m_anchorEdits.push_back(AnchorEdit{});
  m_anchorEdits.back().index = index;
  return m_anchorEdits.back();
}

const AnchorEdit* AnchorPointsCore::FindAnchorEdit(int index) const {
  for (const AnchorEdit& e : m_anchorEdits)
    if (e.index == index) return &e;
  return nullptr;
}

RoomStandEdit& AnchorPointsCore::StandEditFor(int index) {
  for (RoomStandEdit& e : m_standEdits)
    if (e.index == index) return e;
  m_standEdits.push_back(RoomStandEdit{});
  m_standEdits.back().index = index;
  return m_standEdits.back();
}

void AnchorPointsCore::SetAnchorPosition(int index, double metres) {
  AnchorEdit& e = AnchorEditFor(index);
  e.flags |= 1;
  e.position = metres;
}

void AnchorPointsCore::SetAnchorHeight(int index, double metres) {
  AnchorEdit& e = AnchorEditFor(index);
  e.flags |= 2;
  e.height = metres;
}

void AnchorPointsCore::SetAnchorWall(int index, double wall) {
  AnchorEdit& e = AnchorEditFor(index);
  e.flags |= 4;
  // The wall arrives as a double and is rounded down to a whole wall number: 2.0 and 2.7 both give
  // 2.
  e.wall = static_cast<int>(std::floor(wall));
}

void AnchorPointsCore::SetStandPosition(int index, double metres) {
  RoomStandEdit& e = StandEditFor(index);
  e.flags |= 1;
  e.position = metres;
}

void AnchorPointsCore::SetStandDistance(int index, double metres) {
  RoomStandEdit& e = StandEditFor(index);
  e.flags |= 2;
  e.distance = metres;
}

// Merges field by field: an edit with only flag 2 replaces the height and leaves the layout's
// position and wall. The index must name an existing anchor, as the pointer is used unchecked.
void AnchorPointsCore::CurrentAnchor(int index, double& position, double& height, int& wall) const {
  const CAnchorPoint* anchor = m_layout->GetAnchorPoint(index);
  position = anchor->position * m_halfWidth;
  height = anchor->height;
  wall = anchor->wall;
  if (const AnchorEdit* e = FindAnchorEdit(index)) {
    if (e->flags & 1) position = e->position;
    if (e->flags & 2) height = e->height;
    if (e->flags & 4) wall = e->wall;
  }
}

bool AnchorPointsCore::ComputeHeight(int index, double distance, double& height) {
  const CAnchorPoint* stored = m_layout->GetAnchorPoint(index);
  // Works on a copy so that pending wall and position edits reach the engine without changing the
  // layout. The pending height is dropped, because the distance argument decides the result.
  CAnchorPoint anchor = *stored;
  double position = 0, unused = 0;
  CurrentAnchor(index, position, unused, anchor.wall);
  // Back from metres to the layout's fraction; a half width of 0 gives 0 instead of a division by
  // zero.
  anchor.position = m_halfWidth != 0 ? position / m_halfWidth : 0;
  int error = 0;
  const float computed =
      m_layout->ComputeAnchorHeight(m_engine, anchor, m_controlHeight, m_controlYards, distance, &error);
  if (error != 0) {
    // The anchor keeps the height it had: a failed request gives no height.
    if (error > 0)
      m_engine.ReportEngineError(error, kAnchorHeightOperation);
    else
      m_layout->ReportError(nullptr, -error, 0, anchor.name);
    return false;
  }
  height = computed;
  return true;
}

// ---- the list -----------------------------------------------------------------------------

std::vector<AnchorRow> AnchorPointsCore::Rows() {
  std::vector<AnchorRow> rows;
  for (int n = 0; n < m_layout->GetAnchorPointCount(); ++n) {
    CAnchorPoint* anchor = m_layout->GetAnchorPoint(n);
    double position = 0, height = 0;
    int wall = 0;
    CurrentAnchor(n, position, height, wall);
    // Settles an unknown height once: a pending height edit wins, otherwise one is computed from
    // the negative value. The result goes into the layout too, so the next call skips this branch.
    // If the computation fails the height stays negative and its cell stays empty.
    if (anchor->height < 0) {
      const AnchorEdit* e = FindAnchorEdit(n);
      double computed = 0;
      if (e != nullptr && (e->flags & 2) != 0) {
        anchor->height = e->height;
      } else if (ComputeHeight(n, anchor->height, computed)) {
        SetAnchorHeight(n, computed);
        anchor->height = computed;
      }
      height = anchor->height;
    }
    AnchorRow row;
    row.name = anchor->name;
    row.wallMessage = WallMessageOf(n);
    row.position = LengthText(position);
    if (anchor->extended && height >= 0) row.height = LengthText(height);
    rows.push_back(row);
  }
  return rows;
}

int AnchorPointsCore::PreferredMessage() const { return m_preferredSet ? kAnchorPreferredGiven : kAnchorPreferredNone; }

CString AnchorPointsCore::PreferredDistanceText() const { return LengthText(m_preferred); }

CString AnchorPointsCore::ShooterDistanceText() const {
  // A single anchor of -2.5 shows 2.500. This holds only while the layout's value is still
  // negative; once Rows has stored a computed height, the shooter's distance is shown.
  if (!m_preferredSet && m_layout->GetAnchorPointCount() == 1 && m_layout->GetAnchorPoint(0)->height < 0)
    return LengthText(-m_layout->GetAnchorPoint(0)->height);
  return LengthText(m_app.ShooterToWall);
}

// ---- the room stands ----------------------------------------------------------------------

int AnchorPointsCore::ComputeRoomStands(int mask, int edited, int placementFlags, int options) {
  const double height = (options & kStoredHeight) != 0 ? m_layout->GetAnchorShooterHeight() : m_controlHeight;
  const int yards =
      (options & kStoredHandicap) != 0 ? WholeHandicapYards(m_layout->GetAnchorHandicap()) : m_controlYards;
  // Taken before any request, so that a failure can put back both the shown results and the
  // layout's stands.
  const std::vector<std::pair<float, float>> kept = m_standResults;
  std::vector<std::pair<double, double>> keptStands;
  keptStands.reserve(static_cast<size_t>(std::max(0, m_layout->GetRoomStandCount())));
  for (int n = 0; n < m_layout->GetRoomStandCount(); ++n)
    keptStands.emplace_back(m_layout->GetRoomStand(n)->position, m_layout->GetRoomStand(n)->distance);

  int result = 0;
  CString failedName;
  std::vector<AnchorPointValues> anchors;
  for (int n = 0; n < m_layout->GetAnchorPointCount() && result == 0; ++n) {
    const CAnchorPoint& anchor = *m_layout->GetAnchorPoint(n);
    double position = 0, anchorHeight = 0;
    int wall = 0;
    CurrentAnchor(n, position, anchorHeight, wall);
    if (anchorHeight < 0) {
      // An unknown height holds the distance its height is computed from.
      const double fromDistance = anchorHeight;
      double computed = 0;
      // Nothing has been placed yet, so there is nothing to restore, and ComputeHeight has already
      // reported the error. Heights computed for earlier anchors stay as edits.
      if (!ComputeHeight(n, fromDistance, computed)) return -1;
      // Recorded as an edit so that later runs find a known height and do not compute it again.
      SetAnchorHeight(n, computed);
      anchorHeight = computed;
    }
    AnchorPointValues values;
    values.number = static_cast<std::uint16_t>(anchor.id);
    anchor.GetPosition(m_app.LaserStartingPosition, values.position);
    values.alongWall = m_halfWidth != 0 ? position / m_halfWidth : 0;
    values.height = anchorHeight;
    values.wall = static_cast<std::uint16_t>(wall);
    anchors.push_back(values);
  }

  // The sideways limit passed to the engine as -gap and gap. With a half width of 3 m and a
  // maximum width of 8 m it is min(4, 2.7) = 2.7.
  const double gap = std::min(m_app.MaxWallWidth * 0.5, m_halfWidth - kAnchorWallMargin);
  LayoutPlacementContext context(*m_layout, m_engine);
  std::vector<std::pair<int, std::pair<float, float>>> placed;
  for (int n = 0; n < m_layout->GetRoomStandCount(); ++n) {
    // The mask has bits for stands 0 to 31 only. Testing n first avoids a shift beyond the int's
    // width; later stands are reached with kAllStands alone.
    if (mask != kAllStands && (n >= 32 || (mask & (1 << n)) == 0)) continue;
    const LayoutRoomStand& stand = *m_layout->GetRoomStand(n);
    // Room for at least one anchor, even when the layout has none.
    CAnchorRequestBlock block(std::max(1, m_layout->GetAnchorPointCount()), m_halfWidth);
    block.AddTargets(stand.anchorIds, anchors);
    block.SetOptions(kAnchorLimitOptions, -gap, gap, m_app.MinDistanceFromWall, 0);
    double position = stand.position, distance = stand.distance;
    unsigned editFlags = 0;
    // Values from an earlier placement are stand edits too, so they replace the layout's values as
    // the starting point here.
    for (const RoomStandEdit& e : m_standEdits) {
      if (e.index != n) continue;
      editFlags = e.flags;
      if (e.flags & 1) position = m_halfWidth != 0 ? e.position / m_halfWidth : 0;
      if (e.flags & 2) distance = e.distance;
    }
    float out[2] = {};
    // Stays -1 unless the caller names an edited field and this stand has an edit for it. A first
    // attempt then tries to honour the edit; if it returns 0 the general request below is skipped
    // and its output is used.
    int first = -1;
    if (edited == 1 && (editFlags & 1) != 0) {
      block.SetLimits(position, distance, position, 0);
      first =
          block.ComputeTrap(context, kAnchorPlacementTrap, -stand.standNumber, height, yards, out, placementFlags | 3);
    } else if (edited == 2 && (editFlags & 2) != 0) {
      block.SetLimits(position, distance, m_halfWidth + position, distance);
      first =
          block.ComputeTrap(context, kAnchorPlacementTrap, -stand.standNumber, height, yards, out, placementFlags | 3);
    }
    // With bit 0 set, as in both kTrapFlags values, the last limit lies 1 m beyond the distance:
    // 2.0 gives 2.0 and 3.0. Otherwise both distance limits are the layout's own value, ignoring a
    // distance edit.
    if ((placementFlags & 1) != 0)
      block.SetLimits(position, distance, position, distance + 1.0);
    else
      block.SetLimits(position, stand.distance, position, stand.distance);
    if (first != 0)
      result = block.ComputeTrap(context, kAnchorPlacementTrap, -stand.standNumber, height, yards, out, placementFlags);
    if (result != 0) {
      failedName = stand.name;
      break;
    }
    m_standResults[static_cast<size_t>(n)] = {out[0], out[1]};
    placed.push_back({n, {out[0], out[1]}});
  }
  // Runs before the placements are stored below, so the placed positions and distances are what
  // the stands hold in the end.
  if (result == 0 && IsAmericanTrap()) m_layout->BuildTrapStands(yards);

  if (result != 0) {
    m_standResults = kept;
    for (size_t n = 0; n < keptStands.size(); ++n) {
      m_layout->GetRoomStand(static_cast<int>(n))->position = keptStands[n].first;
      m_layout->GetRoomStand(static_cast<int>(n))->distance = keptStands[n].second;
    }
    if ((options & kQuiet) == 0) {
      // Two results have messages of their own; other positive codes go to the engine's report and
      // negative ones to the layout's, with the name of the stand that failed.
      if (result == kAnchorResultTooClose)
        m_reports.ShowMessage(kAnchorTooClose);
      else if (result == kAnchorResultTooSmall)
        m_reports.ShowMessage(kAnchorRoomTooSmall);
      else if (result > 0)
        m_engine.ReportEngineError(result, kAnchorPlacementOperation);
      else
        m_layout->ReportError(nullptr, -result, 0, failedName);
    }
    return result;
  }
  for (const auto& p : placed) {
    LayoutRoomStand* stand = m_layout->GetRoomStand(p.first);
    // The engine's position is in metres: 1.5 with a half width of 3 is stored as 0.5, while the
    // edit below keeps 1.5.
    stand->position = m_halfWidth != 0 ? p.second.first / m_halfWidth : 0;
    stand->distance = p.second.second;
    SetStandPosition(p.first, p.second.first);
    SetStandDistance(p.first, p.second.second);
  }
  return 0;
}

// ---- the list's cell edits ----------------------------------------------------------------

bool AnchorPointsCore::EditWall(int row, int wall, CString& positionText) {
  double oldPosition = 0, height = 0;
  int oldWall = 0;
  CurrentAnchor(row, oldPosition, height, oldWall);
  SetAnchorWall(row, wall);
  double position = oldPosition;
  if (oldWall != 0 && wall == 0)
    position = oldWall == 2 ? -m_halfWidth : m_halfWidth;
  else if (oldWall == 0 && wall != 0)
    position = 0;
  if (position != oldPosition) SetAnchorPosition(row, position);
  if (ComputeRoomStands(kAllStands, 0, kTrapFlagsAll, 0) != 0) {
    // The old values return as edits; the flags stay set, but CurrentAnchor gives what it gave
    // before.
    SetAnchorWall(row, oldWall);
    SetAnchorPosition(row, oldPosition);
    positionText = LengthText(oldPosition);
    return false;
  }
  positionText = LengthText(position);
  return true;
}

bool AnchorPointsCore::EditPosition(int row, const CString& text, CString& shown) {
  double oldPosition = 0, height = 0, value = 0;
  int oldWall = 0;
  // Read before the edit, so the old values include earlier pending edits and not just what the
  // layout stores.
  CurrentAnchor(row, oldPosition, height, oldWall);
  if (!ParseLength(text, value)) {
    shown = LengthText(oldPosition);
    return false;
  }
  SetAnchorPosition(row, value);
  if (ComputeRoomStands(kAllStands, 0, kTrapFlagsAll, 0) != 0) {
    SetAnchorPosition(row, oldPosition);
    SetAnchorWall(row, oldWall);
    m_layout->GetAnchorPoint(row)->wall = oldWall;
    shown = LengthText(oldPosition);
    return false;
  }
  shown = LengthText(value);
  return true;
}

bool AnchorPointsCore::EditHeight(int row, const CString& text, CString& shown) {
  double position = 0, oldHeight = 0, value = 0;
  int oldWall = 0;
  CurrentAnchor(row, position, oldHeight, oldWall);
  if (!ParseLength(text, value)) {
    shown = oldHeight >= 0 ? LengthText(oldHeight) : CString();
    return false;
  }
  // A side wall's anchor has no height to compute.
  if (value < 0 && oldWall != 0) value = 0;
  // A negative height is accepted on the front wall: -2.5 is stored as it is, and
  // ComputeRoomStands replaces it with the height computed from it. If that fails, the old height
  // returns.
  SetAnchorHeight(row, value);
  if (ComputeRoomStands(kAllStands, 0, kTrapFlagsAll, 0) != 0) {
    SetAnchorHeight(row, oldHeight);
    SetAnchorWall(row, oldWall);
    m_layout->GetAnchorPoint(row)->wall = oldWall;
    shown = oldHeight >= 0 ? LengthText(oldHeight) : CString();
    return false;
  }
  shown = LengthText(value);
  return true;
}

bool AnchorPointsCore::ShooterHeightChanged(const CString& text) {
  double metres = 0;
  if (!ParseLength(text, metres)) return false;
  m_controlHeight = metres;
  // The first attempt is quiet because a failure has a remedy: the layout is loaded afresh with
  // the preferred distance kept. The result is true for any number, even when the reload fails.
  if (ComputeRoomStands(kAllStands, 0, kTrapFlagsAll, kQuiet) != 0) Reload(true);
  return true;
}

void AnchorPointsCore::HandicapChanged(int yards) {
  m_controlYards = yards;
  // Unlike a height change, a failure here reloads without the preferred distance.
  if (ComputeRoomStands(kAllStands, 0, kTrapFlagsAll, kQuiet) != 0) Reload(false);
}

bool AnchorPointsCore::Reload(bool keepPreferred) {
  // These tests come before anything is discarded, so a refused reload leaves the layout and all
  // edits as they were.
  if (HasAnchors() && !HeightInRange(m_controlHeight)) {
    m_reports.ShowMessage(kAnchorHeightMessage);
    return false;
  }
  if (!m_loader) return false;
  std::unique_ptr<CWorldDefinition> fresh = m_loader(m_layout->GetPath());
  if (fresh == nullptr) return false;
  // The new layout is complete before the old one is released, because the path was read from the
  // old one. From here Reloaded() is true, which ApplyChanges depends on.
  m_own = std::move(fresh);
  m_layout = m_own.get();
  m_anchorCount = m_layout->CountActiveAnchorPoints();
  // The edits belong to the layout just replaced. The mode, shooter height and handicap members
  // are not read again and keep their values.
  m_anchorEdits.clear();
  m_standEdits.clear();
  FillStandResults();
  if (!keepPreferred) {
    m_preferredSet = false;
  } else if (m_preferredSet) {
    for (int n = 0; n < m_layout->GetAnchorPointCount(); ++n) {
      double height = 0;
      // An anchor without a computable height keeps the loaded one, and the loop goes on; the
      // error has been reported.
      if (ComputeHeight(n, m_preferred, height)) SetAnchorHeight(n, height);
    }
  }
  // The outcome does not change the return value: true means the file was loaded, and a placement
  // failure is reported by the call itself.
  ComputeRoomStands(kAllStands, 0, kTrapFlagsAll, 0);
  return true;
}

// Does not remember the distance; KeepPreferredDistance does that. Existing heights are replaced
// as well as unknown ones, and the result is that of the placement, 0 for success.
int AnchorPointsCore::ApplyPreferredDistance(double metres) {
  for (int n = 0; n < m_layout->GetAnchorPointCount(); ++n) {
    double height = 0;
    if (ComputeHeight(n, metres, height)) SetAnchorHeight(n, height);
  }
  return ComputeRoomStands(kAllStands, 0, kTrapFlagsAll, 0);
}

// ---- OK and the changes -------------------------------------------------------------------

int AnchorPointsCore::Ok(int mode, const CString& heightText, int yards) {
  double metres = 0;
  if (!ParseLength(heightText, metres)) {
    m_reports.ShowMessage(kAnchorHeightMessage);
    return 0;
  }
  // Stored before the range test, so these members hold the typed values even when the dialog
  // stays open. 20 yards becomes 18.288 m, which HandicapSelection rounds back to 20.
  m_mode = mode;
  m_shooterHeight = metres;
  m_handicap = yards * kMetresPerYard;
  m_controlHeight = metres;
  m_controlYards = yards;
  // The range matters only when anchors are in use: mode 0 or a layout without active anchors
  // accepts any number.
  if (mode != 0 && HasAnchors() && !HeightInRange(metres)) {
    m_reports.ShowMessage(kAnchorHeightMessage);
    return 0;
  }
  if (m_preferredSet && HasAnchors())
    m_layout->WriteSettingDouble(nullptr, L"PreferredDistanceFromWall", m_preferred);
  else
    m_layout->WriteSetting(nullptr, L"PreferredDistanceFromWall");
  // With the anchors off no placement is needed, so the dialog can close even where the stands
  // would not fit.
  if (mode == 0) return 1;
  return ComputeRoomStands(kAllStands, 0, kTrapFlagsAll, 0) == 0 ? 1 : 0;
}

// Writes into the layout passed in, which need not be the one being edited: after a reload the
// core works on its own copy.
int AnchorPointsCore::ApplyChanges(CWorldDefinition& layout) {
  if (Reloaded()) {
    layout.SaveRoomSettings();
    for (int n = 0; n < layout.GetAnchorPointCount(); ++n) {
      CAnchorPoint& anchor = *layout.GetAnchorPoint(n);
      // Only unknown heights are computed, from the distance they carry. On an error the negative
      // value stays, so the height is still marked unknown.
      if (anchor.height >= 0) continue;
      int error = 0;
      const float height =
          layout.ComputeAnchorHeight(m_engine, anchor, m_shooterHeight, m_controlYards, anchor.height, &error);
      if (error == 0) anchor.height = height;
    }
  }
  layout.SaveAnchorSettings(m_mode, m_shooterHeight, m_handicap);
  for (const AnchorEdit& e : m_anchorEdits) {
    // Only edited fields are written, under the anchor's index. The position goes back to a
    // fraction: 1.5 m with a half width of 3 is written as 0.5.
    if (e.flags & 1)
      layout.WriteSettingDouble(nullptr, AnchorKey(L"AnchorPointPos_%d", e.index),
                                m_halfWidth != 0 ? e.position / m_halfWidth : 0);
    if (e.flags & 2) layout.WriteSettingDouble(nullptr, AnchorKey(L"AnchorPointHeight_%d", e.index), e.height);
    if (e.flags & 4) layout.WriteSettingInt(nullptr, AnchorKey(L"AnchorPointWall_%d", e.index), e.wall);
  }
  // Bounded by both counts, because the results come from the edited layout and may not match the
  // number of stands in this one.
  for (int n = 0; n < layout.GetRoomStandCount() && n < static_cast<int>(m_standResults.size()); ++n) {
    const auto& r = m_standResults[static_cast<size_t>(n)];
    layout.WriteSettingDouble(nullptr, AnchorKey(L"RoomStandPos_%d", n), m_halfWidth != 0 ? r.first / m_halfWidth : 0);
    layout.WriteSettingDouble(nullptr, AnchorKey(L"RoomStandDistance_%d", n), r.second);
    layout.SetRoomStandValues(n, r.first, r.second, r.second);
  }
  // Open takes a RoomDimensions of 0 to mean that the stands were never placed, so a nonzero count
  // must be written or they would be placed again at the next opening.
  if (m_app.DimensionChanges == 0) m_app.DimensionChanges = 1;
  layout.WriteSettingInt(nullptr, L"RoomDimensions", m_app.DimensionChanges);
  // Must follow the writes above, so that the layout takes up the new settings. With the anchors
  // off this result is final; otherwise the stands are placed once more and that result is
  // returned.
  const int read = layout.LoadRoomSettings(0);
  if (layout.GetAnchorMode() == 0) return read;
  layout.GetRoomStandPosition(m_engine, m_preferredSet ? m_preferred : 0);
  return layout.GetPlacementResult();
}
