// The 3D view's traps, flights and simulator motion: each target's traps prepared in the engine
// (clay, random variation, wind) and launched for the picture, handed to the unit so its heads
// follow the clays, lasers pointed at clays and check points, and traps tied to the room's
// anchors.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "data/gun_details.h"
#include "data/random_source.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "sessions/shooting_session.h"
#include "simulator/graph_view.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::uint16_t kBusy = 62;        // the unit is moving: stop it and try again
constexpr std::uint16_t kOutOfReach = 13;  // the clay outside the room or the lasers' reach
constexpr std::uint16_t kNoLink[] = {53, 54};

// The engine's perfect shot answer (the aim point and the aim vector).
struct PerfectShotAnswer {
  // LaunchAimPath takes the path point's position from here and its speed from the length of the
  // vector below.
  float point[3];
  float vector[3];
  // Room for the remainder of the engine's answer, which makes the record 12 + 12 + 40 = 64 bytes.
  // Nothing here reads it, but it must stay because the engine is handed a pointer to the whole
  // record.
  std::uint8_t rest[40];
};

// VKChooseHead's target list entry.
struct HeadPair {
  // The two trap numbers of one target, then the ground position of the stand it is shot from.
  // ChooseHead adds an entry only for targets with a second trap.
  std::uint32_t first, second;
  float stand[2];
};
static_assert(sizeof(HeadPair) == 16, "head pair");

// VKAnchor's anchor entry and request.
#pragma pack(push, 2)
struct AnchorEntry {
  float room[3];
  // The anchor's position scaled by the usable half width of the wall, so it is a length and not a
  // fraction.
  float along;
  float height;
  std::uint16_t wall;
  std::uint16_t unused;  // the engine reads entries 24 bytes apart
};
struct AnchorRequestRecord {
  // The fields up to and including mode take 4 + 8 + 8 + 4 + 16 + 2 = 42 bytes under the two-byte
  // packing, so the filler at the end is 64 - 42 = 22 bytes. A new field must be taken out of that
  // filler.
  std::uint32_t size;  // 64
  float shooter[2];
  float shooterAgain[2];
  float shooterHeight;
  std::uint8_t zero[16];
  std::uint16_t mode;
  std::uint8_t unused[64 - 42];
};
#pragma pack(pop)
// 12 bytes of room position and two floats of 4 put the wall at offset 20. Its two bytes and the
// two unused ones complete the 24.
static_assert(sizeof(AnchorEntry) == 24 && offsetof(AnchorEntry, wall) == 20, "anchor entry");
static_assert(sizeof(AnchorRequestRecord) == 64, "anchor request");

}  // namespace

// ---- the launch --------------------------------------------------------------------------

void GraphView::RandomizeWind() {
  // Draws are scaled as 0 to 32767, so 0 gives the configured minimum and 32767 the maximum. The
  // order direction, speed, elevation matters to a source with a fixed sequence: swapping two
  // draws changes every launch that follows.
  RandomSource& r = Random();
  m_launch.windDirection = static_cast<float>(m_app.WindDirectionMin +
                                              r.Next() * (m_app.WindDirectionMax - m_app.WindDirectionMin) / 32767.0);
  m_launch.windSpeed =
      static_cast<float>((m_app.WindSpeedMax - m_app.WindSpeedMin) * r.Next() / 32767.0 + m_app.WindSpeedMin);
  m_launch.windHeight = 10.0f;
  m_launch.roughness = 1.0f;
  // Maps the draw to -1 to 1: 0 gives -1, and 32767 / 16383.5 - 1 gives 1.
  m_launch.elevationVariation = static_cast<float>(r.Next() / 16383.5 - 1.0);
}

// A source set on this view replaces the process-wide one, and all draws here go through this
// method so that the replacement covers them.
RandomSource& GraphView::Random() { return m_random ? *m_random : ProcessRandomSource(); }

// The first matching clay wins, and without a match the first clay in the list is used, so null
// comes back only when the list is empty. The pointer belongs to the application's list and must
// not be kept beyond it.
const ClayRecord* GraphView::ClayOfTrap(const LayoutTrap& trap) const {
  const auto& clays = m_app.clays;
  if (clays.empty()) return nullptr;
  for (const auto& clay : clays) {
    // The flag bit in the trap's kind selects how to match: with it set the clay is looked up by
    // the trap's clay name, otherwise the kinds must be equal.
    if ((trap.kind & layout::kNamedClayTrap) ? clay->IsNamed(trap.clayName) : clay->GetKind() == trap.kind)
      return clay.get();
  }
  return clays.front().get();
}

// Calibrates with the clay block in m_launch, so PrepareTrap must have copied the trap's clay
// there first. Returns 0 or the engine's code, which has then been reported already.
int GraphView::CalibrateTrap(int trap) {
  std::uint16_t error = m_engine.CalibrateTrap(static_cast<std::uint32_t>(trap), &m_launch.clay);
  if (error == kBusy) {
    // A moving unit refuses the call, so it is stopped and the call is made once more. A second
    // refusal is treated as an ordinary error.
    m_engine.SimStop(-1);
    error = m_engine.CalibrateTrap(static_cast<std::uint32_t>(trap), &m_launch.clay);
  }
  if (error != 0) ReportEngineError(error, L"PrepareTrap - VKCalibrateTrap");
  return error;
}

