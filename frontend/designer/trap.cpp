/*
 * Turns one trap's settings into engine records, samples the resulting flight and translates the
 * trap to and from its layout text. A change sets the mode, aim and angles first. RecomputeFlight
 * then builds the definition and clay records, runs them through a temporary engine and replaces
 * m_samples only when every engine call succeeds. In the apex and rabbit modes it also derives
 * launch angle and speed from the first sample. Changes that can be rejected keep the earlier
 * values and put them back. All traps share one engine source, so it has to be registered before a
 * flight can be computed.
 */
#include "designer/trap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "designer/designer_messages.h"
#include "designer/layout_line.h"
#include "designer/trap_panels.h"
#include "designer/world.h"
#include "foundation/equipment.h"

// These records go to the engine as raw bytes, so their layout is fixed. A size of 70 is no
// multiple of 4, which means the struct must stay packed: ordinary alignment would pad it to 72.
static_assert(sizeof(TrapDefinition) == 70, "the engine's trap definition");
static_assert(offsetof(TrapDefinition, target) == 20 && offsetof(TrapDefinition, speedOrMeasuringDistance) == 32 &&
                  offsetof(TrapDefinition, azimuthSpread) == 48 && offsetof(TrapDefinition, discTilt) == 52 &&
                  offsetof(TrapDefinition, flags) == 68,
              "the engine's trap definition");
static_assert(offsetof(LaunchRecord, clay) == 4 && offsetof(LaunchRecord, windDirection) == 76 &&
                  offsetof(LaunchRecord, windHeight) == 84 && offsetof(LaunchRecord, duration) == 100 &&
                  offsetof(LaunchRecord, head) == 104,
              "the engine's launch record");
// The velocity starts at byte 30, which is not aligned for a float. That is why RecomputeFlight
// copies it out with memcpy.
static_assert(sizeof(ClayPositionRecordEx) == 74 && offsetof(ClayPositionRecordEx, position) == 4 &&
                  offsetof(ClayPositionRecordEx, velocity) == 30 &&
                  offsetof(ClayPositionRecordEx, horizontalDistance) == 54 &&
                  offsetof(ClayPositionRecordEx, distance) == 58,
              "the engine's clay sample");
// BuildEngineClay copies one type over the other byte by byte, which needs equal sizes.
static_assert(sizeof(EngineClayBlock) == sizeof(ClayParameters), "a clay's engine values");

