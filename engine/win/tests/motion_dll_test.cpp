// Flights through VKGraph.dll's exports against the emulated unit behind the stand-in FTD2xx.DLL
// (copied beside this program): a clay played, launched, shot at and ended; the shooter's call;
// a game bird hit and falling; a silent unit; the library unloaded in mid-flight. The batch timing of a 10-second
// flight is measured by a test that runs only when asked for (--gtest_also_run_disabled_tests).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "aim.h"
#include "game_bird_scene.h"
#include "graph_flights.h"
#include "launch.h"
#include "perfect_shot.h"
#include "setup.h"
#include "shot.h"
#include "shot_queries.h"
#include "simunit_control.h"
#include "test_paths.h"
#include "vkgraph_field.h"
#include "traps.h"
#include "vkgraph.h"

namespace {

using namespace vk::engine::testing;
using namespace vk::motion::testing;

HMODULE g_graph = nullptr;
SimUnitControlFn g_control = nullptr;

std::mutex g_tapMutex;
std::string g_tapped;  // every byte the library handed to a wave-out device

}  // namespace

// The library hands every sound buffer it writes to this program's tap first.
extern "C" __declspec(dllexport) void __cdecl VkSoundTap(const void* data, uint32_t bytes, uint32_t) {
  const std::lock_guard<std::mutex> hold(g_tapMutex);
  g_tapped.append(static_cast<const char*>(data), bytes);
}

namespace {

template <typename F>
F Entry(const char* name) {
  return GraphEntry<F>(g_graph, name);
}

std::string Control(const std::string& command) {
  char answer[512] = {};
  g_control(command.c_str(), answer, sizeof answer);
  return answer;
}

constexpr uint32_t kLeftToRight = 1, kStanding = 3;

// The stand-in beside this program, VKGraph from the programs' folder, the unit's memories in a
// file of the test's own.
class MotionEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string here = Folder(), bin = Parent(here);
    // A child process finds it in place already (and in use): it is copied only when it differs.
    const std::string standInPath = here + "FTD2xx.DLL";
    ASSERT_TRUE(CopyIfDifferent(bin + "simunit\\FTD2xx.DLL", standInPath)) << GetLastError();
    HMODULE standIn = LoadLibraryA(standInPath.c_str());
    ASSERT_NE(standIn, nullptr);
    g_control =
        reinterpret_cast<SimUnitControlFn>(reinterpret_cast<void*>(GetProcAddress(standIn, kSimUnitControlName)));
    ASSERT_NE(g_control, nullptr);
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    store_ = std::string(temp) + "vk_motion_dll_test_" + std::to_string(GetCurrentProcessId()) + ".dat";
    DeleteFileA(store_.c_str());
    ASSERT_EQ(Control("store " + store_), "ok");
    g_graph = LoadLibraryA((bin + "VKGraph.dll").c_str());
    ASSERT_NE(g_graph, nullptr);
  }
  void TearDown() override {
    if (g_graph != nullptr) Entry<uint16_t(WINAPI*)()>("VKSimClose")();
    DeleteFileA(store_.c_str());
  }

 private:
  std::string store_;
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new MotionEnvironment);

constexpr const char* kEndInFlight = "MOTIONTEST_END_IN_FLIGHT";
constexpr DWORD kEndedInFlight = 3;

class Flights : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(g_graph, nullptr);
    Control("reset");
    Control("set imager2 2");
    Forget();
    SimOpenRecord open{};
    ASSERT_EQ(Entry<uint16_t(WINAPI*)(uint16_t, SimOpenRecord*, SimEventCallback)>("VKSimOpen")(0, &open, &OnEvent), 0);
    PhysicalRecord air = StillAir();
    air.gravity = 9.81f;
    air.airDensity = 1e-9f;
    const char* failed = "";
    ASSERT_EQ(SetUpScene(g_graph, air, &failed), 0) << failed;
    GraphSetup setup{};
    setup.size = sizeof setup;
    ASSERT_EQ(Entry<uint16_t(WINAPI*)(GraphSetup*)>("VKGetSetup")(&setup), 0);
    setup.MaxStationaryTime = 1;
    ASSERT_EQ(Entry<uint16_t(WINAPI*)(GraphSetup*)>("VKWriteSetup")(&setup), 0);
    for (const TrapDefinition& d : {CrossingTrap(kLeftToRight, true), StandingTrap(kStanding)})
      ASSERT_EQ(DefineAndLaunch(g_graph, d, &failed), 0) << failed;
    // The child of AProcessEndingInMidFlight: a clay in flight, then the end of the process.
    if (GetEnvironmentVariableA(kEndInFlight, nullptr, 0) > 0) {
      if (Play(kLeftToRight, 0) != 0 || Launch() != 0) ExitProcess(100);
      Sleep(300);
      ExitProcess(kEndedInFlight);
    }
  }
  void TearDown() override {
    if (g_graph != nullptr) Entry<uint16_t(WINAPI*)()>("VKSimClose")();
  }
  uint16_t Play(uint32_t trap, uint32_t armFlags, float speed = 1) { return PlayTrap(g_graph, trap, armFlags, speed); }
  uint16_t Launch() { return vk::motion::testing::Launch(g_graph); }
};

