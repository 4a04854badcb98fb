/*
 * Keeps one target's frames in a growing array, used from 0 to frameCount_ - 1 in append order,
 * and answers questions about them. Appending goes through AddFrame, which makes room, resets
 * times and trims before it writes. GetFrame and AimPoint read through FrameAt, which shifts the
 * index by the steady start, while Extent and Align walk the array as stored. FindSteadyRange
 * therefore changes which frame an index means and belongs after the last append or trim. Shots
 * and drawing slots sit in fixed tables that refuse further entries when full.
 */
#include "gunmotion/rovazovez_recording.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The change between two frames that FindSteadyRange measures, in single precision as drawn.
float Change(const RovAzovezFrame& a, const RovAzovezFrame& b) {
  // Sines make angles a full turn apart compare equal, so a step from 3.14 to -3.14 counts as
  // almost no change.
  const float dz = std::sin(static_cast<float>(a.z)) - std::sin(static_cast<float>(b.z));
  const float dy = std::sin(static_cast<float>(a.y)) - std::sin(static_cast<float>(b.y));
  return dz * dz + dy * dy;
}

}  // namespace

// The day of the week and the milliseconds are dropped.
DateParts ToDateParts(const RecordingTime& time) {
  DateParts parts;
  parts.year = time.year;
  parts.month = time.month;
  parts.day = time.day;
  parts.hour = time.hour;
  parts.minute = time.minute;
  parts.second = time.second;
  return parts;
}

// The clock is read once here and not kept, so it need not outlive the constructor.
CRovAzovezRecording::CRovAzovezRecording(const wchar_t* name, RecordingClock& clock)
    : creationTime_(clock.LocalNow()), name_(name) {}

CRovAzovezRecording::~CRovAzovezRecording() = default;

bool CRovAzovezRecording::SetCapacity(int n) {
  // The old state goes before n is checked, so a refused n empties the recording too.
  frames_.reset();
  frameCapacity_ = 0;
  frameCount_ = 0;
  launchFrame = 0;
  if (n < 0 || n > kMaxCapacity) return false;
  // The trailing parentheses zero the frames. An n of 0 gives a buffer without places but not
  // null, and the first AddFrame then grows it by kGrowth.
  frames_.reset(new (std::nothrow) RovAzovezFrame[static_cast<size_t>(n)]());
  if (!frames_) return false;
  frameCapacity_ = n;
  return true;
}

// The new buffer is filled before it replaces the old one, so a failure leaves frames and capacity
// as they were. Success ends every frame pointer handed out earlier.
bool CRovAzovezRecording::Grow(int capacity) {
  if (capacity > kMaxCapacity) return false;
  std::unique_ptr<RovAzovezFrame[]> grown(new (std::nothrow) RovAzovezFrame[static_cast<size_t>(capacity)]());
  if (!grown) return false;
  if (frameCount_ > 0)
    std::memcpy(grown.get(), frames_.get(), sizeof(RovAzovezFrame) * static_cast<size_t>(frameCount_));
  frames_ = std::move(grown);
  frameCapacity_ = capacity;
  return true;
}

RovAzovezFrame* CRovAzovezRecording::AddFrame(double time, double x, double y, double heading, int mode, int limit) {
  if (!frames_) {
    if (!Grow(kFirstCapacity)) return nullptr;
  } else if (frameCount_ + 1 >= frameCapacity_) {
    // Growth comes while one place is still free: at capacity 200 the append that finds 199 frames
    // raises it to 300.
    if (!Grow(frameCapacity_ + kGrowth)) return nullptr;
  }
  // If the first frame is at 12.0 and the new one at 0.02, the stored times all become 0, so time
  // does not run backwards at the join. While a zeroed frame leads the array, later times of 0 or
  // more do not trigger this again.
  if (frameCount_ > 0 && time < frames_[0].time) {
    for (int i = 0; i < frameCount_; ++i) frames_[i].time = 0;
  }
  if (limit > 0 && frameCount_ >= limit) {
    // Keep the latest limit - 1 frames (one drop when the limit was kept all along).
    const int keep = limit - 1;
    // The two ranges can overlap, hence memmove. With a limit of 100, 100 frames move down by one,
    // and 250 frames keep 151 to 249. A limit of 1 keeps none.
    std::memmove(frames_.get(), frames_.get() + (frameCount_ - keep),
                 sizeof(RovAzovezFrame) * static_cast<size_t>(keep));
    frameCount_ = keep;
  }
  RovAzovezFrame& frame = frames_[frameCount_];
  // After a trim this place still holds an old frame, so it is cleared first; acceleration and aim
  // stay 0 unless AddSample fills them.
  frame = RovAzovezFrame{};
  frame.time = time;
  frame.x = x;
  frame.y = y;
  frame.z = -heading;
  if (mode == 1) frame.z *= 1.1;
  frame.mode = mode;
  frame.shot = 0;
  ++frameCount_;
  return &frame;
}

