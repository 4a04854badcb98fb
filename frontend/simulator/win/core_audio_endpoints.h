// The computer's capture devices through Core Audio (the MMDevice API): the active capture
// endpoints with their friendly names, and one opened for the sound-level meter.
#pragma once
#include "simulator/sound_level_meter.h"

class CoreAudioEndpoints : public AudioCaptureEndpoints {
 public:
  // COM is started on this thread when it is not yet.
  CoreAudioEndpoints();
  ~CoreAudioEndpoints() override;
  CoreAudioEndpoints(const CoreAudioEndpoints&) = delete;
  CoreAudioEndpoints& operator=(const CoreAudioEndpoints&) = delete;

  std::int32_t List(std::vector<CaptureEndpoint>& endpoints) override;
  std::int32_t Open(const CString& id, std::unique_ptr<AudioCaptureStream>& stream) override;

 private:
  bool m_comStarted = false;
};
