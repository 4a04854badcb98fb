/*
 * Runs CSoundLevelMeter against fake capture endpoints, a poster that records messages and a fake
 * clock moved on by the tests. The meter's thread waits 10 ms on the clock, reads the peak if it
 * is armed, and posts message 1114 with the level in thousandths when that is above the threshold.
 * Tests set the peak, call Start, move time on with Step, and compare what Levels collects. The
 * thread's first wait must have begun before the first Step, because Step recognises finished work
 * by the wait that follows it.
 */
#include "simulator/sound_level_meter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_capture_endpoints.h"
#include "fake_wait_clock.h"
#include "simulator_test_support.h"

namespace {

using vk::testing::FakeCaptureEndpoints;
using vk::testing::FakeWaitClock;
using vk::testing::RecordingPoster;

constexpr wchar_t kMicId[] = L"{0.0.1.00000000}.{5a1b}";

// The meter is declared after the three fakes it is built on, so they exist before it and are
// destroyed after it. Only the address of `window` matters: it serves as the window handle.
struct MeterFixture {
  FakeCaptureEndpoints endpoints;
  RecordingPoster poster;
  FakeWaitClock clock;
  CSoundLevelMeter meter{endpoints, poster, clock};
  int window = 0;

  MeterFixture() { endpoints.Add(kMicId, L"Microphone"); }