int GraphView::PrepareTrap(const CWorldDefinition* layout, int trap, unsigned flags, const float* aimPoint,
                           const CReplayShot* kept, ExerciseServices* exercise, CShootingSession* session,
                           CGunDetails* gun) {
  // Fills m_launch step by step and launches the trap from it, either through the game services or
  // as an ordinary trap. The result is 0 or an engine code. The steps share m_launch,
  // m_randomAngle and m_randomFraction, so their order matters: clay before calibration, drawn
  // values before kept ones, session changes last.
  if (!m_preparationEnabled) return 0;
  // The prepared traps are bits of a 32-bit mask, so only numbers 0 to 31 can be remembered; a
  // shift by 32 or more would be undefined. Other numbers are prepared afresh on each call.
  if (trap >= 0 && trap <= 31) {
    const std::uint32_t bit = 1u << trap;
    if (m_preparedTraps & bit) {
      // Already prepared: its flight time is the one the frame stores next, not the last trap's.
      m_launch.duration = m_preparedDurations[trap];
      return 0;
    }
    // The bit stays set until SimStop or a busy LaunchTrapPair clears the mask, and until then the
    // trap keeps the variation and wind of this launch.
    m_preparedTraps |= bit;
  }
  const LayoutTrap* t = layout ? layout->GetTrap(trap) : nullptr;
  if (const ClayRecord* clay = t ? ClayOfTrap(*t) : nullptr) {
    // The block and the engine's clay field are different types of the same size, so the bytes are
    // copied over, and the assertion stops the build if the sizes drift apart. Without a clay
    // record the block in m_launch is left as it was.
    EngineClayBlock block{};
    clay->ToEngineClay(block);
    static_assert(sizeof(block) == sizeof(m_launch.clay), "the clay block");
    std::memcpy(&m_launch.clay, &block, sizeof block);
  }
  GameLaunchServices* game = m_main ? m_main->GetGameLaunch(trap) : nullptr;
  // A game trap is defined by PrepareGameTrap, so calibration is put off here and done further
  // down only if the game services decline the trap.
  if (!game) {
    if (const int error = CalibrateTrap(trap)) return error;
  }

  RandomizeWind();
  RandomSource& r = Random();
  double amplitude = 2.0;
  // The disciplines selected by this mask get the wider spread on roughly half of the launches.
  // The extra number is drawn only for them, since the flags are tested first.
  if (layout && (layout->DisciplineFlags() & 0x190) && r.Next() < 16383) amplitude = 2.5;
  double variation = 0;
  // Exercises of a nonzero type and callers asking for no variation get a straight, repeatable
  // flight. The elevation drawn in RandomizeWind has to be cleared as well, but the wind stays.
  if ((exercise && exercise->GetExerciseType() != 0) || (flags & kTrapNoVariation)) {
    variation = 0;
    m_launch.elevationVariation = 0;
  } else if (t) {
    // A set angle of 99 stands for a random one: with amplitude 2 the draws 0 and 32767 give -1
    // and 1, with 2.5 they give -1.25 and 1.25. Any other angle becomes a fraction of the trap's
    // range, so an angle equal to the range gives 1, and a zero range gives 0 instead of a
    // division by zero.
    if (static_cast<int>(t->setAngle) == 99)
      variation = r.Next() * amplitude / 32767.0 - amplitude / 2;
    else if (t->angleRange == 0)
      variation = 0;
    else
      variation = t->setAngle / t->angleRange;
  }
  // 32767 / 91.0194... is 360, so the draw covers a full circle in degrees, turned into radians
  // here. PrepareGameTrap passes this angle and the fraction from 0 to 1 below to the game
  // services.
  m_randomAngle = r.Next() / 91.01944444444445 * kPi / 180.0;
  m_randomFraction = r.Next() / 32767.0;
  m_launch.sideways = static_cast<float>(variation);

  if (kept) {
    m_launch.sideways = static_cast<float>(kept->variations[0]);
    m_launch.elevationVariation = static_cast<float>(kept->variations[1]);
    m_launch.windDirection = static_cast<float>(m_replayShot.variations[2]);
    m_launch.windSpeed = static_cast<float>(m_replayShot.variations[3]);
    m_launch.head = kept->slot;
  } else {
    // The drawn values are stored by index: sideways, elevation, wind direction, wind speed. The
    // replay branch reads the same indexes, so the two must change together.
    m_replayShot.variations[0] = m_launch.sideways;
    m_replayShot.variations[1] = m_launch.elevationVariation;
    m_replayShot.variations[2] = m_launch.windDirection;
    m_replayShot.variations[3] = m_launch.windSpeed;
    m_launch.head = (flags & kTrapSecondHead) ? 2 : 1;
  }
  // Cleared first so that the duration kept after the launch cannot be one left over from an
  // earlier trap.
  m_launch.duration = 0;
  if (aimPoint) {
    // aimPoint must hold at least four floats: the shooter's position and then an angle. The angle
    // loses its fraction before it is subtracted from 90, so 30.7 gives 60. The longer record size
    // goes with these fields being filled.
    std::memcpy(m_launch.shooter, aimPoint, sizeof m_launch.shooter);
    m_launch.shooterBack = 90.0f - static_cast<float>(static_cast<int>(aimPoint[3]));
    m_launch.size = kLaunchRecordLongSize;
  } else {
    m_launch.size = kLaunchRecordSize;
  }

  if (game) {
    // Zero means launched and a positive value is an engine error; both end here. A negative
    // answer means that the game services declined the trap, which then continues as an ordinary
    // one and needs the calibration skipped above.
    const int answer = PrepareGameTrap(game, trap, flags, session, gun);
    if (answer == 0) KeepDuration(trap);
    if (answer >= 0) return answer;
    if (const int error = CalibrateTrap(trap)) return error;
  }
  // The exercise has the first say on the launch. The session adjusts it only when there is no
  // exercise or the exercise answers that it did not set the wind.
  if (!(exercise && exercise->RandomWind(&m_launch)) && session) session->AdjustLaunch(&m_launch);

  const std::uint16_t error = m_engine.LaunchTrap(static_cast<std::uint32_t>(trap), &m_launch);
  if (error != 0) {
    // Without a ready simulator the failure is returned but no message is shown.
    if (m_engine.SimulatorReady) ReportEngineError(error, L"PrepareTrap - VKLaunchTrap");
    return error;
  }
  KeepDuration(trap);
  // The aim path is flown as a trap of its own, and SimPlay gives it the place of the second trap.
  // It is therefore launched only when no second trap is in use.
  if (m_main && m_main->GetSecondTrap() == 0 && s_aimTrap > 0 && m_app.LaserAim > 0 && t) LaunchAimPath(trap, *t, gun);
  return 0;
}