namespace designer {

namespace {

constexpr float kTrapPi = 3.14159265358979F;
// Also serves as the smallest launch speed: SetLaunchSpeed and RecomputeFlight put it in place of
// a speed of zero or less.
constexpr float kLowAngle = 0.9F;
constexpr int kTrapFieldLimit = 15;
constexpr int kRabbitFields = 8;
// Stands in for an engine answer when no engine could be opened. As it is not 0, callers handle it
// like a rejection.
constexpr std::uint16_t kTrapMissingEngine = 999;
constexpr float kWidestSway = 180.0F;
const wchar_t* const kTrapCaption = L"Sorry, but...";

// Not owned: the registered source must outlive every trap that computes a flight.
TrapEngineSource* g_trapEngines = nullptr;

float TrapRadians(float degrees) { return degrees * kTrapPi / 180.0F; }
float TrapDegrees(float radians) { return radians * 180.0F / kTrapPi; }

// A launch angle of a trap on or above the ground never lies in [0, 1): the engine needs 0.9.
float GroundAngle(float angle, float height) { return height >= 0 && angle >= 0 && angle < 1 ? kLowAngle : angle; }

}  // namespace

void Trap::SetEngineSource(TrapEngineSource* engines) { g_trapEngines = engines; }
TrapEngineSource* Trap::GetEngineSource() { return g_trapEngines; }

Trap::Trap() : WorldObject(kKindTrap) {
  m_mode = kModeApex;
  m_aim = {0, 10, 0};
  AimDirection();
  m_apexDistance = 0.5F;
  m_apexHeight = m_apexLow = m_apexHigh = 0.4F;
  SetValid(true);
}

Trap::Trap(const CString& rest) : WorldObject(kKindTrap) { ReadLine(rest); }

std::unique_ptr<WorldObject> Trap::Make(const CString& rest) { return std::make_unique<Trap>(rest); }

void Trap::ReadLine(const CString& rest) {
  // The record ends at the first ':' outside the quoted name; "DrawTrap" follows.
  const int colon = FindOutsideQuotes(rest, L':');
  const CString record = colon < 0 ? rest : rest.Left(colon);
  std::vector<CString> fields;
  // Empty pieces are dropped before counting, so the indices below number the non-empty fields
  // only.
  for (const CString& piece : QuotedPieces(record))
    if (!piece.IsEmpty()) fields.push_back(piece);
  // A record with fewer than 8 or more than 15 fields leaves the mode undefined and skips
  // SetValid; GetLayoutLine then returns an empty string for this trap.
  if (static_cast<int>(fields.size()) > kTrapFieldLimit || static_cast<int>(fields.size()) < kRabbitFields) return;

  float x = 0, y = 0, z = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    const float value = ReadDecimal(fields[i]);
    switch (i) {
      case 1:
        m_name = fields[i];
        m_name.Remove(L'"');
        break;
      case 2:
        x = value;
        break;
      case 3:
        y = value;
        break;
      case 4:
        z = value;
        SetPosition(x, y, z);
        break;
      case 5:
        m_aim.x = value;
        break;
      case 6:
        m_aim.y = value;
        break;
      case 7:
        m_aim.z = value;
        // The direction can be computed here because the position was set at field 4 and the aim
        // is now complete.
        AimDirection();
        break;
      case 8:
        m_apexDistance = value;
        // This field decides how fields 9 to 13 are read, so it has to come before them. With 0,
        // field 9 is the launch angle and field 13 the speed; with 12.5, they are the apex height
        // and the bank.
        m_mode = value == 0 ? kModeSpeedAngle : kModeApex;
        break;
      case 9:
        (m_mode == kModeApex ? m_apexHeight : m_launchAngle) = value;
        break;
      case 10:
        (m_mode == kModeApex ? m_apexLow : m_lowestAngle) = value;
        break;
      case 11:
        (m_mode == kModeApex ? m_apexHigh : m_highestAngle) = value;
        break;
      case 12:
        // The sway as the launch pane's slider and the handles give it: 0 to 180 degrees.
        m_oscillation = std::clamp(value, 0.0F, kWidestSway);
        break;
      case 13:
        (m_mode == kModeApex ? m_bank : m_launchSpeed) = value;
        break;
      case 14:
        m_bank = value;
        break;
      default:
        break;
    }
  }
  SetValid(true);
  // A rabbit's record stops after the aim point, so its length alone identifies it. It has no mode
  // field, and its bank is fixed at 90 here.
  if (fields.size() == kRabbitFields) {
    m_mode = kModeRabbit;
    m_bank = 90.0F;
    RecomputeFlight();
  } else if (m_mode == kModeApex) {
    // The apex form is read once and kept in the speed-and-angle form.
    const TrapPoint aim = m_aim;
    SetFlightMode(kModeSpeedAngle, &aim);
  }
}

// Takes effect on traps only. A blank name removes the clay, so GetClayName falls back to
// "Standard"; a blank colour leaves the present colour alone. The colour is parsed as hexadecimal:
// "ff" gives 255.
void Trap::ReadClay(WorldObject& object, const CString& name, const CString& colour) {
  if (object.GetKind() != kKindTrap) return;
  auto& trap = static_cast<Trap&>(object);
  trap.SetClayName(name);
  trap.RecomputeFlight();
  if (colour.IsEmpty()) return;
  trap.SetClayColour(static_cast<std::uint32_t>(std::wcstoul(colour.GetString(), nullptr, 16)));
  trap.RecomputeFlight();
}

