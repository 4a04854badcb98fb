// The gun movement of one target: a time series of frames built from the gun-motion client's
// samples, the launch frame, up to ten shots, the heading offset and gravity reference of the
// sensor, and two drawing slots that the projector views fill.
//
//   CRovAzovezRecording rec(nullptr, clock);
//   rec.AddSample(sample, 100);          // before the release: the latest 100 frames
//   rec.launchFrame = rec.FrameCount();  // the release
//   rec.AddSample(sample, 0);            // after it: every frame
//   rec.RetainFrames(200);
//   rec.MarkShot(time, hit, point, 0);   // the main window's shot records
//   rec.FindSteadyRange();
//   rec.Align(shots, 2, angle);
//   rec.GetFrame(&frame, i);             // frame (steady start + i), time offset added
//
// Not thread-safe. The gun-motion client fills a recording on its receive thread under its own
// lock and hands it over whole (DetachRecording); from then on only the window thread (the
// gun-motion view, the projector views) touches it.
//
// Portable: the creation time comes from a RecordingClock (the local time in the program, a set
// time in tests).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/date_parts.h"
#include "platform/core/cstring.h"

// One sample of the gun-motion client, kept in its store and as the head of a frame.
struct RovAzovezSample {
  double time;              // seconds
  double roll;              // radians
  double pitch;             // radians
  double heading;           // radians
  int32_t acceleration[3];  // units of 1/16384
  float aim[3];             // aim direction
  int32_t mode;             // the sensor mode "m"
  int32_t sampleIndex;      // not set by the client
  int32_t fire;             // -1 when the message carried a non-zero "fire", else 0
  int32_t reserved;
};

// One frame of a recording: the layout of a sample, with the angles as drawn.
struct RovAzovezFrame {
  double time;              // seconds
  double x;                 // roll
  double y;                 // pitch
  double z;                 // the heading negated (and times 1.1 in sensor mode 1)
  int32_t acceleration[3];  // copied from a sample; 0 for frames appended with angles only
  float aim[3];
  int32_t mode;
  int32_t sampleIndex;
  int32_t shot;  // the shot number of the first frame after that shot, or the fire flag
  int32_t reserved;
};

static_assert(sizeof(RovAzovezSample) == 72, "RovAzovezSample");
static_assert(offsetof(RovAzovezSample, heading) == 24, "RovAzovezSample.heading");
static_assert(offsetof(RovAzovezSample, acceleration) == 32, "RovAzovezSample.acceleration");
static_assert(offsetof(RovAzovezSample, aim) == 44, "RovAzovezSample.aim");
static_assert(offsetof(RovAzovezSample, mode) == 56, "RovAzovezSample.mode");
static_assert(offsetof(RovAzovezSample, sampleIndex) == 60, "RovAzovezSample.sampleIndex");
static_assert(offsetof(RovAzovezSample, fire) == 64, "RovAzovezSample.fire");
static_assert(sizeof(RovAzovezFrame) == 72, "RovAzovezFrame");
static_assert(offsetof(RovAzovezFrame, z) == 24, "RovAzovezFrame.z");
static_assert(offsetof(RovAzovezFrame, acceleration) == 32, "RovAzovezFrame.acceleration");
static_assert(offsetof(RovAzovezFrame, aim) == 44, "RovAzovezFrame.aim");
static_assert(offsetof(RovAzovezFrame, mode) == 56, "RovAzovezFrame.mode");
static_assert(offsetof(RovAzovezFrame, sampleIndex) == 60, "RovAzovezFrame.sampleIndex");
static_assert(offsetof(RovAzovezFrame, shot) == 64, "RovAzovezFrame.shot");

