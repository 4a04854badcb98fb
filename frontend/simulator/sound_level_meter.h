// CSoundLevelMeter: the voice release through a microphone of the computer. It watches one
// audio capture device and, while armed, posts the device's peak level (thousandths of full
// scale) to a window as message 1114 (WM_USER+90) whenever it rises above the threshold. The
// main window owns one for the whole run; the voice release set-up dialog owns its own.
//
// The devices are reached through AudioCaptureEndpoints (Core Audio in win/), the thread's waits
// through a WaitClock and its reports through a SimulatorMessagePoster, so tests script all three.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/cstring.h"
#include "sessions/too_far_timer.h"
#include "simulator/sim_events.h"

// One capture endpoint opened for metering. Each call answers an HRESULT (negative: failure).
// The destructor stops and releases whatever the stream still holds.
class AudioCaptureStream {
 public:
  virtual ~AudioCaptureStream() = default;
  // The audio client on the endpoint (all server contexts).
  virtual std::int32_t ActivateClient() = 0;
  virtual std::int32_t GetMixFormat() = 0;
  // Shared mode, no flags, buffer duration and period 0, in the mix format.
  virtual std::int32_t InitializeShared() = 0;
  virtual std::int32_t GetCaptureService() = 0;
  // The endpoint's peak meter.
  virtual std::int32_t ActivateMeter() = 0;
  virtual std::int32_t StartClient() = 0;
  // Stops the audio client and releases it and the capture service; the peak meter stays.
  virtual void StopClient() = 0;
  // The peak from 0 to 1; called by the meter's thread only.
  virtual std::int32_t ReadPeak(float& peak) = 0;
};

struct CaptureEndpoint {
  CString id;
  CString name;
  bool hasName = false;  // the friendly name could be read
};

class AudioCaptureEndpoints {
 public:
  virtual ~AudioCaptureEndpoints() = default;
  // The active capture endpoints in enumeration order; the failure when there is no enumerator.
  virtual std::int32_t List(std::vector<CaptureEndpoint>& endpoints) = 0;
  // The endpoint of that id (as List gave it) opened, nothing activated yet.
  virtual std::int32_t Open(const CString& id, std::unique_ptr<AudioCaptureStream>& stream) = 0;
};

class CSoundLevelMeter {
 public:
  static constexpr unsigned kLevelMessage = 0x400 + 90;
  // HRESULT_FROM_WIN32(ERROR_NOT_FOUND): no active capture endpoint has the id.
  static constexpr std::int32_t kNotFound = static_cast<std::int32_t>(0x80070490u);

  // All three must outlive the meter.
  CSoundLevelMeter(AudioCaptureEndpoints& endpoints, SimulatorMessagePoster& poster, WaitClock& clock);
  ~CSoundLevelMeter();
  CSoundLevelMeter(const CSoundLevelMeter&) = delete;
  CSoundLevelMeter& operator=(const CSoundLevelMeter&) = delete;

  // Appends "id\nname" per active capture endpoint with a readable name, in enumeration order;
  // the number of endpoints listed, 0 without an enumerator.
  int EnumerateDevices(std::vector<CString>& entries);
  // The text before the first line feed (the whole entry without one).
  static CString GetDeviceId(const CString& entry);
  // The text after the first line feed; empty without one.
  static CString GetDeviceName(const CString& entry);
  // The active capture endpoint whose id is exactly this one (case matters), opened.
  std::int32_t FindDevice(const CString& id, std::unique_ptr<AudioCaptureStream>& stream);
  // Opens the device of the entry (or bare id) and starts the meter thread; hold becomes 0.
  // Answers the first failure, leaving the meter as it was, or 0.
  std::int32_t Start(void* window, const CString& entry, int threshold, bool armed);
  void Arm(bool armed, int holdMs);
  // Signals the thread and waits until it has ended; a later Start makes a new one.
  void Stop();
  // Stops the audio client and releases it and the capture service.
  void StopCapture();

  bool HasThread() const { return m_thread.joinable(); }
  bool IsArmed() const { return m_armed.load(); }
  int Threshold() const { return m_threshold.load(); }

 private:
  void Run();

  AudioCaptureEndpoints& m_endpoints;
  SimulatorMessagePoster& m_poster;
  WaitClock& m_clock;
  void* m_window = nullptr;  // written only while no thread runs
  std::unique_ptr<AudioCaptureStream> m_stream;
  std::atomic<int> m_threshold{0};
  std::atomic<bool> m_armed{false};
  std::atomic<int> m_hold{0};
  std::mutex m_mutex;
  std::condition_variable m_stopSignal;
  bool m_stop = false;  // guarded by m_mutex
  std::thread m_thread;
};