RovAzovezFrame* CRovAzovezRecording::AddSample(const RovAzovezSample& sample, int limit) {
  RovAzovezFrame* frame = AddFrame(sample.time, sample.roll, sample.pitch, sample.heading, sample.mode, limit);
  if (frame == nullptr) return nullptr;
  // The sample's index and fire value are not carried over; the frame's own fields stay 0.
  std::memcpy(frame->acceleration, sample.acceleration, sizeof frame->acceleration);
  std::memcpy(frame->aim, sample.aim, sizeof frame->aim);
  return frame;
}

void CRovAzovezRecording::RetainFrames(int n) {
  // Asking for as many frames as there are, or more, changes nothing, and 0 drops them all.
  // launchFrame keeps its old index, which Align allows for.
  if (n < 0 || n >= frameCount_) return;
  if (n > 0) {
    std::memmove(frames_.get(), frames_.get() + (frameCount_ - n), sizeof(RovAzovezFrame) * static_cast<size_t>(n));
  }
  frameCount_ = n;
}

int CRovAzovezRecording::MarkShot(double time, int hit, const float* point, int frameIndex) {
  if (shotCount_ >= kMaxShots) return -1;
  RovAzovezShotEntry& shot = shots_[shotCount_];
  shot = RovAzovezShotEntry{};
  shot.time = time;
  shot.hit = static_cast<uint8_t>(hit);
  const float zero[3] = {};
  std::memcpy(shot.point, point != nullptr ? point : zero, sizeof shot.point);
  // Counting before marking makes the number in the frame start at 1, leaving 0 for no shot.
  ++shotCount_;
  // An index beyond the frames marks none (the shot still counts).
  if (frameIndex > 0 && frameIndex < frameCount_) frames_[frameIndex].shot = shotCount_;
  return shotCount_;
}

void CRovAzovezRecording::Align(const RovAzovezShotRecord* shots, int count, double angle) {
  alignmentAngle_ = angle;
  if (frameCount_ == 0 || shots == nullptr) return;
  // The launch is marked at the frame count of that moment; later trimming does not move it, so
  // it may lie past the frames: the last frame's time stands in.
  const int launch = launchFrame >= 0 && launchFrame < frameCount_ ? launchFrame : frameCount_ - 1;
  const double t0 = frames_[launch].time;
  const int marked = std::min(count, 2);
  int s = 0;
  // With t0 = 10 and shots at 0.5 and 0.8, frames at 10.0 and 10.4 get 0, 10.6 gets 1, 10.7 gets 0
  // and 10.9 gets 2. The loop then ends, and later frames keep what they had. A frame takes one
  // mark at most, and the shots must come in time order.
  for (int i = 0; i < frameCount_ && s < marked; ++i) {
    if (frames_[i].time <= shots[s].time + t0) {
      frames_[i].shot = 0;
    } else {
      frames_[i].shot = s + 1;
      ++s;
    }
  }
}