// A world answer of 0 or less counts as being outside the world. The engine calls still need a
// number then, and the constant supplies it.
int Trap::GetTrapNumber() const {
  const int number = GetWorld() != nullptr ? GetWorld()->GetTrapNumber(this) : 0;
  return number > 0 ? number : kOutsideWorldNumber;
}

CString Trap::GetClayName() const { return m_clayName ? *m_clayName : CString(L"Standard"); }

void Trap::SetClayName(const CString& name) {
  if (name.IsEmpty()) {
    m_clayName.reset();
  } else {
    m_clayName = name;
  }
}

// Writes the fields in the order ReadLine counts them: 14 for apex, 15 for speed and angle, 8 for
// a rabbit. The colon after them is where ReadLine cuts the record off.
CString Trap::GetLayoutLine() const {
  if (m_mode == kModeUndefined) return CString();
  const auto d = [](float v) { return static_cast<double>(v); };
  const PlanPoint p = GetPosition2D();
  const int n = GetTrapNumber();
  CString line;
  switch (m_mode) {
    case kModeApex:
      line.Format(L"Trap %d,\"%ls\",%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f: ", n,
                  m_name.GetString(), d(p.x), d(p.y), d(GetZ()), d(m_aim.x), d(m_aim.y), d(m_aim.z), d(m_apexDistance),
                  d(m_apexHeight), d(m_apexLow), d(m_apexHigh), d(m_oscillation), d(m_bank));
      break;
    case kModeSpeedAngle:
      // The literal 0 after the aim point fills the apex distance's place and tells ReadLine that
      // speed and angles follow.
      line.Format(L"Trap %d,\"%ls\",%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,0,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f: ", n,
                  m_name.GetString(), d(p.x), d(p.y), d(GetZ()), d(m_aim.x), d(m_aim.y), d(m_aim.z), d(m_launchAngle),
                  d(m_lowestAngle), d(m_highestAngle), d(m_oscillation), d(m_launchSpeed), d(m_bank));
      break;
    default:
      line.Format(L"Trap %d,\"%ls\",%.2f,%.2f,%.2f,%.2f,%.2f,%.2f: ", n, m_name.GetString(), d(p.x), d(p.y), d(GetZ()),
                  d(m_aim.x), d(m_aim.y), d(m_aim.z));
      break;
  }
  CString draw;
  draw.Format(L"DrawTrap %.2f,%.2f,%.2f,%.2f:\r\n", d(p.x), d(p.y), d(GetZ()), d(ToLayoutAngle(GetDirection())));
  line += draw;
  // The line is written when either part is set. The comma after the name's place stays even
  // without a name, so that the colour keeps its position.
  if (m_clayName || m_clayColour) {
    CString clay;
    clay.Format(L"#Clay %d,", n);
    if (m_clayName) {
      clay += L" " + *m_clayName + L",";
    } else {
      clay += L" ,";
    }
    if (m_clayColour) {
      CString colour;
      colour.Format(L"%x", static_cast<unsigned>(*m_clayColour));
      clay += colour;
    }
    line += clay + L"\r\n";
  }
  return line;
}

// ---- the engine's records --------------------------------------------------------------------

TrapDefinition Trap::BuildTrapDefinition(int variant) const {
  TrapDefinition def;
  std::memset(&def, 0, sizeof def);
  def.size = static_cast<std::int32_t>(sizeof def);
  def.trap = static_cast<std::uint32_t>(GetTrapNumber());
  const PlanPoint p = GetPosition2D();
  def.position[0] = p.x;
  def.position[1] = p.y;
  def.position[2] = GetZ();
  def.target[0] = m_aim.x;
  def.target[1] = m_aim.y;
  def.target[2] = m_aim.z;
  float centre = 0, low = 0, high = 0;
  if (m_mode == kModeApex) {
    def.speedOrMeasuringDistance = m_apexDistance;
    centre = m_apexHeight;
    low = m_apexLow;
    high = m_apexHigh;
  } else if (m_mode == kModeSpeedAngle) {
    def.speedOrMeasuringDistance = m_launchSpeed;
    centre = m_launchAngle;
    low = m_lowestAngle;
    high = m_highestAngle;
  }
  // With centre 20, low 10 and high 30, variant 1 sends 10, 10, 10, variant 2 sends 20, 20, 20 and
  // variant 3 sends 30, 30, 30.
  if (variant == 1) centre = high = low;
  if (variant == 2) low = high = centre;
  if (variant == 3) centre = low = high;
  def.elevationOrMeasuredHeight = centre;
  def.lowest = low;
  def.highest = high;
  def.azimuthSpread = m_oscillation;
  def.discTilt = m_bank;
  // The engine's flags are the mode's numbers: 0, kTrapAngle, kTrapRolling.
  def.flags = static_cast<std::uint16_t>(m_mode < 0 ? 0 : m_mode);
  return def;
}