// A clay played and launched on the unit, shot at a chosen tick of its flight through the
// imager's spot: at the clay (a standing one) a hit; far to the right of a crossing clay a miss
// ahead of it. Each flight ends with event 3.
TEST_F(Flights, AShotAtTheClayHitsAndOneBesideItMisses) {
  struct Case {
    uint32_t trap;
    long dx;
    uint16_t broken;
  } cases[] = {{kStanding, 0, 1}, {kLeftToRight, 250, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trap);
    Forget();
    ASSERT_EQ(Play(c.trap, 0x01), 0);
    ASSERT_EQ(Control("spot 1 xy " + std::to_string(356 + c.dx) + " 292 at 30"), "ok");
    ASSERT_EQ(Launch(), 0);
    Event e;
    ASSERT_TRUE(Await(6, 0, 5000, &e));
    const SimShotRecord s = ShotOf(e);
    EXPECT_EQ(s.results[0].trap, static_cast<int32_t>(c.trap));
    EXPECT_EQ(s.results[0].error, 0);
    EXPECT_NEAR(s.results[0].shot.shotTime, 30 * 0.018 - 0.040, 1e-5);
    EXPECT_EQ(s.results[0].shot.broken, c.broken);
    if (!c.broken) {
      EXPECT_GT(s.results[0].shot.leadDistance, 1.0f) << "ahead of the clay";
    }
    ASSERT_TRUE(Await(3, static_cast<int32_t>(c.trap), 5000));
    EXPECT_EQ(Count(0), 0);
  }
}

// Armed by the play, the release reports the shooter's call; a hit without a fall stops the
// clay without an end of flight; a stop with nothing active answers 60.
TEST_F(Flights, TheShootersCallAHitAndAStop) {
  ASSERT_EQ(Play(kLeftToRight, 0x02), 0);
  ASSERT_TRUE(Await(12, 0, 3000));
  ASSERT_EQ(Control("call"), "ok");
  ASSERT_TRUE(Await(2, 0, 2000));
  ASSERT_EQ(Launch(), 0);
  Sleep(200);
  ASSERT_EQ(Entry<uint16_t(WINAPI*)(uint32_t)>("VKSimHitTarget")(kLeftToRight), 0);
  Sleep(300);
  EXPECT_EQ(Count(3), 0);
  EXPECT_EQ(Entry<uint16_t(WINAPI*)()>("VKSimStop")(), vk::kNoTargetsAreActive);
}

// A static target through the library: the head moves to its servo offsets with the laser on
// at once; asked again for the same place it only switches the laser (no servo command); the
// servo exercise with no head named is refused.
TEST_F(Flights, AStaticTargetAndTheSamePlaceAgain) {
  auto target = Entry<uint16_t(WINAPI*)(const SimTargetRecord*)>("VKSimTarget");
  SimTargetRecord t{200, 100, 0, 2, 1, kTargetServoOffsets | kTargetNoLaserAdjust | kTargetNoServoOffsets, 0};
  ASSERT_EQ(target(&t), 0);
  EXPECT_NE(Control("state").find("laser=10"), std::string::npos) << Control("state");
  EXPECT_EQ(Entry<uint16_t(WINAPI*)()>("VKSimWaitServos")(), 0);
  Control("log clear");
  t.laserMode = 0;
  ASSERT_EQ(target(&t), 0);
  const std::string log = Control("log");
  EXPECT_EQ(log.find("\n81 "), std::string::npos) << log;
  EXPECT_NE(log.find("\n8d 04"), std::string::npos) << log;
  EXPECT_NE(Control("state").find("laser=00"), std::string::npos);
  t.flags = kTargetAngles;
  t.x = 100;
  EXPECT_EQ(target(&t), vk::kOutOfSimulatorOrRoomRange);
  ServoExerciseRecord none{0, 0, 1};
  EXPECT_EQ(Entry<uint16_t(WINAPI*)(const ServoExerciseRecord*, SimProgressCallback, int32_t)>("VKSimExerciseServos")(
                &none, nullptr, 0),
            vk::kNoHeadStarted);
}