// Samples the flight of a trap that was just launched, asks the engine for the perfect shot at
// each sample and launches the resulting points as the path of the aim trap. It needs the duration
// that this launch left in m_launch.
void GraphView::LaunchAimPath(int trapNumber, const LayoutTrap& trap, CGunDetails* gun) {
  const auto aim = static_cast<std::uint32_t>(s_aimTrap);
  // The aim trap is used again for each target, so its last definition is released before it is
  // defined anew at the thrower's position and calibrated with the same clay.
  m_engine.FreeTrap(aim);
  TrapDefinition definition{};
  definition.size = 70;
  definition.trap = aim;
  definition.position[0] = static_cast<float>(trap.x);
  definition.position[1] = static_cast<float>(trap.y);
  definition.position[2] = static_cast<float>(trap.z);
  definition.flags = 8;
  m_engine.DefineTrap(&definition);
  m_engine.CalibrateTrap(aim, &m_launch.clay);

  // Room for flight time x 10 points; sampling stops when the path is full, whatever LaserAim.
  const double flight = m_launch.duration;
  // A flight of 3.2 s leaves room for 32 points. With a LaserAim of 1 the step is 0.5 s, so the
  // samples at 0, 0.5 and so on to 3.0 give 7 points at most.
  const std::size_t room = static_cast<std::size_t>(std::max(0.0, flight * 10.0));
  // Each point: the perfect aim point, the time, the distance of the engine's aim vector (as the
  // point's speed) and its kind, 3 for the first and 1 for the others.
  std::vector<GameFlightPoint> path;
  path.reserve(room);
  const double step = m_app.LaserAim * 0.5;
  for (std::size_t sample = 0; path.size() < room; ++sample) {
    const double time = static_cast<double>(sample) * step;
    if (time >= flight) break;
    ClayPositionRecordEx position{};
    position.size = sizeof position;
    position.position.time = static_cast<float>(time);
    position.position.mode = 0;
    // The position itself is not used: the call only tells whether the clay has one at this time.
    // A sample that fails is left out and the next time is tried, so the points need not be evenly
    // spaced.
    if (m_engine.GetClayPositionEx(static_cast<std::uint32_t>(trapNumber), &position) != 0) continue;
    ShotRecord shot{};
    if (gun) gun->FillShotParameters(shot, 1, time);
    // Set after the gun has filled the record, so that the basic size holds whatever the gun wrote
    // there.
    shot.size = kShotRecordBasicSize;
    PerfectShotAnswer answer{};
    if (m_engine.PerfectShot(static_cast<std::uint32_t>(trapNumber), &shot,
                             reinterpret_cast<PerfectShotPoint*>(&answer)) != 0)
      continue;
    GameFlightPoint p{};
    std::memcpy(p.position, answer.point, sizeof p.position);
    p.time = static_cast<float>(time);
    // The length of the aim vector: 3, 4, 0 gives 5.
    p.speed = std::sqrt(answer.vector[0] * answer.vector[0] + answer.vector[1] * answer.vector[1] +
                        answer.vector[2] * answer.vector[2]);
    p.kind = path.empty() ? 3 : 1;
    path.push_back(p);
    if (step <= 0) break;
  }
  // May be smaller than the room reserved, or zero if no sample succeeded.
  m_aimPathPoints = static_cast<int>(path.size());
  GameFlightHeader header{};
  header.size = 114;
  header.points = path.data();
  header.count = static_cast<std::uint32_t>(path.size());
  GameData motion{};
  motion.size = sizeof motion;
  const float fixed[6] = {1.0f, 1.0f, 0.6f, 1.2f, 0.9f, 0.9f};
  motion.radius = fixed[0];
  motion.driftMass = fixed[1];
  // The drift areas are taken from the third value onwards, and the last value goes to fallMass,
  // so the order of the numbers in the array matters.
  std::memcpy(motion.driftArea, fixed + 2, sizeof motion.driftArea);
  motion.fallMass = fixed[5];
  // The engine gets a copy because the record is not constant to it. Whatever it writes must not
  // change the duration of the real clay, which GetFlightTime and FreezeTarget read from m_launch.
  LaunchRecord copy = m_launch;
  m_engine.LaunchGameTrap(aim, &header, &motion, &copy);
}

int GraphView::PrepareGameTrap(GameLaunchServices* game, int trap, unsigned flags, CShootingSession* /*session*/,
                               CGunDetails* gun) {
  // A negative result tells PrepareTrap to launch the trap in the ordinary way, 0 that it was
  // launched, and a positive one is the engine's error.
  if (!game) return -1;
  TrapDefinition definition{};
  definition.size = 70;
  definition.trap = static_cast<std::uint32_t>(trap);
  // Asked before the trap is freed, so that a declined trap is still untouched when the ordinary
  // launch takes over.
  const int answer = game->FillTargetRecord(&definition);
  if (answer < 0) return answer;
  m_engine.FreeTrap(static_cast<std::uint32_t>(trap));
  if (const std::uint16_t error = m_engine.DefineTrap(&definition)) return error;
  // Uses the variation and the random values that PrepareTrap put in place, so it cannot be called
  // before them.
  const GameFlightHeader* path = game->PrepareLaunch(m_launch.sideways, m_randomAngle, m_randomFraction);
  const GameData* request = game->GetLaunchRequest(gun);
  const std::uint16_t error = m_engine.LaunchGameTrap(static_cast<std::uint32_t>(trap), path, request, &m_launch);
  if (error != 0) {
    // The quiet flag suppresses only the message; the code is returned either way.
    if (!(flags & kTrapQuiet)) ReportEngineError(error, L"PrepareGameTrap");
    return error;
  }
  // The time of the last path point becomes the flight time, so points at 0, 1.5 and 3.2 s give
  // 3.2. A missing or empty path, or a last time of zero, leaves the duration in m_launch alone.
  if (path && path->points && path->count > 0 && path->points[path->count - 1].time > 0)
    m_launch.duration = path->points[path->count - 1].time;
  return 0;
}

int GraphView::LaunchTrapPair(const TrapDefinition* first, const LaunchRecord* firstLaunch,
                              const TrapDefinition* second, const LaunchRecord* secondLaunch, unsigned flags,
                              bool wait) {
  // Works in three passes: both traps are freed, then each is defined, calibrated and launched,
  // then the unit is started if flag 1 is set. Either trap may be null. The first error that is
  // not excused ends the work and leaves the earlier steps done.
  const TrapDefinition* definitions[2] = {first, second};
  for (const TrapDefinition* d : definitions) {
    if (!d) continue;
    std::uint16_t error = m_engine.FreeTrap(d->trap);
    if (error == kBusy) {
      // The engine is stopped directly and not through this view's SimStop, so the mask of
      // prepared traps has to be cleared here too.
      m_preparedTraps = 0;
      m_engine.SimStop(-1);
      error = m_engine.FreeTrap(d->trap);
    }
    // Nothing to free (a trap not launched, or not defined yet) is no failure: a pair of new traps
    // is launched as well as a pair flown before.
    if (error != 0 && error != vk::kUnlaunchedTrap && error != vk::kUndefinedTrap) return error;
  }
  const LaunchRecord* launches[2] = {firstLaunch, secondLaunch};
  for (int i = 0; i < 2; ++i) {
    const TrapDefinition* d = definitions[i];
    // A definition without a launch record is only freed, not launched.
    if (!d || !launches[i]) continue;
    if (const std::uint16_t error = m_engine.DefineTrap(d)) return error;
    if (const std::uint16_t error = m_engine.CalibrateTrap(d->trap, &launches[i]->clay)) return error;
    // The caller's record is constant, so a copy takes the engine's answer and the flight time is
    // read from that copy.
    LaunchRecord launch = *launches[i];
    if (const std::uint16_t error = m_engine.LaunchTrap(d->trap, &launch)) return error;
    if (i < 2) m_flightTimes[i] = launch.duration;
  }
  if (flags & 1) {
    // A missing trap is passed as 0. The heads are released by SimLaunch only after SimPlay has
    // accepted the pair.
    const int error = SimPlay(static_cast<int>(first ? first->trap : 0), second ? static_cast<int>(second->trap) : 0,
                              512, 0, 0, 1.0f, 20, m_targetRecords, wait);
    if (error != 0) return error;
    return m_engine.SimLaunch();
  }
  return 0;
}

