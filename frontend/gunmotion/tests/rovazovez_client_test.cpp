// The gun-motion client's own logic without a hub: the messages it sends, the stream of values
// it receives (split, joined, garbled), the samples it builds and keeps, zeroing and the aim.
#include "gunmotion/rovazovez_client.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/json/json.h"
#include "memory_platform.h"

namespace client_stream_test {

using vk::testing::MemoryFileSystem;

constexpr double kPi = 3.14159265358979323846;

// Gives the same moment on each call, so nothing a case checks can depend on the machine's clock.
struct StreamClock : RecordingClock {
  RecordingTime LocalNow() override { return RecordingTime{2026, 12, 1, 14, 9, 30, 0, 0}; }
};

struct NoHub : HubLauncher {
  int StartHub() override { return -1; }  // nothing to start: these cases run without a hub
};

// Keeps the posts in memory instead of sending window messages. The lock covers both lists, so
// posts may come from any thread. Count takes the same non-recursive lock, so it must not be
// called while that lock is held.
struct Posts : RovAzovezOwner {
  std::mutex mutex;
  std::vector<int> owner;
  std::vector<std::pair<std::intptr_t, int>> windows;
  void PostToOwner(int wParam) override {
    std::lock_guard<std::mutex> lock(mutex);
    owner.push_back(wParam);
  }
  void PostToWindow(std::intptr_t window, int wParam) override {
    std::lock_guard<std::mutex> lock(mutex);
    windows.emplace_back(window, wParam);
  }
  int Count(int wParam) {
    std::lock_guard<std::mutex> lock(mutex);
    int n = 0;
    for (int p : owner) n += p == wParam;
    return n;
  }
};

// The client is given the owner, the launcher and the clock by address or reference, so it is
// declared after them: it is built last of the four and destroyed before them. The parse state
// lives outside the client and is handed in with each Feed, which is how an unfinished value or a
// skip lasts from one receive to the next.
struct Stream {
  StreamClock clock;
  NoHub launcher;
  Posts posts;
  CRovAzovezClient client{&posts, launcher, clock, L"PC (unit 12)", L""};
  CRovAzovezClient::StreamState state;
  void Feed(const std::string& bytes) { client.ConsumeBytes(state, bytes.data(), static_cast<int>(bytes.size())); }
};

// Builds one "gm" line as the hub would send it. An empty acc or gyro leaves that member out
// altogether, which the client treats differently from zeros. The extra text goes in unchanged
// before the closing brace, so it has to begin with its own comma. The time gets three decimals:
// 0.06 is sent as 0.060.
std::string Gm(double time, const std::string& acc, const std::string& gyro, const std::string& extra = "") {
  char t[40];
  std::snprintf(t, sizeof t, "%.3f", time);
  std::string text = std::string("[\"gm\",{\"m\":1,\"time\":") + t;
  if (!acc.empty()) text += ",\"acc\":" + acc;
  if (!gyro.empty()) text += ",\"gyro\":" + gyro;
  return text + extra + "}]\r\n";
}

const std::string kLevel = "{\"x\":0,\"y\":0,\"z\":1}";
const std::string kStill = "{\"x\":0,\"y\":0,\"z\":0}";

TEST(RovAzovezClientMessages, AreTheHubsCommandsByteForByte) {
  EXPECT_EQ(CRovAzovezClient::RegisterMessage(L"PC (unit 12)"), "[\"register\",{\"name\":\"PC (unit 12)\"}]");
  EXPECT_EQ(CRovAzovezClient::FilterMessage(true), "[\"filter\",{\"notify\":1}]");
  EXPECT_EQ(CRovAzovezClient::FilterMessage(false), "[\"filter\",{\"notify\":0}]");
  EXPECT_STREQ(CRovAzovezClient::kSensorListRequest, "[\"gmsensors\",null]");
  EXPECT_EQ(CRovAzovezClient::TargetLaunchedMessage(0), "[\"targetlaunched\",{\"flags\":0}]");
  // The largest 32-bit unsigned value; formatted as a signed number it would come out as -1.
  EXPECT_EQ(CRovAzovezClient::TargetLaunchedMessage(4294967295u), "[\"targetlaunched\",{\"flags\":4294967295}]");
  EXPECT_STREQ(CRovAzovezClient::kTargetEndedMessage, "[\"targetended\",null]");
  EXPECT_STREQ(CRovAzovezClient::kShutdownMessage, "[\"shutdown\",null]");
  EXPECT_EQ(CRovAzovezClient::RealtimeMessage(true), "[\"realtime\",{\"enable\":1}]");
  EXPECT_EQ(CRovAzovezClient::RealtimeMessage(false), "[\"realtime\",{\"enable\":0}]");
  // A quote, a backslash or a letter beyond ASCII in the computer's name stays one JSON string.
  EXPECT_EQ(CRovAzovezClient::RegisterMessage(L"Jo\"s\\ PC \u00fc"),
            "[\"register\",{\"name\":\"Jo\\\"s\\\\ PC \\u00fc\"}]");
}

TEST(RovAzovezClientMessages, WithoutAConnectionNothingIsSentAndTheRecordingStillRestarts) {
  Stream s;
  s.client.SetHubAddress();
  EXPECT_EQ(s.client.HubPort(), 11711);
  EXPECT_FALSE(s.client.Register());
  EXPECT_FALSE(s.client.SetRealtime(true));
  // The result is 0 although no message could go out. The local part still happens: recording
  // starts, and the flags and the window to notify are kept until TargetEnded clears the window.
  EXPECT_EQ(s.client.TargetLaunched(false, 1, 77), 0);
  EXPECT_TRUE(s.client.IsRecording());
  EXPECT_EQ(s.client.LaunchFlags(), 1u);
  EXPECT_EQ(s.client.NotifyWindow(), 77);
  EXPECT_EQ(s.client.TargetEnded(), 0);
  EXPECT_EQ(s.client.NotifyWindow(), 0);
  EXPECT_EQ(s.client.StartHub(), -1);
  EXPECT_FALSE(s.client.IsConnected());
  // Port 0 counts as no address, so Connect gives up with -1.
  s.client.SetHubAddress(0);
  EXPECT_EQ(s.client.Connect(), -1);
}

TEST(RovAzovezClientStream, ValuesSplitOrJoinedAreEachHandledOnce) {
  Stream s;
  const std::string one = Gm(0.02, kLevel, kStill);
  // Nine bytes end inside the key "m", at ["gm",{"m, so the client has to hold back an unfinished
  // value with open brackets and an open string.
  s.Feed(one.substr(0, 9));
  EXPECT_EQ(s.client.MessagesHandled(), 0);
  s.Feed(one.substr(9));
  EXPECT_EQ(s.client.MessagesHandled(), 1);
  s.Feed(Gm(0.04, kLevel, kStill) + Gm(0.06, kLevel, kStill));
  EXPECT_EQ(s.client.MessagesHandled(), 3);
  EXPECT_DOUBLE_EQ(s.client.CurrentSample().time, 0.06);
  EXPECT_EQ(s.client.MessageLog().GetCount(), 3);
  // The log keeps the text as it was received, without the line end: the time is still 0.060 and
  // not a number printed anew.
  EXPECT_EQ(s.client.MessageLog()[2].ToUtf8(),
            "[\"gm\",{\"m\":1,\"time\":0.060,\"acc\":{\"x\":0,\"y\":0,\"z\":1},\"gyro\":{\"x\":0,\"y\":0,\"z\":0}}]");
}

TEST(RovAzovezClientStream, AGarbledLineIsSkippedAndRegistrationAskedAgainOnlyWithoutSensors) {
  struct Case {
    const char* name;
    int sensors;
    bool registerAgain;
  } cases[] = {{"no sensor", 0, true}, {"one sensor", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stream s;
    s.Feed("{\"name\":\"gmsensors\",\"data\":{\"count\":" + std::to_string(c.sensors) + ",\"sensors\":[]}}\n");
    // Cleared after the sensor list is in, so that a true value below can come only from the
    // garbled line.
    s.state.registerPending = false;
    // The garbage's own line, its bracket included, is dropped; the value on the next line counts.
    s.Feed("[\"gm\",{\"time\":1,]] \"fire\"]\n[\"fi");
    EXPECT_EQ(s.state.registerPending, c.registerAgain);
    EXPECT_EQ(s.posts.Count(kRovAzovezFire), 0);
    s.Feed("re\"]\n");
    EXPECT_EQ(s.posts.Count(kRovAzovezFire), 1);
    EXPECT_EQ(s.client.MessagesHandled(), 0);
    EXPECT_FALSE(s.state.skipToNewline);
  }
}

TEST(RovAzovezClientStream, TheSkipCarriesOverReceivesUntilTheLineEnds) {
  Stream s;
  // A closing brace with nothing open starts the skip. The flag is in the stream state, so a
  // complete "fire" in the second receive is still swallowed, while one directly after the newline
  // in the third is handled.
  s.Feed("}garbage without an end");
  EXPECT_TRUE(s.state.skipToNewline);
  s.Feed("still the same line [\"fire\"]");
  EXPECT_EQ(s.posts.Count(kRovAzovezFire), 0);
  s.Feed("\n[\"fire\"]");
  EXPECT_EQ(s.posts.Count(kRovAzovezFire), 1);
}

TEST(RovAzovezClientStream, EveryFireArrayPullsTheTriggerOnce) {
  const char* fires[] = {"[\"fire\"]", "[\"fire\",{}]", "[\"fire\",5]", "[\"fire\",null,1]"};
  for (const char* text : fires) {
    SCOPED_TRACE(text);
    Stream s;
    s.Feed(std::string(text) + "\r\n");
    EXPECT_EQ(s.posts.Count(kRovAzovezFire), 1);
    EXPECT_EQ(s.client.MessagesHandled(), 0);  // a pull is no sample
  }
  Stream s;
  // A pull must be an array whose first element is exactly "fire". A longer word, an object of
  // that name and "fire" in second place all fail that. The four values have no line ends between
  // them, so the log count of 4 also shows that brackets alone separate values.
  s.Feed("[\"firex\"]{\"name\":\"fire\"}[5,\"fire\"]{\"name\":\"targetlaunched\",\"flags\":0}");
  EXPECT_EQ(s.posts.Count(kRovAzovezFire), 0);
  EXPECT_EQ(s.client.MessageLog().GetCount(), 4);  // only logged
}

TEST(RovAzovezClientStream, TheSensorListGivesTheCountAndTheTypesOred) {
  Stream s;
  s.Feed(
      "{\"name\":\"gmsensors\",\"data\":{\"count\":2,\"sensors\":[{\"name\":\"a\",\"type\":1},"
      "{\"name\":\"b\",\"type\":2}]}}\n");
  EXPECT_EQ(s.client.SensorCount(), 2);
  // The types 1 and 2 are combined bit by bit: 1 | 2 = 3.
  EXPECT_EQ(s.client.SensorTypes(), 3u);
  EXPECT_EQ(s.posts.Count(kRovAzovezSensorList), 1);
  // An empty "data" object is still a list: it resets count and types to 0 and is posted, which
  // makes the second post. The number 5 as "data" adds no third.
  s.Feed("{\"name\":\"gmsensors\",\"data\":{}}\n{\"name\":\"gmsensors\",\"data\":5}\n");
  EXPECT_EQ(s.client.SensorCount(), 0);
  EXPECT_EQ(s.client.SensorTypes(), 0u);
  EXPECT_EQ(s.posts.Count(kRovAzovezSensorList), 2);  // "data" not an object: only logged
}

TEST(RovAzovezClientSamples, AnInertialSampleGivesTheHandComputedValues) {
  Stream s;
  s.client.StartRecording();
  s.Feed(Gm(0.5, "{\"x\":0.6,\"y\":0.8,\"z\":0}", "{\"x\":0.1,\"y\":-0.2,\"z\":0.3}", ",\"fire\":1"));
  const RovAzovezSample cur = s.client.CurrentSample();
  EXPECT_DOUBLE_EQ(cur.time, 0.5);
  EXPECT_EQ(cur.roll, 0);
  EXPECT_NEAR(cur.pitch, 0.9272952180016122, 1e-12);  // atan2(0.8, 0.6)
  EXPECT_EQ(cur.acceleration[0], 9830);               // 0.6 x 16384 = 9830.4
  EXPECT_EQ(cur.acceleration[1], 13107);              // 0.8 x 16384 = 13107.2
  EXPECT_EQ(cur.acceleration[2], 0);
  EXPECT_EQ(cur.mode, 1);
  // The message's "fire":1 is stored as -1, and the frame's shot field below carries the same
  // value.
  EXPECT_EQ(cur.fire, -1);
  // The heading and aim follow the filter's one step from its start.
  COrientationFilter filter;
  // A separate filter takes the same single step with the same input, so its result can be
  // compared with the client's. This holds only while the client has fed its own filter nothing
  // before this sample.
  const Quaternion q = filter.Update(0.6, 0.8, 0, 0.1, -0.2, 0.3, 50);
  double heading = std::atan2(2 * (q.q0 * q.q1 + q.q2 * q.q3), 1 - 2 * (q.q1 * q.q1 + q.q2 * q.q2));
  // atan2 gives values from -pi to pi; adding a full turn to the negative ones brings the heading
  // into 0 up to 2 pi, the range checked below.
  if (heading < 0) heading += 2 * kPi;
  EXPECT_DOUBLE_EQ(cur.heading, heading);
  EXPECT_GE(cur.heading, 0);
  EXPECT_LT(cur.heading, 2 * kPi);
  const double forward[4] = {0, 1, 0, 0};
  double aim[4];
  filter.Rotate(forward, aim);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(cur.aim[i], static_cast<float>(aim[i]));
  // The frame: the angles as drawn, the aim, and the pull in the shot field.
  ASSERT_EQ(s.client.RecordingFrameCount(), 1);
  // Ownership of the recording passes to the caller here, so the frame reference taken from it is
  // valid only as long as rec lives.
  std::unique_ptr<CRovAzovezRecording> rec = s.client.DetachRecording();
  const RovAzovezFrame& f = rec->Frames()[0];
  EXPECT_DOUBLE_EQ(f.time, 0.5);
  EXPECT_NEAR(f.y, 0.9272952180016122, 1e-12);
  EXPECT_DOUBLE_EQ(f.z, -heading * 1.1);  // sensor mode 1
  EXPECT_EQ(f.shot, -1);
  EXPECT_FLOAT_EQ(f.aim[1], static_cast<float>(aim[1]));
}

TEST(RovAzovezClientSamples, AccelerationsSaturateAndNumbersThatAreNotFiniteReadAsZero) {
  struct Case {
    const char* acc;
    // Expected values are the input times 16384, cut toward zero and held within 32 bits. -0.99999
    // gives -16383.84 and so -16383, where rounding would give -16384. 131071.99 gives
    // 2147483484.16, just inside the range, and -131072 is exactly INT32_MIN. 1e999 overflows to
    // infinity and reads as 0, as does a number sent as a string.
    int32_t x, y, z;
  } cases[] = {
      {"{\"x\":1e6,\"y\":-1e6,\"z\":-0.99999}", INT32_MAX, INT32_MIN, -16383},
      {"{\"x\":1e999,\"y\":-1e999,\"z\":\"7\"}", 0, 0, 0},
      {"{\"x\":131071.99,\"y\":-131072,\"z\":2}", 2147483484, INT32_MIN, 32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acc);
    Stream s;
    s.Feed(Gm(1, c.acc, kStill));
    const RovAzovezSample cur = s.client.CurrentSample();
    EXPECT_EQ(cur.acceleration[0], c.x);
    EXPECT_EQ(cur.acceleration[1], c.y);
    EXPECT_EQ(cur.acceleration[2], c.z);
    EXPECT_TRUE(std::isfinite(cur.pitch));
    EXPECT_TRUE(std::isfinite(cur.heading));
  }
}

TEST(RovAzovezClientSamples, GmWithoutGyroIsCountedAndTheUnchangedSampleStoredAfterTheLaunch) {
  Stream s;
  s.client.StartRecording();
  s.Feed(Gm(0.1, "{\"x\":0,\"y\":0.5,\"z\":0.5}", kStill));
  // Before the launch nothing is stored.
  EXPECT_EQ(s.client.StoredSamples(), 0);
  EXPECT_EQ(s.client.MarkLaunch(2), 1);
  // Without "gyro" the message is counted but its acceleration and time are ignored. What gets
  // stored is the sample from time 0.1, whose y is 0.5 x 16384 = 8192.
  s.Feed(Gm(0.2, "{\"x\":1,\"y\":0,\"z\":0}", ""));
  EXPECT_EQ(s.client.MessagesHandled(), 2);
  EXPECT_EQ(s.client.RecordingFrameCount(), 1);  // no new frame
  ASSERT_EQ(s.client.StoredSamples(), 1);
  const RovAzovezSample stored = s.client.StoredSample(0);
  EXPECT_DOUBLE_EQ(stored.time, 0.1);
  EXPECT_EQ(stored.acceleration[1], 8192);
  // The log holds the launch marker between the messages.
  const CTextList log = s.client.MessageLog();
  ASSERT_EQ(log.GetCount(), 3);
  EXPECT_EQ(log[1].ToUtf8(), "{\"launch\":true}");
}

TEST(RovAzovezClientSamples, TheStoreHoldsFiftySamplesASecondOfFlightAndTheRecordingAHundredBefore) {
  Stream s;
  s.client.TargetLaunched(true, 0, 0);
  // 150 frames arrive before the launch and only 100 are kept. The 110 that follow it are all
  // added, giving 210, while the sample store stops at 50. Trimming then cuts the frames to 200.
  for (int i = 0; i < 150; ++i) s.Feed(Gm(i * 0.02, kLevel, kStill));
  EXPECT_EQ(s.client.RecordingFrameCount(), 100);
  s.client.MarkLaunch(1);
  for (int i = 150; i < 260; ++i) s.Feed(Gm(i * 0.02, kLevel, kStill));
  EXPECT_EQ(s.client.StoredSamples(), 50);
  EXPECT_EQ(s.client.RecordingFrameCount(), 210);  // every frame after the launch
  s.client.TrimRecording();
  EXPECT_EQ(s.client.RecordingFrameCount(), 200);
  // The result is the number of stored samples, not of frames.
  EXPECT_EQ(s.client.StopRecording(), 50);
  EXPECT_FALSE(s.client.IsRecording());
  EXPECT_FALSE(s.client.IsLaunchMarked());
}

TEST(RovAzovezClientSamples, AttitudeMessagesSwapRollAndPitchUnlessTheOrientationIs1Or4) {
  // The message always carries roll 0.25 and pitch -0.5; the expected pair is exchanged only for
  // orientation 2.
  struct Case {
    int orientation;
    double roll, pitch;
  } cases[] = {{1, 0.25, -0.5}, {2, -0.5, 0.25}, {4, 0.25, -0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    Stream s;
    s.client.SetSensorOrientation(c.orientation);
    s.client.StartRecording();
    s.Feed(
        "[\"gm\",{\"m\":3,\"g\":{\"x\":1,\"y\":2,\"z\":3},\"r\":9.5,\"sight\":[0.5,1,2],"
        "\"attitude\":{\"roll\":0.25,\"pitch\":-0.5,\"yaw\":1.5}}]\n");
    const RovAzovezSample cur = s.client.CurrentSample();
    EXPECT_DOUBLE_EQ(cur.roll, c.roll);
    EXPECT_DOUBLE_EQ(cur.pitch, c.pitch);
    EXPECT_DOUBLE_EQ(cur.heading, 1.5);  // no zero taken: the zero sample's heading is 0
    EXPECT_FLOAT_EQ(cur.aim[0], 0.5f);
    EXPECT_FLOAT_EQ(cur.aim[2], 2.0f);
    EXPECT_EQ(s.client.RecordingFrameCount(), 1);
    // The gravity reference goes to the next recording.
    s.client.StartRecording();
    std::unique_ptr<CRovAzovezRecording> rec = s.client.DetachRecording();
    int32_t g[3] = {};
    double r = 0;
    ASSERT_TRUE(rec->GetGravityReference(g));
    ASSERT_TRUE(rec->GetGravityRadius(&r));
    EXPECT_EQ(g[2], 3);
    EXPECT_DOUBLE_EQ(r, 9.5);
  }
}

TEST(RovAzovezClientSamples, AReferenceWithAccelerationGivesRollAndPitchFromIt) {
  Stream s;
  s.client.StartRecording();
  // An empty "g" is enough to choose this path; its presence counts, not its content. The
  // accelerations are taken as sent, so -300 stays -300 and is not multiplied by 16384 as in a
  // timed sample.
  s.Feed("[\"gm\",{\"g\":{},\"acc\":{\"x\":100,\"y\":200,\"z\":-300}}]\n");
  const RovAzovezSample cur = s.client.CurrentSample();
  // With z at -300 the root enters with a minus sign, which puts the roll past a quarter turn:
  // atan2(200, -300.02) is about 2.55. The pitch is atan2(-100, 360.56), about -0.27.
  EXPECT_NEAR(cur.roll, std::atan2(200.0, -std::sqrt(0.001 * 100 * 100 + 300.0 * 300)), 1e-12);
  EXPECT_NEAR(cur.pitch, std::atan2(-100.0, std::sqrt(200.0 * 200 + 300.0 * 300)), 1e-12);
  EXPECT_EQ(cur.acceleration[2], -300);
  EXPECT_EQ(s.client.RecordingFrameCount(), 1);
  // Neither "time" nor "g": only counted.
  s.Feed("[\"gm\",{\"acc\":{\"x\":1}}]\n");
  EXPECT_EQ(s.client.MessagesHandled(), 2);
  EXPECT_EQ(s.client.CurrentSample().acceleration[2], -300);
}

TEST(RovAzovezClientZero, WithoutZeroingTheRecordingGetsHeadingOffsetZero) {
  Stream s;
  s.client.StartRecording();
  s.Feed(Gm(0.1, "{\"x\":0.5,\"y\":0.5,\"z\":0}", kStill));
  // The client itself keeps the marker value for "never zeroed"; the recording must receive a
  // plain 0 in its place.
  EXPECT_DOUBLE_EQ(s.client.HeadingOffset(), CRovAzovezClient::kNoHeadingOffset);
  s.client.StopRecording();
  EXPECT_EQ(s.client.DetachRecording()->HeadingOffset(), 0);

  // Samples still update the current one after the recording has been detached, and ZeroSensor
  // works from that: the offset becomes atan2(0.5, 0.5) = pi/4 and the gyro bias becomes the
  // sample's own rates.
  s.Feed(Gm(0.2, "{\"x\":0.5,\"y\":0.5,\"z\":0}", "{\"x\":0.1,\"y\":0.2,\"z\":0.3}"));
  s.client.ZeroSensor();
  EXPECT_DOUBLE_EQ(s.client.HeadingOffset(), kPi / 4);
  double bias[3];
  s.client.GyroBias(bias);
  EXPECT_DOUBLE_EQ(bias[2], 0.3);
  s.client.StartRecording();
  s.client.StopRecording();
  EXPECT_DOUBLE_EQ(s.client.DetachRecording()->HeadingOffset(), kPi / 4);
}

TEST(RovAzovezClientZero, TheAimNeedsAZeroAndASampleSinceAndIsWrappedAroundIt) {
  Stream s;
  s.client.SetSensorOrientation(1);
  double h = 9, v = 9;
  EXPECT_FALSE(s.client.CurrentAim(&h, &v));
  // Attitude messages set the heading directly, so the angles are exact.
  s.Feed("[\"gm\",{\"g\":{},\"attitude\":{\"roll\":0.1,\"pitch\":0.2,\"yaw\":3.0}}]\n");
  s.client.ZeroSensor();
  EXPECT_FALSE(s.client.CurrentAim(&h, &v));  // nothing since the zero
  s.Feed(Gm(0.1, "{\"x\":0,\"y\":0,\"z\":1}", kStill));
  ASSERT_TRUE(s.client.CurrentAim(&h, &v));
  const RovAzovezSample cur = s.client.CurrentSample();
  // The heading minus the zero's yaw of 3.0, brought back into the half-open range above -pi up to
  // pi. A heading of 6.2, for example, gives 3.2 and wraps to about -3.08.
  double expected = cur.heading - 3.0;
  while (expected > kPi) expected -= 2 * kPi;
  while (expected <= -kPi) expected += 2 * kPi;
  EXPECT_NEAR(h, expected, 1e-12);
  EXPECT_GT(h, -kPi);
  EXPECT_LE(h, kPi);
  EXPECT_NEAR(v, cur.pitch - 0.2, 1e-12);
}

TEST(RovAzovezClientShots, TwelveShotsLeaveTenMarksAndEveryShotSampleCopied) {
  Stream s;
  s.client.TargetLaunched(true, 0, 0);
  s.client.MarkLaunch(1);
  for (int i = 0; i < 12; ++i) {
    s.Feed(Gm(i * 0.02, kLevel, kStill));
    s.client.MarkShotSample();
    // The time went through text with three decimals and back, so it may differ from i * 0.02 in
    // the last bits, which this comparison tolerates. It also holds for the eleventh and twelfth
    // shot, which leave no mark.
    EXPECT_DOUBLE_EQ(s.client.ShotSample().time, i * 0.02);
  }
  EXPECT_EQ(s.client.ShotMarks(), 10);
  // Each pass stores one sample after the launch and then marks it, so mark n points at sample n.
  // Past the ten marks the index is -1.
  EXPECT_EQ(s.client.ShotSampleIndex(0), 0);
  EXPECT_EQ(s.client.ShotSampleIndex(9), 9);
  EXPECT_EQ(s.client.ShotSampleIndex(10), -1);
  // A new target starts its marks again.
  s.client.TargetLaunched(true, 0, 0);
  EXPECT_EQ(s.client.ShotMarks(), 0);
}

TEST(RovAzovezClientExport, TheLogTheLaunchAndTheShotsGoToTheFile) {
  Stream s;
  MemoryFileSystem files;
  files.AddFolder(L"C:\\Data\\");
  const CString path = L"C:\\Data\\rovazovez.dat";
  EXPECT_FALSE(s.client.ExportRecording(path, {}, files));  // an empty log writes nothing
  EXPECT_FALSE(files.HasFile(path));
  // The launch marker and the pull are all the log holds from here on. No zeroing took place, so
  // the three align values are written as 0.
  s.client.TargetLaunched(true, 0, 0);
  s.client.MarkLaunch(1);
  s.Feed("[\"fire\"]\n");
  RovAzovezShotRecord shot;
  shot.time = 0.75;
  shot.hit = 1;
  ASSERT_TRUE(s.client.ExportRecording(path, {shot}, files));
  EXPECT_EQ(files.Bytes(path),
            "\xEF\xBB\xBF[{\"align\":{\"gx\":0,\"gy\":0,\"gz\":0}},{\"launch\":true},[\"fire\"],"
            "{\"shot\":{\"t\":0.75,\"x\":0,\"y\":0,\"z\":0,\"hit\":1}}]");
  // From here each file operation reports error 5, and the export has to pass the failure on as
  // false.
  files.fault = [](MemoryFileSystem::Op, const CString&) { return 5; };
  EXPECT_FALSE(s.client.ExportRecording(path, {shot}, files));
}

}  // namespace client_stream_test
