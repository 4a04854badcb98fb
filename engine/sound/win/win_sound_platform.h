// The sound's Windows edge: the system's wave-out devices, the sound-problem question through the
// box seam, and the stream threads at the highest priority.
#pragma once

#include <cstdint>

#include "streams.h"
#include "wave_out.h"

extern "C" {
// Exported by a test executable to see every buffer handed to a device: its bytes and the
// device's number (0xFFFFFFFF the wave mapper).
typedef void(__cdecl* VkSoundTapFn)(const void* data, uint32_t bytes, uint32_t device);
}

namespace vk::sound {

class WinWaveOut final : public WaveOut {
 public:
  uint32_t DeviceCount() override;
  bool DeviceName(uint32_t device, std::string* name) override;
  std::unique_ptr<WaveDevice> Open(uint32_t device, std::function<void()> done) override;
};

class WinStreamPlatform final : public StreamPlatform {
 public:
  WaveOut& Device() override { return out_; }
  bool AskRetry() override;
  void StreamThreadStarted() override;

 private:
  WinWaveOut out_;
};

// The test executable's tap, or null.
VkSoundTapFn SoundTap();

}  // namespace vk::sound
