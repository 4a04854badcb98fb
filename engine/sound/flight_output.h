// The clay's whistle on its own output device: four slots of samples synthesised tick by tick
// (EffectSynth) and queued on one wave-out device, driven by the motion thread during play and by
// the sound-output thread of its own during a sound check, which replays a trap's flight sound
// over and over with a half-second pause.
//
// Threads: Mix and Queue run on the motion thread (play) or on the output thread (a check), never
// both at once; the device's own thread only signals. One mutex guards the device, the slots and
// the synthesis; it is never held while a stop waits for the device.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "streams.h"
#include "synth.h"
#include "wave_out.h"

namespace vk::sound {

// What the check replays at a tick: the clay's state, or none once the trap is gone.
struct CheckSample {
  bool valid = false;
  bool pointTarget = false;
  SoundTarget target;
};

class FlightSoundOutput {
 public:
  static constexpr int kSlots = 4;

  FlightSoundOutput(WaveOut& out, std::function<bool()> askRetry);
  ~FlightSoundOutput();
  FlightSoundOutput(const FlightSoundOutput&) = delete;
  FlightSoundOutput& operator=(const FlightSoundOutput&) = delete;

  // VKSound: 36 for a size other than 30 or 42.
  uint16_t SetSettings(const FlightSoundSettings* record);
  bool Enabled();

  // The output thread (VKInit) and its end (VKClose): the check off, the device closed.
  void StartThread();
  void StopThread();
  // While the library is unloaded: the thread told to end and let go unwaited.
  void AbandonThread();

  // The check: the flight of the trap the source describes, replayed until EndCheck. Both return
  // once the output thread no longer reads the trap checked before (the source runs on it).
  void BeginCheck(uint32_t trap, int16_t shape, std::function<CheckSample(uint32_t trap, uint32_t tick)> source);
  void EndCheck(bool mayAsk = true);
  bool CheckRunning() const { return checkRunning_; }
  uint32_t CheckTrap() const { return checkTrap_; }

  // For the motion thread. Open: 0, or 1 when the device cannot be opened (no sound then).
  uint16_t Open();
  // mayAsk: a caller's thread, where the sound-problem question may be asked.
  void Close(bool mayAsk);
  void Start(int head, int16_t shape, bool mayAsk);
  void Stop(int head, bool mayAsk);
  void Mix(int head, bool pointTarget, const SoundTarget& target, uint32_t tick, bool ending);
  void Queue(int head);

  // For tests.
  bool IsOpen();
  int Queued();
  int SelectedHead();
  // The waveform of the sound last started (the sound selector).
  int16_t Shape();
  std::chrono::milliseconds stopWait{1000};

 private:
  void Reclaim(std::unique_lock<std::mutex>& hold);
  void StopLocked(std::unique_lock<std::mutex>& hold, int head, bool mayAsk);
  void CloseLocked(std::unique_lock<std::mutex>& hold, bool mayAsk);
  void QueueLocked(int head);
  void Signal(bool bufferDone, bool start);
  void Thread();

  WaveOut& out_;
  std::function<bool()> askRetry_;

  std::mutex settingsMutex_;
  SoundSettings settings_;

  std::mutex mutex_;
  std::unique_ptr<WaveDevice> device_;
  struct Slot {
    WaveBuffer header;
    std::vector<int16_t> samples = std::vector<int16_t>(kSlotSamples);
  };
  Slot slots_[kSlots];
  int current_ = 0, reclaim_ = 0, queued_ = 0;
  uint32_t inSlot_ = 0;
  int selected_ = -1;
  int16_t shape_ = 0;
  bool paused_ = false;
  EffectSynth synth_;
  SoundEvent allDone_;

  // The check (written by callers, read by the output thread).
  std::atomic<bool> checkRunning_{false};
  std::atomic<uint32_t> checkTrap_{0};
  std::atomic<int16_t> checkShape_{0};
  std::mutex sourceMutex_;
  std::function<CheckSample(uint32_t, uint32_t)> source_;
  // Held by the output thread while it reads a check's source; taken before the checked trap
  // changes or the check ends. Never held with mutex_ by a caller.
  std::mutex roundMutex_;

  // The output thread's wake-ups.
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool bufferDone_ = false, start_ = false, exit_ = false, timerArmed_ = false;
  // Counts the checks begun, so that the thread knows a wake-up taken before a newer check began.
  uint32_t checkEpoch_ = 0;
  std::chrono::steady_clock::time_point due_;
  std::thread thread_;
};

}  // namespace vk::sound
