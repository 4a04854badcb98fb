/*
 * Turns view requests into animated layout moves and a rotation, one frame at a time. SetView
 * stores the records and the wanted turning; StartTransition looks up the (from, to) pair,
 * replaces its codes by values computed from the geometry and derives a distance, from which
 * TimingOf sets the duration. PrepareFrame moves the parameters by ProgressOf, runs Rotate
 * independently of the move, passes a pending rebuild to the model and starts a queued request
 * once the current move has ended. Nothing here locks, so the caller must serialize SetView and
 * PrepareFrame.
 */
#include "ballistics/cartridge_view.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace trajex {

namespace {

// Lies outside the codes 0 to 24, so a row can mix kept values with lookups. Codes are indexes,
// not values: code 1 reads 1 (invisible) and code 2 reads 0 (opaque). From 1 to 2 the case slides
// to code 5 (-1.445) and fades out while the bullet comes in from code 6 (1.445) to code 4
// (0.425).
constexpr uint8_t K = kKeepValue;

// Rows for (from, to) with to 1 to 5; index 0 is reached by fading (TransitionOf).
const ViewTransition kTable[kViewIndexCount][kViewIndexCount - 1] = {
    {
        {{0, 0, K, K, 0, K, K, K}, {3, 0, K, K, 9, K, 2, K}, false},
        {{K, K, 0, 0, K, 0, K, K}, {K, K, 4, 0, K, 10, K, 2}, false},
        {{0, 0, 0, 0, 0, 0, K, K}, {12, 13, 14, 15, 11, 11, 2, 2}, false},
        {{0, 0, 0, 0, 0, 0, K, K}, {3, 0, 4, 0, 18, 18, 2, 2}, false},
        {{0, 0, 0, 0, 0, 0, K, K}, {3, 0, 4, 0, 21, 21, 24, 2}, false},
    },
    {
        {{K, K, K, K, K, K, K, K}, {3, 0, K, K, 9, K, 2, K}, false},
        {{K, K, 6, 0, K, 10, K, K}, {5, K, 4, 0, K, 10, 1, 2}, false},
        {{K, K, 14, 17, K, 11, K, K}, {12, 13, 14, 15, 11, 11, 2, 2}, false},
        {{K, K, 20, 0, K, 18, K, K}, {3, 0, 4, 0, 18, 18, 2, 2}, false},
        {{K, K, 23, 0, K, 21, K, 1}, {3, 0, 4, 0, 21, 21, 24, 2}, false},
    },
    {
        {{5, 0, K, K, 9, K, K, K}, {3, 0, 6, K, 9, K, 2, 1}, false},
        {{K, K, K, K, K, K, K, K}, {K, K, 4, 0, K, 10, K, 2}, false},
        {{12, 16, K, K, 11, K, K, K}, {12, 13, 14, 15, 11, 11, 2, 2}, false},
        {{19, 0, K, K, 18, K, K, K}, {3, 0, 4, 0, 18, 18, 2, 2}, false},
        {{22, 0, K, K, 10, K, 1, K}, {3, 0, 4, 0, 21, 21, 24, 2}, false},
    },
    {
        {{K, K, K, K, K, K, K, K}, {3, 0, K, 17, 9, K, 2, 1}, false},
        {{K, K, K, K, K, K, K, K}, {K, 16, 4, 0, K, 10, 1, 2}, false},
        {{K, K, K, K, K, K, K, K}, {12, 13, 14, 15, 11, 11, 2, 2}, false},
        {{K, K, K, K, K, K, K, K}, {3, 0, 4, 0, 18, 18, 2, 2}, false},
        {{K, K, K, K, K, K, K, K}, {K, K, K, K, K, K, K, K}, true},
    },
    {
        {{K, K, K, K, K, K, K, K}, {3, 0, 20, K, 9, K, 2, 1}, false},
        {{K, K, K, K, K, K, K, K}, {19, K, 4, 0, K, 10, 1, 2}, false},
        {{K, K, K, K, K, K, K, K}, {12, 13, 14, 15, 11, 11, 2, 2}, false},
        {{K, K, K, K, K, K, K, K}, {3, 0, 4, 0, 18, 18, 2, 2}, false},
        {{K, K, K, K, K, K, K, K}, {3, 0, 4, 0, 21, 21, 24, 2}, false},
    },
    {
        {{K, K, K, K, K, K, K, K}, {3, 0, 23, K, 9, K, 2, 1}, false},
        {{K, K, K, K, K, K, K, K}, {22, K, 4, 0, 10, 10, 1, 2}, false},
        {{K, K, K, K, K, K, K, K}, {K, K, K, K, K, K, K, K}, true},
        {{K, K, K, K, K, K, K, K}, {3, 0, 4, 0, 18, 18, 2, 2}, false},
        {{K, K, K, K, K, K, K, K}, {3, 0, 4, 0, 21, 21, 24, 2}, false},
    },
};

// Acceleration and the limits of the turning (turns, milliseconds).
constexpr double kAcceleration = 0.00000003;
// Lets braking begin a little early. At 0.0001 turns per ms the acceleration is 0.00000003, so
// braking starts once 0.00000002 would stop the model in time, a quarter turn ahead.
constexpr double kBrakingTolerance = 0.00000001;
constexpr double kSpeedSnap = 0.0000008;
constexpr double kAngleSnap = 0.000001;
// The move's speed profile: acceleration 0.000003 per ms^2 up to 0.001 per ms.
constexpr double kHalfAcceleration = 0.0000015;
constexpr double kMoveAcceleration = 0.000003;
constexpr double kCruise = 0.001;
constexpr double kRampLimit = 333.3333;

// The result lies in [0, 1). A tiny negative input such as -1e-20 rounds to exactly 1 in the
// subtraction, which the second line turns into 0.
double Wrap(double turns) {
  double w = turns - std::floor(turns);
  return w >= 1 ? 0 : w;
}

double Sign(double v) { return v < 0 ? -1 : 1; }

}  // namespace