  // Moves the clock on and waits until the thread has begun its next wait: whatever it did in
  // between (a reading, a report) is done.
  void Step(unsigned ms) {
    // Counted before the clock moves. Counted afterwards, the thread's next wait might already be
    // included, and the test would then wait for one more that does not come.
    const size_t before = clock.WaitCount();
    clock.Advance(ms);
    clock.WaitForWaits(before + 1);
  }
  // Checks message number, window and lParam of each recorded message on the way, so a test that
  // compares levels checks these too.
  std::vector<std::uintptr_t> Levels() const {
    std::vector<std::uintptr_t> levels;
    for (const auto& m : poster.Messages()) {
      EXPECT_EQ(m.message, 1114u);
      EXPECT_EQ(m.window, &window);
      EXPECT_EQ(m.lParam, 0);
      levels.push_back(m.wParam);
    }
    return levels;
  }
};

TEST(SoundLevelMeter, EntriesAreIdLineFeedNameInEnumerationOrder) {
  MeterFixture f;
  f.endpoints.Add(L"{b}", L"USB mic");
  // An endpoint with an empty name adds no entry, and an entry already in the vector stays in
  // front.
  f.endpoints.endpoints.push_back({L"{nameless}", L"", false});
  std::vector<CString> entries{L"kept"};
  EXPECT_EQ(f.meter.EnumerateDevices(entries), 3);
  EXPECT_EQ(entries, (std::vector<CString>{L"kept", CString(kMicId) + L"\nMicrophone", L"{b}\nUSB mic"}));
  // No enumerator: nothing listed.
  f.endpoints.listResult = FakeCaptureEndpoints::kFail;
  std::vector<CString> none;
  EXPECT_EQ(f.meter.EnumerateDevices(none), 0);
  EXPECT_TRUE(none.empty());
}

TEST(SoundLevelMeter, EntryGivesIdAndName) {
  struct Case {
    const wchar_t* entry;
    const wchar_t* id;
    const wchar_t* name;
  };
  // The entry is split at its first line feed: a later one stays in the name, and without one the
  // whole entry is the id.
  for (const Case& c : {Case{L"id\nname", L"id", L"name"}, Case{L"id", L"id", L""}, Case{L"\nname", L"", L"name"},
                        Case{L"id\nna\nme", L"id", L"na\nme"}}) {
    EXPECT_EQ(CSoundLevelMeter::GetDeviceId(c.entry), CString(c.id)) << CString(c.entry).ToUtf8();
    EXPECT_EQ(CSoundLevelMeter::GetDeviceName(c.entry), CString(c.name)) << CString(c.entry).ToUtf8();
  }
}

TEST(SoundLevelMeter, FindDeviceMatchesTheIdExactly) {
  MeterFixture f;
  std::unique_ptr<AudioCaptureStream> stream;
  // Differs from kMicId only in the case of its last hex digits, which is enough for no match.
  EXPECT_EQ(f.meter.FindDevice(L"{0.0.1.00000000}.{5A1B}", stream), CSoundLevelMeter::kNotFound);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(f.meter.FindDevice(kMicId, stream), 0);
  EXPECT_NE(stream, nullptr);
  // A failing enumerator's own code is passed on, which keeps it apart from kNotFound.
  f.endpoints.listResult = FakeCaptureEndpoints::kFail;
  std::unique_ptr<AudioCaptureStream> other;
  EXPECT_EQ(f.meter.FindDevice(kMicId, other), FakeCaptureEndpoints::kFail);
}

TEST(SoundLevelMeter, AFailedStartAnswersItsStepAndLeavesNothingOpen) {
  const std::int32_t code = static_cast<std::int32_t>(0x80004002u);
  struct Case {
    const char* step;  // "" for the enumerator, "id" for an unknown id
    std::int32_t expected;
  };
  for (const Case& c : {Case{"", FakeCaptureEndpoints::kFail}, Case{"id", CSoundLevelMeter::kNotFound},
                        Case{"client", code}, Case{"format", code}, Case{"initialise", code}, Case{"service", code},
                        Case{"meter", code}, Case{"start", code}}) {
    MeterFixture f;
    const std::string step = c.step;
    CString entry = CString(kMicId) + L"\nMicrophone";
    if (step.empty()) f.endpoints.listResult = FakeCaptureEndpoints::kFail;
    if (step == "id") entry = L"{gone}\nMicrophone";
    // Names longer than two characters are the keys of the fake's failing steps; "" and "id" were
    // dealt with above.
    if (step.size() > 2) f.endpoints.failing[step] = code;
    EXPECT_EQ(f.meter.Start(&f.window, entry, 0, true), c.expected) << step;
    EXPECT_FALSE(f.meter.HasThread()) << step;
    EXPECT_EQ(f.endpoints.streamsAlive, 0) << step;
    EXPECT_EQ(f.endpoints.clientsRunning, 0) << step;
  }
}

TEST(SoundLevelMeter, ReportsOnlyAboveTheThresholdWhileArmed) {
  struct Case {
    float peak;
    int threshold;
    bool armed;
    std::vector<std::uintptr_t> levels;
  };
  // The level is the peak times 1000, cut to a whole number: 0.4209 gives 420, not 421. It must be
  // strictly above the threshold, so 0.25 (250) is silent at 250 and reported at 249, and silence
  // is not reported even at 0.
  for (const Case& c : {Case{0.25F, 250, true, {}}, Case{0.25F, 249, true, {250}}, Case{1.0F, 0, false, {}},
                        Case{0.0F, 0, true, {}}, Case{1.0F, 999, true, {1000}}, Case{0.4209F, 0, true, {420}}}) {
    MeterFixture f;
    f.endpoints.peak = c.peak;
    ASSERT_EQ(f.meter.Start(&f.window, kMicId, c.threshold, c.armed), 0);
    // Without this, Step could count zero waits and take the thread's very first wait for the one
    // after a reading.
    f.clock.WaitForWaits(1);
    f.Step(10);
    // A meter that is not armed does not read the peak at all.
    EXPECT_EQ(f.endpoints.reads, c.armed ? 1 : 0);
    EXPECT_EQ(f.Levels(), c.levels) << c.peak << " " << c.threshold;
    f.meter.Stop();
    EXPECT_FALSE(f.meter.HasThread());
  }
}

TEST(SoundLevelMeter, HoldWaitsBeforeEveryReadingAndAStopEndsTheHold) {
  MeterFixture f;
  f.endpoints.peak = 0.5F;
  ASSERT_EQ(f.meter.Start(&f.window, kMicId, 100, false), 0);
  // The clock has not moved yet, so the thread's first pass already finds the meter armed with a
  // 40 ms hold.
  f.meter.Arm(true, 40);
  f.clock.WaitForWaits(1);
  f.Step(10);
  EXPECT_EQ(f.endpoints.reads, 0);  // in the hold
  f.Step(40);
  EXPECT_EQ(f.endpoints.reads, 1);
  f.Step(10);
  f.Step(40);
  EXPECT_EQ(f.endpoints.reads, 2);
  EXPECT_EQ(f.Levels(), (std::vector<std::uintptr_t>{500, 500}));
  f.Step(10);  // now in the hold again
  EXPECT_EQ(f.clock.WaitsSoFar(), (std::vector<unsigned>{10, 40, 10, 40, 10, 40}));
  // The clock is not moved here, so Stop itself has to wake the thread out of its 40 ms hold. The
  // count of reads staying at 2 shows that a hold cut short gives no reading.
  f.meter.Stop();
  EXPECT_FALSE(f.meter.HasThread());
  EXPECT_EQ(f.endpoints.reads, 2);
}

TEST(SoundLevelMeter, AFailedReadingIsSkippedAndTheThreadGoesOn) {
  MeterFixture f;
  f.endpoints.peak = 0.9F;
  f.endpoints.readFails = true;
  ASSERT_EQ(f.meter.Start(&f.window, kMicId, 0, true), 0);
  f.clock.WaitForWaits(1);
  f.Step(10);
  f.Step(10);
  // Failed readings count as well, so 2 shows that the thread tried again after the first failure.
  EXPECT_EQ(f.endpoints.reads, 2);
  EXPECT_TRUE(f.Levels().empty());
  f.endpoints.readFails = false;
  f.Step(10);
  EXPECT_EQ(f.Levels(), std::vector<std::uintptr_t>{900});
}

TEST(SoundLevelMeter, TwoStartsRunOneThreadOnTheNewStream) {
  MeterFixture f;
  ASSERT_EQ(f.meter.Start(&f.window, kMicId, 0, false), 0);
  f.clock.WaitForWaits(1);
  ASSERT_EQ(f.meter.Start(&f.window, CString(kMicId) + L"\nMicrophone", 5, true), 0);
  // The count runs on across the restart: one wait before the second Start, one after it. A single
  // wait still pending then means a single thread.
  f.clock.WaitForWaits(2);
  EXPECT_EQ(f.clock.Waiting(), 1u);
  EXPECT_EQ(f.endpoints.streamsAlive, 1);
  EXPECT_EQ(f.endpoints.clientsRunning, 1);
  EXPECT_EQ(f.meter.Threshold(), 5);
  // A failed start leaves the running meter as it was.
  f.endpoints.failing["meter"] = FakeCaptureEndpoints::kFail;
  EXPECT_EQ(f.meter.Start(&f.window, kMicId, 9, false), FakeCaptureEndpoints::kFail);
  EXPECT_TRUE(f.meter.HasThread());
  EXPECT_EQ(f.meter.Threshold(), 5);
  EXPECT_EQ(f.endpoints.streamsAlive, 1);
  // A level posted now shows that the meter is still armed, although the failed start asked for it
  // not to be.
  f.endpoints.peak = 0.2F;
  f.Step(10);
  EXPECT_EQ(f.Levels(), std::vector<std::uintptr_t>{200});
}

TEST(SoundLevelMeter, StartAfterStopMakesANewThreadAndStopCaptureClosesTheClient) {
  MeterFixture f;
  f.endpoints.peak = 0.3F;
  ASSERT_EQ(f.meter.Start(&f.window, kMicId, 0, true), 0);
  f.meter.Stop();
  EXPECT_FALSE(f.meter.HasThread());
  // Stop ends the thread; closing the capture client is a call of its own.
  f.meter.StopCapture();
  EXPECT_EQ(f.endpoints.clientsRunning, 0);
  ASSERT_EQ(f.meter.Start(&f.window, kMicId, 0, true), 0);
  EXPECT_TRUE(f.meter.HasThread());
  EXPECT_EQ(f.endpoints.clientsRunning, 1);
  f.clock.WaitForWaits(2);  // the first thread's one wait, the new thread's first
  f.Step(10);
  EXPECT_FALSE(f.Levels().empty());
}

}  // namespace
