// The sound-level meter on the system's own Core Audio. Under Wine over the null sound device
// there is one active capture endpoint, "In: default"; its audio client opens and starts, but
// the endpoint has no peak meter (E_NOINTERFACE), so a start fails as with an unplugged
// microphone and no thread runs.
#include <windows.h>

#include <gtest/gtest.h>

#include "simulator/sound_level_meter.h"
#include "simulator/win/core_audio_endpoints.h"
#include "simulator_test_support.h"

namespace {

TEST(CoreAudioEndpoints, ListsWinesCaptureEndpointAndItsStartFailsAtThePeakMeter) {
  CoreAudioEndpoints endpoints;
  vk::testing::RecordingPoster poster;
  CSoundLevelMeter meter(endpoints, poster, SystemWaitClock());
  std::vector<CString> entries;
  ASSERT_GE(meter.EnumerateDevices(entries), 1);
  const CString* wine = nullptr;
  for (const CString& e : entries)
    if (CSoundLevelMeter::GetDeviceName(e) == L"In: default") wine = &e;
  ASSERT_NE(wine, nullptr) << entries[0].ToUtf8();
  const CString id = CSoundLevelMeter::GetDeviceId(*wine);
  EXPECT_EQ(id.Left(1), L"{");

  std::unique_ptr<AudioCaptureStream> stream;
  EXPECT_EQ(meter.FindDevice(id, stream), S_OK);
  EXPECT_NE(stream, nullptr);
  CString otherCase = id;
  otherCase.MakeLower();
  if (otherCase != id) {
    std::unique_ptr<AudioCaptureStream> none;
    EXPECT_EQ(meter.FindDevice(otherCase, none), CSoundLevelMeter::kNotFound);
  }

  EXPECT_EQ(static_cast<std::uint32_t>(meter.Start(nullptr, *wine, 0, true)), 0x80004002u);
  EXPECT_FALSE(meter.HasThread());
  EXPECT_EQ(static_cast<std::uint32_t>(meter.Start(nullptr, L"{0.0.1.00000000}.{gone}", 0, true)), 0x80070490u);
  EXPECT_FALSE(meter.HasThread());
  EXPECT_TRUE(poster.Messages().empty());
}

}  // namespace