void CRovAzovezRecording::FindSteadyRange() {
  // These values stand when no pair of neighbouring frames is steady: the whole recording is the
  // range.
  steadyStart_ = 0;
  steadyEnd_ = frameCount_;
  // Change is a squared distance: a step of 0.3 in one sine gives 0.09 and passes, 0.32 gives
  // 0.1024 and does not. The negated test also skips NaN.
  int i = 1;
  while (i < frameCount_ && !(Change(frames_[i - 1], frames_[i]) < 0.1F)) ++i;
  if (i >= frameCount_) return;
  steadyStart_ = i;
  // This scan finds a frame at the latest at steadyStart_, whose pair has already passed, so the
  // end is never before the start.
  for (int j = frameCount_ - 1; j >= 1; --j) {
    if (Change(frames_[j - 1], frames_[j]) < 0.1F) {
      steadyEnd_ = j;
      break;
    }
  }
}

const RovAzovezFrame* CRovAzovezRecording::FrameAt(int i) const {
  // The sum is taken in 64 bits so that a large i cannot overflow. With a steady start of 5, i = 3
  // means frame 8 and i = -2 means frame 3.
  const long long index = static_cast<long long>(steadyStart_ < 0 ? 0 : steadyStart_) + i;
  if (index < 0 || index >= frameCount_) return nullptr;
  return &frames_[static_cast<size_t>(index)];
}

RovAzovezFrame* CRovAzovezRecording::GetFrame(RovAzovezFrame* out, int i) const {
  const RovAzovezFrame* frame = FrameAt(i);
  if (frame == nullptr || out == nullptr) return nullptr;
  *out = *frame;
  // The offset goes on the caller's copy; the stored time, which Align and Extent compare, stays
  // without it.
  out->time += timeOffset;
  return out;
}

float* CRovAzovezRecording::AimPoint(const RovAzovezFrame* frame, int i, float out[3]) const {
  // A frame passed in wins, and i is then ignored.
  if (frame == nullptr) frame = FrameAt(i);
  if (frame == nullptr || out == nullptr) return nullptr;
  const double p = frame->y;
  double h = frame->z;
  // Folding keeps the cosine and flips the sign of the sine: 4.0 becomes about 2.28, whose sine is
  // 0.76 instead of -0.76. Negative angles are not folded.
  if (h > kPi) h = 2 * kPi - h;
  const double sign = frame->mode == 1 ? -1.0 : 1.0;
  out[0] = static_cast<float>(sign * std::cos(h) * std::cos(p));
  out[1] = static_cast<float>(std::sin(h) * std::cos(p));
  out[2] = static_cast<float>(std::sin(p));
  return out;
}

RovAzovezBox* CRovAzovezRecording::Extent(RovAzovezBox* out, double t0, double t1) const {
  if (out == nullptr) return nullptr;
  bool any = false;
  for (int i = 0; i < frameCount_; ++i) {
    const RovAzovezFrame& f = frames_[i];
    // Each bound is tested only when it is 0 or more, so (0, -1) takes every frame from time 0 on.
    if ((t0 >= 0 && f.time < t0) || (t1 >= 0 && f.time > t1)) continue;
    // The first matching frame seeds the box, so no starting extremes are needed and out stays
    // untouched when nothing matches.
    if (!any) {
      *out = {f.x, f.y, f.z, f.x, f.y, f.z};
      any = true;
      continue;
    }
    out->minX = std::min(out->minX, f.x);
    out->minY = std::min(out->minY, f.y);
    out->minZ = std::min(out->minZ, f.z);
    out->maxX = std::max(out->maxX, f.x);
    out->maxY = std::max(out->maxY, f.y);
    out->maxZ = std::max(out->maxZ, f.z);
  }
  return any ? out : nullptr;
}

RovAzovezShotEntry* CRovAzovezRecording::GetPoint(RovAzovezShotEntry* out, int i) const {
  if (out == nullptr || i < 0 || i >= shotCount_) return nullptr;
  *out = shots_[i];
  return out;
}

void CRovAzovezRecording::SetReference(const int32_t* vector, double radius) {
  // A copy: the recording outlives the client's message that carried the vector.
  hasGravity_ = vector != nullptr;
  if (hasGravity_) std::memcpy(gravity_, vector, sizeof gravity_);
  // The radius is stored even without a vector, but GetGravityRadius refuses it while hasGravity_
  // is false.
  gravityRadius_ = radius;
}

