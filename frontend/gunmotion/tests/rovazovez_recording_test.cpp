#include "gunmotion/rovazovez_recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kPiD = 3.14159265358979323846;

struct SetClock : RecordingClock {
  RecordingTime now;
  int calls = 0;
  RecordingTime LocalNow() override {
    ++calls;
    return now;
  }
};

struct Fixture {
  SetClock clock;
  CRovAzovezRecording rec{nullptr, clock};

  // n frames with times start, start + 0.02, ... and the index in x.
  void Fill(int n, double start = 0, int limit = 0) {
    for (int i = 0; i < n; ++i) {
      ASSERT_NE(rec.AddFrame(start + 0.02 * i, i, 0, 0, 0, limit), nullptr);
    }
  }
  std::vector<double> Xs() const {
    std::vector<double> xs;
    for (int i = 0; i < rec.FrameCount(); ++i) xs.push_back(rec.Frames()[i].x);
    return xs;
  }
};

std::vector<double> Range(int from, int to) {  // from .. to - 1
  std::vector<double> v;
  for (int i = from; i < to; ++i) v.push_back(i);
  return v;
}

TEST(RovAzovezRecording, StartsEmptyWithTheClocksTime) {
  SetClock clock;
  clock.now.year = 2026;
  clock.now.month = 12;
  clock.now.dayOfWeek = 1;
  clock.now.day = 14;
  clock.now.hour = 9;
  clock.now.minute = 5;
  clock.now.second = 7;
  clock.now.milliseconds = 250;
  CRovAzovezRecording rec(L"Trace", clock);
  EXPECT_EQ(clock.calls, 1);
  EXPECT_EQ(rec.CreationTime().year, 2026);
  EXPECT_EQ(rec.CreationTime().milliseconds, 250);
  const DateParts parts = ToDateParts(rec.CreationTime());
  EXPECT_EQ(parts.day, 14);
  EXPECT_EQ(parts.second, 7);
  EXPECT_EQ(rec.Name(), L"Trace");
  EXPECT_EQ(rec.FrameCount(), 0);
  EXPECT_EQ(rec.FrameCapacity(), 0);
  EXPECT_EQ(rec.Frames(), nullptr);
  EXPECT_EQ(rec.ShotCount(), 0);
  EXPECT_EQ(rec.SteadyStart(), -1);
  EXPECT_EQ(rec.SteadyEnd(), -1);
  EXPECT_EQ(rec.launchFrame, 0);
  EXPECT_EQ(rec.timeOffset, 0);
  EXPECT_EQ(rec.Kind(), 0);
  double radius = 5;
  EXPECT_FALSE(rec.GetGravityRadius(&radius));
  EXPECT_EQ(radius, 5);
  EXPECT_TRUE(CRovAzovezRecording(nullptr, clock).Name().IsEmpty());
}

