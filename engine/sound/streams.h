// Sounds played on output streams: wave files loaded (their beginning kept in memory from the
// first loud sample on, the rest streamed from the file) and requests queued on streams that play
// them back to back, each optionally followed by a pause and a completion callback. A pool of
// general streams serves requests that name none; callers may open dedicated streams.
//
// Threads: the callers' threads (the exports), one feeding thread per stream, and the device's
// own thread, which only wakes a stream. One lock guards the sound, request and stream tables, the
// pool counters and every stream's queue; completion callbacks run on the stream's thread with it
// held and must not call back in here.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vkgraph.h"
#include "wave.h"
#include "wave_out.h"

namespace vk::sound {

// What the streams need of the system beside the device.
class StreamPlatform {
 public:
  virtual ~StreamPlatform() = default;
  virtual WaveOut& Device() = 0;
  virtual std::unique_ptr<SoundFile> OpenFile(const std::string& name);
  // The sound-problem question (Retry and Cancel): true for Retry.
  virtual bool AskRetry() = 0;
  // Run by each stream's thread first (the library raises its priority).
  virtual void StreamThreadStarted() {}
  // How long a stopping stream is waited for before the question is asked.
  virtual std::chrono::milliseconds PlaybackWait() { return std::chrono::milliseconds(1000); }
};

extern const char kSoundProblemText[];
extern const char kSoundProblemCaption[];

// An event as the system's: set, waited for, reset by a wait (auto) or by hand (manual).
class SoundEvent {
 public:
  explicit SoundEvent(bool manual = false) : manual_(manual) {}
  void Set();
  void Reset();
  // True when set within the time.
  bool Wait(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool set_ = false;
  bool manual_;
};

class SoundStreams {
 public:
  explicit SoundStreams(StreamPlatform& platform);
  ~SoundStreams();
  SoundStreams(const SoundStreams&) = delete;
  SoundStreams& operator=(const SoundStreams&) = delete;

  uint16_t LoadSound(SoundLoadRequest* request);
  uint16_t Play(const SoundPlayRequest* request);
  uint16_t CloseSound(uint32_t sound);
  uint16_t PrepareStreams(uint32_t poolSize);
  uint16_t OpenStream(uint32_t* stream);
  uint16_t CloseStream(uint32_t stream) { return StopStreams(stream, true); }
  uint16_t InterruptStream(uint32_t stream) { return StopStreams(stream, false); }
  uint16_t SoundDevice(const char* name);
  // The engine's close: every stream ended, every sound freed, the tables and counters as new.
  void CloseAll();
  // While the library is unloaded: every stream told to end, its thread let go unwaited.
  void Abandon();

  // For tests.
  int PoolStreams();
  int OpenStreams();
  int LiveSounds();
  int LiveRequests();

 private:
  struct SoundEntry;
  struct PlayRequest;
  struct Stream;
  struct StreamSlot;

  uint16_t LoadSoundData(const char* name, int16_t threshold, uint32_t preRead, bool loaded, uint32_t* number,
                         std::unique_ptr<SoundFile>* keep);
  uint16_t FindIdleStream(uint32_t* answer);
  uint16_t OpenSoundStream(bool dedicated, uint32_t* number);
  void NextStreamBuffer(Stream& s);
  void EndStream(Stream& s, uint32_t request);
  void StreamThread(Stream* s);
  bool QueueHeader(Stream& s, const uint8_t* data, uint32_t bytes, uint32_t request, bool preRead);
  void FreeSoundIfUnused(uint32_t sound);
  uint16_t StopStream(uint32_t number, bool end);
  uint16_t StopStreams(uint32_t number, bool end);
  void WaitForPlayback(SoundEvent& event);
  void EndAfterRefusal(Stream& s, uint32_t request);

  StreamPlatform& platform_;
  std::mutex lock_;
  std::vector<std::unique_ptr<SoundEntry>> sounds_;  // [0] never used
  std::vector<std::unique_ptr<PlayRequest>> requests_;
  std::vector<std::unique_ptr<StreamSlot>> streams_;
  uint32_t wantedPool_ = 4;
  uint32_t poolCount_ = 0;
  uint32_t device_ = WaveOut::kWaveMapper;
  std::atomic<bool> noMoreQuestions_{false};
};

}  // namespace vk::sound