LaunchRecord Trap::BuildEngineClay() const {
  LaunchRecord launch;
  std::memset(&launch, 0, sizeof launch);
  launch.size = kLaunchRecordSize;
  if (g_trapEngines != nullptr) {
    const auto& clays = g_trapEngines->Clays();
    // The first clay is the fallback when no name matches. With an empty list the clay block stays
    // all zero.
    const ClayRecord* chosen = clays.empty() ? nullptr : clays.front().get();
    const CString name = GetClayName();
    for (const auto& clay : clays) {
      if (clay->name == name) {
        chosen = clay.get();
        break;
      }
    }
    if (chosen != nullptr) {
      EngineClayBlock block{};
      chosen->ToEngineClay(block);
      std::memcpy(&launch.clay, &block, sizeof block);
    }
  }
  launch.windHeight = 10.0F;
  launch.roughness = 1.0F;
  launch.head = 1;
  return launch;
}

// Works on a temporary engine and leaves the trap's own samples untouched. An empty result covers
// a missing engine as well as a rejection at any step.
std::vector<ClayPositionRecordEx> Trap::ComputeFlightPath(int variant) const {
  std::unique_ptr<TrapEngine> engine = g_trapEngines != nullptr ? g_trapEngines->OpenTemporary() : nullptr;
  if (engine == nullptr) return {};
  engine->SimStop();
  const auto number = static_cast<std::uint32_t>(GetTrapNumber());
  // Any answer but 0 is a rejection: the engine wrote no flight then.
  if (engine->DefineTrap(BuildTrapDefinition(variant)) != 0) return {};
  std::vector<ClayPositionRecordEx> samples;
  LaunchRecord launch = BuildEngineClay();
  // A speed-and-angle flight is launched as defined. The apex and rabbit modes must be calibrated
  // with the clay first, and a refusal there skips the launch.
  bool accepted = m_mode == kModeSpeedAngle || engine->CalibrateTrap(number, launch.clay) == 0;
  accepted = accepted && engine->LaunchTrap(number, launch) == 0;
  if (accepted) {
    // BuildEngineClay leaves the duration at 0; the launch call fills it in, so it is read only
    // after an accepted launch.
    const float flightTime = launch.duration;
    samples.resize(kSampleCount);
    for (int i = 0; i < kSampleCount && accepted; ++i) {
      ClayPositionRecordEx& sample = samples[static_cast<size_t>(i)];
      std::memset(&sample, 0, sizeof sample);
      sample.size = static_cast<std::int32_t>(sizeof sample);
      sample.position.mode = 0;
      // The samples are evenly spaced and include both ends. For a flight of 5 seconds, sample 0
      // is at 0, sample 10 at 2.0 and sample 25 at 5.0.
      sample.position.time = flightTime * static_cast<float>(i) / static_cast<float>(kSampleCount - 1);
      accepted = engine->GetClayPositionEx(number, sample) == 0;
    }
  }
  // Reached once the definition was accepted, whether or not the later calls succeeded, so the
  // engine does not keep the trap.
  engine->FreeTrap(number);
  if (!accepted) return {};
  return samples;
}

