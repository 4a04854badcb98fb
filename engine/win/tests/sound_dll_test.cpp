// Sound streams through VKGraph.dll on the system's wave-out device (ALSA's null device under
// Wine): wave files loaded and played, the device given the trimmed samples (seen through the
// tap this program exports), an interrupt that ends the queue, and the streams gone after VKClose.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h first
#include <mmsystem.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/testing/ui_recorder.h"
#include "vkgraph.h"

namespace {

std::mutex tapMutex;
std::string tapped;  // every byte handed to a device, in order

std::atomic<int> doneCount{0};
std::mutex doneMutex;
std::vector<uint32_t> doneParameters;

void VKAPI Done(uint32_t, uint32_t, uint32_t parameter) {
  {
    const std::lock_guard<std::mutex> hold(doneMutex);
    doneParameters.push_back(parameter);
  }
  ++doneCount;
}

}  // namespace

extern "C" __declspec(dllexport) void __cdecl VkSoundTap(const void* data, uint32_t bytes, uint32_t) {
  const std::lock_guard<std::mutex> hold(tapMutex);
  tapped.append(static_cast<const char*>(data), bytes);
}

namespace {

std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> b;
  auto text = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  auto u32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  text("RIFF");
  u32(36 + data);
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(44100);
  u32(88200);
  u16(2);
  u16(16);
  text("data");
  u32(data);
  for (const int16_t s : samples) u16(static_cast<uint16_t>(s));
  return b;
}

std::string Write(const char* name, const std::vector<int16_t>& samples) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  const std::string path = std::string(dir) + name;
  const std::vector<uint8_t> bytes = WaveFile(samples);
  FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  if (f != nullptr) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

std::vector<int16_t> Tone(size_t n, int16_t amplitude, size_t silence) {
  std::vector<int16_t> s(silence, 0);
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<int16_t>((i % 2 != 0 ? -1 : 1) * (amplitude + int(i % 5))));
  return s;
}

std::string Bytes(const std::vector<int16_t>& s, size_t from) {
  return {reinterpret_cast<const char*>(s.data() + from), (s.size() - from) * 2};
}

template <class F>
bool Eventually(F f) {
  for (int i = 0; i < 30000; ++i) {
    if (f()) return true;
    Sleep(1);
  }
  return f();
}

class Sound : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = LoadLibraryA("VKGraph.dll");
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  static void TearDownTestSuite() {
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
  }
  void SetUp() override {
    for (int i = 0; i < 4; ++i) ui.Answer(IDCANCEL);
    {
      const std::lock_guard<std::mutex> hold(tapMutex);
      tapped.clear();
    }
    const std::lock_guard<std::mutex> hold(doneMutex);
    doneParameters.clear();
    doneCount = 0;
  }
  // A device slow to give its buffers back on a loaded machine is asked about: never a real box.
  vk::testing::UiRecorder ui;
  template <typename F>
  static F Get(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  static HMODULE module_;
};
HMODULE Sound::module_ = nullptr;