bool CRovAzovezRecording::GetGravityRadius(double* out) const {
  if (!hasGravity_ || out == nullptr) return false;
  *out = gravityRadius_;
  return true;
}

bool CRovAzovezRecording::GetGravityReference(int32_t out[3]) const {
  if (!hasGravity_ || out == nullptr) return false;
  std::memcpy(out, gravity_, sizeof gravity_);
  return true;
}

void CRovAzovezRecording::SetTarget(int target, const CString& name) {
  targetNumber_ = target;
  targetName_ = name;
}

// Keys are compared as addresses and never dereferenced.
const CRovAzovezRecording::Slot* CRovAzovezRecording::FindSlot(const void* key) const {
  if (key == nullptr) return nullptr;
  for (int i = 0; i < slotCount_; ++i) {
    if (slots_[i].key == key) return &slots_[i];
  }
  return nullptr;
}

CRovAzovezRecording::Slot* CRovAzovezRecording::SlotFor(const void* key) {
  if (key == nullptr) return nullptr;
  for (int i = 0; i < slotCount_; ++i) {
    if (slots_[i].key == key) return &slots_[i];
  }
  // No method gives a slot back, so the first two keys hold theirs for the recording's lifetime.
  if (slotCount_ >= kMaxSlots) return nullptr;
  Slot& slot = slots_[slotCount_++];
  slot.key = key;
  return &slot;
}

float* CRovAzovezRecording::AllocSlotPoints3(const void* key, int index, int n) {
  // The index is checked before SlotFor, so a bad one uses up no slot; a bad n still does.
  if (index < 0 || index > 1) return nullptr;
  Slot* slot = SlotFor(key);
  if (slot == nullptr) return nullptr;
  // The old array is freed before n is checked, so pointers to it end even when this call returns
  // null. The count drops to 0 with it and rises again only after a successful allocation.
  slot->points3[index].reset();
  slot->count3[index] = 0;
  if (n <= 0 || n > kMaxSlotPoints) return nullptr;
  // Three floats a point, zeroed: n = 10 gives 30 floats.
  slot->points3[index].reset(new (std::nothrow) float[static_cast<size_t>(n) * 3]());
  if (slot->points3[index]) slot->count3[index] = n;
  return slot->points3[index].get();
}

float* CRovAzovezRecording::AllocSlotPoints2(const void* key, int n) {
  Slot* slot = SlotFor(key);
  if (slot == nullptr) return nullptr;
  slot->points2.reset();
  if (n <= 0 || n > kMaxSlotPoints) return nullptr;
  slot->points2.reset(new (std::nothrow) float[static_cast<size_t>(n) * 2]());
  return slot->points2.get();
}

float* CRovAzovezRecording::GetSlotPoints3(const void* key, int index) const {
  const Slot* slot = FindSlot(key);
  if (slot == nullptr || index < 0 || index > 1) return nullptr;
  return slot->points3[index].get();
}

int CRovAzovezRecording::GetSlotPoints3Count(const void* key, int index) const {
  const Slot* slot = FindSlot(key);
  if (slot == nullptr || index < 0 || index > 1) return 0;
  return slot->count3[index];
}

float* CRovAzovezRecording::GetSlotPoints2(const void* key) const {
  const Slot* slot = FindSlot(key);
  return slot != nullptr ? slot->points2.get() : nullptr;
}

bool CRovAzovezRecording::SetSlotValues(const void* key, const RovAzovezSlotValues& values) {
  Slot* slot = SlotFor(key);
  if (slot == nullptr) return false;
  slot->values = values;
  return true;
}

bool CRovAzovezRecording::GetSlotValues(const void* key, RovAzovezSlotValues* out) const {
  const Slot* slot = FindSlot(key);
  // A slot created by an array allocation alone succeeds here and gives zero values.
  if (slot == nullptr || out == nullptr) return false;
  *out = slot->values;
  return true;
}
