// Streams on the recording device: queued sounds and pauses reach the device as the trimmed
// samples in order with their callbacks, interrupts end every queued request, closed sounds stay
// until their requests end, the pool keeps its size, and a stuck device makes a stop ask.
#include "streams.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "wave_builder.h"

namespace vk::sound::testing {
namespace {

using namespace std::chrono_literals;

// Stands in for the real surroundings of the streams: a recording device instead of a sound card,
// byte vectors keyed by name instead of files on disk, and a scripted answer to the retry
// question. The mutex covers only the file map, so a test can put or delete files whichever thread
// is opening one.
class TestPlatform final : public StreamPlatform {
 public:
  WaveOut& Device() override { return out; }
  // A name that was never put, or was deleted since, gives null; the tests expect the streams to
  // turn that into kCantOpenWaveFile.
  std::unique_ptr<SoundFile> OpenFile(const std::string& name) override {
    const std::lock_guard<std::mutex> hold(mutex);
    const auto it = files.find(name);
    if (it == files.end()) return nullptr;
    return std::make_unique<MemorySoundFile>(it->second);
  }
  // Questions are numbered from 1 and the answer is Retry while the number is below cancelAt: with
  // 3 the answers are true, true, false, and with the default 1 the very first is Cancel. The
  // number is kept in n, so later questions cannot change this answer.
  bool AskRetry() override {
    const int n = ++questions;
    // Held open, the first question keeps the stop under way while the test looks at it.
    while (n == 1 && holdFirstQuestion.load()) std::this_thread::sleep_for(1ms);
    return n < cancelAt;
  }
  std::chrono::milliseconds PlaybackWait() override { return wait; }

  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::lock_guard<std::mutex> hold(mutex);
    files[name] = bytes;
  }
  void Delete(const std::string& name) {
    const std::lock_guard<std::mutex> hold(mutex);
    files.erase(name);
  }

  RecordingWaveOut out;
  std::mutex mutex;
  std::map<std::string, std::vector<uint8_t>> files;
  // Atomic because the thread that runs a stop raises it while the test thread polls it.
  std::atomic<int> questions{0};
  std::atomic<bool> holdFirstQuestion{false};
  int cancelAt = 1;
  // Long enough that a working stream is never asked about, however loaded the machine.
  std::chrono::milliseconds wait{10000};
};

// One call of the callback. Equality leaves out writes, so an expected entry can carry 0 there; a
// test that cares about the count compares it by itself.
struct Done {
  uint32_t stream, sound, parameter;
  size_t writes;  // buffers written when the callback ran
  bool operator==(const Done& o) const { return stream == o.stream && sound == o.sound && parameter == o.parameter; }
};

// Guards dones, which Record fills from whatever thread the callback runs on while the test reads
// it.
std::mutex doneMutex;
std::vector<Done> dones;
// The callback receives three numbers and no context pointer, so this is its only way to the
// device of the running test.
TestPlatform* current = nullptr;

// The buffers are counted before doneMutex is taken, so the device is never called with that lock
// held.
void VKAPI Record(uint32_t stream, uint32_t sound, uint32_t parameter) {
  const size_t writes = current != nullptr ? current->out.Writes().size() : 0;
  const std::lock_guard<std::mutex> hold(doneMutex);
  dones.push_back({stream, sound, parameter, writes});
}

// Hands out a copy, which the caller can index and compare without holding the lock.
std::vector<Done> Dones() {
  const std::lock_guard<std::mutex> hold(doneMutex);
  return dones;
}

// Waits for a condition that the stream threads bring about; generous, never a timing assertion.
template <class F>
bool Eventually(F f) {
  // The sleeps add up to at least 20 seconds before giving up, and the condition gets one last try
  // after the final sleep. A condition that holds returns at once, so only a failing test pays for
  // the long limit.
  for (int i = 0; i < 20000; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return f();
}

// The sign alternates and the size climbs through seven steps: amplitude 500 gives 500, -501, 502
// and so on to 506, then -500. Neighbouring samples therefore differ, and a lost or shifted one
// shows up when the bytes are compared. The silence is a count of zero samples put in front.
std::vector<int16_t> Tone(size_t n, int16_t amplitude, int silence = 0) {
  std::vector<int16_t> s(static_cast<size_t>(silence), 0);
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<int16_t>((i % 2 != 0 ? -1 : 1) * (amplitude + int(i % 7))));
  return s;
}

// The offset counts samples, hence the doubling to bytes. It must not exceed the number of
// samples, or the unsigned length wraps around.
std::string Bytes(const std::vector<int16_t>& s, size_t from = 0) {
  const std::vector<uint8_t> b = WaveBuilder::Samples(s);
  return {reinterpret_cast<const char*>(b.data()) + 2 * from, b.size() - 2 * from};
}

class Streams : public ::testing::Test {
 protected:
  // The list is global and outlives each fixture, so callbacks recorded by an earlier test are
  // dropped here.
  void SetUp() override {
    current = &platform;
    const std::lock_guard<std::mutex> hold(doneMutex);
    dones.clear();
  }
  // The streams are closed while current is still set, so a callback made during the closing still
  // finds its device.
  void TearDown() override {
    streams.CloseAll();
    current = nullptr;
  }