TEST(RovAzovezRecording, AFrameNegatesTheHeadingAndScalesItInModeOne) {
  struct Case {
    double heading;
    int mode;
    double z;
  } cases[] = {{0.5, 0, -0.5}, {0.5, 1, -0.55}, {-2.0, 1, 2.2}, {1.0, 2, -1.0}, {0, 1, 0}};
  for (const Case& c : cases) {
    Fixture f;
    RovAzovezFrame* frame = f.rec.AddFrame(1.25, 0.1, 0.2, c.heading, c.mode, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_DOUBLE_EQ(frame->z, c.z);
    EXPECT_EQ(frame->time, 1.25);
    EXPECT_EQ(frame->x, 0.1);
    EXPECT_EQ(frame->y, 0.2);
    EXPECT_EQ(frame->mode, c.mode);
    EXPECT_EQ(frame->shot, 0);
    EXPECT_EQ(frame->acceleration[0], 0);  // angles only
    EXPECT_EQ(frame->aim[2], 0);
  }
}

TEST(RovAzovezRecording, ASampleBringsItsAccelerationAndAim) {
  Fixture f;
  RovAzovezSample s{};
  s.time = 0.5;
  s.roll = 0.1;
  s.pitch = 0.2;
  s.heading = 0.3;
  s.acceleration[0] = 16384;
  s.acceleration[2] = -7;
  s.aim[1] = 0.75F;
  s.mode = 1;
  s.fire = -1;
  RovAzovezFrame* frame = f.rec.AddSample(s, 100);
  ASSERT_NE(frame, nullptr);
  EXPECT_DOUBLE_EQ(frame->z, -0.33);
  EXPECT_EQ(frame->acceleration[0], 16384);
  EXPECT_EQ(frame->acceleration[2], -7);
  EXPECT_EQ(frame->aim[1], 0.75F);
  EXPECT_EQ(frame->shot, 0);  // the client stores the fire flag itself
}

TEST(RovAzovezRecording, BeforeTheReleaseTheLatestHundredStay) {
  Fixture f;
  f.Fill(150, 0, 100);
  EXPECT_EQ(f.rec.FrameCount(), 100);
  EXPECT_EQ(f.Xs(), Range(50, 150));
  EXPECT_EQ(f.rec.FrameCapacity(), 200);
  // After the release every frame is kept.
  f.Fill(120, 10, 0);
  EXPECT_EQ(f.rec.FrameCount(), 220);
}

// A frame with a limit while more frames than the limit are kept (frames appended without a
// limit before) keeps the latest limit - 1, not the oldest.
TEST(RovAzovezRecording, ALimitBelowTheCountKeepsTheLatest) {
  Fixture f;
  f.Fill(150, 0, 0);
  ASSERT_NE(f.rec.AddFrame(5, 1000, 0, 0, 0, 100), nullptr);
  std::vector<double> expected = Range(51, 150);
  expected.push_back(1000);
  EXPECT_EQ(f.Xs(), expected);
}

TEST(RovAzovezRecording, TrimmingKeepsTheLatestFramesInOrder) {
  Fixture f;
  f.Fill(350);
  f.rec.RetainFrames(200);
  EXPECT_EQ(f.Xs(), Range(150, 350));
  f.rec.RetainFrames(250);  // more than there are: nothing changes
  EXPECT_EQ(f.rec.FrameCount(), 200);
  f.rec.RetainFrames(-1);
  EXPECT_EQ(f.rec.FrameCount(), 200);
  f.rec.RetainFrames(0);
  EXPECT_EQ(f.rec.FrameCount(), 0);
}

TEST(RovAzovezRecording, ATimeBeforeTheFirstFrameZeroesEveryEarlierTime) {
  Fixture f;
  f.Fill(5, 10.0);
  ASSERT_NE(f.rec.AddFrame(3.0, 99, 0, 0, 0, 0), nullptr);
  ASSERT_EQ(f.rec.FrameCount(), 6);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.rec.Frames()[i].time, 0) << i;
  EXPECT_EQ(f.rec.Frames()[5].time, 3.0);
  EXPECT_EQ(f.rec.Frames()[5].x, 99);
  // A time equal to the first one's is no restart.
  Fixture g;
  g.Fill(3, 1.0);
  g.rec.AddFrame(1.0, 0, 0, 0, 0, 0);
  EXPECT_EQ(g.rec.Frames()[2].time, 1.0 + 0.02 * 2);
}

TEST(RovAzovezRecording, GrowingKeepsEveryFrame) {
  Fixture f;
  f.Fill(199);
  EXPECT_EQ(f.rec.FrameCapacity(), 200);
  f.Fill(150, 4.0);  // grown to 300 when count + 1 reached 200, to 400 at 300
  EXPECT_EQ(f.rec.FrameCapacity(), 400);
  ASSERT_EQ(f.rec.FrameCount(), 349);
  for (int i = 0; i < 199; ++i) EXPECT_EQ(f.rec.Frames()[i].x, i);
  for (int i = 0; i < 150; ++i) EXPECT_EQ(f.rec.Frames()[199 + i].x, i);
}