TEST_F(Sound, StreamsPlayTheTrimmedSamplesInterruptAndClose) {
  auto load = Get<uint16_t(VKAPI*)(SoundLoadRequest*)>("VKLoadSound");
  auto play = Get<uint16_t(VKAPI*)(const SoundPlayRequest*)>("VKPlaySound");
  auto open = Get<uint16_t(VKAPI*)(uint32_t*)>("VKOpenStream");
  auto interrupt = Get<uint16_t(VKAPI*)(uint32_t)>("VKInterruptStream");
  auto closeStream = Get<uint16_t(VKAPI*)(uint32_t)>("VKCloseStream");
  auto closeSound = Get<uint16_t(VKAPI*)(uint32_t)>("VKCloseSound");
  auto device = Get<uint16_t(VKAPI*)(const char*)>("VKSoundDevice");
  ASSERT_NE(load, nullptr);
  ASSERT_NE(play, nullptr);
  ASSERT_NE(device, nullptr);

  const std::vector<int16_t> a = Tone(2000, 4000, 100), b = Tone(3000, 1500, 0);
  const std::string pa = Write("vk_sound_a.wav", a), pb = Write("vk_sound_b.wav", b);
  SoundLoadRequest l{};
  l.size = sizeof l;
  l.path = pa.c_str();
  ASSERT_EQ(load(&l), 0);
  ASSERT_NE(l.sound, 0u);
  std::remove(pa.c_str());  // a loaded sound under 2 s needs no file to play

  WAVEOUTCAPSA caps{};
  ASSERT_GE(waveOutGetNumDevs(), 1u) << "the null device";
  ASSERT_EQ(waveOutGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_EQ(device(caps.szPname), 0) << caps.szPname;
  EXPECT_EQ(device("no such device"), 206);
  uint32_t stream = 0;
  ASSERT_EQ(open(&stream), 0);
  ASSERT_NE(stream, 0u);

  SoundPlayRequest r{};
  r.size = sizeof r;
  r.stream = stream;
  r.done = &Done;
  r.sound = l.sound;
  r.parameter = 1;
  ASSERT_EQ(play(&r), 0);
  r.sound = 0;
  r.path = pb.c_str();
  r.parameter = 2;
  ASSERT_EQ(play(&r), 0);
  r.path = nullptr;
  r.pause = 20;
  r.parameter = 3;
  ASSERT_EQ(play(&r), 0);
  ASSERT_TRUE(Eventually([] { return doneCount == 3; }));
  {
    const std::lock_guard<std::mutex> hold(doneMutex);
    EXPECT_EQ(doneParameters, (std::vector<uint32_t>{1, 2, 3}));
  }
  {
    const std::lock_guard<std::mutex> hold(tapMutex);
    EXPECT_EQ(tapped, Bytes(a, 100) + Bytes(b, 0) + std::string(2, '\0'));
  }

  // A long pause ended by an interrupt: its callback runs, and the stream plays on.
  r.pause = 60000;
  r.parameter = 4;
  ASSERT_EQ(play(&r), 0);
  ASSERT_EQ(interrupt(stream), 0);
  EXPECT_EQ(doneCount, 4);
  r.pause = 0;
  r.sound = l.sound;
  r.parameter = 5;
  ASSERT_EQ(play(&r), 0);
  ASSERT_TRUE(Eventually([] { return doneCount == 5; }));
  EXPECT_EQ(closeStream(stream), 0);
  EXPECT_EQ(closeStream(stream), 191);
  EXPECT_EQ(closeSound(l.sound), 0);
  EXPECT_EQ(closeSound(l.sound), 190);
  std::remove(pb.c_str());
}

// The thread count of this process, by a snapshot of the system's threads.
int Threads() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 t{};
  t.dwSize = sizeof t;
  int n = 0;
  for (BOOL ok = Thread32First(snap, &t); ok; ok = Thread32Next(snap, &t))
    if (t.th32OwnerProcessID == GetCurrentProcessId()) ++n;
  CloseHandle(snap);
  return n;
}

TEST_F(Sound, CloseLeavesNoStreamThread) {
  auto prepare = Get<uint16_t(VKAPI*)(uint32_t)>("VKPrepareStreams");
  auto closeAll = Get<uint16_t(VKAPI*)()>("VKClose");
  auto init = Get<uint16_t(VKAPI*)()>("VKInit");
  // The system's own audio threads, once started, stay: the count is taken after a first round.
  ASSERT_EQ(prepare(4), 0);
  ASSERT_EQ(closeAll(), 0);
  ASSERT_EQ(init(), 0);
  const int before = Threads();
  ASSERT_EQ(prepare(6), 0);
  EXPECT_GE(Threads(), before + 6);
  ASSERT_EQ(closeAll(), 0);
  EXPECT_TRUE(Eventually([&] { return Threads() <= before; })) << Threads() << " threads, " << before << " before";
  ASSERT_EQ(init(), 0);
}

}  // namespace
