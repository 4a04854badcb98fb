#include "app/frame_sound_meter.h"

FrameSoundMeter::FrameSoundMeter(AudioCaptureEndpoints& endpoints, SimulatorMessagePoster& poster, WaitClock& clock)
    : m_endpoints(endpoints), m_poster(poster), m_clock(clock) {}

void FrameSoundMeter::Arm(int on, int value) {
  if (m_meter) m_meter->Arm(on != 0, value);
}

// A microphone that cannot be opened leaves the meter silent, as an unplugged one.
void FrameSoundMeter::Start(const CString& microphoneId, int threshold) {
  if (!m_meter) m_meter = std::make_unique<CSoundLevelMeter>(m_endpoints, m_poster, m_clock);
  m_meter->Start(m_window, microphoneId, threshold, false);
}

void FrameSoundMeter::StopCapture() {
  if (m_meter) m_meter->StopCapture();
}

void FrameSoundMeter::Close() {
  if (m_meter) m_meter->Stop();
}