// The trap time through the library over a flight: every answer within a tick of the unit's
// flight clock (read through the stand-in just before and after), never going back; the clay's
// landing ends the answers. The time of an answer read from the unit and of one extrapolated
// from the counter are printed for the notes (the unit's answers take a round trip).
TEST_F(Flights, TheTrapTimeFollowsTheUnitsClock) {
  auto trapTime = Entry<uint16_t(WINAPI*)(uint32_t, SimTrapTimeRecord*)>("VKSimGetTrapTime");
  SimTrapTimeRecord r{static_cast<int32_t>(sizeof r), 0, 0, 0, 0};
  EXPECT_EQ(trapTime(kLeftToRight, &r), vk::kTargetIsNotActive);
  GraphSetup setup{};
  setup.size = sizeof setup;
  ASSERT_EQ(Entry<uint16_t(WINAPI*)(GraphSetup*)>("VKGetSetup")(&setup), 0);
  const double latency = setup.FrameLatency / 1000.0;
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  ASSERT_EQ(Launch(), 0);
  auto tick = [] {
    const std::string state = Control("state");
    const size_t at = state.find(" tick=");
    return at == std::string::npos ? -1 : std::stoi(state.substr(at + 6));
  };
  LARGE_INTEGER frequency, t0, t1;
  QueryPerformanceFrequency(&frequency);
  std::vector<double> micros;
  float last = 0;
  double slowest = 0;  // s: the longest call, a reading of the unit's clock
  for (;;) {
    const int before = tick();
    QueryPerformanceCounter(&t0);
    const uint16_t e = trapTime(kLeftToRight, &r);
    QueryPerformanceCounter(&t1);
    const int after = tick();
    if (e != 0) {
      EXPECT_TRUE(e == vk::kClayHasLanded || e == vk::kTargetIsNotActive) << e;
      break;
    }
    micros.push_back(static_cast<double>(t1.QuadPart - t0.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart));
    // The unit reads its clock somewhere within the command's round trip, which the library takes
    // to be its middle: on a loaded machine, where an answer may take 45 ms to come back (all of
    // it on the way back), the answers may be off by up to the slowest trip.
    slowest = std::max(slowest, micros.back() / 1e6);
    const double slack = std::max(0.010, slowest + 0.003);
    EXPECT_GE(r.flightTime - latency, (before - 1) * 0.018 - slack) << before;
    EXPECT_LE(r.flightTime - latency, (after + 2) * 0.018 + slack) << after;
    EXPECT_GE(r.flightTime, last);
    last = r.flightTime;
    Sleep(2);
  }
  ASSERT_GT(micros.size(), 20u);
  std::sort(micros.begin(), micros.end());
  std::printf("trap time: %zu answers, fastest %.1f us, median %.1f us, slowest %.1f us\n", micros.size(),
              micros.front(), micros[micros.size() / 2], micros.back());
}

// The clay's whistle on the system's wave-out device (ALSA's null device), driven from the
// motion thread: the flight's samples, the pitch rising as the crossing clay comes nearer (33 m
// at the start, 30 m in the middle, between the far and near distances set here).
TEST_F(Flights, TheClayWhistlesDuringPlay) {
  auto sound = Entry<uint16_t(WINAPI*)(const FlightSoundSettings*)>("VKSound");
  FlightSoundSettings s{};
  s.size = sizeof s;
  s.enable = 1;
  s.nearDistance = 30;
  s.farDistance = 34;
  s.nearFrequency = 1800;
  s.farFrequency = 600;
  ASSERT_EQ(sound(&s), 0);
  {
    const std::lock_guard<std::mutex> hold(g_tapMutex);
    g_tapped.clear();
  }
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  ASSERT_EQ(Launch(), 0);
  ASSERT_TRUE(Await(3, kLeftToRight, 10000));
  s.enable = 0;
  ASSERT_EQ(sound(&s), 0);
  std::vector<int16_t> samples;
  {
    const std::lock_guard<std::mutex> hold(g_tapMutex);
    samples.resize(g_tapped.size() / 2);
    std::memcpy(samples.data(), g_tapped.data(), samples.size() * 2);
  }
  EXPECT_GT(samples.size(), static_cast<size_t>(60 * 0.018 * 44100));
  // Half the zero crossings in 40 ms around t.
  auto frequency = [&](double t) {
    const auto from = static_cast<size_t>((t - 0.02) * 44100), to = static_cast<size_t>((t + 0.02) * 44100);
    int crossings = 0;
    for (size_t k = from + 1; k < to && k < samples.size(); ++k) crossings += (samples[k - 1] < 0) != (samples[k] < 0);
    return crossings / 2.0 / 0.04;
  };
  EXPECT_LT(frequency(0.06), 900);
  EXPECT_GT(frequency(0.75), 1600);
}

