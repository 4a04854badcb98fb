// The cartridge view's state without the window system: the six layouts and the animated moves
// between them, the turning of the model, and the frame preparation that the render thread and
// the window's paint handlers call under the view's lock. Time comes in as milliseconds from the
// caller's clock, so tests move it by hand.
#pragma once

#include "ballistics/trajex.h"

#include <cstdint>

namespace trajex {

// The eight animated layout parameters, in this order everywhere.
enum ViewParameter : int {
  kCaseX,
  kCaseY,
  kBulletX,
  kBulletY,
  kCaseScale,
  kBulletScale,
  kCaseTransparency,  // 0 opaque, 1 invisible
  kBulletTransparency,
  kViewParameterCount
};

// Bits of a transition.
enum ViewTransitionBits : uint32_t {
  kTransitionLayout = 0x01,
  kTransitionStamp = 0x02,
  kTransitionCaseChanged = 0x2000,
  kTransitionBulletChanged = 0x4000,
};

constexpr int kViewIndexCount = 6;
constexpr int kViewCodeCount = 25;
constexpr uint8_t kKeepValue = 0xFF;

// What the layout values are computed from (metres).
struct ViewGeometry {
  float caseLength = 0;
  float bulletLength = 0;
  float bulletDiameter = 0;
  float headDiameter = 0;
  float overallLength = 0;
};
ViewGeometry GeometryOf(const BulletData& bullet, const CaseData& caseData);

// The layout values by code (0-24) for the geometry and the call's third value.
void ComputeViewCodes(const ViewGeometry& g, float third, float codes[kViewCodeCount]);

// One (from, to) pair of the transition table: a start and a target code per parameter
// (kKeepValue keeps the current value), or "through index 4 first".
struct ViewTransition {
  uint8_t start[kViewParameterCount];
  uint8_t target[kViewParameterCount];
  bool viaFour;
};
ViewTransition TransitionOf(int from, int to);

bool IndexShowsCase(int index);
bool IndexShowsBullet(int index);

// Times of a move over the distance: ramp Ta and total T in whole milliseconds (the speed rises
// for Ta, holds, and falls for Ta).
struct ViewTiming {
  double ramp = 0;
  double total = 0;
};
ViewTiming TimingOf(double distance);
// Progress 0 to 1 after t ms of a move over the distance.
double ProgressOf(double t, double distance, const ViewTiming& timing);

// What RF3DStatus hands out and the callback receives.
struct ViewStatus {
  float angle;  // degrees
  float speed;  // revolutions per minute
  uint16_t state;
  uint16_t reserved;
};
static_assert(sizeof(ViewStatus) == 12, "the status record is 12 bytes");

// The model side of a view (meshes and stamp), which the state drives.
class IViewModel {
 public:
  virtual ~IViewModel() = default;
  // New records for a transition's case or bullet change; answers the case-change measure.
  virtual double TakeRecords(const BulletData& bullet, const CaseData& caseData, uint32_t changed) = 0;
  // The blend of the old into the new geometry, 0 to 1, while a change runs.
  virtual void AdvanceBlend(double progress) = 0;
  // The meshes named by the bits are rebuilt.
  virtual void Rebuild(uint32_t changed) = 0;
};

class CartridgeViewState {
 public:
  explicit CartridgeViewState(IViewModel* model = nullptr);

  // RF3DView's view parameters: angle in degrees (negative: no target), speed in revolutions per
  // minute, the third value, the index, the library's changed bits and whether a stamp waits.
  void SetView(int index, float angle, float speed, float third, uint32_t changed, bool stampPending,
               const BulletData& bullet, const CaseData& caseData);
  // Prepares a frame at the clock's time; true when anything changed. *notify tells that the
  // registered callback is due; the caller calls it after releasing the view's lock.
  bool PrepareFrame(int64_t nowMs, bool* notify);

  void SetCallbackFlags(int flags) { callbackFlags_ = flags; }
  ViewStatus Status() const;

  // The state, for drawing and tests.
  int Index() const { return index_; }
  bool Showing() const { return showing_; }
  float Parameter(int p) const { return current_[p]; }
  float Start(int p) const { return start_[p]; }
  float Target(int p) const { return target_[p]; }
  uint32_t ActiveBits() const { return active_; }
  int QueuedIndex() const { return queuedIndex_; }
  double Distance() const { return distance_; }
  ViewTiming Timing() const { return timing_; }
  int Easing() const { return easing_; }
  double StampBlend() const { return stampBlend_; }
  // Slot roles of the three stamp slots: 0 current, 1 previous, 2 spare.
  int StampSlot(int role) const { return slots_[role]; }
  uint32_t PendingRebuild() const { return pendingRebuild_; }
  double AngleTurns() const { return angle_; }
  double SpeedTurnsPerMs() const { return speed_; }
  double TargetTurns() const { return targetAngle_; }
  double CommandTurnsPerMs() const { return command_; }

 private:
  void StartTransition(int index, uint32_t flags);
  void Rotate(double dt, bool* cameToRest);

  IViewModel* model_;
  BulletData bullet_{};
  CaseData case_{};
  float current_[kViewParameterCount] = {};
  float start_[kViewParameterCount] = {};
  float target_[kViewParameterCount] = {};
  int index_ = 0;
  bool showing_ = false;
  uint32_t active_ = 0;
  uint32_t queuedFlags_ = 0;
  int queuedIndex_ = -1;
  double elapsed_ = 0;
  double distance_ = 0;
  ViewTiming timing_;
  int easing_ = 0;  // 1: 4 to 3, 2: 3 to 4
  double stampBlend_ = 1;
  int slots_[3] = {0, 1, 2};
  uint32_t pendingRebuild_ = 0;
  float third_ = 0;
  // Rotation, in turns and turns per millisecond.
  double targetAngle_ = -1;
  double command_ = 0;
  double angle_ = 0;
  double speed_ = 0;
  bool braking_ = false;
  bool turning_ = false;
  int callbackFlags_ = 0;
  int64_t lastFrame_ = 0;
  bool framed_ = false;
};

}  // namespace trajex