// Growth that cannot be had answers null and appends nothing; the frames stay.
TEST(RovAzovezRecording, RefusedGrowthAnswersNull) {
  Fixture f;
  ASSERT_TRUE(f.rec.SetCapacity(CRovAzovezRecording::kMaxCapacity));
  f.Fill(CRovAzovezRecording::kMaxCapacity - 1);
  EXPECT_EQ(f.rec.AddFrame(1e6, 7, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(f.rec.FrameCount(), CRovAzovezRecording::kMaxCapacity - 1);
  EXPECT_EQ(f.rec.Frames()[f.rec.FrameCount() - 1].x, f.rec.FrameCount() - 1);
  // With a limit the buffer never needs more.
  Fixture g;
  g.Fill(1000, 0, 100);
  EXPECT_EQ(g.rec.FrameCapacity(), 200);
  EXPECT_FALSE(g.rec.SetCapacity(-1));
  EXPECT_FALSE(g.rec.SetCapacity(CRovAzovezRecording::kMaxCapacity + 1));
  EXPECT_EQ(g.rec.FrameCount(), 0);
  EXPECT_NE(g.rec.AddFrame(0, 0, 0, 0, 0, 0), nullptr);  // a fresh buffer after a refusal
}

TEST(RovAzovezRecording, SetCapacityEmptiesTheRecording) {
  Fixture f;
  f.Fill(10);
  f.rec.launchFrame = 7;
  ASSERT_TRUE(f.rec.SetCapacity(20));
  EXPECT_EQ(f.rec.FrameCount(), 0);
  EXPECT_EQ(f.rec.launchFrame, 0);
  EXPECT_EQ(f.rec.FrameCapacity(), 20);
  f.Fill(25);  // grows from there: 20 -> 120
  EXPECT_EQ(f.rec.FrameCapacity(), 120);
}

// Steady range: frames with headings and pitches; the change is (Δ sin z)² + (Δ sin y)².
TEST(RovAzovezRecording, TheSteadyRangeLiesBetweenTheUnsteadyEnds) {
  struct Case {
    const char* name;
    std::vector<double> headings;
    int start, end;
  } cases[] = {
      {"empty", {}, 0, 0},
      {"one frame", {0.3}, 0, 1},
      {"no two close frames", {0, 1.5, 0, 1.5, 0, 1.5}, 0, 6},
      {"settles, then jumps away", {0, 1.5, 0, 1.5, 1.52, 1.54, 1.56, 0, 1.5}, 4, 6},
      {"steady throughout", {0.1, 0.11, 0.12, 0.13}, 1, 3},
      {"one close pair", {0, 1.5, 1.5, 0}, 2, 2},
  };
  for (const Case& c : cases) {
    Fixture f;
    for (size_t i = 0; i < c.headings.size(); ++i) f.rec.AddFrame(0.02 * i, 0, 0, c.headings[i], 0, 0);
    f.rec.FindSteadyRange();
    EXPECT_EQ(f.rec.SteadyStart(), c.start) << c.name;
    EXPECT_EQ(f.rec.SteadyEnd(), c.end) << c.name;
  }
  // The pitch counts as well: steady headings with jumping pitches are not steady.
  Fixture f;
  const double pitches[] = {0, 1.2, 0, 1.2, 1.21};
  for (int i = 0; i < 5; ++i) f.rec.AddFrame(0.02 * i, 0, pitches[i], 0.5, 0, 0);
  f.rec.FindSteadyRange();
  EXPECT_EQ(f.rec.SteadyStart(), 4);
}

// Before the steady range is found the index base is 0; after it, the steady start. Indexes
// outside the frames answer null whatever the base.
TEST(RovAzovezRecording, GetFrameCountsFromTheSteadyStartOnceFound) {
  Fixture f;
  const double headings[] = {0, 1.5, 0, 1.5, 1.52, 1.54, 1.56, 1.58};
  for (int i = 0; i < 8; ++i) f.rec.AddFrame(0.5 + i, i, 0, headings[i], 0, 0);
  f.rec.timeOffset = 2.0;
  RovAzovezFrame out{};
  ASSERT_EQ(f.rec.GetFrame(&out, 0), &out);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.time, 2.5);
  EXPECT_EQ(f.rec.Frames()[0].time, 0.5);  // the stored time stays
  EXPECT_NE(f.rec.GetFrame(&out, 7), nullptr);
  for (int i : {-1, 8, 9, -1000000, 2147483647}) EXPECT_EQ(f.rec.GetFrame(&out, i), nullptr) << i;

  f.rec.FindSteadyRange();
  ASSERT_EQ(f.rec.SteadyStart(), 4);
  ASSERT_NE(f.rec.GetFrame(&out, 0), nullptr);
  EXPECT_EQ(out.x, 4);
  ASSERT_NE(f.rec.GetFrame(&out, -4), nullptr);
  EXPECT_EQ(out.x, 0);
  ASSERT_NE(f.rec.GetFrame(&out, 3), nullptr);
  EXPECT_EQ(out.x, 7);
  for (int i : {-5, 4, 5, 2147483647, -2147483647 - 1}) EXPECT_EQ(f.rec.GetFrame(&out, i), nullptr) << i;
  EXPECT_EQ(f.rec.GetFrame(nullptr, 0), nullptr);

  Fixture empty;
  EXPECT_EQ(empty.rec.GetFrame(&out, 0), nullptr);
  float aim[3];
  EXPECT_EQ(empty.rec.AimPoint(nullptr, 0, aim), nullptr);
}

TEST(RovAzovezRecording, AnAimPointAboveHalfATurnIsFolded) {
  struct Case {
    double z, pitch;
    int mode;
    float x, y, zOut;
  } cases[] = {
      // 7π/4 is drawn as π/4.
      {7 * kPiD / 4, 0, 0, static_cast<float>(std::cos(kPiD / 4)), static_cast<float>(std::sin(kPiD / 4)), 0},
      {7 * kPiD / 4, 0, 1, static_cast<float>(-std::cos(kPiD / 4)), static_cast<float>(std::sin(kPiD / 4)), 0},
      {kPiD / 4, 0, 0, static_cast<float>(std::cos(kPiD / 4)), static_cast<float>(std::sin(kPiD / 4)), 0},
      {kPiD / 3, kPiD / 6, 0, static_cast<float>(std::cos(kPiD / 3) * std::cos(kPiD / 6)),
       static_cast<float>(std::sin(kPiD / 3) * std::cos(kPiD / 6)), 0.5F},
      {-kPiD / 2, 0, 1, static_cast<float>(-std::cos(-kPiD / 2)), -1, 0},
  };
  for (const Case& c : cases) {
    RovAzovezFrame frame{};
    frame.z = c.z;
    frame.y = c.pitch;
    frame.mode = c.mode;
    Fixture f;
    float out[3] = {9, 9, 9};
    ASSERT_EQ(f.rec.AimPoint(&frame, 12345, out), out);  // a given frame needs no index
    EXPECT_NEAR(out[0], c.x, 1e-6);
    EXPECT_NEAR(out[1], c.y, 1e-6);
    EXPECT_NEAR(out[2], c.zOut, 1e-6);
  }
  // Through the index: the stored z is the heading negated (times 1.1 in mode 1).
  Fixture f;
  f.rec.AddFrame(0, 0, 0, -7 * kPiD / 4, 0, 0);
  float out[3];
  ASSERT_NE(f.rec.AimPoint(nullptr, 0, out), nullptr);
  EXPECT_NEAR(out[0], std::cos(kPiD / 4), 1e-6);
  EXPECT_NEAR(out[1], std::sin(kPiD / 4), 1e-6);
  EXPECT_EQ(f.rec.AimPoint(nullptr, 1, out), nullptr);
  EXPECT_EQ(f.rec.AimPoint(nullptr, -1, out), nullptr);
}

TEST(RovAzovezRecording, TheExtentCoversTheFramesInTheRange) {
  Fixture f;
  // times 0..4, x = i, y = -i, heading = i (z = -i)
  for (int i = 0; i < 5; ++i) f.rec.AddFrame(i, i, -i, i, 0, 0);
  struct Case {
    double t0, t1;
    bool any;
    RovAzovezBox box;
  } cases[] = {
      {-1, -1, true, {0, -4, -4, 4, 0, 0}},   // both open
      {1, 3, true, {1, -3, -3, 3, -1, -1}},   // closed at both ends
      {2, -1, true, {2, -4, -4, 4, -2, -2}},  // open above
      {-5, 0, true, {0, 0, 0, 0, 0, 0}},      // open below
      {2.5, 2.9, false, {}},                  // empty
      {5, 9, false, {}},
  };
  for (const Case& c : cases) {
    RovAzovezBox box{};
    RovAzovezBox* r = f.rec.Extent(&box, c.t0, c.t1);
    ASSERT_EQ(r != nullptr, c.any) << c.t0 << " " << c.t1;
    if (!c.any) continue;
    EXPECT_EQ(box.minX, c.box.minX);
    EXPECT_EQ(box.minY, c.box.minY);
    EXPECT_EQ(box.minZ, c.box.minZ);
    EXPECT_EQ(box.maxX, c.box.maxX);
    EXPECT_EQ(box.maxY, c.box.maxY);
    EXPECT_EQ(box.maxZ, c.box.maxZ);
  }
  Fixture empty;
  RovAzovezBox box{};
  EXPECT_EQ(empty.rec.Extent(&box, -1, -1), nullptr);
}

TEST(RovAzovezRecording, ShotsAreMarkedUpToTen) {
  Fixture f;
  f.Fill(20);
  const float point[3] = {1.5F, -2.0F, 0.25F};
  EXPECT_EQ(f.rec.MarkShot(0.8, 1, point, 0), 1);     // index 0 marks no frame
  EXPECT_EQ(f.rec.MarkShot(1.1, 0, nullptr, 5), 2);   // frame 5 gets shot 2
  EXPECT_EQ(f.rec.MarkShot(1.2, 0, nullptr, 20), 3);  // past the frames: counted, no frame
  EXPECT_EQ(f.rec.MarkShot(1.3, 0, nullptr, 1000000), 4);
  EXPECT_EQ(f.rec.MarkShot(1.4, 0, nullptr, -1), 5);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(f.rec.Frames()[i].shot, i == 5 ? 2 : 0) << i;
  for (int n = 6; n <= 10; ++n) EXPECT_EQ(f.rec.MarkShot(2.0 + n, 1, nullptr, 0), n);
  EXPECT_EQ(f.rec.MarkShot(30, 1, point, 3), -1);
  EXPECT_EQ(f.rec.MarkShot(31, 1, point, 3), -1);
  EXPECT_EQ(f.rec.ShotCount(), 10);
  EXPECT_EQ(f.rec.Frames()[3].shot, 0);

  RovAzovezShotEntry shot{};
  ASSERT_NE(f.rec.GetPoint(&shot, 0), nullptr);
  EXPECT_EQ(shot.time, 0.8);
  EXPECT_EQ(shot.hit, 1);
  float p[3];
  std::memcpy(p, shot.point, sizeof p);
  EXPECT_EQ(p[0], 1.5F);
  EXPECT_EQ(p[2], 0.25F);
  ASSERT_NE(f.rec.GetPoint(&shot, 1), nullptr);
  std::memcpy(p, shot.point, sizeof p);
  EXPECT_EQ(p[0], 0);
  ASSERT_NE(f.rec.GetPoint(&shot, 9), nullptr);
  EXPECT_EQ(shot.time, 12.0);
  for (int i : {-1, 10, 11}) EXPECT_EQ(f.rec.GetPoint(&shot, i), nullptr) << i;

  Fixture empty;
  EXPECT_EQ(empty.rec.MarkShot(1, 1, nullptr, 1), 1);  // no frames at all: counted only
}

// Align: t0 is the launch frame's time; frames up to shot s's time + t0 get 0, the first after it
// s + 1; at most two shots.
TEST(RovAzovezRecording, AlignMarksTheFirstFrameAfterEachShot) {
  Fixture f;
  for (int i = 0; i < 20; ++i) f.rec.AddFrame(1.0 + 0.02 * i, i, 0, 0, 0, 0)->shot = -1;  // fire flags
  f.rec.launchFrame = 5;                                                                  // t0 = 1.10
  RovAzovezShotRecord shots[3];
  shots[0].time = 0.05;  // at 1.15: frame 8 (1.16) is the first after it
  shots[1].time = 0.15;  // at 1.25: frame 13 (1.26)
  shots[2].time = 0.20;  // a third is not marked
  f.rec.Align(shots, 3, 12.5);
  EXPECT_EQ(f.rec.AlignmentAngle(), 12.5);
  std::vector<int> marks;
  for (int i = 0; i < 20; ++i) marks.push_back(f.rec.Frames()[i].shot);
  const std::vector<int> expected = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, -1, -1, -1, -1, -1, -1};
  EXPECT_EQ(marks, expected);

  // One shot asked for: only the first.
  Fixture g;
  g.Fill(10);
  g.rec.Align(shots, 1, 0);
  int marked = 0;
  for (int i = 0; i < 10; ++i) marked += g.rec.Frames()[i].shot != 0;
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(g.rec.Frames()[3].shot, 1);  // 0.06 is the first after 0.05
}

