// The local time of the system for the recordings' creation time.
#pragma once
#include "gunmotion/rovazovez_recording.h"

class SystemRecordingClock : public RecordingClock {
 public:
  RecordingTime LocalNow() override;
};
