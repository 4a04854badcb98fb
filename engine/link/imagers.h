// The heads' imagers: which heads have one and of which type, their gain, exposure, DAC offset and
// channel gains; the plain status query; and the acoustic release's threshold.
#pragma once

#include <cstdint>

#include "vkgraph.h"

namespace vk::link {

class SimLink;

// ImagerRecordV4 flags.
enum : uint16_t {
  kImagerAllSettings = 0x01,
  kImagerRelative = 0x02,
  kImagerRegisterValues = 0x04,
  kImagerComputeOnly = 0x08,
  kImagerClamp = 0x10,
  kImagerComputeRegisters = 0x20,
  kImagerFineExposure = 0x40,
};

// ARThresholdRecord flags.
enum : uint16_t {
  kThresholdSend = 0x01,
  kThresholdWriteBack = 0x02,
  kThresholdRelative = 0x04,
  kThresholdLogarithmic = 0x08,
};

// Every imager command goes out at least 75 ms after the last imager selection.
void WaitImagerSpacing(SimLink& link);
void NoteImagerSelection(SimLink& link);

// Register values of a gain and an exposure for an imager type.
uint8_t ImagerGainRegister(uint8_t type, int32_t gain);
uint8_t ImagerExposureRegister(uint8_t type, int32_t exposure);

uint16_t DetectImagers(SimLink& link, uint8_t headMask);
uint16_t ImagerCommand(SimLink& link, int head, ImagerRecordV4* record);
uint16_t ConfigureImagers(SimLink& link, bool all);

uint16_t SimImagerV4(SimLink& link, uint16_t head, ImagerRecordV4* record);
uint16_t SimImagerEx(SimLink& link, uint16_t head, const ImagerRecordEx* record);
uint16_t SimImager(SimLink& link, uint16_t head, int16_t gain, uint8_t channelGain, int16_t exposure,
                   uint8_t dacOffset);
uint16_t SimStatus(SimLink& link, uint16_t* status);
uint16_t SimARThreshold(SimLink& link, uint16_t threshold, uint16_t* level);
uint16_t SimARThresholdEx(SimLink& link, ARThresholdRecord* record);

}  // namespace vk::link