// The field of view through the library: one head's field around its aim point on the front
// wall; head 0 places both heads side by side within the room's usable wall.
TEST_F(Flights, TheHeadsFieldOfView) {
  auto fieldOfView = Entry<uint16_t(WINAPI*)(uint16_t, FieldOfViewRequest*)>("VKFieldOfView");
  FieldOfViewRequest r{};
  r.size = sizeof r;
  r.aim[1] = 1.5f;
  r.surface = 0x80;
  ASSERT_EQ(fieldOfView(1, &r), 0);
  EXPECT_LT(r.field[0], 0);
  EXPECT_GT(r.field[2], 0);
  EXPECT_GT(r.width, 0.1f);
  FieldOfViewRequest both = r;
  both.flags = kFieldKeepInside;
  ASSERT_EQ(fieldOfView(0, &both), 0);
  EXPECT_LT(both.aim[0], both.secondAim[0]);
  EXPECT_GT(both.width, r.width);
  r.size = 128;
  EXPECT_EQ(fieldOfView(1, &r), vk::kStructureIsIncorrectLength);
}

// The field of view through the library on a unit whose calibration was read from it: its heads'
// geometry, and the calibration offsets that move each head's home aim point. Each flag against
// the same request without it: the rectangle clamped into the wall's usable area (0x0004), that
// area reaching down to the floor (0x0010), two heads one above the other (0x0020), and corners
// mapped through the gun's barrel from the eye (0x0040).
TEST_F(Flights, TheFieldOfViewOfAUnitCalibratedFromItsOwnMemoryWithEachFlag) {
  auto fieldOfView = Entry<uint16_t(WINAPI*)(uint16_t, FieldOfViewRequest*)>("VKFieldOfView");
  Entry<uint16_t(WINAPI*)()>("VKSimClose")();
  ASSERT_EQ(Control("calibration seed"), "ok");
  SimOpenRecord open{};
  ASSERT_EQ(Entry<uint16_t(WINAPI*)(uint16_t, SimOpenRecord*, SimEventCallback)>("VKSimOpen")(0, &open, &OnEvent), 0);
  ASSERT_EQ(Entry<uint16_t(WINAPI*)(SimProgressCallback, int32_t)>("VKSimReadCalibration")(nullptr, 0), 0);
  auto ask = [&](uint16_t head, float u, float v, uint16_t flags, FieldOfViewRequest* r) {
    *r = FieldOfViewRequest{};
    r->size = sizeof *r;
    r->aim[0] = u;
    r->aim[1] = v;
    r->surface = 0x80;  // the front wall, absolute
    r->flags = flags;
    return fieldOfView(head, r);
  };

  // One head's field around an aim point straight ahead of the unit.
  FieldOfViewRequest own{};
  ASSERT_EQ(ask(1, 0, 1.5f, 0, &own), 0);
  EXPECT_LT(own.field[0], 0);
  EXPECT_GT(own.field[2], 0);

  // 0x0004: by the right edge of the usable area (x = 2) the field is reported cut at the edge.
  FieldOfViewRequest unclamped{}, clamped{};
  ASSERT_EQ(ask(1, 1.9f, 1.5f, 0, &unclamped), 0);
  ASSERT_EQ(ask(1, 1.9f, 1.5f, kFieldClampReported, &clamped), 0);
  ASSERT_GT(unclamped.field[2], 2.1f);
  EXPECT_FLOAT_EQ(clamped.field[0], unclamped.field[0]);
  EXPECT_NEAR(clamped.field[2], 2, 1e-4f);
  EXPECT_NEAR(clamped.width, 2 - unclamped.field[0], 1e-4f);

  // 0x0010: kept inside, a field aimed near the floor stops at the lowest height of the room's
  // set-up (0.2 m), or with 0x0010 at the floor itself.
  FieldOfViewRequest above{}, toFloor{};
  ASSERT_EQ(ask(1, 0, 0.3f, kFieldKeepInside, &above), 0);
  ASSERT_EQ(ask(1, 0, 0.3f, kFieldKeepInside | kFieldFullHeight, &toFloor), 0);
  EXPECT_NEAR(above.field[1], 0.2f, 2e-3f);
  EXPECT_NEAR(toFloor.field[1], 0, 2e-3f);

  // 0x0020: both heads one above the other instead of side by side.
  FieldOfViewRequest beside{}, stacked{};
  ASSERT_EQ(ask(0, 0, 1.5f, 0, &beside), 0);
  ASSERT_EQ(ask(0, 0, 1.5f, kFieldStacked, &stacked), 0);
  EXPECT_GT(beside.secondAim[0] - beside.aim[0], 0.5f * own.width);
  EXPECT_GT(beside.width, 1.5f * own.width);
  EXPECT_LT(beside.height, 1.2f * own.height);
  EXPECT_GT(stacked.secondAim[1] - stacked.aim[1], 0.5f * own.height);
  EXPECT_GT(stacked.height, 1.5f * own.height);
  EXPECT_LT(stacked.width, 1.2f * own.width);

  // 0x0040: the corners where the gun points from the eye when its barrel follows the imager's
  // corner, not the imager's own rays: another rectangle, still one.
  FieldOfViewRequest barrel{};
  ASSERT_EQ(ask(1, 0, 1.5f, kFieldThroughBarrel, &barrel), 0);
  float moved = 0;
  for (int k = 0; k < 8; ++k) {
    EXPECT_TRUE(std::isfinite(barrel.corners[k])) << k;
    moved = std::max(moved, std::fabs(barrel.corners[k] - own.corners[k]));
  }
  EXPECT_GT(moved, 0.01f);
  EXPECT_GT(barrel.width, 0);
  EXPECT_GT(barrel.height, 0);
}