int GraphView::SimPlay(int first, int second, std::uint32_t mode, std::uint32_t value1, std::uint16_t value2,
                       float speed, float step, const std::uint8_t* records, bool wait) {
  // Hands one or two traps to the unit and returns the engine's code. The records travel in local
  // buffers, so the caller's constant data is not given to the engine.
  m_patternValues[0] = m_patternValues[1] = 0;
  // Records of 248 bytes go to the engine in their 208-byte form.
  std::uint8_t cut[2 * kShotRecordBasicSize] = {};
  std::uint8_t whole[2 * kShotRecordExtendedSize] = {};
  std::uint8_t* given = nullptr;
  if (records) {
    // Copies two extended records, 2 x 248 = 496 bytes, whatever size they state. A caller must
    // therefore pass a buffer of that length even for records of the basic size.
    std::memcpy(whole, records, sizeof whole);
    given = whole;
  }
  if (records) {
    // The size at the start of the first record decides the form of both.
    std::uint32_t size = 0;
    std::memcpy(&size, records, sizeof size);
    if (size == kShotRecordExtendedSize) {
      for (int i = 0; i < 2; ++i) {
        // The second record is read from byte 248 and written to byte 208, because the engine
        // expects the shorter records back to back. The size field is then overwritten so that it
        // matches the shortened record.
        std::memcpy(cut + i * kShotRecordBasicSize, records + i * kShotRecordExtendedSize, kShotRecordBasicSize);
        std::memcpy(cut + i * kShotRecordBasicSize, &kShotRecordBasicSize, sizeof kShotRecordBasicSize);
      }
      given = cut;
    }
  }
  // The aim path takes the second place only if that place is free; a real second trap keeps it.
  if (second <= 0 && s_aimTrap > 0 && m_app.LaserAim > 0) second = s_aimTrap;
  const std::uint16_t error =
      m_engine.SimPlay(first, second, mode, value1, value2, speed, step, reinterpret_cast<ShotRecord*>(given));
  // Waiting for the servos makes sense only for a play the engine accepted.
  if (error == 0 && wait) m_engine.SimWaitServos();
  return error;
}

std::uint16_t GraphView::SimLaunch() { return m_engine.SimLaunch(); }

std::uint16_t GraphView::SimStop(int headMask) {
  // Forgetting the prepared traps makes PrepareTrap launch each of them again with new variation
  // and wind, instead of returning the old flight.
  m_preparedTraps = 0;
  return m_engine.SimStop(headMask);
}

std::uint16_t GraphView::SimTarget(const SimTargetRecord* record) { return m_engine.SimTarget(record); }

std::uint16_t GraphView::SimHitTarget(const std::uint32_t* record) {
  // A null record is passed on as the number 0.
  return m_engine.SimHitTarget(record ? record[0] : 0u);
}

std::uint16_t GraphView::SetLaserMode(int mode) {
  // Everything but the mode and the head stays zero. The second head is addressed only if there is
  // one and the first accepted, so an error always belongs to the last head tried.
  SimTargetRecord target{};
  target.laserMode = static_cast<std::uint16_t>(mode);
  target.head = 1;
  std::uint16_t error = m_engine.SimTarget(&target);
  if (error == 0 && m_app.SimulatorHeadCount > 1) {
    target.head = 2;
    error = m_engine.SimTarget(&target);
  }
  return error;
}

std::uint16_t GraphView::ParkLasers() {
  SimTargetRecord target{};
  target.x = 0;
  target.y = 90;
  target.reference = 1;
  target.laserMode = 0;
  target.flags = 34;
  target.head = 1;
  std::uint16_t error = m_engine.SimTarget(&target);
  // Unlike SetLaserMode, the second head is sent its target even if the first failed, so one
  // faulty head does not keep the other from parking. The first error is the one returned.
  if (m_app.SimulatorHeadCount > 1) {
    target.head = 2;
    const std::uint16_t second = m_engine.SimTarget(&target);
    if (error == 0) error = second;
  }
  return error;
}

// ---- the servo exercise --------------------------------------------------------------------

std::int32_t VKAPI GraphView::ExerciseProgress(std::int32_t user, std::int32_t step, std::int32_t /*pattern*/,
                                               std::int32_t cycle) {
  // The user value is the overlay id given to the engine by ExerciseServos. Looking the view up by
  // id, and not through a pointer, lets a late report for a view that is gone end here.
  GraphView* view = FindView(static_cast<std::uint32_t>(user));
  if (!view) return 0;
  // Each new cycle is reported (15, pattern, cycle): the cycle asked for ends the wait.
  if (step == 15 && cycle >= view->m_exerciseCycles) view->EndExerciseWait();
  // Answers 1 once AbortEngineWait has set the flag, otherwise 0.
  return view->m_abortWait.load() ? 1 : 0;
}

// Ends the exercise in one of two ways: a waiting ExerciseServos is woken and posts the message
// itself, or with nobody waiting the message is posted from here.
void GraphView::EndExerciseWait() {
  // Without the lock ExerciseServos could destroy the event between the test and the call to Set.
  std::lock_guard<std::mutex> hold(m_waitLock);
  if (m_exerciseWait) {
    m_exerciseWait->Set();
  } else if (m_main && !m_exerciseEndPosted) {
    // A report after a wait that gave up, or a later cycle's, finds the end told already.
    m_exerciseEndPosted = true;
    m_platform.PostWindowMessage(MessageTarget(), kServosDoneMessage, 0, 0);
  }
}

