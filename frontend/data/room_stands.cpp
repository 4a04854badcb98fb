// Room stands placed from anchor points: the engine finds where in the user's room a stand has
// to be so that the layout's anchor points, measured on the room's walls, line up as designed.
#include <cmath>
#include <vector>

#include "data/layout_placement.h"
#include "data/layout_text.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/units.h"

namespace {

constexpr int kPlacementTrap = 1;
constexpr int kPlacementFlags = 0x803;
constexpr int kLimitOptions = 0x38;
// Room stands keep this far inside the span of their anchor points.
constexpr double kAnchorMargin = 0.3;
const wchar_t kPlacementOperation[] = L"RoomStand::GetPosition";

}  // namespace

// A handicap held in metres can divide back to slightly under a whole yard, such as 15.9999999999,
// which truncation alone would turn into 15. The 1e-9 lifts it to 16 and leaves true fractions
// such as 16.5 at 16.
int WholeHandicapYards(double metres) { return TruncateToInt(metres / kMetresPerYard + 1e-9); }

// Under the five-stand flag the count is raised to at least 5: a layout with 3 stands reports 5,
// one with 7 still reports 7.
int LayoutPlacementContext::GetStationCount() {
  const int stands = m_layout.GetStandCount();
  return (m_layout.DisciplineFlags() & layout::kFiveTrapStands) != 0 && stands < 5 ? 5 : stands;
}

// Targets count from 1. Station 0 is the answer for a number below 1 or one without a target.
int LayoutPlacementContext::GetTargetStation(int target) {
  const LayoutTarget* t = target >= 1 ? m_layout.GetTarget(target) : nullptr;
  return t != nullptr ? t->stand : 0;
}

// On false the three outputs are left as the caller had them.
bool LayoutPlacementContext::GetTrapStandPosition(int yards, int station, float& x, float& y, float& heading) {
  LayoutStand stand;
  if (!m_layout.GetTrapStandPosition(yards, station, &stand)) return false;
  x = static_cast<float>(stand.x);
  y = static_cast<float>(stand.y);
  heading = static_cast<float>(stand.direction);
  return true;
}

int LayoutPlacementContext::SetTrapView(int trap, const AnchorTrapView& view) {
  return m_engine.SetTrapView(static_cast<std::uint32_t>(trap), view);
}

int LayoutPlacementContext::Anchor(int trap, int count, AnchorRequestEntry* entries, AnchorRequestHeader* header) {
  return m_engine.Anchor(static_cast<std::uint32_t>(trap), static_cast<std::int16_t>(count), entries, header);
}

// A missing stand gives kBadStation and height 0, and an engine failure still returns whatever the
// record holds, so callers have to look at error before using the height. error may be null.
float CWorldDefinition::ComputeAnchorHeight(LayoutEngine& engine, const CAnchorPoint& anchor, double shooterHeight,
                                            int yards, double distance, int* error) const {
  LayoutStand stand;
  if (!GetTrapStandPosition(yards, anchor.stand, &stand)) {
    if (error != nullptr) *error = CAnchorRequestBlock::kBadStation;
    return 0;
  }
  AnchorHeightRecord request{};
  request.size = sizeof request;
  request.stand[0] = static_cast<float>(stand.x);
  request.stand[1] = static_cast<float>(stand.y);
  request.stand[2] = static_cast<float>(stand.z + shooterHeight);
  anchor.GetPosition(m_settings->LaserStartingPosition, request.anchor);
  request.shooterHeight = static_cast<float>(shooterHeight);
  // GetRoomStandPosition passes the distance as a negative anchor height; the engine gets its size
  // without the sign.
  request.distance = static_cast<float>(std::fabs(distance));
  // The anchor's position is scaled by the usable half width: position -0.5 with a half width of 2
  // gives -1.
  request.lateral = static_cast<float>(m_settings->GetUsableWallHalfWidth(false) * anchor.position);
  request.wall = static_cast<std::uint16_t>(anchor.wall);
  const int result = engine.GetAnchorHeight(request);
  if (error != nullptr) *error = result;
  return request.height;
}

// Positive results come from the engine and are reported through it; others are negated into a
// message number, shown with the name of the anchor or stand. Anchor mode goes off in memory and
// in the settings, so CountRoomStands gives 0 from then on.
void CWorldDefinition::StopPlacement(LayoutEngine& engine, int result, const wchar_t* name) {
  if (result > 0) {
    engine.ReportEngineError(result, kPlacementOperation);
  } else {
    ReportError(nullptr, -result, 0, name);
  }
  m_placementResult = result;
  m_anchorMode = 0;
  WriteSettingText(nullptr, L"AnchorMode", L"0");
}

// Returns true only if the layout has room stands and either the room was measured again or the
// laser start moved. The positive distance passed on makes GetRoomStandPosition compute every
// anchor height anew.
bool CWorldDefinition::ApplyRoomConfiguration(LayoutEngine* engine, bool laserStartChanged) {
  if (m_roomStandCount == 0) return false;
  const int measure = m_settings->DimensionChanges;
  const bool measuredAgain = ReadSettingInt(nullptr, L"RoomDimensions", 1) != measure;
  if (!measuredAgain && !laserStartChanged) return false;
  constexpr double kDefaultDistance = 5.0;
  const double distance = CountActiveAnchorPoints() > 0
                              ? ReadSettingDouble(nullptr, L"PreferredDistanceFromWall", kDefaultDistance)
                              : kDefaultDistance;
  SaveRoomSettings();
  if (engine != nullptr) {
    GetRoomStandPosition(*engine, distance);
  } else {
    // Without an engine nothing can be solved now. Empty blocks and a cleared result let
    // CountRoomStands solve later, provided anchor mode is on.
    m_launchBlocks.clear();
    m_placementResult = 0;
  }
  if (measuredAgain) WriteSettingInt(nullptr, L"RoomDimensions", measure);
  SaveLaserStart(m_settings->LaserStartingPosition);
  LoadRoomSettings(3);
  return true;
}