int Trap::RecomputeFlight() {
  std::vector<ClayPositionRecordEx> samples = ComputeFlightPath(0);
  // Leaves before anything is assigned, so a rejected flight keeps the old samples, angles and
  // speed. Callers rely on this when they undo a change.
  if (samples.empty()) return -1;
  m_samples = std::move(samples);
  if (m_mode != kModeSpeedAngle) {
    // The record is packed: its velocity is copied out rather than read in place.
    float v[3];
    std::memcpy(v, reinterpret_cast<const char*>(&m_samples.front()) + offsetof(ClayPositionRecordEx, velocity),
                sizeof v);
    // Velocity (3, 4, 5) has a flat part of 5, so the angle is 45 degrees and the speed about
    // 7.07. SetFlightMode later keeps these values when it turns an apex flight into a
    // speed-and-angle one.
    const float flat = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    float angle = TrapDegrees(std::atan2(v[2], flat));
    if (GetZ() >= 0 && angle >= 0 && angle < 1) angle = kLowAngle;
    m_launchAngle = m_lowestAngle = m_highestAngle = angle;
    const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    m_launchSpeed = speed > 0 ? speed : kLowAngle;
  }
  // Without a host the new samples are stored and count as success, but there is no drawing or
  // side view to bring up to date.
  if (GetHost() == nullptr) return 1;
  BuildDrawingPath();
  InvalidateView();
  if (m_sideView != nullptr) m_sideView->Refresh();
  if (World* world = GetWorld()) world->GetSideBar().TrapFlightChanged(*this);
  return 1;
}

// ---- the flight definition -------------------------------------------------------------------

Trap::FlightState Trap::SaveFlight() const {
  // The values are matched to FlightState by position. Most are floats, so a changed order would
  // still compile and restore the wrong fields. Position, colour and samples are not included.
  return {m_mode,        m_aim,         GetDirection(), m_launchAngle, m_launchSpeed, m_apexDistance, m_apexHeight,
          m_oscillation, m_lowestAngle, m_highestAngle, m_apexLow,     m_apexHigh,    m_bank,         m_clayName};
}

// Puts back the definition without computing a flight. The saved direction is set as it was
// instead of being derived from the aim.
void Trap::RestoreFlight(const FlightState& s) {
  m_mode = s.mode;
  m_aim = s.aim;
  if (m_aim.z < 0) m_aim.z = 0;
  SetDirection(s.direction);
  m_launchAngle = s.launchAngle;
  m_launchSpeed = s.launchSpeed;
  m_apexDistance = s.apexDistance;
  m_apexHeight = s.apexHeight;
  m_oscillation = s.oscillation;
  m_lowestAngle = s.lowestAngle;
  m_highestAngle = s.highestAngle;
  m_apexLow = s.apexLow;
  m_apexHigh = s.apexHigh;
  m_bank = s.bank;
  m_clayName = s.clayName;
}

// The direction depends on both position and aim, so it has to be brought up to date after a
// change to either.
void Trap::AimDirection() {
  const PlanPoint p = GetPosition2D();
  SetDirection(BearingAndDistance(p.x, p.y, m_aim.x, m_aim.y).bearing);
}

void Trap::SetAimPoint(const TrapPoint& aim) {
  m_aim = aim;
  if (m_aim.z < 0) m_aim.z = 0;
  AimDirection();
}

// A trap outside a world shows the box through the engine source. With neither at hand, nothing is
// shown.
void Trap::ShowImpossible(const wchar_t* text) const {
  if (GetWorld() != nullptr) {
    GetWorld()->GetView().ShowMessageBox(text, kTrapCaption, kBoxOk | kBoxIconWarning);
  } else if (g_trapEngines != nullptr) {
    g_trapEngines->ShowMessageBox(text, kTrapCaption, kBoxOk | kBoxIconWarning);
  }
}