// With waitMs above 0 this waits for the last cycle or the timeout and then posts the end message.
// With 0 it returns at once and the progress callback posts it. The result is 0 in every case, so
// callers learn of the end only from the message.
int GraphView::ExerciseServos(int cycles, unsigned waitMs) {
  if (!m_main) return 0;
  ServoExerciseRecord request{};
  request.unused = 8;
  request.axes = 15;
  request.pattern = static_cast<std::uint16_t>(cycles);
  // Set before the request is sent, because the callback compares its cycle with this number and
  // may run before the call returns.
  m_exerciseCycles = cycles;
  m_abortWait = false;
  // Only an entry that exists and took the request ends by itself: anything else is over now.
  const bool present = m_engine.Entries().VKSimExerciseServos != nullptr;
  {
    // The event has to exist before the engine starts, or a quick last report would find nothing
    // to wake.
    std::lock_guard<std::mutex> hold(m_waitLock);
    m_exerciseEndPosted = false;
    if (waitMs > 0 && present) m_exerciseWait = m_host.MakeEvent();
  }
  const std::uint16_t answer =
      present ? m_engine.SimExerciseServos(&request, &ExerciseProgress, static_cast<std::int32_t>(m_overlayId))
              : std::uint16_t{1};
  GraphViewEvent* event = nullptr;
  {
    // Only the pointer is fetched under the lock. Holding the lock during the wait would block
    // EndExerciseWait and AbortEngineWait, the two that can end it early. The pointer stays valid
    // since the event is released only further down in this method.
    std::lock_guard<std::mutex> hold(m_waitLock);
    event = m_exerciseWait.get();
  }
  if (waitMs > 0 && present && answer == 0 && event) event->Wait(waitMs);
  std::lock_guard<std::mutex> hold(m_waitLock);
  m_exerciseWait.reset();
  // Keeps the end to one message. After a wait of 500 ms it is posted here, and a later report
  // finds the flag set; with no wait and an accepted request it is left to the callback.
  if ((waitMs > 0 || !present || answer != 0) && !m_exerciseEndPosted) {
    m_exerciseEndPosted = true;
    m_platform.PostWindowMessage(MessageTarget(), kServosDoneMessage, 0, 0);
  }
  return 0;
}

void GraphView::AbortEngineWait() {
  // The flag is set before the event, so the next progress report answers 1 even when nobody is
  // waiting.
  m_abortWait = true;
  std::lock_guard<std::mutex> hold(m_waitLock);
  if (m_exerciseWait) m_exerciseWait->Set();
}

int GraphView::ReadCalibration() {
  // Returns 0 if the calibration was read or the link could be set up again, otherwise the last
  // engine code.
  std::uint16_t error = m_engine.SimReadCalibration(nullptr, 0);
  if (error == 0) {
    m_engine.SetSimValues(false);
    return 0;
  }
  if (error == kNoLink[0] || error == kNoLink[1]) {
    // Codes 53 and 54 lead to one attempt at setting the simulator up again; if it succeeds that
    // counts as success. If it fails, its own code replaces the first one in the checks below.
    error = m_engine.SetSimulator(nullptr, nullptr);
    if (error == 0) return 0;
  }
  // Code 140 with automatic firmware upgrade switched off is returned without a message and leaves
  // SimulatorReady as it was. Every other error is reported and marks the unit as not ready, which
  // stops FreezeTarget and ShowTrapLaunchPosition from sending targets.
  if (!(error == 140 && m_app.AutoUpgradeFirmware <= 0)) {
    ReportEngineError(error, L"ReadCalibration [VKSetSimulator]");
    m_engine.SimulatorReady = false;
  }
  return error;
}

// ---- lasers on clays ----------------------------------------------------------------------

int GraphView::ChooseHead(const CWorldDefinition* layout, int targetIndex, int trap, int* value) {
  // Returns head 1 or 2, or the engine's code negated, so callers must test for a result above 0.
  // A unit with one head, or an unknown target, gives head 1.
  if (m_app.SimulatorHeadCount < 2) return 1;
  // The index counts from 0 but the layout's targets count from 1.
  const LayoutTarget* target = layout ? layout->GetTarget(targetIndex + 1) : nullptr;
  if (!target) return 1;
  std::vector<HeadPair> pairs;
  for (int i = 1; i <= layout->GetTargetCount(); ++i) {
    const LayoutTarget* t = layout->GetTarget(i);
    // Single targets are left out, as only pairs have to share the two heads.
    if (!t || t->secondTrap <= 0) continue;
    const LayoutStand* stand = layout->GetStand(t->stand);
    pairs.push_back({static_cast<std::uint32_t>(t->firstTrap),
                     static_cast<std::uint32_t>(t->secondTrap),
                     {stand ? static_cast<float>(stand->x) : 0.0f, stand ? static_cast<float>(stand->y) : 0.0f}});
  }
  HeadChoiceRecord request{};
  request.size = 40;
  request.trapA = static_cast<std::uint32_t>(target->firstTrap);
  request.trapB = static_cast<std::uint32_t>(std::max(0, target->secondTrap));
  // The engine reads the entries during the call, so the vector must stay alive and unchanged
  // until ChooseHead returns.
  request.pairs = pairs.empty() ? nullptr : pairs.data();
  request.count = static_cast<std::uint32_t>(pairs.size());
  if (const LayoutStand* stand = layout->GetStand(target->stand)) {
    request.shooter[0] = static_cast<float>(stand->x);
    request.shooter[1] = static_cast<float>(stand->y);
  }
  const std::uint16_t error = m_engine.ChooseHead(&request);
  if (error != 0) return -static_cast<int>(error);
  if (value) *value = request.bLeft;
  // headA belongs to the target's first trap. Any other trap gets the opposite head: 3 - 1 = 2 and
  // 3 - 2 = 1.
  return trap == target->firstTrap ? request.headA : 3 - request.headA;
}

int GraphView::FreezeTarget(int station, int trap, int place, int milliseconds, ClayPositionRecordEx* clay,
                            unsigned flags, int* value) {
  const float flight = (flags & 4) ? GetMaxViewAngle() : m_launch.duration;
  // The moment is given in 1024ths of the flight: 512 in a flight of 3 s is 1.5 s. Values above
  // 1024 mean the end and negative ones the start.
  const float time = std::max(0.0f, static_cast<float>(std::min(milliseconds, 1024)) * flight / 1024.0f);
  ClayPositionRecordEx position{};
  position.size = sizeof position;
  position.position.time = time;
  position.position.mode = 0;
  std::uint16_t error = m_engine.GetClayPositionEx(static_cast<std::uint32_t>(trap), &position);
  ProjectRecord projected{};
  std::memcpy(projected.point, position.position.position, sizeof projected.point);
  if (error == 0) error = m_engine.Project(static_cast<std::uint32_t>(trap), &projected);
  int result = -1;
  // On a unit with a single head only place 0 may move the laser. In the other cases result stays
  // -1 while the position is still computed for the caller.
  if (error == 0 && m_engine.SimulatorReady && (place == 0 || m_app.SimulatorHeadCount > 1)) {
    result = ChooseHead(m_main ? m_main->GetLayout() : nullptr, station > 0 ? station - 1 : 0, trap, value);
    // With flag 1 the head is chosen and returned but not moved.
    if (result > 0 && !(flags & 1)) {
      SimTargetRecord target{};
      target.x = projected.u;
      target.y = projected.v;
      target.reference = projected.surface;
      // Flag 8 outranks flag 2: the mode is 0 with 8, 1 with 2 alone and 2 with neither.
      target.laserMode = (flags & 8) ? 0 : (flags & 2) ? 1 : 2;
      target.head = static_cast<std::uint16_t>(result);
      target.flags = static_cast<std::uint16_t>(flags & 2);
      target.options = 1;
      error = m_engine.SimTarget(&target);
      if (error != 0 && error != kOutOfReach) ReportEngineError(error, L"FreezeTarget");
    }
  }
  if (clay) {
    // A position out of the room or the lasers' reach is still handed back, since the picture can
    // show it. Any other error clears the caller's record.
    if (error != 0 && error != kOutOfReach) {
      *clay = ClayPositionRecordEx{};
    } else {
      *clay = position;
      // The time asked for replaces the one that the engine may have changed in its answer.
      clay->position.time = time;
    }
  }
  return result;
}