  // A failed load is reported but does not end the test; the handle is returned either way.
  uint32_t Load(const std::string& name, int16_t silence = 0) {
    SoundLoadRequest r{};
    r.size = sizeof r;
    r.path = name.c_str();
    r.silence = silence;
    EXPECT_EQ(streams.LoadSound(&r), 0) << name;
    return r.sound;
  }
  // The arguments choose the kind of request: a handle plays a loaded sound, handle 0 with a path
  // plays by name, and neither with a pause is a pause alone. Stream 0 means a pool stream.
  uint16_t Play(uint32_t sound, const char* path, uint32_t stream, uint32_t pause, uint32_t parameter) {
    SoundPlayRequest r{};
    r.size = sizeof r;
    r.sound = sound;
    r.path = path;
    r.stream = stream;
    r.pause = pause;
    r.done = &Record;
    r.parameter = parameter;
    return streams.Play(&r);
  }
  // The bytes one open of the device received, in order.
  std::vector<std::string> WritesOf(uint32_t open) {
    std::vector<std::string> w;
    for (const auto& x : platform.out.Writes())
      if (x.stream == open) w.push_back(x.bytes);
    return w;
  }

  TestPlatform platform;
  // Declared after platform so that it is built later and destroyed earlier; the streams use the
  // platform for as long as they exist.
  SoundStreams streams{platform};
};

TEST_F(Streams, QueuedSoundsAndAPausePlayInOrderWithTheirCallbacks) {
  const std::vector<int16_t> a = Tone(300, 500, 40);  // 40 silent samples lead in
  std::vector<int16_t> b = Tone(500, 2000);
  b.insert(b.begin(), {0, 12, -32});                             // below 33: trimmed
  const std::vector<int16_t> c = Tone(2 * 44100 + 12345, 9000);  // longer than the 2 s kept in memory
  platform.Put("a.wav", WaveBuilder::Plain(a));
  platform.Put("b.wav", WaveBuilder::Plain(b));
  platform.Put("c.wav", WaveBuilder::Plain(c));
  platform.out.autoReturn = true;

  const uint32_t sa = Load("a.wav"), sc = Load("c.wav");
  EXPECT_EQ(platform.out.Opens(), 4) << "the pool is opened with the first load";
  uint32_t stream = 0;
  ASSERT_EQ(streams.OpenStream(&stream), 0);
  ASSERT_NE(stream, 0u);
  ASSERT_EQ(Play(sa, nullptr, stream, 0, 11), 0);
  ASSERT_EQ(Play(0, nullptr, stream, 30, 12), 0);  // a pause alone
  ASSERT_EQ(Play(0, "b.wav", stream, 0, 13), 0);
  ASSERT_EQ(Play(sc, nullptr, stream, 0, 14), 0);
  ASSERT_TRUE(Eventually([] { return Dones().size() == 4; }));

  const std::vector<Done> got = Dones();
  // A pause and a sound played by name both report sound 0, so the parameter is what tells them
  // apart.
  const std::vector<Done> want = {{stream, sa, 11, 0}, {stream, 0, 12, 0}, {stream, 0, 13, 0}, {stream, sc, 14, 0}};
  EXPECT_EQ(got, want);
  std::string played;
  const std::vector<std::string> w = WritesOf(5);  // the dedicated stream's device, after the pool's four
  for (const std::string& x : w) played += x;
  // The pause of 30 adds a single silent sample, two bytes, to what the device receives. The 40
  // leading samples of a and the 3 of b are missing because they were trimmed.
  EXPECT_EQ(played, Bytes(a, 40) + std::string(2, '\0') + Bytes(b, 3) + Bytes(c)) << w.size() << " buffers";
  // The pause's silent buffer came back before b was written: b waited for the pause.
  EXPECT_EQ(got[1].writes, got[0].writes + 1);
  for (const std::string& x : w) EXPECT_LE(x.size(), c.size() * 2);
  // Read without waiting once the fourth callback is seen, so the test relies on a request being
  // released before its callback runs.
  EXPECT_EQ(streams.LiveRequests(), 0);
  EXPECT_EQ(streams.LiveSounds(), 2) << "the played-by-name sound is freed after its request";
}

TEST_F(Streams, InterruptEndsEveryQueuedRequestAndTheStreamPlaysOn) {
  platform.Put("t.wav", WaveBuilder::Plain(Tone(3 * 44100, 3000)));
  const uint32_t s = Load("t.wav");
  uint32_t stream = 0;
  ASSERT_EQ(streams.OpenStream(&stream), 0);
  // The second request carries a pause of 5000 as well as the sound, so the interrupt has to end a
  // pause too.
  for (uint32_t p = 1; p <= 3; ++p) ASSERT_EQ(Play(s, nullptr, stream, p == 2 ? 5000 : 0, p), 0);
  // Nothing returns buffers yet, so they pile up on the device and no request can end by itself.
  ASSERT_TRUE(Eventually([&] { return platform.out.Queued() >= 8; }));
  EXPECT_TRUE(Dones().empty());

  ASSERT_EQ(streams.InterruptStream(stream), 0);
  // No waiting here: the interrupt must have made all three callbacks, in queue order, by the time
  // it returns.
  std::vector<Done> got = Dones();
  ASSERT_EQ(got.size(), 3u);
  for (uint32_t p = 1; p <= 3; ++p) EXPECT_EQ(got[p - 1], (Done{stream, s, p, 0}));
  EXPECT_EQ(streams.LiveRequests(), 0);
  EXPECT_EQ(platform.questions, 0);

  platform.out.autoReturn = true;
  ASSERT_EQ(Play(s, nullptr, stream, 0, 4), 0);
  ASSERT_TRUE(Eventually([] { return Dones().size() == 4; }));
  EXPECT_EQ(Dones()[3], (Done{stream, s, 4, 0}));
  ASSERT_EQ(streams.CloseStream(stream), 0);
  EXPECT_EQ(Play(s, nullptr, stream, 0, 5), kInvalidStreamHandle);
  EXPECT_EQ(streams.InterruptStream(stream), kInvalidStreamHandle);
}

TEST_F(Streams, AClosedSoundStaysUntilItsRequestEnds) {
  platform.Put("t.wav", WaveBuilder::Plain(Tone(1000, 3000)));
  const uint32_t s = Load("t.wav");
  ASSERT_EQ(Play(s, nullptr, 0, 0, 1), 0);  // a pool stream
  ASSERT_TRUE(Eventually([&] { return platform.out.Queued() == 1; }));
  EXPECT_EQ(streams.CloseSound(s), 0);
  // Closing makes the handle invalid at once, for closing again and for playing, but the sound
  // itself lives on while the device holds its buffer.
  EXPECT_EQ(streams.LiveSounds(), 1);
  EXPECT_EQ(streams.CloseSound(s), kInvalidWaveHandle);
  EXPECT_EQ(Play(s, nullptr, 0, 0, 2), kInvalidWaveHandle);
  platform.out.ReturnAll();
  ASSERT_TRUE(Eventually([] { return Dones().size() == 1; }));
  EXPECT_EQ(Dones()[0], (Done{0, s, 1, 0})) << "a pool stream reports stream 0";
  EXPECT_EQ(streams.LiveSounds(), 0);
}

TEST_F(Streams, ALoadedShortSoundPlaysAfterItsFileIsDeletedALongOneDoesNot) {
  const std::vector<int16_t> shortTone = Tone(44100, 3000), longTone = Tone(3 * 44100, 3000);
  platform.Put("short.wav", WaveBuilder::Plain(shortTone));
  platform.Put("long.wav", WaveBuilder::Plain(longTone));
  // One second fits in the 2 s kept in memory; three seconds do not, so the long sound needs its
  // file again when played.
  const uint32_t s = Load("short.wav"), l = Load("long.wav");
  platform.Delete("short.wav");
  platform.Delete("long.wav");
  platform.out.autoReturn = true;
  uint32_t stream = 0;
  ASSERT_EQ(streams.OpenStream(&stream), 0);
  EXPECT_EQ(Play(l, nullptr, stream, 0, 2), kCantOpenWaveFile);
  ASSERT_EQ(Play(s, nullptr, stream, 0, 1), 0);
  ASSERT_TRUE(Eventually([] { return Dones().size() == 1; }));
  std::string played;
  for (const std::string& x : WritesOf(5)) played += x;
  EXPECT_EQ(played, Bytes(shortTone));
  EXPECT_EQ(streams.LiveRequests(), 0);
  EXPECT_EQ(streams.CloseSound(l), 0) << "the refused play gave its use back";
  // Only the short sound is left. A use still held by the refused play would keep the closed long
  // one alive and make this 2.
  EXPECT_EQ(streams.LiveSounds(), 1);
}

// The device takes a sound's first part and refuses the next buffer: the request ends only once
// the device gave back what it took, and the sound played by name stays until then (the device
// reads a buffer as it plays it).
TEST_F(Streams, ARefusedBufferEndsItsRequestOnceTheDeviceGaveBackTheRest) {
  platform.Put("t.wav", WaveBuilder::Plain(Tone(44100, 3000)));  // longer than a play's pre-read
  uint32_t stream = 0;
  ASSERT_EQ(streams.OpenStream(&stream), 0);
  // Set after the stream is open: the device accepts one more buffer and refuses the next.
  platform.out.failWriteAfter = 1;
  ASSERT_EQ(Play(0, "t.wav", stream, 0, 1), 0);
  ASSERT_TRUE(Eventually([&] { return platform.out.Refusals() >= 1; }));
  EXPECT_EQ(platform.out.Queued(), 1u);
  EXPECT_TRUE(Dones().empty()) << "the first part is still on the device";
  EXPECT_EQ(streams.LiveSounds(), 1);
  platform.out.ReturnAll();
  ASSERT_TRUE(Eventually([] { return Dones().size() == 1; }));
  EXPECT_EQ(Dones()[0], (Done{stream, 0, 1, 0}));
  EXPECT_EQ(platform.out.ChangedBuffers(), 0);
  EXPECT_EQ(streams.LiveSounds(), 0);
  EXPECT_EQ(streams.LiveRequests(), 0);
  // The stream goes on with the next request.
  platform.out.failWriteAfter = -1;
  platform.out.autoReturn = true;
  ASSERT_EQ(Play(0, nullptr, stream, 1, 2), 0);
  ASSERT_TRUE(Eventually([] { return Dones().size() == 2; }));
}

TEST_F(Streams, ThePoolKeepsAtLeastFourStreams) {
  ASSERT_EQ(streams.PrepareStreams(2), 0);
  EXPECT_EQ(streams.PoolStreams(), 4);
  ASSERT_EQ(streams.PrepareStreams(6), 0);
  EXPECT_EQ(streams.PoolStreams(), 6);
  ASSERT_EQ(streams.PrepareStreams(0), 0);
  // Growing shows at once, but shrinking is waited for, because surplus streams end in their own
  // time.
  ASSERT_TRUE(Eventually([&] { return streams.PoolStreams() == 4; }));
  // A stream opened beside a busy pool ends itself once it is idle again.
  platform.Put("t.wav", WaveBuilder::Plain(Tone(1000, 3000)));
  const uint32_t s = Load("t.wav");
  // No buffer is returned, so the first four plays keep the pool busy and the fifth needs a stream
  // of its own.
  for (uint32_t p = 1; p <= 5; ++p) ASSERT_EQ(Play(s, nullptr, 0, 0, p), 0);
  EXPECT_EQ(streams.PoolStreams(), 5);
  ASSERT_TRUE(Eventually([&] {
    // Repeated on every try, since a stream may write its buffer only after an earlier return has
    // passed.
    platform.out.ReturnAll();
    return Dones().size() == 5;
  }));
  ASSERT_TRUE(Eventually([&] { return streams.PoolStreams() == 4; }));
}

TEST_F(Streams, AStuckDeviceMakesAStopAskUntilCancelAndAStoppingStreamRefuses) {
  platform.Put("t.wav", WaveBuilder::Plain(Tone(1000, 3000)));
  const uint32_t s = Load("t.wav");
  uint32_t stream = 0;
  ASSERT_EQ(streams.OpenStream(&stream), 0);
  ASSERT_EQ(Play(s, nullptr, stream, 0, 1), 0);
  ASSERT_TRUE(Eventually([&] { return platform.out.Queued() == 1; }));
  platform.out.keepBuffers = true;
  platform.cancelAt = 3;  // Retry, Retry, Cancel
  platform.wait = 20ms;
  // However loaded the machine, the stop is still asking while the stream is tried.
  platform.holdFirstQuestion = true;
  std::atomic<int> result{-1};
  // The interrupt blocks inside the held question, so it needs its own thread for the test to go
  // on probing the stream.
  std::thread stop([&] { result = streams.InterruptStream(stream); });
  const bool asked = Eventually([&] { return platform.questions >= 1; });
  EXPECT_TRUE(asked);
  // A failed wait is only noted, not asserted: leaving the test here would destroy a thread that
  // was never joined, which ends the whole program.
  if (asked) {
    EXPECT_EQ(Play(s, nullptr, stream, 0, 2), kStreamIsBeingInterruptedOrClosed);
    EXPECT_EQ(streams.InterruptStream(stream), kStreamIsBeingInterruptedOrClosed);
  }
  // Has to come before the join, or the stopping thread would stay in its first question and the
  // join would never return.
  platform.holdFirstQuestion = false;
  stop.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(platform.questions, 3);
  // After Cancel no question is asked again: the close waits its seconds and goes on.
  EXPECT_EQ(streams.CloseStream(stream), 0);
  EXPECT_EQ(platform.questions, 3);
}

TEST_F(Streams, Refusals) {
  platform.Put("silent.wav", WaveBuilder::Plain(std::vector<int16_t>(100, 20)));
  // The samples reach 200 to 206, above the default threshold but below the 327 of -40 dB (32767
  // times 0.01), so the same file is refused once and loaded once in the table.
  platform.Put("quiet.wav", WaveBuilder::Plain(Tone(100, 200, 10)));
  platform.Put("mono8.wav", [] {
    WaveBuilder c;
    c.Chunk("fmt ", WaveBuilder::Format(1, 1, 44100, 44100, 1, 8));
    c.Chunk("data", {1, 2, 3, 4});
    return WaveBuilder::File(c.bytes);
  }());
  SoundLoadRequest load{};
  load.size = 12;
  // The path is missing too, so this also shows that the size is judged first.
  EXPECT_EQ(streams.LoadSound(&load), kStructureIsIncorrectLength);
  EXPECT_EQ(streams.LoadSound(nullptr), kStructureIsIncorrectLength);
  load.size = sizeof load;
  EXPECT_EQ(streams.LoadSound(&load), kTheFilenameIsMissingOrInvalid);
  load.path = "";
  EXPECT_EQ(streams.LoadSound(&load), kTheFilenameIsMissingOrInvalid);
  const struct {
    const char* name;
    int16_t silence;
    uint16_t error;
  } loads[] = {
      {"missing.wav", 0, kCantOpenWaveFile},
      {"silent.wav", 0, kEntireSoundIsBelowCueThreshold},
      {"quiet.wav", -40, kEntireSoundIsBelowCueThreshold},  // 327 at -40 dB
      {"quiet.wav", 0, 0},
      {"mono8.wav", 0, kWaveFileSampleLengthIsNotSuppported},
  };
  for (const auto& c : loads) {
    load.path = c.name;
    load.silence = c.silence;
    EXPECT_EQ(streams.LoadSound(&load), c.error) << c.name << " " << c.silence;
  }
  // Of the five loads only the accepted one leaves a sound behind.
  EXPECT_EQ(streams.LiveSounds(), 1);

  SoundPlayRequest play{};
  play.size = 28;
  EXPECT_EQ(streams.Play(&play), kStructureIsIncorrectLength);
  EXPECT_EQ(Play(0, nullptr, 0, 0, 0), kNoSoundSpecifiedToPlay);
  EXPECT_EQ(Play(0, "", 0, 0, 0), kNoSoundSpecifiedToPlay);
  for (const uint32_t bad : {2u, 17u, 0xFFFFFFFFu}) EXPECT_EQ(Play(bad, nullptr, 0, 0, 0), kInvalidWaveHandle) << bad;
  EXPECT_EQ(Play(0, "missing.wav", 0, 0, 0), kCantOpenWaveFile);
  // A play by name refused for its stream frees what it loaded.
  EXPECT_EQ(Play(0, "quiet.wav", 99, 0, 0), kInvalidStreamHandle);
  EXPECT_EQ(streams.LiveSounds(), 1);
  EXPECT_EQ(Play(0, nullptr, 0xFFFFFFFFu, 10, 0), kInvalidStreamHandle);
  EXPECT_EQ(streams.CloseSound(0), kInvalidWaveHandle);
  EXPECT_EQ(streams.CloseSound(5), kInvalidWaveHandle);
  // Unlike sound handle 0, which is refused just above, stream 0 is accepted.
  EXPECT_EQ(streams.CloseStream(0), 0) << "no stream: nothing to close";
  EXPECT_EQ(streams.OpenStream(nullptr), kStructureIsIncorrectLength);
  // A refused call reports only through its return value; the callback is never made for it.
  EXPECT_TRUE(Dones().empty());
}

TEST_F(Streams, DevicesByNameAndADeviceThatCannotOpen) {
  EXPECT_EQ(streams.SoundDevice("HEADPHONES"), 0);
  uint32_t stream = 0;
  ASSERT_EQ(streams.OpenStream(&stream), 0);
  const auto w = platform.out.Opens();
  // Choosing a device opens nothing, and a dedicated stream opens only its own; the pool's four
  // wait for a load.
  EXPECT_EQ(w, 1);
  EXPECT_EQ(streams.SoundDevice("Line out"), 206);
  EXPECT_EQ(streams.SoundDevice(""), 0);
  platform.out.names.clear();
  EXPECT_EQ(streams.SoundDevice("Speakers"), 206);

  platform.out.failOpen = true;
  platform.Put("t.wav", WaveBuilder::Plain(Tone(100, 3000)));
  EXPECT_EQ(Play(0, "t.wav", 0, 0, 1), kCantOpenSoundPlaybackDevice);
  // The sound was loaded by name before the device failed to open, and must not stay behind.
  EXPECT_EQ(streams.LiveSounds(), 0);
  EXPECT_EQ(streams.OpenStream(&stream), kCantOpenSoundPlaybackDevice);
  // The failed open overwrites the handle left from the earlier success with 0.
  EXPECT_EQ(stream, 0u);
}

TEST_F(Streams, ADedicatedStreamUsesTheChosenDevice) {
  // Lower case here and capitals in the test above find the same device, so case does not matter.
  // The choice is made before the stream is opened, and the pause's silent buffer then shows which
  // device received it.
  EXPECT_EQ(streams.SoundDevice("headphones"), 0);
  uint32_t stream = 0;
  ASSERT_EQ(streams.OpenStream(&stream), 0);
  platform.out.autoReturn = true;
  ASSERT_EQ(Play(0, nullptr, stream, 1, 1), 0);
  ASSERT_TRUE(Eventually([] { return Dones().size() == 1; }));
  ASSERT_FALSE(platform.out.Writes().empty());
  EXPECT_EQ(platform.out.Writes()[0].device, 1u);
}

}  // namespace
}  // namespace vk::sound::testing
