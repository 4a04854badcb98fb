// The sound output device as the engine uses it: wave-out devices opened for 44.1 kHz 16-bit mono,
// fed with buffers that come back one by one. The library plays through the system's wave-out
// devices; tests use RecordingWaveOut, which keeps every buffer and returns it when told.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vk::sound {

// A buffer handed to a device: its bytes stay valid and untouched until the device set done.
struct WaveBuffer {
  const uint8_t* data = nullptr;
  uint32_t bytes = 0;
  std::atomic<bool> done{false};
  bool prepared = false;
  // The device's own record of the buffer (the system's wave header lives here).
  alignas(8) unsigned char native[64] = {};
};

class WaveDevice {
 public:
  virtual ~WaveDevice() = default;
  virtual bool Prepare(WaveBuffer& buffer) = 0;
  virtual void Unprepare(WaveBuffer& buffer) = 0;
  // Queues a prepared buffer behind those already queued; false when the device refuses it.
  virtual bool Write(WaveBuffer& buffer) = 0;
  // Stops playing and returns every queued buffer done.
  virtual void Reset() = 0;
  virtual void Pause() = 0;
  virtual void Restart() = 0;
};

class WaveOut {
 public:
  virtual ~WaveOut() = default;
  virtual uint32_t DeviceCount() = 0;
  // The device's name; false when its capabilities cannot be read.
  virtual bool DeviceName(uint32_t device, std::string* name) = 0;
  // Opens a device (kWaveMapper: the system's choice) for 44.1 kHz 16-bit mono; done runs on the
  // device's own thread whenever a buffer comes back and may only signal. Null when it fails.
  virtual std::unique_ptr<WaveDevice> Open(uint32_t device, std::function<void()> done) = 0;
  static constexpr uint32_t kWaveMapper = 0xFFFFFFFFu;
};

// Keeps every buffer written, in order, and returns buffers when the test says so (or at once
// with autoReturn). Returning a buffer plays it: its bytes are read then, as a device reads them
// while it plays, and compared with what was written. Reset returns every queued buffer, unless
// keepBuffers (a stuck device).
class RecordingWaveOut final : public WaveOut {
 public:
  struct Written {
    uint32_t device;    // the device index the buffer went to (its open's)
    uint32_t stream;    // which open it was (from 1)
    std::string bytes;  // a copy of the bytes
  };

  uint32_t DeviceCount() override;
  bool DeviceName(uint32_t device, std::string* name) override;
  std::unique_ptr<WaveDevice> Open(uint32_t device, std::function<void()> done) override;

  // Returns the oldest queued buffer of every open device (or of one open); false when none.
  bool ReturnOne(uint32_t open = 0);
  // Returns every queued buffer; the count returned.
  size_t ReturnAll();
  size_t Queued();
  std::vector<Written> Writes();
  int OpenDevices();
  int Opens();
  int Resets();
  int Pauses();
  int Restarts();
  int Refusals();        // writes refused
  int ChangedBuffers();  // buffers whose bytes changed between their write and their return

  std::vector<std::string> names = {"Speakers", "Headphones"};
  std::atomic<bool> autoReturn{false};
  std::atomic<bool> keepBuffers{false};
  std::atomic<bool> failOpen{false};
  std::atomic<bool> failWrite{false};
  // The device takes this many more writes and then refuses every one (-1: no limit).
  std::atomic<int> failWriteAfter{-1};

 private:
  class Device;
  friend class Device;
  struct Shared;
  std::shared_ptr<Shared> shared_ = MakeShared();
  static std::shared_ptr<Shared> MakeShared();
};

}  // namespace vk::sound