// Ignores a mode outside apex to rabbit. Only the change to speed-and-angle with an aim computes a
// flight; after the others the caller must call RecomputeFlight to get samples for the new mode.
void Trap::SetFlightMode(int mode, const TrapPoint* aim) {
  if (mode < kModeApex || mode > kModeRabbit) return;
  // Taken before the clay and bank are reset below, so a rejection brings those back too.
  const FlightState before = SaveFlight();
  // Entering or leaving the rabbit mode drops the clay name, since the rabbit has a clay of its
  // own. Leaving it also levels the disc again.
  if (m_mode == kModeRabbit || mode == kModeRabbit) {
    if (mode != kModeRabbit) m_bank = 0;
    m_clayName.reset();
  }
  if (mode == kModeSpeedAngle && aim != nullptr) {
    // A new aim point: the engine fits a default apex flight toward it first.
    SetFlightMode(kModeApex, aim);
    std::unique_ptr<TrapEngine> engine = g_trapEngines != nullptr ? g_trapEngines->OpenTemporary() : nullptr;
    std::uint16_t result = engine != nullptr ? engine->DefineTrap(BuildTrapDefinition(0)) : kTrapMissingEngine;
    if (result == 0)
      result = engine->CalibrateTrap(static_cast<std::uint32_t>(GetTrapNumber()), BuildEngineClay().clay);
    // The trial engine is closed before RecomputeFlight opens another one and before a message box
    // can wait for the user.
    engine.reset();
    if (result != 0 || RecomputeFlight() < 0) {
      ShowImpossible(L"Flight path is impossible");
      RestoreFlight(before);
      return;
    }
  }
  switch (mode) {
    case kModeSpeedAngle:
      m_mode = kModeSpeedAngle;
      // Launch angles and speed are deliberately not cleared here: they hold what RecomputeFlight
      // derived from the last apex or rabbit flight.
      m_apexDistance = m_apexHeight = m_apexLow = m_apexHigh = 0;
      break;
    case kModeApex:
      m_mode = kModeApex;
      m_launchAngle = m_lowestAngle = m_highestAngle = m_launchSpeed = 0;
      if (aim != nullptr) SetAimPoint(*aim);
      // Must follow the new aim, because the default apex is scaled from the distance to it.
      ResetApex();
      break;
    default:
      m_mode = kModeRabbit;
      m_launchAngle = m_lowestAngle = m_highestAngle = m_launchSpeed = 0;
      m_apexDistance = m_apexHeight = m_apexLow = m_apexHigh = m_oscillation = 0;
      m_bank = 90.0F;
      m_clayName = CString(L"Rabbit");
      if (aim != nullptr) SetAimPoint(*aim);
      break;
  }
}

// Places the apex at a quarter of the distance to the aim and an eighth of it above the trap. For
// an aim 40 away and a trap at height 1, that is distance 10 and height 6.
void Trap::ResetApex() {
  const PlanPoint p = GetPosition2D();
  const float d = BearingAndDistance(p.x, p.y, m_aim.x, m_aim.y).distance;
  m_apexDistance = d * 0.25F;
  m_apexHeight = m_apexLow = m_apexHigh = d * 0.125F + GetZ();
}

// Sets all three angles alike, which ends an angle range. On or above the ground 0.5 becomes 0.9,
// while -5 stays as it is.
void Trap::SetLaunchAngle(float angle) {
  const float a = GroundAngle(angle, GetZ());
  m_launchAngle = m_lowestAngle = m_highestAngle = a;
}

void Trap::SetLaunchAngles(float centre, float lowest, float highest) {
  m_launchAngle = GroundAngle(centre, GetZ());
  m_lowestAngle = GroundAngle(lowest, GetZ());
  m_highestAngle = GroundAngle(highest, GetZ());
}

void Trap::SetLaunchSpeed(float speed) { m_launchSpeed = speed <= 0 ? kLowAngle : speed; }

void Trap::SetOscillation(float angle, bool clamp) {
  // A value past 180 snaps to the nearer end judged by the present sway: from 170 a request for
  // 200 gives 180, from 10 a request for 350 gives 0.
  if (clamp && angle > kWidestSway) angle = m_oscillation > 90.0F ? kWidestSway : 0.0F;
  m_oscillation = angle;
}