ViewGeometry GeometryOf(const BulletData& bullet, const CaseData& caseData) {
  ViewGeometry g;
  g.caseLength = caseData.caseLength;
  g.bulletLength = bullet.length;
  g.bulletDiameter = bullet.diameter;
  g.headDiameter = caseData.headDiameter;
  g.overallLength = caseData.overallLength;
  return g;
}

// Order matters: codes 13 and 15 build on 11, 16 and 17 on those two, 19 and 20 on 18, and 23 on
// 21. Code 11 draws the longer model 0.85 long: a 0.05 case and a 0.03 bullet give a scale of 17.
void ComputeViewCodes(const ViewGeometry& g, float third, float c[kViewCodeCount]) {
  const float m = std::max(g.caseLength, g.bulletLength);
  // A length of 0 (a record not set for an index that does not show it) gives no value.
  auto over = [](float a, float b) { return b > 0 ? a / b : 0.0f; };
  c[0] = 0, c[1] = 1, c[2] = 0;
  c[3] = -0.425f, c[4] = 0.425f;
  c[5] = -1.445f, c[6] = 1.445f;
  c[7] = -0.595f, c[8] = 0.595f;
  c[9] = over(0.85f, g.caseLength);
  c[10] = over(0.85f, g.bulletLength);
  c[11] = over(0.85f, m);
  c[12] = over(-0.425f * g.caseLength, m);
  const float d = g.bulletDiameter, dh = g.headDiameter;
  c[13] = (1.3f * (d + dh) - dh) * c[11] / 2;
  c[14] = over(0.425f * g.bulletLength, m);
  c[15] = (d - 1.3f * (d + dh)) * c[11] / 2;
  c[16] = (c[13] - c[15]) * 1.4f;
  c[17] = (c[15] - c[13]) * 1.4f;
  c[18] = over(0.85f, (g.caseLength + g.bulletLength) * 1.1f);
  c[19] = c[18] * g.bulletLength * 0.7f - 1.2750001f;
  c[20] = 1.2750001f - c[18] * g.caseLength * 0.7f;
  c[21] = over(0.85f, g.overallLength);
  c[22] = -1.7f;
  c[23] = g.bulletLength * 1.5f * c[21] + 0.425f;
  c[24] = third;
}

ViewTransition TransitionOf(int from, int to) {
  ViewTransition t{};
  std::fill(std::begin(t.start), std::end(t.start), K);
  std::fill(std::begin(t.target), std::end(t.target), K);
  if (from < 0 || from >= kViewIndexCount || to < 0 || to >= kViewIndexCount) return t;
  if (to == 0) {
    // Whatever shows fades out.
    if (IndexShowsCase(from)) t.target[kCaseTransparency] = 1;
    if (IndexShowsBullet(from)) t.target[kBulletTransparency] = 1;
    return t;
  }
  return kTable[from][to - 1];
}

bool IndexShowsCase(int index) { return index == 1 || index >= 3; }
bool IndexShowsBullet(int index) { return index >= 2; }