// ---- check points -------------------------------------------------------------------------

bool GraphView::CheckPoint(int trap, float time, float distance, std::uint16_t mode, std::uint16_t retryMode,
                           unsigned warning, ClayCheckPoint& point, CString& text) {
  // Finds the clay by time or by distance, projects it and stores the result in point. False means
  // no position at all or none within reach; in both cases point keeps what it held.
  ClayPositionRecordEx position{};
  position.size = sizeof position;
  position.position.time = time;
  position.position.length = distance;
  position.position.mode = mode;
  if (m_engine.GetClayPositionEx(static_cast<std::uint32_t>(trap), &position) != 0) return false;
  ProjectRecord projected{};
  std::memcpy(projected.point, position.position.position, sizeof projected.point);
  std::uint16_t error = m_engine.Project(static_cast<std::uint32_t>(trap), &projected);
  if (error == kOutOfReach) {
    // Out of reach: the first reachable position after that moment (or the last before it).
    position = ClayPositionRecordEx{};
    // The record is rebuilt from scratch because the first call has already overwritten it. Only
    // the mode differs in the second request.
    position.size = sizeof position;
    position.position.time = time;
    position.position.length = distance;
    position.position.mode = retryMode;
    if (m_engine.GetClayPositionEx(static_cast<std::uint32_t>(trap), &position) == 0) {
      std::memcpy(projected.point, position.position.position, sizeof projected.point);
      error = m_engine.Project(static_cast<std::uint32_t>(trap), &projected);
    }
    CString distanceText, timeText;
    // These figures come from the second search, so the warning names the place actually used and
    // not the one asked for.
    distanceText.Format(L"%0.2f%ls", static_cast<double>(position.distance), RootText(11).GetString());
    timeText.Format(L"%0.2f", static_cast<double>(position.position.time));
    text += L" ";
    text += graph_view::InsertItems(RootText(warning), {distanceText, timeText});
  }
  if (error == 0) {
    point.values[0] = projected.u;
    point.values[1] = projected.v;
    point.surface = projected.surface;
  }
  // Out of reach only when the search found no reachable position either.
  return error != kOutOfReach;
}

int GraphView::ComputeClayCheckPoints(const CWorldDefinition* layout, int trap, int place, int station) {
  // Fills four points: the launch, the shooter's hold point, the reference distance and the end of
  // the flight. The times are reckoned from m_launch.duration, so this trap must be the last one
  // prepared or have been asked for again through PrepareTrap.
  ClayCheckPoints& record = m_checkPoints[place == 0 ? 0 : 1];
  record = ClayCheckPoints{};
  record.warning = RootText(410);
  bool unreachable = false;
  const float flight = m_launch.duration;
  unreachable |= !CheckPoint(trap, 0, 0, 0, 3, 411, record.points[0], record.warning);
  const CUserDetails* shooter = m_main ? m_main->GetShooter(place + 1) : nullptr;
  // The hold point is a percentage of the flight, kept per station and place: 25 in a flight of 4
  // s is 1 s. A station outside the table or a missing shooter counts as no hold point.
  const double hold = (station >= 1 && station <= users::kHoldPointTargets && shooter)
                          ? shooter->holdPoints[station - 1][place == 0 ? 0 : 1]
                          : 0;
  if (hold <= 0) {
    record.warning += L" " + RootText(412);
    // Without a hold point the head would start at the launch, so that point is repeated.
    record.points[1] = record.points[0];
  } else {
    unreachable |=
        !CheckPoint(trap, static_cast<float>(flight * hold / 100.0), 0, 0, 3, 413, record.points[1], record.warning);
  }
  const LayoutTrap* t = layout ? layout->GetTrap(trap) : nullptr;
  if (!t || t->referenceDistance == 0) {
    // The third point stays at zero, and ShowClayPositions skips points with both values zero.
    record.warning += L" " + RootText(414);
  } else {
    unreachable |=
        !CheckPoint(trap, 0, static_cast<float>(t->referenceDistance), 1, 3, 411, record.points[2], record.warning);
  }
  // The answer is ignored on purpose of the result: a clay that only ends out of reach does not
  // make the target unreachable. The second search uses mode 4 where the other points use 3.
  CheckPoint(trap, flight, 0, 0, 4, 416, record.points[3], record.warning);
  return unreachable ? kOutOfReach : 0;
}

void GraphView::ShowClayPositions() {
  // Shows the first record only, so ComputeClayCheckPoints must have run for place 0. Each point
  // is lit, held and switched off, three times over, and the caller is blocked meanwhile: up to 12
  // pauses.
  const ClayCheckPoints& record = m_checkPoints[0];
  // With two heads the launch point's first coordinate picks the head: above 0 the second,
  // otherwise the first. The same head then shows all four points.
  const std::uint16_t head = (m_app.SimulatorHeadCount > 1 && record.points[0].values[0] > 0) ? 2 : 1;
  if (!record.warning.IsEmpty())
    m_app.Platform().ShowMessageBox(Owner(), record.warning, RootText(1), msgbox::kIconWarning);
  for (int round = 0; round < 3; ++round) {
    for (int n = 0; n < 4; ++n) {
      const ClayCheckPoint& p = record.points[n];
      if (p.values[0] == 0 && p.values[1] == 0) continue;
      SimTargetRecord target{};
      target.x = static_cast<float>(p.values[0]);
      target.y = static_cast<float>(p.values[1]);
      target.reference = static_cast<std::uint16_t>(p.surface);
      target.laserMode = 1;
      target.head = head;
      target.flags = 2;
      CString operation;
      // The messages number the calls of a round: switching on gives 1, 3, 5, 7 and switching off
      // 2, 4, 6, 8.
      operation.Format(L"ShowClayPositions - SimTarget (%d)", 2 * (n + 1) - 1);
      std::uint16_t error = m_engine.SimTarget(&target);
      if (error != 0) {
        ReportEngineError(error, operation.GetString());
        continue;
      }
      m_host.Pause(1000);
      // The same target is sent again with mode 0, so the laser goes out without the head being
      // sent elsewhere.
      target.laserMode = 0;
      error = m_engine.SimTarget(&target);
      if (error != 0) {
        operation.Format(L"ShowClayPositions - SimTarget (%d)", 2 * (n + 1));
        ReportEngineError(error, operation.GetString());
      }
    }
  }
  SimTargetRecord park{};
  park.head = 1;
  if (m_engine.SimTarget(&park) == 0 && m_app.SimulatorHeadCount > 1) {
    park.head = 2;
    m_engine.SimTarget(&park);
  }
}

