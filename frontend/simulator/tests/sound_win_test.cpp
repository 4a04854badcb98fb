// The binding's DirectSound player under Wine (the null sound device of the test set-up), its
// retries while the device is busy, and the system platform's code-page conversion.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "simulator/win/direct_sound.h"
#include "simulator/win/system_simulator_platform.h"

namespace {

// A wave file of 44.1 kHz 16-bit mono samples: a 440 Hz tone of `ms` milliseconds.
std::vector<std::uint8_t> ToneWave(int ms, std::uint32_t fmtSize = 16) {
  // 100 ms give 4410 samples, which are 8820 bytes of data.
  const std::uint32_t samples = 44100u * static_cast<std::uint32_t>(ms) / 1000u;
  std::vector<std::uint8_t> w;
  auto u32 = [&w](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&w](std::uint16_t v) {
    w.push_back(static_cast<std::uint8_t>(v));
    w.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto tag = [&w](const char* t) { w.insert(w.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size leaves out its own 8-byte header: for 100 ms and a 16-byte format chunk it is 4
  // + 8 + 16 + 8 + 8820 = 8856.
  u32(4 + 8 + fmtSize + 8 + samples * 2);
  tag("WAVE");
  tag("fmt ");
  u32(fmtSize);
  u16(1);
  u16(1);
  u32(44100);
  u32(88200);
  // The format fields so far take 12 bytes. A size of 12 leaves out block alignment and bits per
  // sample, 14 only the latter, and above 16 the chunk is filled up with zeros. A size below 12
  // would not match the bytes written.
  if (fmtSize >= 14) u16(2);
  if (fmtSize >= 16) u16(16);
  for (std::uint32_t i = 16; i < fmtSize; ++i) w.push_back(0);
  tag("data");
  u32(samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i)
    u16(static_cast<std::uint16_t>(8000 * std::sin(i * 2 * 3.14159265 * 440 / 44100)));
  return w;
}

// Replaces a file of the same name in the temporary folder and returns its path; deleting it is
// left to the caller.
std::wstring WriteTemp(const std::vector<std::uint8_t>& bytes, const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring path = std::wstring(temp) + name;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  return path;
}

TEST(DirectSound, AWavePlaysOnTheDevice) {
  const std::wstring path = WriteTemp(ToneWave(100), L"vk_binding_tone.wav");
  {
    // Both players live in this inner block, so they are destroyed before the device is checked
    // after it.
    CDirectSound sound;
    EXPECT_FALSE(sound.IsReady());
    ASSERT_TRUE(sound.LoadFromFile(path.c_str(), nullptr));
    EXPECT_TRUE(sound.IsReady());
    EXPECT_TRUE(CDirectSound::HasDevice());
    EXPECT_TRUE(sound.Play(0, false));
    EXPECT_TRUE(sound.Play(1u << 30, false));  // past the end: from the end
    sound.Stop();
    EXPECT_TRUE(sound.Resume());
    sound.Stop();
    // A second player shares the device; a bad image is refused and leaves it unready.
    CDirectSound other;
    // A 12-byte format chunk, too short to give the bits per sample.
    const std::vector<std::uint8_t> bad = ToneWave(10, 12);
    EXPECT_FALSE(other.LoadFromMemory(bad.data(), bad.size(), nullptr));
    EXPECT_FALSE(other.IsReady());
    EXPECT_FALSE(other.Play(0, false));
    EXPECT_FALSE(other.LoadFromFile(L"C:\\no such file.wav", nullptr));
    EXPECT_FALSE(other.LoadFromResource(L"NOSUCHWAVE", nullptr));
  }
  EXPECT_FALSE(CDirectSound::HasDevice()) << "the last player releases the device";
  DeleteFileW(path.c_str());
}

int g_tries = 0;
int g_failures = 0;  // tries that fail before the device is made (-1: all)
HRESULT g_failure = DSERR_ALLOCATED;
std::vector<DWORD> g_pauses;

// Counts each try, failed or not. With g_failures at 2, tries 1 and 2 return g_failure and try 3
// makes a real device.
HRESULT BusyDevice(IDirectSound8** device) {
  ++g_tries;
  if (g_failures < 0 || g_tries <= g_failures) return g_failure;
  return DirectSoundCreate8(nullptr, device, nullptr);
}
// Notes the pause instead of sleeping; nine pauses of 500 ms would hold up a case by 4.5 seconds.
void RecordPause(DWORD ms) { g_pauses.push_back(ms); }

TEST(DirectSound, ABusyDeviceIsTriedNineMoreTimes) {
  const std::vector<std::uint8_t> tone = ToneWave(20);
  struct Case {
    HRESULT failure;
    int failures;
    bool loads;
    int tries;
    size_t pauses;
  };
  // A busy device and a missing driver are both tried again: ten tries have nine pauses between
  // them. Two failures end with success on the third try, and another error such as E_FAIL gives
  // up after the first.
  const Case cases[] = {
      {DSERR_ALLOCATED, -1, false, 10, 9},
      {DSERR_NODRIVER, -1, false, 10, 9},
      {DSERR_ALLOCATED, 2, true, 3, 2},
      {E_FAIL, -1, false, 1, 0},
  };
  CDirectSound::SetDeviceFactory(&BusyDevice);
  CDirectSound::SetPause(&RecordPause);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tries);
    g_tries = 0;
    g_failures = c.failures;
    g_failure = c.failure;
    g_pauses.clear();
    // A new player for each case: it releases the device at the end of the pass, so the next case
    // has to ask the factory again.
    CDirectSound sound;
    EXPECT_EQ(sound.LoadFromMemory(tone.data(), tone.size(), nullptr), c.loads);
    EXPECT_EQ(g_tries, c.tries);
    EXPECT_EQ(g_pauses, std::vector<DWORD>(c.pauses, 500));
  }
  // Both hooks are static and outlast this test, so they are put back for whatever runs next.
  CDirectSound::SetDeviceFactory(nullptr);
  CDirectSound::SetPause(nullptr);
}

TEST(SystemSimulatorPlatform, TextInTheThreadsCodePage) {
  SystemSimulatorPlatform& p = SystemSimulatorPlatform::Instance();
  std::string bytes;
  // The expected byte E9 needs a code page such as Windows-1252, which also has no Cyrillic
  // letters for the refusal below.
  ASSERT_TRUE(p.ToAnsi(L"C:\\Sound\\caf\x00e9.wav", bytes));
  EXPECT_EQ(bytes, "C:\\Sound\\caf\xe9.wav");
  EXPECT_FALSE(p.ToAnsi(L"C:\\\x0434\x0430.wav", bytes)) << "no exact form: not passed at all";
  ASSERT_TRUE(p.ToAnsi(L"", bytes));
  EXPECT_TRUE(bytes.empty());
  const CString folder = p.ProgramFolder();
  // The folder ends in a backslash, so a file name can be appended directly.
  EXPECT_EQ(folder[folder.GetLength() - 1], L'\\');
}

}  // namespace