// A distance of 0.5 reaches cruising speed: the ramp is 333.3333 and the total trunc(500 +
// 333.3333) = 833 ms. A distance of 0.3 does not: the ramp is sqrt(100000) = 316.2 and the total
// 632 ms.
ViewTiming TimingOf(double s) {
  ViewTiming t;
  if (s / kCruise >= kRampLimit) {
    t.ramp = kRampLimit;
    t.total = std::trunc(s / kCruise + kRampLimit);
  } else {
    t.ramp = std::sqrt(s / kMoveAcceleration);
    t.total = std::trunc(2 * t.ramp);
  }
  return t;
}

// The test of s also prevents a division by zero. For s = 0.5 at t = 400 the ramp gives 0.1667 and
// the cruise 0.0667, so the progress is 0.467.
double ProgressOf(double t, double s, const ViewTiming& timing) {
  if (s <= 0 || t >= timing.total) return 1;
  const double ta = timing.ramp;
  double travelled;
  if (t <= ta) {
    travelled = kHalfAcceleration * t * t;
  } else if (t <= timing.total - ta) {
    travelled = kHalfAcceleration * ta * ta + kMoveAcceleration * ta * (t - ta);
  } else {
    const double u = t - (timing.total - ta);
    travelled = s - kHalfAcceleration * ta * ta + (kMoveAcceleration * ta - kHalfAcceleration * u) * u;
  }
  return travelled >= s ? 1 : std::max(0.0, travelled / s);
}

CartridgeViewState::CartridgeViewState(IViewModel* model) : model_(model) {
  // Both models invisible until a layout shows them.
  current_[kCaseScale] = current_[kBulletScale] = 1;
  current_[kCaseTransparency] = current_[kBulletTransparency] = 1;
  std::copy(std::begin(current_), std::end(current_), std::begin(start_));
  std::copy(std::begin(current_), std::end(current_), std::begin(target_));
}

void CartridgeViewState::SetView(int index, float angle, float speed, float third, uint32_t changed, bool stampPending,
                                 const BulletData& bullet, const CaseData& caseData) {
  targetAngle_ = angle >= 0 ? Wrap(angle / 360.0) : -1;
  braking_ = false;
  command_ = speed / 60000.0;
  third_ = third;
  // Only the first request places the model directly: without a speed it starts at its target,
  // with one it turns from 0.
  if (!showing_) angle_ = speed != 0 ? 0 : std::max(0.0, targetAngle_);
  turning_ = targetAngle_ >= 0 || command_ != 0 || speed_ != 0;
  bullet_ = bullet;
  case_ = caseData;
  uint32_t flags = kTransitionLayout | (changed & (kTransitionCaseChanged | kTransitionBulletChanged));
  if (stampPending) flags |= kTransitionStamp;
  StartTransition(index, flags);
  showing_ = true;
}