// The frames the unit was sent for a head (index), in order, from its command log.
std::vector<uint32_t> FramesSent(int head) {
  std::vector<char> answer(8 << 20);
  g_control("log", answer.data(), static_cast<int32_t>(answer.size()));
  std::vector<uint32_t> frames;
  std::istringstream lines(answer.data());
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::vector<unsigned> bytes;
    unsigned b;
    while (in >> std::hex >> b) bytes.push_back(b);
    if (bytes.size() < 3 || (bytes[0] & 0x7f) != 0x02) continue;
    const unsigned counts[2] = {bytes[1], bytes[2]};
    if (bytes.size() != 3 + 4 * (counts[0] + counts[1])) continue;
    size_t at = 3 + (head == 1 ? 4 * counts[0] : 0);
    for (unsigned i = 0; i < counts[head]; ++i, at += 4)
      frames.push_back(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                       (static_cast<uint32_t>(bytes[at + 3]) << 24));
  }
  return frames;
}

// A game bird launched along its path, broken by a spot shot, its fall computed while it still
// flies and shown by the hit: the unit's frames follow the fall, the laser on every eighth tick,
// until the bird lands; the position queries show the fall. The flight runs at a quarter of its
// speed, so that the hit comes within the 0.1 s of flight time after the fall's start that it
// is allowed, however slowly this machine runs the test.
TEST_F(Flights, AHitGameBirdFalls) {
  constexpr uint32_t kBird = 4;
  constexpr float kSpeed = 0.25f;
  GameBird bird;
  const TrapDefinition d = GameTrap(kBird);
  ASSERT_EQ(Entry<uint16_t(WINAPI*)(const TrapDefinition*)>("VKDefineTrap")(&d), 0);
  LaunchRecord l = FromTheEye(1);
  auto launchGame =
      Entry<uint16_t(WINAPI*)(uint32_t, const GameFlightHeader*, const GameData*, LaunchRecord*)>("VKLaunchGameTrap");
  ASSERT_EQ(launchGame(kBird, bird.Header(), &bird.data, &l), 0);
  EXPECT_NEAR(l.duration, bird.points[2].leaving, 1e-5);
  auto fallingBird = Entry<uint16_t(WINAPI*)(uint32_t, const ShotRecord*, FallingBirdRecord*)>("VKFallingBird");

  ASSERT_EQ(Play(kBird, 0x01, kSpeed), 0);
  ASSERT_EQ(Control("spot 1 xy 356 292 at 55"), "ok");
  Control("log clear");
  ASSERT_EQ(Launch(), 0);
  Event e;
  ASSERT_TRUE(Await(6, 0, 5000, &e));
  const ShotRecord shot = ShotOf(e).results[0].shot;
  ASSERT_EQ(shot.broken, 1) << shot.missDistance;
  FallingBirdRecord fall{};
  fall.size = sizeof fall;
  ASSERT_EQ(fallingBird(kBird, &shot, &fall), 0) << "during the main flight";
  ASSERT_EQ(Entry<uint16_t(WINAPI*)(uint32_t)>("VKSimHitTarget")(kBird), 0);
  FallingBirdRecord again = fall;
  EXPECT_EQ(fallingBird(kBird, &shot, &again), vk::kSimulatorFliesTheFall) << "while the fall flies";
  ASSERT_TRUE(Await(3, kBird, 10000));

  // The fall's frames: lit every eighth tick of its clock; the last one at the landing.
  const std::vector<uint32_t> frames = FramesSent(0);
  const size_t fallTicks = static_cast<size_t>(fall.landingTime / (0.018f * kSpeed));
  ASSERT_GT(frames.size(), fallTicks);
  std::vector<size_t> lit;
  for (size_t k = frames.size() - fallTicks + 8; k + 1 < frames.size(); ++k)
    if (frames[k] & 0x80000000u) lit.push_back(k);
  ASSERT_GE(lit.size(), fallTicks / 8 - 2);
  for (size_t i = 1; i < lit.size(); ++i) EXPECT_EQ(lit[i] - lit[i - 1], 8u);
  ProjectRecord landing{};
  std::memcpy(landing.point, fall.landing, sizeof landing.point);
  ASSERT_EQ(Entry<uint16_t(WINAPI*)(uint32_t, ProjectRecord*)>("VKProject")(kBird, &landing), 0);
  LaserPositionRecord laser{landing.u, landing.v, 0, landing.surface, 0, 1};
  ASSERT_EQ(Entry<uint16_t(WINAPI*)(LaserPositionRecord*)>("VKGetLaserPosition")(&laser), 0);
  EXPECT_EQ(frames.back() & 0x7FFFFFFF, laser.motionWord & 0x7FFFFFFF);

  // VKGetClayPositionEx with 0x0100: the fall, from its start to its landing.
  auto position = Entry<uint16_t(WINAPI*)(uint32_t, ClayPositionRecordEx*)>("VKGetClayPositionEx");
  for (float t : {0.0f, fall.landingTime}) {
    ClayPositionRecordEx r{};
    r.size = sizeof r;
    r.position.mode = 0x0100;
    r.position.time = t;
    ASSERT_EQ(position(kBird, &r), 0);
    const float* expected = t == 0 ? fall.start : fall.landing;
    for (int k = 0; k < 3; ++k) {
      const float p = r.position.position[k];
      EXPECT_NEAR(p, expected[k], 2e-3) << t << " " << k;
    }
  }
}

