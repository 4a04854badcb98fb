/*
 * Builds guns with workable defaults and turns a barrel's stored settings into the records the
 * ballistics engine reads. Barrels hold a choke key and table indexes, not values, so FillLoad
 * looks these up in the settings each time a record is made. FillShotParameters uses it for a shot
 * record, RecalcPoi for a point-of-impact request that goes through GunEngine. GunList owns the
 * guns and finds them by address.
 */
#include "data/gun_details.h"

#include <cstring>

#include "foundation/app_data.h"
#include "foundation/equipment.h"

// ZeroDistance is in metres in both cases: 22.86 is 25 yards. The empty initialisers clear both
// ballistics records, so a field not set in the body is 0.
CGunDetails::CGunDetails(const CAppData& settings, int gunType)
    : GunType(gunType),
      rifle(),
      bullet(),
      ZeroDistance(settings.ImperialMeasures != 0 ? 22.86 : 25.0),
      NumShots(gunType == gun::kShotgun ? 2
               : gunType == gun::kRifle ? 1
                                        : 6),
      m_settings(&settings) {
  const int firstChoke = settings.chokes.empty() ? 0 : settings.chokes.front()->key;
  for (GunBarrel& barrel : barrels) barrel.choke = firstChoke;
  rifle.size = sizeof(RifleData);
  rifle.version = 6;
  rifle.barrelLength = 0.9f;
  rifle.twist = 0.25f;
  rifle.rightHand = 1;
  rifle.extraTravel = 0;
  rifle.boreArea = 0.00003459f;
  rifle.massAllowance = 5.0f;
  bullet.size = sizeof(BulletData);
  bullet.version = 1;
  bullet.mass = 0.00058319f;
  bullet.diameter = 0.0067056f;
  bullet.length = 0.0329946f;
  bullet.noseLength = 0.0176804f;
  bullet.ogiveRadius = 0;
  bullet.rtr = 1.0f;
  bullet.boattailLength = 0.0055118f;
  bullet.baseDiameter = 0.0053594f;
  bullet.meplatDiameter = 0.0019558f;
  bullet.jacketExtent = 0.0329946f;
  bullet.jacketThickness = 0.0002f;
  bullet.jacketDensity = 8940;
  bullet.boundaryLayer = 0;
  bullet.bc = 0.1f;
  bullet.dragModel = 1;
  bullet.secondModel = 0;
  bullet.scaleMach = 2.0f;
}

int CGunDetails::GetBarrelMode(int n) const {
  // The index follows the firing order, not the barrel number. With FirstFireBarrel 2 on a
  // side-by-side gun, barrel 2 gives 2 and barrel 1 gives 3.
  const int first = n == FirstFireBarrel ? 0 : 1;
  switch (BarrelConfiguration) {
    case gun::kOverAndUnder:
      return first;
    case gun::kSideBySide:
      return 2 + first;
    default:
      return 0;
  }
}

// Writes just the values it finds and leaves the other fields alone, so the caller must clear the
// record first. Load and pellet values are filled even when the result is false.
bool CGunDetails::FillLoad(ShotRecord& record, const GunBarrel& barrel, bool firstChokeForUnknown) const {
  const ChokeRecord* choke = m_settings->FindChokeByKey(barrel.choke);
  if (choke == nullptr && firstChokeForUnknown && !m_settings->chokes.empty()) choke = m_settings->chokes.front().get();
  record.muzzleVelocity = static_cast<float>(barrel.velocity);
  if (choke != nullptr) {
    record.patternDistance[0] = static_cast<float>(choke->distance1);
    record.patternDistance[1] = static_cast<float>(choke->distance2);
    record.patternDiameter[0] = static_cast<float>(choke->pattern1);
    record.patternDiameter[1] = static_cast<float>(choke->pattern2);
  }
  // Indexes as stored; outside the tables they give nothing.
  const auto& loads = m_settings->shotLoads;
  const auto& pellets = m_settings->pellets;
  const int w = barrel.shotWeight;
  const int s = barrel.shotSize;
  // The two indexes are tested separately: a valid weight with a size beyond the load's counts
  // still gives the load mass, but no pellet count.
  if (w >= 0 && static_cast<size_t>(w) < loads.size()) {
    const ShotLoadRecord& load = *loads[static_cast<size_t>(w)];
    if (s >= 0 && static_cast<size_t>(s) < load.counts.size())
      record.pelletCount = static_cast<float>(load.counts[static_cast<size_t>(s)]);
    record.loadMass = static_cast<float>(load.loadWeight / 1000.0);
  }
  if (s >= 0 && static_cast<size_t>(s) < pellets.size()) {
    // Halves the diameter and scales by 1000 in one step: a diameter of 2.4 gives a radius of
    // 0.0012.
    record.pelletRadius = static_cast<float>(pellets[static_cast<size_t>(s)]->diameter / 2000.0);
    record.strikeEnergyFactor = static_cast<float>(pellets[static_cast<size_t>(s)]->secondValue);
  }
  return choke != nullptr;
}