void CartridgeViewState::StartTransition(int index, uint32_t flags) {
  int i = index;
  if (!(flags & kTransitionLayout)) {
    i = queuedIndex_ >= 0 ? queuedIndex_ : index_;
  } else if (showing_ && i == index_ && (i != 5 || third_ == current_[kCaseTransparency])) {
    // The index is already the wanted one, so no layout move is needed. Index 5 with a different
    // third value is the exception, since code 24 makes that value the case's target transparency.
    flags &= ~kTransitionLayout;
  }
  if (!(IndexShowsCase(index_) && IndexShowsCase(i))) flags &= ~kTransitionStamp;
  // The changed bits count for the move only where both layouts show the model; the new layout's
  // models take the new records either way.
  const uint32_t requested = flags & (kTransitionCaseChanged | kTransitionBulletChanged);
  uint32_t newShown = 0;
  if (IndexShowsCase(i)) newShown |= kTransitionCaseChanged;
  if (IndexShowsBullet(i)) newShown |= kTransitionBulletChanged;
  uint32_t shown = kTransitionLayout | kTransitionStamp;
  if (IndexShowsCase(index_) && IndexShowsCase(i)) shown |= kTransitionCaseChanged;
  if (IndexShowsBullet(index_) && IndexShowsBullet(i)) shown |= kTransitionBulletChanged;
  flags &= shown;
  if (flags == 0) return;
  if (active_ != 0) {
    // A running move is not interrupted. Later requests merge their bits here and the last index
    // wins; requested goes in unmasked so that a model only the new layout shows still takes its
    // records.
    queuedFlags_ |= flags | requested;
    queuedIndex_ = i;
    return;
  }

  double caseChange = 0;
  const uint32_t rebuild = requested & newShown;
  if (rebuild && model_) caseChange = model_->TakeRecords(bullet_, case_, rebuild);
  const ViewGeometry g = GeometryOf(bullet_, case_);
  float codes[kViewCodeCount];
  ComputeViewCodes(g, third_, codes);
  ViewTransition t = TransitionOf(index_, i);
  if (t.viaFour) {
    // The pairs 3 to 5 and 5 to 3 take two moves: this one ends at 4, and PrepareFrame then starts
    // the queued one. Record and stamp changes run with the first.
    queuedIndex_ = i;
    queuedFlags_ |= kTransitionLayout;
    i = 4;
    t = TransitionOf(index_, 4);
  }
  // Makes the parameters comparable as distances: a scale counts by the change in drawn length, so
  // 10 to 17 on a 0.05 case is 0.35, and a full fade is 0.3. The largest sets the duration for
  // all.
  const float weight[kViewParameterCount] = {1, 1, 1, 1, g.caseLength, g.bulletLength, 0.3f, 0.3f};
  double s = caseChange;
  for (int p = 0; p < kViewParameterCount; ++p) {
    start_[p] = t.start[p] == K ? current_[p] : codes[t.start[p]];
    target_[p] = t.target[p] == K ? current_[p] : codes[t.target[p]];
    current_[p] = start_[p];
    s = std::max(s, std::fabs(static_cast<double>(target_[p]) - start_[p]) * weight[p]);
  }
  if (flags & kTransitionLayout) s = std::max(s, 0.3);
  if (flags & kTransitionStamp) {
    s = std::max(s, 0.5);
    // The roles rotate without moving a stamp: {0, 1, 2} becomes {2, 0, 1}, so the old previous
    // slot is the next spare.
    const int current = slots_[0];
    slots_[0] = slots_[2];  // the spare (the new stamp) becomes current
    slots_[2] = slots_[1];
    slots_[1] = current;
    stampBlend_ = 0;
  }
  distance_ = s;
  timing_ = TimingOf(s);
  easing_ = index_ == 4 && i == 3 ? 1 : index_ == 3 && i == 4 ? 2 : 0;
  elapsed_ = 0;
  active_ = flags;
  // Kept apart from active_, which lacks the bit of a model that only the new layout shows.
  pendingRebuild_ |= rebuild;
  index_ = i;
}

bool CartridgeViewState::PrepareFrame(int64_t nowMs, bool* notify) {
  *notify = false;
  if (!framed_) {
    framed_ = true;
    lastFrame_ = nowMs;
    return false;
  }
  // A clock that steps back gives 0, and a long pause counts as 100 ms, so the animation does not
  // leap ahead.
  const double dt = static_cast<double>(std::min<int64_t>(std::max<int64_t>(nowMs - lastFrame_, 0), 100));
  lastFrame_ = nowMs;
  bool changed = false;
  bool ended = false;
  if (active_ != 0) {
    changed = true;
    elapsed_ += dt;
    const double f = ProgressOf(elapsed_, distance_, timing_);
    if (model_ && (active_ & (kTransitionCaseChanged | kTransitionBulletChanged))) model_->AdvanceBlend(f);
    if (active_ & kTransitionStamp) stampBlend_ = f;
    const double f4 = f * f * f * f;
    for (int p = 0; p < kViewParameterCount; ++p) {
      double g = f;
      // The fourth power makes these parameters lag: at f = 0.5 they have covered 0.0625. From 4
      // to 3 the Y values therefore lead; from 3 to 4 they follow.
      if (easing_ == 1 && (p == kCaseX || p == kBulletX || p == kCaseScale || p == kBulletScale)) g = f4;
      if (easing_ == 2 && (p == kCaseY || p == kBulletY)) g = f4;
      current_[p] = static_cast<float>(start_[p] + (target_[p] - start_[p]) * g);
    }
    ended = f >= 1;
  }
  bool cameToRest = false;
  const double angleBefore = angle_, speedBefore = speed_;
  Rotate(dt, &cameToRest);
  changed = changed || angle_ != angleBefore || speed_ != speedBefore;
  if (pendingRebuild_ && model_) model_->Rebuild(pendingRebuild_);
  pendingRebuild_ = 0;
  if (ended) {
    active_ = 0;
    stampBlend_ = 1;
    if (queuedIndex_ >= 0 || queuedFlags_ != 0) {
      const int next = queuedIndex_ >= 0 ? queuedIndex_ : index_;
      // The queue is emptied before the call because StartTransition may fill it again with the
      // second half of a move through 4. It also drops the layout bit when the index stays the
      // same.
      const uint32_t flags = queuedFlags_;
      queuedIndex_ = -1;
      queuedFlags_ = 0;
      StartTransition(next, flags | kTransitionLayout);
    } else if (index_ == 0) {
      targetAngle_ = -1;
      command_ = speed_ = 0;
      if (turning_) cameToRest = true;
      turning_ = false;
    }
  }
  // Bit 0: the layout move has ended; bit 1: the turning has come to rest; both bits: both hold.
  const bool idle = active_ == 0;
  const bool atRest = !turning_;
  // A move started from the queue makes active_ nonzero again, so a chain of moves notifies at its
  // end. With both bits set, whichever finishes last triggers the callback.
  switch (callbackFlags_ & 3) {
    case 1:
      *notify = ended && idle;
      break;
    case 2:
      *notify = cameToRest;
      break;
    case 3:
      *notify = (ended || cameToRest) && idle && atRest;
      break;
    default:
      break;
  }
  return changed;
}

