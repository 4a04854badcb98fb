// FrameSoundMeter: the main window's one sound-level meter behind SoundMeterPort. It is made
// the first time a session starts with a microphone chosen (or the voice release set-up chooses
// one) and reports to the frame window; the window closes it before it goes.
#pragma once
#include <memory>

#include "app/target_cycle.h"
#include "simulator/sound_level_meter.h"

class FrameSoundMeter : public SoundMeterPort {
 public:
  // All three must outlive the meter.
  FrameSoundMeter(AudioCaptureEndpoints& endpoints, SimulatorMessagePoster& poster, WaitClock& clock);

  // The window that receives the reports.
  void SetWindow(void* window) { m_window = window; }
  void Arm(int on, int value) override;
  // True once a session start or the voice release set-up made the Core Audio meter.
  bool IsMade() override { return m_meter != nullptr; }
  void Start(const CString& microphoneId, int threshold) override;
  void StopCapture() override;
  // Stops the thread and waits for it: nothing is posted to the window after this.
  void Close();

  const CSoundLevelMeter* Meter() const { return m_meter.get(); }

 private:
  AudioCaptureEndpoints& m_endpoints;
  SimulatorMessagePoster& m_poster;
  WaitClock& m_clock;
  void* m_window = nullptr;
  std::unique_ptr<CSoundLevelMeter> m_meter;
};