// Works in two passes: first the anchor heights, then one launch block for each stand. A positive
// height is really a distance from which all anchor heights are recomputed; with 0 only anchors
// whose height is still negative are computed.
void CWorldDefinition::GetRoomStandPosition(LayoutEngine& engine, double height) {
  m_launchBlocks.clear();
  m_placementResult = 0;
  const int yards = WholeHandicapYards(m_anchorHandicap);

  for (int n = 0; n < m_anchorPointCount; ++n) {
    CAnchorPoint& anchor = *m_anchorPoints[static_cast<size_t>(n)];
    // With height 0, an anchor at 1.5 is kept, while one at -4 is computed from distance 4.
    if (height <= 0 && anchor.height >= 0) continue;
    const double before = anchor.height;
    if (height > 0) anchor.height = -height;
    int error = 0;
    const float computed = ComputeAnchorHeight(engine, anchor, m_anchorShooterHeight, yards, anchor.height, &error);
    if (error != 0) {
      // A height the engine could not give is not a height of 0: the anchor keeps its value and
      // the placement stops as for any stand that cannot be placed.
      anchor.height = before;
      StopPlacement(engine, error, anchor.name);
      return;
    }
    anchor.height = computed;
    CString key;
    // The key carries the anchor's index in the list, not its id, so the stored heights depend on
    // the order of the anchor points.
    key.Format(L"AnchorPointHeight_%d", n);
    WriteSettingDouble(nullptr, key, computed);
  }

  // The heights are already saved here, so they are refreshed even when no stand is to be placed.
  if (m_anchorMode == 0 || m_roomStandCount == 0 || m_anchorPointCount == 0) return;
  std::vector<AnchorPointValues> anchors;
  for (int n = 0; n < m_anchorPointCount; ++n) {
    const CAnchorPoint& anchor = *m_anchorPoints[static_cast<size_t>(n)];
    AnchorPointValues values;
    values.number = static_cast<std::uint16_t>(anchor.id);
    anchor.GetPosition(m_settings->LaserStartingPosition, values.position);
    values.alongWall = anchor.position;
    values.height = anchor.height;
    values.wall = static_cast<std::uint16_t>(anchor.wall);
    anchors.push_back(values);
  }
  const double halfWidth = m_settings->GetUsableWallHalfWidth(false);
  LayoutPlacementContext context(*this, engine);
  for (int i = 0; i < m_roomStandCount; ++i) {
    LayoutRoomStand& stand = m_roomStands[i];
    auto block = std::make_unique<CAnchorRequestBlock>(m_anchorPointCount, halfWidth);
    block->AddTargets(stand.anchorIds, anchors);
    block->name = stand.name;
    // The block's spread: how far along the wall its anchor points reach.
    double spread = 0;
    for (int k = 0; k < block->GetCount(); ++k) spread = std::fmax(spread, std::fabs(block->GetEntry(k)->alongWall));
    // A spread of 2 gives a limit of 1.7 to either side; with a MaxWallWidth of 3 it is cut to
    // 1.5.
    double limit = spread - kAnchorMargin;
    if (limit > m_settings->MaxWallWidth * 0.5) limit = m_settings->MaxWallWidth * 0.5;
    block->SetOptions(kLimitOptions, -limit, limit, m_settings->MinDistanceFromWall, 0);
    float results[2] = {};
    // Both ends share the stand's position, while the distance may run 1 beyond the stand's own.
    int result = block->SetLimits(stand.position, stand.distance, stand.position, stand.distance + 1.0);
    if (result == 0) {
      result = block->ComputeTrap(context, kPlacementTrap, -stand.standNumber, m_anchorShooterHeight, yards, results,
                                  kPlacementFlags);
    }
    // Covers refused limits and a failed computation alike. Blocks of earlier stands stay in the
    // list, but the non-zero placement result keeps CountRoomStands from counting them.
    if (result != 0) {
      StopPlacement(engine, result, stand.name);
      return;
    }
    // Replaces the distance that SetLimits was given, so it has to wait for success; a stand that
    // fails keeps its old one.
    stand.distance = results[1];
    // The engine computed the heights it was not given: the block's entries follow the stand's
    // anchor ids, one for each id that names an anchor point.
    int entry = 0;
    // entry advances only for ids that are found: in "AxB" with x unknown, A reads entry 0 and B
    // entry 1. Heights that are already known are not overwritten.
    for (const wchar_t* id = stand.anchorIds; *id != 0 && entry < block->GetCount(); ++id) {
      CAnchorPoint* anchor = FindAnchorPoint(*id);
      if (anchor == nullptr) continue;
      if (anchor->height < 0) anchor->height = block->GetEntry(entry)->height;
      ++entry;
    }
    // The block is given away here, so its heights must have been copied before.
    AddLaunchBlock(std::move(block), stand.id, results);
  }
}

// Solves on first use and keeps the blocks for later calls. The conditions are tested again after
// solving because StopPlacement may have changed them; a failed placement is not retried until its
// result is cleared.
int CWorldDefinition::CountRoomStands(LayoutEngine& engine) {
  if (m_anchorMode == 0 || m_placementResult != 0) return 0;
  if (m_launchBlocks.empty()) GetRoomStandPosition(engine, 0);
  if (m_anchorMode == 0 || m_placementResult != 0) return 0;
  return static_cast<int>(m_launchBlocks.size());
}