void CartridgeViewState::Rotate(double dt, bool* cameToRest) {
  const bool target = targetAngle_ >= 0;
  const double goal = target ? 0 : command_;
  const double v = std::max(std::fabs(goal), std::fabs(speed_));
  // Above 0.0001 turns per ms (6 per minute) the acceleration grows with the speed, so a start
  // without a target takes about 3333 ms however fast the commanded speed is.
  const double a = std::max(kAcceleration, v / 0.0001 * kAcceleration);
  double change = 0;
  if (command_ == 0 || speed_ == 0 || (command_ > 0) == (speed_ > 0)) {
    if (command_ != speed_) change = std::fabs(command_) < std::fabs(speed_) ? -a * Sign(speed_) : a * Sign(speed_);
    if (speed_ == 0) change = command_ == 0 ? 0 : a * Sign(command_);
    if (target && speed_ != 0) {
      // The remaining turn toward the target in the direction of travel.
      const double d = Wrap(speed_ > 0 ? targetAngle_ - angle_ : angle_ - targetAngle_);
      // The constant deceleration that stops the model after exactly d, from v * v = 2 * b * d; at
      // d = 0 it falls back to a. Once braking_ is set it stays so until SetView clears it.
      const double b = d > 0 ? speed_ * speed_ / (2 * d) : a;
      if (braking_ || b >= a - kBrakingTolerance) {
        braking_ = true;
        change = -b * Sign(speed_);
      }
    }
  } else {
    change = a * Sign(command_);
  }
  const double before = speed_;
  speed_ += dt * change;
  if (braking_ && speed_ * Sign(before) < 0) speed_ = 0;  // braking never reverses
  // Snapped to the goal when near it, and when a step passed it: a step of a 50 ms frame is far
  // larger than the snapping distance, and the speed would swing around the goal for ever.
  const bool passed = (before - goal) * (speed_ - goal) < 0;
  // The exclusion lets a start toward a target get going: the goal is then 0, and a first 16 ms
  // step from rest gives only 0.00000048, which is below kSpeedSnap and would be reset each time.
  if ((std::fabs(speed_ - goal) < kSpeedSnap || passed) && !(target && !braking_ && command_ != 0)) speed_ = goal;
  // Toward the commanded speed with a target (the goal is then 0), a step past it holds it.
  if (target && !braking_ && command_ != 0 && (before - command_) * (speed_ - command_) < 0) speed_ = command_;

  if (speed_ == 0) {
    if (target && (braking_ || command_ == 0)) {
      angle_ = targetAngle_;
      command_ = 0;
    }
    if (turning_ && (command_ == 0)) {
      turning_ = false;
      *cameToRest = true;
    }
    return;
  }
  const double remaining = target ? Wrap(speed_ > 0 ? targetAngle_ - angle_ : angle_ - targetAngle_) : 0;
  angle_ = Wrap(angle_ + dt * speed_);
  if (braking_) {
    // Passing the target shows as a jump in the wrapped remainder: 0.002 left and a step of 0.003
    // give 0.999.
    const double after = Wrap(speed_ > 0 ? targetAngle_ - angle_ : angle_ - targetAngle_);
    if (after > remaining || after < kAngleSnap) {
      angle_ = targetAngle_;
      speed_ = command_ = 0;
      turning_ = false;
      *cameToRest = true;
    }
  }
}

ViewStatus CartridgeViewState::Status() const {
  ViewStatus s{};
  s.angle = static_cast<float>(angle_ * 360);
  s.speed = static_cast<float>(speed_ * 60000);
  if (active_ != 0) {
    // The lowest bit means that a move runs; the other two appear only together with it.
    s.state = 1;
    if (active_ & kTransitionCaseChanged) s.state |= 2;
    if (active_ & kTransitionBulletChanged) s.state |= 4;
  }
  return s;
}

}  // namespace trajex