// A marked shot as the recording keeps it (24 bytes, packed).
#pragma pack(push, 1)
struct RovAzovezShotEntry {
  double time;  // seconds
  uint8_t hit;
  float point[3];  // the hit point
  uint8_t fill[3];
};
#pragma pack(pop)
static_assert(sizeof(RovAzovezShotEntry) == 24, "RovAzovezShotEntry");
static_assert(offsetof(RovAzovezShotEntry, hit) == 8, "RovAzovezShotEntry.hit");
static_assert(offsetof(RovAzovezShotEntry, point) == 9, "RovAzovezShotEntry.point");

// What the main window's shot record of a target's shot gives the recording and its export.
struct RovAzovezShotRecord {
  double time = 0;      // seconds after the release
  float point[3] = {};  // the hit point
  int hit = 0;          // the hit flag
};

// The local time, with the fields of the system's own time record (Windows' SYSTEMTIME).
struct RecordingTime {
  uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};
DateParts ToDateParts(const RecordingTime& time);

class RecordingClock {
 public:
  virtual ~RecordingClock() = default;
  virtual RecordingTime LocalNow() = 0;
};

// The bounds of a recording's angles over a time range.
struct RovAzovezBox {
  double minX, minY, minZ;
  double maxX, maxY, maxZ;
};

// What a projector view keeps in its drawing slot besides its point arrays.
struct RovAzovezSlotValues {
  int32_t value = 0;
  int32_t rect[4] = {};
  int32_t point[2] = {};
  int32_t rect2[4] = {};
};

class CRovAzovezRecording {
 public:
  static constexpr int kMaxShots = 10;
  static constexpr int kFirstCapacity = 200;
  static constexpr int kGrowth = 100;
  static constexpr int kMaxSlots = 2;
  // The most frames the buffer grows to: an hour at 50 samples a second. Growth beyond it is
  // refused like a failed allocation.
  static constexpr int kMaxCapacity = 3600 * 50;
  // The most points of one drawing-slot array.
  static constexpr int kMaxSlotPoints = 1 << 20;

  // Set directly: the seconds added to every frame time handed out (the main window, before
  // aligning), and the frame at the release (the gun-motion client, the frame count then).
  double timeOffset = 0;
  int launchFrame = 0;

  CRovAzovezRecording(const wchar_t* name, RecordingClock& clock);
  ~CRovAzovezRecording();
  CRovAzovezRecording(const CRovAzovezRecording&) = delete;
  CRovAzovezRecording& operator=(const CRovAzovezRecording&) = delete;

  // Frees the frames and makes room for n (frame count and launch frame 0); false when the
  // room cannot be had (the recording is then empty, without a buffer).
  bool SetCapacity(int n);
  // Appends a frame: time, roll x, pitch y, z = -heading (times 1.1 in sensor mode 1). A time
  // earlier than the first frame's (the sensor restarted) sets every earlier frame's time to 0.
  // With a limit above 0 the latest limit - 1 frames are kept before the new one is added.
  // Returns the new frame (valid until the next append), or null when the buffer could not grow
  // (nothing appended).
  RovAzovezFrame* AddFrame(double time, double x, double y, double heading, int mode, int limit);
  // AddFrame with the sample's angles and mode, then its acceleration and aim direction.
  RovAzovezFrame* AddSample(const RovAzovezSample& sample, int limit);
  // Keeps the latest n frames (in order, moved to the front).
  void RetainFrames(int n);
  // Stores a shot (a zero point for null) and counts it; a frame index in 1..frame count - 1
  // gets the shot number. -1 when ten shots are marked already; else the shot count.
  int MarkShot(double time, int hit, const float* point, int frameIndex);
  // Marks at most two of the shots in the frames: up to shot s's time after the launch frame's
  // shot field 0, the first frame after it s + 1. Stores the angle (degrees).
  void Align(const RovAzovezShotRecord* shots, int count, double angle);
  // The frames between the unsteady ends of the trace: steady start is the first frame whose
  // change from the one before is below 0.1, steady end the last such frame.
  void FindSteadyRange();

