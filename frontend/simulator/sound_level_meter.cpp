/*
 * Watches the peak level of one audio capture device and posts each reading above a threshold to a
 * window. Start opens the device whose id stands in the entry, prepares the stream step by step,
 * and only then ends the old thread and starts a new one in Run. Run and Stop share m_stop under
 * m_mutex, while Arm changes the atomic armed and hold values under the running thread. Stop must
 * come before m_stream is replaced or released, because Run reads it without a lock.
 */
#include "simulator/sound_level_meter.h"

CSoundLevelMeter::CSoundLevelMeter(AudioCaptureEndpoints& endpoints, SimulatorMessagePoster& poster, WaitClock& clock)
    : m_endpoints(endpoints), m_poster(poster), m_clock(clock) {}

// The thread ends before the streams it reads are released.
CSoundLevelMeter::~CSoundLevelMeter() {
  Stop();
  m_stream.reset();
}

int CSoundLevelMeter::EnumerateDevices(std::vector<CString>& entries) {
  std::vector<CaptureEndpoint> endpoints;
  if (m_endpoints.List(endpoints) < 0) return 0;
  for (const CaptureEndpoint& e : endpoints) {
    if (!e.hasName) continue;
    entries.push_back(e.id + L"\n" + e.name);
  }
  // Counts the nameless endpoints too, so the answer can be larger than the number of entries
  // appended.
  return static_cast<int>(endpoints.size());
}

CString CSoundLevelMeter::GetDeviceId(const CString& entry) {
  const int feed = entry.Find(L'\n');
  return feed < 0 ? entry : entry.Left(feed);
}

CString CSoundLevelMeter::GetDeviceName(const CString& entry) {
  const int feed = entry.Find(L'\n');
  return feed < 0 ? CString() : entry.Mid(feed + 1);
}

std::int32_t CSoundLevelMeter::FindDevice(const CString& id, std::unique_ptr<AudioCaptureStream>& stream) {
  std::vector<CaptureEndpoint> endpoints;
  const std::int32_t listed = m_endpoints.List(endpoints);
  if (listed < 0) return listed;
  for (const CaptureEndpoint& e : endpoints)
    if (e.id.Compare(id) == 0) return m_endpoints.Open(e.id, stream);
  return kNotFound;
}

std::int32_t CSoundLevelMeter::Start(void* window, const CString& entry, int threshold, bool armed) {
  std::unique_ptr<AudioCaptureStream> stream;
  std::int32_t hr = FindDevice(GetDeviceId(entry), stream);
  if (hr < 0) return hr;
  // Every step is checked: a half-opened stream is released whole by its destructor.
  using Step = std::int32_t (AudioCaptureStream::*)();
  for (Step step :
       {&AudioCaptureStream::ActivateClient, &AudioCaptureStream::GetMixFormat, &AudioCaptureStream::InitializeShared,
        &AudioCaptureStream::GetCaptureService, &AudioCaptureStream::ActivateMeter, &AudioCaptureStream::StartClient}) {
    hr = (stream.get()->*step)();
    if (hr < 0) return hr;
  }
  // The running thread reads the old meter: it ends before the meter is replaced.
  Stop();
  m_stream = std::move(stream);
  m_window = window;
  m_threshold = threshold;
  m_armed = armed;
  m_hold = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = false;
  }
  m_thread = std::thread(&CSoundLevelMeter::Run, this);
  return 0;
}

void CSoundLevelMeter::Arm(bool armed, int holdMs) {
  m_armed = armed;
  // The hold is not used up by one wait: with 200, each armed round waits 10 and then 200 before
  // it reads, until Arm or Start sets another value.
  m_hold = holdMs;
}

void CSoundLevelMeter::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_stopSignal.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void CSoundLevelMeter::StopCapture() {
  if (m_stream) m_stream->StopClient();
}

void CSoundLevelMeter::Run() {
  const auto stopped = [this] { return m_stop; };
  for (;;) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // A true answer means m_stop was set, so Stop does not have to wait out the interval.
    if (m_clock.WaitFor(m_stopSignal, lock, 10, stopped)) return;
    if (!m_armed) continue;
    const int hold = m_hold;
    if (hold > 0 && m_clock.WaitFor(m_stopSignal, lock, static_cast<unsigned>(hold), stopped)) return;
    lock.unlock();
    float peak = 0;
    // A failed reading, or one outside 0..1, is skipped.
    if (m_stream->ReadPeak(peak) < 0 || !(peak >= 0.0F && peak <= 1.0F)) continue;
    // Cut to whole thousandths: a peak of 0.5 gives 500. A level equal to the threshold posts
    // nothing.
    const auto level = static_cast<int>(peak * 1000.0F);
    if (level > m_threshold) m_poster.PostWindowMessage(m_window, kLevelMessage, static_cast<std::uintptr_t>(level), 0);
  }
}