// The launch frame is marked at the frame count of the release and trimming does not move it: past
// the frames, the last frame's time is t0. With no frames nothing is marked.
TEST(RovAzovezRecording, AlignWithTheLaunchPastTheFrames) {
  Fixture f;
  f.Fill(10, 2.0);  // last frame at 2.18
  f.rec.launchFrame = 250;
  RovAzovezShotRecord shot;
  shot.time = -0.05;  // at 2.13: frame 7 (2.14) is the first after it
  f.rec.Align(&shot, 1, 3);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(f.rec.Frames()[i].shot, i == 7 ? 1 : 0) << i;

  Fixture empty;
  empty.rec.launchFrame = 3;
  empty.rec.Align(&shot, 1, 4);
  EXPECT_EQ(empty.rec.FrameCount(), 0);
  EXPECT_EQ(empty.rec.AlignmentAngle(), 4);

  Fixture none;  // no shot records
  none.Fill(5);
  none.rec.Align(nullptr, 2, 1);
  none.rec.Align(&shot, -3, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(none.rec.Frames()[i].shot, 0);
}

TEST(RovAzovezRecording, TheGravityReferenceIsCopied) {
  Fixture f;
  int32_t g[3] = {1, -16384, 3};
  f.rec.SetReference(g, 0.75);
  g[1] = 0;
  double radius = 0;
  ASSERT_TRUE(f.rec.GetGravityRadius(&radius));
  EXPECT_EQ(radius, 0.75);
  int32_t out[3] = {};
  ASSERT_TRUE(f.rec.GetGravityReference(out));
  EXPECT_EQ(out[1], -16384);
  f.rec.SetReference(nullptr, 2);
  EXPECT_FALSE(f.rec.GetGravityRadius(&radius));
  f.rec.SetHeadingOffset(-1.25);
  EXPECT_EQ(f.rec.HeadingOffset(), -1.25);
  f.rec.SetTarget(7, L"Springing teal");
  EXPECT_EQ(f.rec.TargetNumber(), 7);
  EXPECT_EQ(f.rec.TargetName(), L"Springing teal");
  f.rec.SetKind(2);
  f.rec.SetStationNumber(4);
  EXPECT_EQ(f.rec.Kind(), 2);
  EXPECT_EQ(f.rec.StationNumber(), 4);
}

TEST(RovAzovezRecording, TwoDrawingSlotsAndNoThird) {
  Fixture f;
  int viewA = 0, viewB = 0, viewC = 0;
  float* a0 = f.rec.AllocSlotPoints3(&viewA, 0, 4);
  ASSERT_NE(a0, nullptr);
  for (int i = 0; i < 12; ++i) a0[i] = static_cast<float>(i);
  float* a1 = f.rec.AllocSlotPoints3(&viewA, 1, 2);
  ASSERT_NE(a1, nullptr);
  EXPECT_EQ(f.rec.GetSlotPoints3(&viewA, 0), a0);
  EXPECT_EQ(f.rec.GetSlotPoints3Count(&viewA, 0), 4);
  EXPECT_EQ(f.rec.GetSlotPoints3Count(&viewA, 1), 2);
  EXPECT_EQ(f.rec.GetSlotPoints3(&viewA, 0)[11], 11.0F);

  float* b2 = f.rec.AllocSlotPoints2(&viewB, 3);
  ASSERT_NE(b2, nullptr);
  b2[5] = 1.5F;
  EXPECT_EQ(f.rec.GetSlotPoints2(&viewB), b2);
  RovAzovezSlotValues values;
  values.value = 42;
  values.rect[3] = 7;
  values.point[1] = -3;
  values.rect2[0] = 9;
  ASSERT_TRUE(f.rec.SetSlotValues(&viewB, values));
  RovAzovezSlotValues read;
  ASSERT_TRUE(f.rec.GetSlotValues(&viewB, &read));
  EXPECT_EQ(read.value, 42);
  EXPECT_EQ(read.rect[3], 7);
  EXPECT_EQ(read.point[1], -3);
  EXPECT_EQ(read.rect2[0], 9);

  // A third view is refused everywhere.
  EXPECT_EQ(f.rec.AllocSlotPoints3(&viewC, 0, 4), nullptr);
  EXPECT_EQ(f.rec.AllocSlotPoints2(&viewC, 4), nullptr);
  EXPECT_FALSE(f.rec.SetSlotValues(&viewC, values));
  EXPECT_FALSE(f.rec.GetSlotValues(&viewC, &read));
  EXPECT_EQ(f.rec.GetSlotPoints3(&viewC, 0), nullptr);
  EXPECT_EQ(f.rec.GetSlotPoints3Count(&viewC, 0), 0);
  EXPECT_EQ(f.rec.GetSlotPoints2(&viewC), nullptr);
  // The first two stay as they were.
  EXPECT_EQ(f.rec.GetSlotPoints3(&viewA, 0), a0);
  EXPECT_EQ(f.rec.GetSlotPoints2(&viewB), b2);
}

// Hostile slot calls: indexes other than 0 and 1, empty and oversized arrays, a null key. Under
// AddressSanitizer a write past any array would fail the test.
TEST(RovAzovezRecording, SlotCallsOutsideTheArraysTouchNothing) {
  Fixture f;
  int view = 0;
  for (int index : {-1, 2, 1000}) {
    EXPECT_EQ(f.rec.AllocSlotPoints3(&view, index, 4), nullptr) << index;
    EXPECT_EQ(f.rec.GetSlotPoints3(&view, index), nullptr) << index;
    EXPECT_EQ(f.rec.GetSlotPoints3Count(&view, index), 0) << index;
  }
  float* points = f.rec.AllocSlotPoints3(&view, 0, 3);
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(f.rec.AllocSlotPoints3(&view, 0, 0), nullptr);  // empty: none, count 0
  EXPECT_EQ(f.rec.GetSlotPoints3(&view, 0), nullptr);
  EXPECT_EQ(f.rec.GetSlotPoints3Count(&view, 0), 0);
  EXPECT_EQ(f.rec.AllocSlotPoints3(&view, 1, -5), nullptr);
  EXPECT_EQ(f.rec.AllocSlotPoints3(&view, 1, CRovAzovezRecording::kMaxSlotPoints + 1), nullptr);
  EXPECT_EQ(f.rec.AllocSlotPoints3(&view, 1, 2147483647), nullptr);
  EXPECT_EQ(f.rec.AllocSlotPoints2(&view, 0), nullptr);
  EXPECT_EQ(f.rec.AllocSlotPoints2(&view, 2147483647), nullptr);
  EXPECT_EQ(f.rec.AllocSlotPoints3(nullptr, 0, 3), nullptr);
  EXPECT_FALSE(f.rec.SetSlotValues(nullptr, RovAzovezSlotValues{}));
  // Replacing an array frees the old one (the sanitizer reports a leak otherwise).
  float* big = f.rec.AllocSlotPoints3(&view, 1, 1000);
  ASSERT_NE(big, nullptr);
  big[2999] = 1;
  ASSERT_NE(f.rec.AllocSlotPoints3(&view, 1, 10), nullptr);
  EXPECT_EQ(f.rec.GetSlotPoints3Count(&view, 1), 10);
}

// Hostile frame and shot calls: -1, the count, count + 1, more than ten shots.
TEST(RovAzovezRecording, FrameCallsOutsideTheFramesTouchNothing) {
  Fixture f;
  f.Fill(5);
  RovAzovezFrame out{};
  float aim[3];
  for (int i : {-1, 5, 6}) {
    EXPECT_EQ(f.rec.GetFrame(&out, i), nullptr) << i;
    EXPECT_EQ(f.rec.AimPoint(nullptr, i, aim), nullptr) << i;
    EXPECT_GE(f.rec.MarkShot(1, 1, nullptr, i), 1) << i;
  }
  for (int n = 0; n < 20; ++n) f.rec.MarkShot(2, 0, nullptr, 4);
  EXPECT_EQ(f.rec.ShotCount(), 10);
  RovAzovezShotEntry shot;
  EXPECT_EQ(f.rec.GetPoint(&shot, 10), nullptr);
  EXPECT_EQ(f.rec.GetPoint(nullptr, 0), nullptr);
  f.rec.launchFrame = -1;
  RovAzovezShotRecord records[2];
  f.rec.Align(records, 2, 0);
  f.rec.launchFrame = 5;
  f.rec.Align(records, 2, 0);
  f.rec.RetainFrames(6);
  EXPECT_EQ(f.rec.FrameCount(), 5);
}

}  // namespace
