/*
 * Runs flights against the emulated unit and lets a test look back at what happened. SetUp starts
 * the thread that pumps the unit, fills in the environment, launches three clays and reopens the
 * link so that its log starts clean. Play then passes on the two records made by Records; the
 * link's reader thread hands the events to Keep, which stores them under keptMutex for All, Of,
 * Count and Await to read. FramesSent and UnitState show the unit's side.
 */
#include "motion_fixture.h"

#include <algorithm>
#include <sstream>

#include "environment.h"

namespace vk::motion::testing {

using namespace vk::engine;
using namespace vk::engine::testing;

void MotionFixture::SetUp() {
  // Keep is static and finds the fixture through this pointer, so it is set before the first Open.
  active = this;
  // The unit answers and asks for frames from the ticker thread below, which a loaded machine may
  // hold up for seconds: the commands' time-out and the flight's watchdog are long here (a passing
  // test never sits them out), and a test of a silent unit shortens them again.
  link.timings().commandTimeout = kAnswerWaitMs;
  motion.timings.watchdog = kWaitMs;
  ASSERT_EQ(Do("set imager2 2"), "ok");
  link.SetHooks(&motion);
  ticker = std::thread([this] {
    while (!tickerStop) {
      bridge.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  ASSERT_EQ(link.Open(engine, 0, &record, &MotionFixture::Keep), 0);

  PhysicalRecord air = StillAir();
  // Must agree with the 9.81 in ClayAt and kLanding, whose closed forms also rely on the thin air
  // set next.
  air.gravity = 9.81f;
  air.airDensity = 1e-9f;
  ASSERT_EQ(SetPhysical(engine, &air), 0);
  SimulatorRecord sim = NominalSimulator();
  ASSERT_EQ(SetSimulator(engine, &sim, nullptr), 0);
  RoomRecord room = PlainRoom();
  ASSERT_EQ(SetRoom(engine, &room), 0);
  ShooterRecord shooter = Shooter();
  BarrelEntry barrels[2] = {{12, 0, 0}, {12, 0, 0}};
  shooter.barrelCount = 2;
  ASSERT_EQ(SetShooter(engine, &shooter, barrels), 0);
  ASSERT_EQ(engine.env.word, kEnvComplete);

  engine.setup.MaxStationaryTime = 1;
  for (uint32_t trap : {kLeftToRight, kRightToLeft, kStanding}) {
    const TrapDefinition d = trap == kStanding ? StandingTrap(trap) : CrossingTrap(trap, trap == kLeftToRight);
    ASSERT_EQ(DefineTrap(engine, &d), 0);
    LaunchRecord l = FromTheEye(trap == kRightToLeft ? 2 : 1);
    ASSERT_EQ(LaunchTrap(engine, trap, &l), 0);
    if (trap != kStanding) {
      EXPECT_NEAR(l.duration, kLanding, 2e-3);
    }
  }
  Records(kShotRecordExtendedSize);
  link.Close();  // the log starts afresh with the open below
  Do("log clear");
  ASSERT_EQ(link.Open(engine, 0, &record, &MotionFixture::Keep), 0);
  Do("log clear");
}

// The link closes while the ticker still pumps and active still points here, so late events can be
// kept. The stop flag must precede join, which would otherwise never return.
void MotionFixture::TearDown() {
  link.Close();
  tickerStop = true;
  ticker.join();
  link.SetHooks(nullptr);
  active = nullptr;
}

uint16_t VKAPI MotionFixture::Keep(int32_t event, int32_t value, void* data) {
  MotionFixture* f = active;
  if (f == nullptr) return 0;
  std::function<void(int32_t, void*)> during;
  {
    std::lock_guard<std::mutex> lock(f->keptMutex);
    // Copied here and called outside the lock, because a hook that uses All or Count takes the
    // same mutex and would deadlock.
    during = f->duringEvent;
  }
  if (during) during(event, data);
  Recorded r{event, value, {}};
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // Must not exceed what data points to; Records keeps eventDataSize in step with the size of the
  // records played.
  const uint32_t size = event == 6 ? f->eventDataSize : 540;
  if (bytes != nullptr) r.data.assign(bytes, bytes + size);
  std::lock_guard<std::mutex> lock(f->keptMutex);
  // Stored only after the hook has run, so once Await finds an event its hook has finished.
  f->kept.push_back(std::move(r));
  return event >= 0 && event < 18 ? f->answers[event].load() : 0;
}

std::vector<Recorded> MotionFixture::All() {
  std::lock_guard<std::mutex> lock(keptMutex);
  return kept;
}

std::vector<Recorded> MotionFixture::Of(int32_t event) {
  std::vector<Recorded> out;
  for (const Recorded& r : All())
    if (r.event == event) out.push_back(r);
  return out;
}

int MotionFixture::Count(int32_t event, int32_t value) {
  int n = 0;
  for (const Recorded& r : All())
    if (r.event == event && (value == -1 || r.value == value)) ++n;
  return n;
}

// Searches from the oldest kept event, so one that came before the call counts too; call Forget
// first to wait for a new one. The list is searched at least once, even with ms = 0.
bool MotionFixture::Await(int32_t event, int32_t value, int ms, Recorded* out) {
  for (int waited = 0; waited <= ms; waited += 5) {
    for (const Recorded& r : All()) {
      if (r.event == event && (value == -1 || r.value == value)) {
        if (out != nullptr) *out = r;
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void MotionFixture::Forget() {
  std::lock_guard<std::mutex> lock(keptMutex);
  kept.clear();
}

void MotionFixture::Records(uint32_t size) {
  for (int k = 0; k < 2; ++k) {
    records[k] = ShotFixture::Record(0, 0, size);
    records[k].barrel = static_cast<uint16_t>(k + 1);
  }
  eventDataSize = size == kShotRecordExtendedSize ? kSimShotRecordSize : kSimShotRecordBasicSize;
}

uint16_t MotionFixture::Play(int32_t a, int32_t b, uint32_t play, uint32_t arm, float speed) {
  // The two records lie one after the other, each of its own size.
  uint8_t packed[2 * kShotRecordExtendedSize] = {};
  const uint32_t size = records[0].size;
  std::memcpy(packed, &records[0], size);
  std::memcpy(packed + size, &records[1], size);
  return motion.Play(a, b, play, arm, 0, speed, 0, reinterpret_cast<const ShotRecord*>(packed));
}

void MotionFixture::Spot(int head, uint16_t tick, long x, long y) {
  ASSERT_EQ(Do("spot " + std::to_string(head) + " xy " + std::to_string(x) + " " + std::to_string(y) + " at " +
               std::to_string(tick)),
            "ok");
}

SimShotRecord MotionFixture::ShotOf(const Recorded& r) {
  SimShotRecord s{};
  std::memcpy(&s, r.data.data(), std::min<size_t>(r.data.size(), sizeof s));
  return s;
}

std::vector<uint32_t> MotionFixture::FramesSent(int head) {
  std::vector<uint32_t> frames;
  for (const std::string& line : Received()) {
    std::istringstream in(line);
    std::vector<unsigned> bytes;
    unsigned b;
    while (in >> std::hex >> b) bytes.push_back(b);
    if (bytes.size() < 3 || (bytes[0] & 0x7f) != 0x02) continue;
    const unsigned counts[2] = {bytes[1], bytes[2]};
    if (bytes.size() != 3 + 4 * (counts[0] + counts[1])) continue;
    // Head 0's frames come first, four bytes each, low byte first: with counts 2 and 1 the message
    // has 3 + 4 * 3 = 15 bytes and head 1 starts at 3 + 8 = 11.
    size_t at = 3 + (head == 1 ? 4 * counts[0] : 0);
    for (unsigned i = 0; i < counts[head]; ++i, at += 4)
      frames.push_back(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                       (static_cast<uint32_t>(bytes[at + 3]) << 24));
  }
  return frames;
}

std::string MotionFixture::UnitState(const std::string& name) {
  const std::string state = Do("state");
  // The leading space keeps a name from matching the tail of a longer one.
  const size_t at = state.find(" " + name + "=");
  if (at == std::string::npos) return {};
  const size_t from = at + name.size() + 2;
  // For the last value on the line find gives npos, and substr cuts the huge length at the end of
  // the string.
  return state.substr(from, state.find(' ', from) - from);
}

}  // namespace vk::motion::testing
