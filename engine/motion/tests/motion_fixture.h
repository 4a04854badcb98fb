// Flights against the emulated unit, natively: the link fixture with the motion side installed,
// the unit's tick run by a thread of its own, a room, a nominal simulator with a type-2 imager on
// each head, thin air (the clays fly vacuum parabolas) and two crossing clays seen from (0, 0, 1.5):
// trap 1 left to right, trap 2 right to left, 20 m/s at 15 degrees, 30 m away.
#pragma once

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "environment_fixture.h"
#include "flight_scene.h"
#include "launch.h"
#include "model_link.h"
#include "motion.h"
#include "shot_fixture.h"

namespace vk::motion::testing {

using vk::engine::testing::V3;

constexpr uint32_t kLeftToRight = 1;
constexpr uint32_t kRightToLeft = 2;
constexpr uint32_t kStanding = 3;  // a clay standing at (0, 30, 1.5) for 1 s
constexpr double kCos15 = 0.96592582628906831, kSin15 = 0.25881904510252074;
constexpr double kLanding = 1.22214;  // 1 + 20 sin 15 t - 9.81 t^2 / 2 = 0
constexpr double kLatency = 0.040;    // ShotLatency
// The imager's centre in spot units (the nominal set-up's 178, 146 doubled): a spot there is the
// gun on the laser.
constexpr long kCentreX = 356, kCentreY = 292;

// A clay at t, in closed form.
inline V3 ClayAt(uint32_t trap, double t) {
  const double x = -15 + 20 * kCos15 * t;
  return {trap == kLeftToRight ? x : -x, 30, 1 + 20 * kSin15 * t - 9.81 * t * t / 2};
}

struct Recorded {
  int32_t event, value;
  std::vector<uint8_t> data;
};

class MotionFixture : public link::testing::LinkFixture {
 protected:
  MotionFixture() : motion(link, engine) {}
  void SetUp() override;
  void TearDown() override;

  // Event callback that keeps each event's data.
  static uint16_t VKAPI Keep(int32_t event, int32_t value, void* data);
  std::vector<Recorded> All();
  std::vector<Recorded> Of(int32_t event);
  // The first event of this number (and value, unless -1) within ms; null when none came.
  // The bound is generous: a passing test returns as soon as the event came.
  static constexpr int kWaitMs = 30000;
  bool Await(int32_t event, int32_t value = -1, int ms = kWaitMs, Recorded* out = nullptr);
  int Count(int32_t event, int32_t value = -1);
  void Forget();

  // Two kept shot records of 208 or 248 bytes.
  void Records(uint32_t size);
  uint16_t Play(int32_t a, int32_t b, uint32_t play = 0, uint32_t arm = kArmDetection, float speed = 1);
  // A spot of a head's imager at a tick of the flight clock.
  void Spot(int head, uint16_t tick, long x = kCentreX, long y = kCentreY);
  static SimShotRecord ShotOf(const Recorded& r);
  // The frames the unit was sent for a head, in order.
  std::vector<uint32_t> FramesSent(int head);
  // The unit's state line value after "name=".
  std::string UnitState(const std::string& name);
  // The flight time of a shot reported at a tick of the flight clock.
  static double ShotTime(uint16_t tick, double speed = 1) { return tick * 0.018 * speed - kLatency; }

  Motion motion;
  ShotRecord records[2] = {};
  uint32_t eventDataSize = 540;
  std::atomic<uint16_t> answers[18] = {};  // what the callback answers, by event
  std::mutex keptMutex;
  std::vector<Recorded> kept;
  // What the callback does first (on the link's reader thread), as a program's callback does
  // more than keep the event; set under keptMutex.
  std::function<void(int32_t event, void* data)> duringEvent;
  std::thread ticker;
  std::atomic<bool> tickerStop{false};
  static inline MotionFixture* active = nullptr;
};

}  // namespace vk::motion::testing