// The coaching and set-up shots through the library and in an engine of the test's own with the
// same set-up (the unit's head geometry copied from the library): a perfect shot, the charge's
// position after it, an aim check and a muzzle calibration give the same answers; a calibration
// that fails keeps the angles the library reports.
TEST_F(Flights, CoachingShotsMatchTheEngineRunHere) {
  using namespace vk::engine;
  EngineState native;
  native.shotLock = std::make_unique<StdEngineLock>();
  GraphSetup setup{};
  setup.size = sizeof setup;
  ASSERT_EQ(Entry<uint16_t(WINAPI*)(GraphSetup*)>("VKGetSetup")(&setup), 0);
  ASSERT_EQ(WriteSetup(native, &setup), 0);
  PhysicalRecord air = StillAir();
  air.gravity = 9.81f;
  air.airDensity = 1e-9f;
  SimulatorRecord sim = NominalSimulator();
  const RoomRecord room = PlainRoom();
  const ShooterRecord shooter = Shooter();
  const BarrelEntry barrel = Barrel();
  ASSERT_EQ(SetPhysical(native, &air), 0);
  ASSERT_EQ(SetSimulator(native, &sim, nullptr), 0);
  ASSERT_EQ(SetRoom(native, &room), 0);
  ASSERT_EQ(SetShooter(native, &shooter, &barrel), 0);
  EnvironmentQuery query{};
  query.size = sizeof query;
  ASSERT_EQ(Entry<uint16_t(WINAPI*)(EnvironmentQuery*)>("VKGetEnvironment")(&query), 0);
  ASSERT_NE(query.head1, nullptr);
  ASSERT_NE(query.head2, nullptr);
  native.heads[0].geometry = *query.head1;
  native.heads[1].geometry = *query.head2;
  native.link.headPresent[0] = native.link.headPresent[1] = true;
  const TrapDefinition d = CrossingTrap(kLeftToRight, true);
  ASSERT_EQ(DefineTrap(native, &d), 0);
  LaunchRecord l = FromTheEye(1);
  ASSERT_EQ(vk::motion::LaunchTrap(native, kLeftToRight, &l), 0);

  // The perfect shot.
  ShotRecord viaLibrary = StandardCartridge(kShotRecordExtendedSize);
  viaLibrary.shotTime = 0.5f;
  ShotRecord here = viaLibrary;
  PerfectShotPoint pointViaLibrary{}, pointHere{};
  ASSERT_EQ(Entry<uint16_t(WINAPI*)(uint32_t, ShotRecord*, PerfectShotPoint*)>("VKPerfectShot")(
                kLeftToRight, &viaLibrary, &pointViaLibrary),
            0);
  ASSERT_EQ(PerfectShot(native, kLeftToRight, &here, &pointHere), 0);
  EXPECT_EQ(viaLibrary.broken, 1);
  EXPECT_LT(viaLibrary.patternOffset, 1e-4);
  EXPECT_FALSE(viaLibrary.options & kShotCentred);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(viaLibrary.gunDirection[k], here.gunDirection[k], 1e-5) << k;
  EXPECT_NEAR(viaLibrary.flightTime, here.flightTime, 1e-5);
  EXPECT_EQ(pointViaLibrary.onCeiling, pointHere.onCeiling);
  EXPECT_NEAR(pointViaLibrary.lateral, pointHere.lateral, 1e-4);
  EXPECT_NEAR(pointViaLibrary.height, pointHere.height, 1e-4);
  EXPECT_EQ(pointViaLibrary.status, pointHere.status);

  // Where its charge was 12 m along its path, and 0.05 s after the trigger.
  auto positionEx = Entry<uint16_t(WINAPI*)(uint32_t, ShotPositionQuery*)>("VKGetShotPositionEx");
  ShotPositionQuery qLibrary{};
  qLibrary.size = sizeof qLibrary;
  qLibrary.mode = 1;
  qLibrary.length = 12;
  ShotPositionQuery qHere = qLibrary;
  ASSERT_EQ(positionEx(kLeftToRight, &qLibrary), 0);
  ASSERT_EQ(GetShotPositionEx(native, kLeftToRight, &qHere), 0);
  EXPECT_NEAR(qLibrary.time, qHere.time, 1e-4);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(qLibrary.position[k], qHere.position[k], 1e-3) << k;
  float pLibrary[3] = {}, pHere[3] = {};
  ASSERT_EQ(Entry<uint16_t(WINAPI*)(uint32_t, float, float*)>("VKGetShotPosition")(kLeftToRight, 0.05f, pLibrary), 0);
  ASSERT_EQ(GetShotPosition(native, kLeftToRight, 0.05f, pHere), 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(pLibrary[k], pHere[k], 1e-4) << k;
  EXPECT_EQ(Entry<uint16_t(WINAPI*)(uint32_t, float, float*)>("VKGetShotPosition")(kLeftToRight, -1, pLibrary),
            vk::kInvalidTimeValue);

  // The aim check and the muzzle calibration with the gun on the laser's spot.
  AimRequest aimLibrary{0.3f, 0.2f, 0, 0, 1, 356, 292, 0, 1, 1};
  AimRequest aimHere = aimLibrary;
  ASSERT_EQ(Entry<uint16_t(WINAPI*)(AimRequest*)>("VKAim")(&aimLibrary), 0);
  ASSERT_EQ(ComputeAim(native, &aimHere, 0, 0), 0);
  EXPECT_NEAR(aimLibrary.errorFirst, aimHere.errorFirst, 1e-4);
  EXPECT_NEAR(aimLibrary.errorSecond, aimHere.errorSecond, 1e-4);
  MuzzleCalibration mLibrary{356, 292, 0, 0, 1, 0};
  MuzzleCalibration mHere = mLibrary;
  auto calibrate = Entry<uint16_t(WINAPI*)(MuzzleCalibration*)>("VKCalibrateMuzzle");
  ASSERT_EQ(calibrate(&mLibrary), 0);
  ASSERT_EQ(CalibrateMuzzle(native, &mHere), 0);
  EXPECT_NEAR(mLibrary.angle1, mHere.angle1, 1e-5);
  EXPECT_NEAR(mLibrary.angle2, mHere.angle2, 1e-5);
  ASSERT_EQ(Entry<uint16_t(WINAPI*)(EnvironmentQuery*)>("VKGetEnvironment")(&query), 0);
  EXPECT_EQ(query.shooter->muzzleAngle1, mLibrary.angle1);
  EXPECT_EQ(query.shooter->muzzleAngle2, mLibrary.angle2);
  // A barrel longer than the room: the calibration fails and the angles stay.
  ShooterRecord longBarrel = shooter;
  longBarrel.barrelLength = 4.5f;
  auto setShooter = Entry<uint16_t(WINAPI*)(const ShooterRecord*, const BarrelEntry*)>("VKSetShooter");
  ASSERT_EQ(setShooter(&longBarrel, &barrel), 0);
  ASSERT_EQ(Entry<uint16_t(WINAPI*)(EnvironmentQuery*)>("VKGetEnvironment")(&query), 0);
  const float kept1 = query.shooter->muzzleAngle1, kept2 = query.shooter->muzzleAngle2;
  MuzzleCalibration tooLong{356, 292, 0, 0, 1, 0};
  EXPECT_EQ(calibrate(&tooLong), vk::kBarrelIsTooLong);
  ASSERT_EQ(Entry<uint16_t(WINAPI*)(EnvironmentQuery*)>("VKGetEnvironment")(&query), 0);
  EXPECT_EQ(query.shooter->muzzleAngle1, kept1);
  EXPECT_EQ(query.shooter->muzzleAngle2, kept2);
  ASSERT_EQ(setShooter(&shooter, &barrel), 0);

  // The two kept for old callers.
  EXPECT_EQ(Entry<uint16_t(WINAPI*)(uint32_t, uint32_t, uint32_t, uint32_t)>("VKTarget")(1, 2, 3, 4),
            vk::kBadEnvironmentData);
  EXPECT_EQ(Entry<uint16_t(WINAPI*)(uint32_t, uint32_t)>("VKTestV4")(1, 2), 0);
}

// A unit that falls silent in mid-flight: the watchdog reports it (event 0, 49) after 2 s
// without a batch, and the flight ends (event 3) once the stop command has had its time.
TEST_F(Flights, ASilentUnitMidFlight) {
  ASSERT_EQ(Play(kLeftToRight, 0, 0.25f), 0);
  ASSERT_EQ(Launch(), 0);
  Sleep(300);
  ASSERT_EQ(Control("fault silent 1"), "ok");
  const DWORD start = GetTickCount();
  ASSERT_TRUE(Await(0, vk::kNoResponseFromSimulator, 4000));
  EXPECT_GE(GetTickCount() - start, 1500u);
  ASSERT_TRUE(Await(3, kLeftToRight, 8000));
  Control("fault silent 0");
}

// The batch timing of a 10-second flight (the crossing clay at 0.1222 of its speed): how late
// each batch came after the unit's tick that asked for it, and whether the unit ever ran dry.
TEST_F(Flights, DISABLED_BatchLatenessOverATenSecondFlight) {
  ASSERT_EQ(Play(kLeftToRight, 0, 0.1222f), 0);
  Control("batches clear");
  ASSERT_EQ(Launch(), 0);
  ASSERT_TRUE(Await(3, kLeftToRight, 15000));
  const std::string stats = Control("batches");
  std::printf("frame batches of a 10 s flight (lateness after the asking tick, microseconds): %s; ran dry: %d\n",
              stats.c_str(), Count(9));
  EXPECT_EQ(Count(9), 0);
}

// Closed in mid-flight, the link stops its threads at once and nothing runs on; the library let
// go and loaded again flies anew.
TEST_F(Flights, ClosingInMidFlight) {
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  ASSERT_EQ(Launch(), 0);
  Sleep(300);
  const DWORD before = GetTickCount();
  EXPECT_EQ(Entry<uint16_t(WINAPI*)()>("VKSimClose")(), 0);
  EXPECT_LT(GetTickCount() - before, 1000u);
  Forget();
  Sleep(300);
  EXPECT_EQ(Count(3), 0) << "nothing runs on";
  ASSERT_TRUE(FreeLibrary(g_graph));
  g_graph = LoadLibraryA((Parent(Folder()) + "VKGraph.dll").c_str());
  ASSERT_NE(g_graph, nullptr);
  SetUp();
  ASSERT_EQ(Play(kStanding, 0), 0);
  ASSERT_EQ(Launch(), 0);
  ASSERT_TRUE(Await(3, kStanding, 5000));
}

// A process that ends while a clay flies, the link open, ends at once: the library's unloading
// waits for none of its threads.
TEST_F(Flights, AProcessEndingInMidFlight) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command = std::string("\"") + self + "\" --gtest_filter=Flights.AProcessEndingInMidFlight";
  SetEnvironmentVariableA(kEndInFlight, "1");
  STARTUPINFOA start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION child{};
  const BOOL created =
      CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &child);
  SetEnvironmentVariableA(kEndInFlight, nullptr);
  ASSERT_TRUE(created);
  const DWORD waited = WaitForSingleObject(child.hProcess, 20000);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  if (waited != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 1);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "the child did not end";
  EXPECT_EQ(code, kEndedInFlight);
}

}  // namespace