bool GraphView::TrapsStartInRoom(int first, int second) {
  for (int trap : {first, second}) {
    // A trap number of 0 or less means that there is no such trap, and it cannot fail the test.
    if (trap <= 0) continue;
    ClayPositionRecord position{};
    position.time = 0;
    position.mode = 5;
    // Only the out-of-reach answer counts against the trap. Any other engine error is not evidence
    // about the room and is passed over.
    if (m_engine.GetClayPosition(static_cast<std::uint32_t>(trap), &position) == kOutOfReach) return false;
  }
  return true;
}

int GraphView::ApplyAnchors(const CWorldDefinition* layout, int first, int second, int target,
                            std::vector<AnchorFailure>* errors) {
  // Cleared before the early return, so a target without anchors does not keep the count of the
  // one before.
  m_anchorCount = 0;
  const LayoutTarget* t = layout ? layout->GetTarget(target) : nullptr;
  if (!t || t->anchorIds[0] == 0 || layout->GetAnchorMode() == 0) return 0;
  std::vector<AnchorFailure> own;
  // Lets the code below add failures without testing the pointer each time. A caller that needs to
  // know which trap failed must pass its own list, since the return value is the last trap's
  // answer alone.
  if (!errors) errors = &own;
  const double halfWidth = m_app.GetUsableWallHalfWidth(false);
  std::vector<AnchorEntry> entries;
  bool extended = false;
  for (const wchar_t* id = t->anchorIds; *id && id < t->anchorIds + layout::kAnchorIdsSize; ++id) {
    const CAnchorPoint* anchor = layout->FindAnchorPoint(*id);
    if (!anchor) continue;
    AnchorEntry e{};
    // The set the room stands were placed with: the setting, not the layout's saved copy of it.
    anchor->GetPosition(m_app.LaserStartingPosition, e.room);
    e.along = static_cast<float>(anchor->position * halfWidth);
    e.height = static_cast<float>(anchor->height);
    e.wall = static_cast<std::uint16_t>(anchor->wall);
    extended |= anchor->extended;
    entries.push_back(e);
  }
  // One extended anchor anywhere in the layout is enough, even if this target does not use it.
  for (int i = 0; i < layout->GetAnchorPointCount(); ++i)
    if (const CAnchorPoint* a = layout->GetAnchorPoint(i)) extended |= a->extended;
  // Room stands are looked up by an index from 0, while the target number counts from 1.
  const LayoutRoomStand* roomStand = layout->FindRoomStandForStand(target - 1);
  if (roomStand) {
    m_displayOffsets[0] = static_cast<float>(roomStand->position * halfWidth);
    m_displayOffsets[1] = static_cast<float>(roomStand->distance);
  } else {
    // Without a room stand the shooter's place comes from the settings. The sideways setting
    // changes sign because it is measured from the shooter to the simulator.
    m_displayOffsets[0] = -m_app.SimulatorToRight;
    m_displayOffsets[1] = m_app.ShooterToWall;
  }
  AnchorRequestRecord request{};
  request.size = sizeof request;
  request.shooter[0] = request.shooterAgain[0] = m_displayOffsets[0];
  request.shooter[1] = request.shooterAgain[1] = m_displayOffsets[1];
  request.shooterHeight = m_app.ShooterHeight;
  request.mode = layout->GetAnchorMode() == 2 ? 5376 : 5632;
  TrapViewRecord view{};
  view.size = sizeof view;
  if (const LayoutStand* stand = layout->GetStand(t->stand)) {
    view.position[0] = static_cast<float>(stand->x);
    view.position[1] = static_cast<float>(stand->y);
    view.bearing = static_cast<float>(stand->direction);
  }
  const CUserDetails* shooter = m_main ? m_main->GetShooter(1) : nullptr;
  view.position[2] = shooter ? static_cast<float>(shooter->GetEyeHeight(false)) : 0.0f;
  m_anchorCount = static_cast<int>(entries.size());
  int error = 0;
  for (int trap : {first, second}) {
    if (trap <= 0) continue;
    // The view is set before the anchors are applied, and a trap whose view is refused gets no
    // anchors. The other trap is still tried.
    error = m_engine.SetTrapView(static_cast<std::uint32_t>(trap), &view);
    if (error != 0) {
      errors->push_back({trap, error, nullptr});
      continue;
    }
    // For extended anchors -1 is sent in place of the number of entries.
    const std::int16_t count = extended ? static_cast<std::int16_t>(-1) : static_cast<std::int16_t>(entries.size());
    error = m_engine.Anchor(static_cast<std::uint32_t>(trap), count, reinterpret_cast<AnchorPoint*>(entries.data()),
                            reinterpret_cast<AnchorRequest*>(&request));
    if (error != 0) errors->push_back({trap, error, roomStand ? roomStand->name : nullptr});
  }
  return error;
}

// ---- camera runs --------------------------------------------------------------------------

namespace {
// The engine hands back the window given to FlightAuto, and the end of the run is passed on to it
// as a message.
void VKAPI FlightDone(void* window) { GraphView::PostFlightComplete(window); }
}  // namespace

void GraphView::FollowClay(const CWorldDefinition* layout, int trap, float /*value*/) {
  const LayoutTrap* t = layout ? layout->GetTrap(trap) : nullptr;
  if (!t) return;
  // The camera run has a single point, the trap's own position.
  const float point[3] = {static_cast<float>(t->x), static_cast<float>(t->y), static_cast<float>(t->z)};
  const std::int16_t counts[1] = {1};
  FlightPathRecord record{};
  record.flags = 2;
  record.cameraPoints = 1;
  record.trap = static_cast<std::uint32_t>(trap);
  SetView();
  // A refused path returns before m_following is set, so the view is not left waiting for an end
  // that would not come.
  if (m_engine.FlightPath(&record, point, counts, nullptr, nullptr, nullptr, nullptr) != 0) return;
  m_followReturnMode = m_viewMode;
  m_following = 1;
  // The run lasts as long as the flight in m_launch, so the trap must have been prepared before.
  m_engine.FlightAuto(m_host.Window(), 0.0f, 0.98f, m_launch.duration, &FlightDone);
}