void CGunDetails::FillShotParameters(ShotRecord& record, int barrel, double shotTime) const {
  // The caller's record may be the 208-byte short one: nothing past it is touched.
  std::memset(static_cast<void*>(&record), 0, gun::kShotRecordSize);
  const GunBarrel& b = Barrel(barrel);
  // Must follow the clearing above, which would wipe the size.
  record.size = gun::kShotRecordSize;
  record.shotTime = static_cast<float>(shotTime);
  record.spotX = -1;
  record.spotY = -1;
  // The result can be ignored: without any choke the pattern fields keep the zeros set above.
  FillLoad(record, b, true);
  record.coreFraction = 0.5f;
  record.verticalAngleRange = 20.0f;
  record.impactElevation = static_cast<float>(b.poiAngle);
  record.options = 0;
  // Stored as passed, while Barrel() reads any number but 1 as barrel 2.
  record.barrel = static_cast<std::uint16_t>(barrel);
}

int CGunDetails::RecalcPoi(int barrel, int position, double eyeHeight, GunEngine& engine, PoiRequest& request) {
  ShotRecord shot;
  std::memset(static_cast<void*>(&shot), 0, sizeof shot);
  shot.size = gun::kLongShotRecordSize;
  const GunBarrel& b = Barrel(barrel);
  // Leaves before request and lastPoi are touched, so after -1 both still hold what they held
  // before.
  if (!FillLoad(shot, b, false)) return -1;
  // The load comes from barrel, but the engine is told the position, which may be the other one.
  shot.barrel = static_cast<std::uint16_t>(position);

  std::memset(static_cast<void*>(&request), 0, sizeof request);
  request.size = sizeof(PoiRequest);
  request.boardDistance = static_cast<float>(b.poiDistance);
  request.markHeight = static_cast<float>(eyeHeight);
  request.centreHeight = static_cast<float>(b.poiHigh);
  request.percentage = static_cast<float>(b.poiPercentage);
  // Height and percentage are both passed on; this flag tells which of them is the given one.
  request.percentageGiven = static_cast<std::uint16_t>(b.poiOption);
  if (BarrelConfiguration == gun::kSideBySide) {
    // Half the barrel distance to either side: 0.022 gives -0.011 for position 1 and 0.011 for
    // position 2. Other configurations keep 0.
    request.lateralMark = static_cast<float>(position == 1 ? DistanceBetweenBarrels / -2 : DistanceBetweenBarrels / 2);
  }
  const std::uint16_t result = engine.PointOfImpact(shot, request);
  if (result != 0) engine.ReportEngineError(result, L"RecalcPOI");
  // The angles are kept here alone; the barrel's poiAngle, which FillShotParameters reads, is not
  // changed by this method.
  lastPoi[0] = shot.impactElevation;
  lastPoi[1] = shot.impactLateral;
  return result;
}

CGunDetails* GunList::Get(int i) const {
  // The sign is tested before the cast, which would turn a negative index into a huge one.
  return i >= 0 && i < GetCount() ? m_guns[static_cast<size_t>(i)].get() : nullptr;
}

// Refusing null keeps every entry usable without a test. The returned pointer stays valid while
// the list grows, since the guns themselves do not move, and ends with the gun's removal and
// destruction.
CGunDetails* GunList::Add(std::unique_ptr<CGunDetails> gun) {
  if (!gun) return nullptr;
  m_guns.push_back(std::move(gun));
  return m_guns.back().get();
}

std::unique_ptr<CGunDetails> GunList::Remove(const CGunDetails* gun) {
  for (auto it = m_guns.begin(); it != m_guns.end(); ++it) {
    if (it->get() != gun) continue;
    // Ownership is taken before the erase, which would otherwise destroy the gun. The erase also
    // invalidates the iterator, so the loop must end here.
    std::unique_ptr<CGunDetails> out = std::move(*it);
    m_guns.erase(it);
    return out;
  }
  return nullptr;
}

// Compares addresses, so a copy with the same GunID does not count.
bool GunList::Contains(const CGunDetails* gun) const {
  for (const auto& g : m_guns) {
    if (g.get() == gun) return true;
  }
  return false;
}