// Tilts a rabbit's track by moving the aim along the present direction at the length of the last
// flight. The engine only tries the result: m_samples still holds the old flight afterwards.
int Trap::SetRabbitElevation(float angle) {
  if (m_mode != kModeRabbit) return 1;
  const TrapPoint before = m_aim;
  const float direction = GetDirection();
  const float reach = m_samples.size() == kSampleCount ? m_samples.back().distance : 0.0F;
  if (angle == 90.0F) angle = 89.9F;
  // With a reach of 20 and 30 degrees, the aim lies about 17.32 away and 10 above the trap. The
  // minimum of 0.001 keeps it off the trap's own spot, where it would have no bearing.
  float h = std::cos(TrapRadians(angle)) * reach;
  if (h < 0.001F) h = 0.001F;
  const PlanPoint p = GetPosition2D();
  const PlanPoint at = PointAtBearing(p.x, p.y, direction, h);
  SetAimPoint({at.x, at.y, GetZ() + std::sin(TrapRadians(angle)) * reach});

  std::unique_ptr<TrapEngine> engine = g_trapEngines != nullptr ? g_trapEngines->OpenSecondView() : nullptr;
  std::uint16_t result = engine != nullptr ? engine->DefineTrap(BuildTrapDefinition(0)) : kTrapMissingEngine;
  if (result == 0) result = engine->CalibrateTrap(static_cast<std::uint32_t>(GetTrapNumber()), BuildEngineClay().clay);
  engine.reset();
  if (result == 0) return 1;
  ShowImpossible(L"Flight path is impossible.");
  // Only aim and direction were changed, so these two are all that needs putting back.
  m_aim = before;
  if (m_aim.z < 0) m_aim.z = 0;
  SetDirection(direction);
  return 0;
}

void Trap::MoveTo(float x, float y, float z) {
  const PlanPoint old = GetPosition2D();
  const float oldZ = GetZ();
  const TrapPoint oldAim = m_aim;
  const float oldDirection = GetDirection();
  const FlightState before = SaveFlight();
  SetPosition(x, y, z);
  // An apex trap leaving ground level is switched without an aim, so it keeps the launch angle and
  // speed of its last flight instead of having the apex fitted anew.
  if (oldZ == 0 && z != 0 && m_mode == kModeApex) {
    SetFlightMode(kModeSpeedAngle);
  } else if (oldZ > 0 && z <= 0 && m_lowestAngle < 0) {
    // A trap lowered from above the ground cannot keep throwing downwards. All three angles become
    // 0.9 at ground level and 0 below it.
    m_launchAngle = m_lowestAngle = m_highestAngle = z == 0 ? kLowAngle : 0.0F;
  }
  // The aim keeps its horizontal offset from the trap but takes the trap's new height, or 0 for a
  // trap below ground.
  m_aim.x += x - old.x;
  m_aim.y += y - old.y;
  m_aim.z = z < 0 ? 0 : z;
  AimDirection();
  if (RecomputeFlight() < 0) {
    // The position is not part of the saved flight and is put back separately. The samples need
    // nothing, since a rejected flight did not replace them.
    SetPosition(old.x, old.y, oldZ);
    RestoreFlight(before);
    m_aim = oldAim;
    if (m_aim.z < 0) m_aim.z = 0;
    SetDirection(oldDirection);
    ShowImpossible(L"Flight path is impossible.");
    return;
  }
  if (GetHost() != nullptr) GetHost()->Moved(x - old.x, y - old.y);
}