  // Frame (index base + i) with the time offset added to its time; null outside the frames.
  // The index base is the steady start once found, else 0.
  RovAzovezFrame* GetFrame(RovAzovezFrame* out, int i) const;
  // The aim direction of a frame (with null: of frame index base + i); null outside the frames.
  float* AimPoint(const RovAzovezFrame* frame, int i, float out[3]) const;
  // The bounds of x, y and z over the frames whose time lies in [t0, t1] (a negative bound is
  // open); null when no frame does.
  RovAzovezBox* Extent(RovAzovezBox* out, double t0, double t1) const;
  // Shot i; null outside the marked shots.
  RovAzovezShotEntry* GetPoint(RovAzovezShotEntry* out, int i) const;

  // The sensor's gravity vector (copied) and radius.
  void SetReference(const int32_t* vector, double radius);
  // The radius when a gravity reference is set.
  bool GetGravityRadius(double* out) const;
  bool GetGravityReference(int32_t out[3]) const;
  void SetHeadingOffset(double offset) { headingOffset_ = offset; }
  double HeadingOffset() const { return headingOffset_; }

  // The target the recording belongs to, labelled when that target ends.
  void SetTarget(int target, const CString& name);
  int TargetNumber() const { return targetNumber_; }
  const CString& TargetName() const { return targetName_; }
  // What the projector's trace asks besides the frames: the kind of recording and the station.
  void SetKind(int kind) { kind_ = kind; }
  int Kind() const { return kind_; }
  void SetStationNumber(int station) { stationNumber_ = station; }
  int StationNumber() const { return stationNumber_; }

  // Drawing slots, one per projector view (its key). A missing slot is added while fewer than two
  // exist; a third key is refused (null, 0 or false). The getters add none. Allocating an array
  // again replaces it; n of 0 or less leaves none.
  float* AllocSlotPoints3(const void* key, int index, int n);
  float* AllocSlotPoints2(const void* key, int n);
  float* GetSlotPoints3(const void* key, int index) const;
  int GetSlotPoints3Count(const void* key, int index) const;
  float* GetSlotPoints2(const void* key) const;
  bool SetSlotValues(const void* key, const RovAzovezSlotValues& values);
  bool GetSlotValues(const void* key, RovAzovezSlotValues* out) const;

  int FrameCount() const { return frameCount_; }
  int FrameCapacity() const { return frameCapacity_; }
  // The frames as stored (no index base, no time offset).
  const RovAzovezFrame* Frames() const { return frames_.get(); }
  int ShotCount() const { return shotCount_; }
  int SteadyStart() const { return steadyStart_; }
  int SteadyEnd() const { return steadyEnd_; }
  double AlignmentAngle() const { return alignmentAngle_; }
  const RecordingTime& CreationTime() const { return creationTime_; }
  const CString& Name() const { return name_; }

 private:
  struct Slot {
    const void* key = nullptr;
    RovAzovezSlotValues values;
    std::unique_ptr<float[]> points2;
    int count3[2] = {};
    std::unique_ptr<float[]> points3[2];
  };

  double alignmentAngle_ = 0;
  RecordingTime creationTime_;
  CString name_;
  int shotCount_ = 0;
  RovAzovezShotEntry shots_[kMaxShots] = {};
  int frameCapacity_ = 0;
  int frameCount_ = 0;
  std::unique_ptr<RovAzovezFrame[]> frames_;
  bool hasGravity_ = false;
  int32_t gravity_[3] = {};
  double gravityRadius_ = 0;
  double headingOffset_ = 0;
  int steadyStart_ = -1;
  int steadyEnd_ = -1;
  int slotCount_ = 0;
  Slot slots_[kMaxSlots];
  int targetNumber_ = 0;
  CString targetName_;
  int kind_ = 0;
  int stationNumber_ = 0;

  // Frame (index base + i), or null.
  const RovAzovezFrame* FrameAt(int i) const;
  bool Grow(int capacity);
  const Slot* FindSlot(const void* key) const;
  Slot* SlotFor(const void* key);
};