void GraphView::ShowFlightPath(const float* tour, double factor) {
  // The tour must hold 48 floats: eight key points of six each.
  if (!tour) return;
  SetView();
  m_engine.Eye(tour[0], tour[1], tour[2]);
  // View takes a direction, so the eye is subtracted from the target.
  m_engine.View(tour[3] - tour[0], tour[4] - tour[1], tour[5] - tour[2]);
  FlightPathRecord record{};
  record.flags = 1;
  record.cameraPoints = 8;
  record.targetPoints = 8;
  std::int16_t counts[8];
  std::fill(std::begin(counts), std::end(counts), std::int16_t{1});
  // Eight key points: eye then target, each three floats.
  float eyes[24], targets[24];
  for (int i = 0; i < 8; ++i) {
    // Splits the mixed list into two: key point 1 has its eye in tour[6] to tour[8] and its target
    // in tour[9] to tour[11].
    std::memcpy(eyes + 3 * i, tour + 6 * i, 3 * sizeof(float));
    std::memcpy(targets + 3 * i, tour + 6 * i + 3, 3 * sizeof(float));
  }
  if (m_engine.FlightPath(&record, eyes, counts, targets, counts, nullptr, nullptr) != 0) return;
  m_followReturnMode = m_viewMode;
  m_following = 1;
  m_engine.FlightAuto(m_host.Window(), 0.0f, 1.0f, static_cast<float>(m_app.PCSpeed * factor), &FlightDone);
}

float GraphView::GetFlightTime(int index) {
  const float time = m_launch.duration;
  // Only 0 and 1 have a slot, for the two traps of a target. Any other index just returns the
  // time.
  if (index == 0 || index == 1) m_flightTimes[index] = time;
  return time;
}

TrapFlightFigures GraphView::MeasureTrap(const CWorldDefinition* layout, int trap) {
  TrapFlightFigures figures;
  // Preparing without variation makes the figures repeatable. On any failure the figures come back
  // with measured not set, so callers must look at it before using the rest.
  if (trap < 1 ||
      PrepareTrap(layout, trap, kTrapNoVariation | kTrapQuiet, nullptr, nullptr, nullptr, nullptr, nullptr) != 0)
    return figures;
  // The engine clamps the time asked to the end of the flight and gives it back.
  ClayPositionRecordEx at[2]{};
  const float times[2] = {0.0f, m_launch.duration};
  for (int i = 0; i < 2; ++i) {
    at[i].size = sizeof at[i];
    at[i].position.time = times[i];
    if (m_engine.GetClayPositionEx(static_cast<std::uint32_t>(trap), &at[i]) != 0) return figures;
  }
  std::memcpy(figures.start, at[0].position.position, sizeof figures.start);
  std::memcpy(figures.end, at[1].position.position, sizeof figures.end);
  figures.time = at[1].position.time;
  figures.endLength = at[1].position.length;
  figures.measured = true;
  return figures;
}

// ---- the unit's laser at a trap's launch, and the stand's target ---------------------------

int GraphView::ShowTrapLaunchPosition(const CWorldDefinition* layout, int trap, int head, int target) {
  (void)target;  // the caller's target (0 counts as 1): the launch point is the trap's own
  // Heads count from 0 for the caller and from 1 for the engine.
  const int number = head + 1;
  if (!m_engine.SimulatorReady || trap < 1 || !layout || !layout->GetTrap(trap)) return 0;
  // A head count of 0 still allows the first head.
  if (number < 1 || number > std::max(1, static_cast<int>(m_app.SimulatorHeadCount))) return 0;
  ClayPositionRecordEx position{};
  position.size = sizeof position;
  position.position.time = 0;
  std::uint16_t error = m_engine.GetClayPositionEx(static_cast<std::uint32_t>(trap), &position);
  if (error != 0) return error;
  ProjectRecord projected{};
  std::memcpy(projected.point, position.position.position, sizeof projected.point);
  error = m_engine.Project(static_cast<std::uint32_t>(trap), &projected);
  if (error != 0) return error;
  SimTargetRecord laser{};
  laser.x = projected.u;
  laser.y = projected.v;
  laser.reference = projected.surface;
  laser.laserMode = 1;  // on once the head is there: no streak across the room
  laser.head = static_cast<std::uint16_t>(number);
  laser.options = 1;  // the imagers ready for the shot at the clay
  return m_engine.SimTarget(&laser);
}

int GraphView::ShowTargetOfStand(int target, int station, int kind, int trap, unsigned flags) {
  (void)station;
  (void)kind;
  (void)flags;
  const CWorldDefinition* layout = m_main ? m_main->GetLayout() : nullptr;
  if (!m_engine.SimulatorReady || !layout || trap < 1 || !layout->GetTrap(trap)) return 0;
  // 2 asks the play to start on the second head (the play's flag 2): only when that head serves
  // the trap. Answered for head 1 too, every flight would go to the second head while the
  // release's laser hint, reckoning with head 1, switched that head away from its clay.
  const int head = ChooseHead(layout, target > 0 ? target - 1 : 0, trap, nullptr);
  // An error from ChooseHead is negative and so gives 0 like head 1.
  return head == 2 ? 2 : 0;
}

// ---- firmware pass-throughs ---------------------------------------------------------------

std::uint16_t GraphView::ProgramAVR(const CString& path, SimProgressCallback progress, std::int32_t user) {
  std::string ansi;
  // A path that cannot be converted is answered with the missing-entry code and the engine is not
  // called. The converted text is local and lasts only until the call returns.
  if (!m_platform.ToAnsi(path, ansi)) return CVKGraphDLL::kMissingEntry;
  return m_engine.SimProgramAVR(ansi.c_str(), progress, user);
}

std::uint16_t GraphView::ProgramImager(std::uint16_t head, const CString& path, SimProgressCallback progress,
                                       std::int32_t user) {
  std::string ansi;
  if (!m_platform.ToAnsi(path, ansi)) return CVKGraphDLL::kMissingEntry;
  return m_engine.SimProgramImager(head, ansi.c_str(), progress, user);
}

std::uint16_t GraphView::ProgramUSB(const CString& serial) {
  std::string ansi;
  if (!m_platform.ToAnsi(serial, ansi)) return CVKGraphDLL::kMissingEntry;
  return m_engine.SimProgramUSB(ansi.c_str());
}