void Trap::HoldWithin(float leastX, float leastY, float greatestX, float greatestY) {
  const PlanPoint before = GetPosition2D();
  WorldObject::HoldWithin(leastX, leastY, greatestX, greatestY);
  const PlanPoint after = GetPosition2D();
  // The shift in double: a far trap's float less its held place loses the metres kept.
  const auto along = [](float aim, float from, float to, float least, float greatest) {
    // For a trap at 100000000 held to 100 with its aim at 100000008, double gives 108, while float
    // arithmetic would round the shift and give 104.
    const double moved = static_cast<double>(aim) + (static_cast<double>(to) - from);
    return static_cast<float>(std::clamp(moved, static_cast<double>(least), static_cast<double>(greatest)));
  };
  const float aimX = along(m_aim.x, before.x, after.x, leastX, greatestX);
  const float aimY = along(m_aim.y, before.y, after.y, leastY, greatestY);
  if (aimX == m_aim.x && aimY == m_aim.y) return;
  m_aim.x = aimX;
  m_aim.y = aimY;
  AimDirection();
}

// ---- queries ---------------------------------------------------------------------------------

int Trap::FarthestSample() const {
  int best = -1;
  for (int i = 0; i < static_cast<int>(m_samples.size()); ++i)
    if (best < 0 || m_samples[i].horizontalDistance > m_samples[best].horizontalDistance) best = i;
  return best;
}

int Trap::HighestSample() const {
  int best = -1;
  for (int i = 0; i < static_cast<int>(m_samples.size()); ++i)
    if (best < 0 || m_samples[i].position.position[2] > m_samples[best].position.position[2]) best = i;
  return best;
}

bool Trap::IsBehind(float bearing) const {
  float opposite = GetDirection() + 180.0F;
  if (opposite > 360.0F) opposite -= 360.0F;
  // Compares whole degrees only. A trap facing 90.4 has its opposite at 270.4, so a bearing from
  // 270 up to just under 271 counts as behind.
  return static_cast<int>(bearing) == static_cast<int>(opposite);
}

float Trap::SignedSampleDistance(int sample) const {
  if (sample < 0 || sample >= static_cast<int>(m_samples.size())) return 0;
  return SignedDistanceOf(m_samples[static_cast<size_t>(sample)]);
}

// A clay that comes down behind the trap gets a negative distance, for example -12 instead of 12,
// which puts it on the other side of the trap in the side view.
float Trap::SignedDistanceOf(const ClayPositionRecordEx& s) const {
  const PlanPoint p = GetPosition2D();
  const float bearing = BearingAndDistance(p.x, p.y, s.position.position[0], s.position.position[1]).bearing;
  return IsBehind(bearing) ? -s.horizontalDistance : s.horizontalDistance;
}

PlanPoint Trap::SideViewPoint(int sample) const {
  if (sample < 0 || sample >= static_cast<int>(m_samples.size())) return {};
  return SideViewPointOf(m_samples[static_cast<size_t>(sample)]);
}

PlanPoint Trap::SideViewPointOf(const ClayPositionRecordEx& sample) const {
  return {SignedDistanceOf(sample), sample.position.position[2]};
}

PlanPoint Trap::GetAimHandle() const {
  // Apex and rabbit traps show the aim point itself. In speed-and-angle mode the handle follows
  // the end of the flight instead.
  if (m_mode != kModeSpeedAngle) return {m_aim.x, m_aim.y};
  const PlanPoint p = GetPosition2D();
  float distance = 0.5F;
  if (m_samples.size() == kSampleCount) {
    const float reach = m_samples.back().horizontalDistance;
    // The handle takes the last sample's distance only if that is at least 0.5 and not behind the
    // trap. Otherwise it stays 0.5 ahead, so it does not sit on the trap's own point.
    if (reach >= 0.5F && SignedSampleDistance(kSampleCount - 1) >= 0) distance = reach;
  }
  return PointAtBearing(p.x, p.y, GetDirection(), distance);
}

void RegisterTrapKind(TrapEngineSource& engines) {
  Trap::SetEngineSource(&engines);
  WorldObject::RegisterMaker(L"trap", &Trap::Make);
  // The present hooks are fetched, changed in one place and set again, so hooks registered for
  // other lines survive.
  LayoutLineHooks hooks = World::GetLineHooks();
  hooks.readClay = &Trap::ReadClay;
  World::SetLineHooks(hooks);
}

}  // namespace designer
