// Single functions of the unit outside a target's flight: arming the acoustic release, a head's
// laser and shot detection, imager information, and the backlash and servo-offset settings.
#pragma once

#include <cstdint>

#include "engine_state.h"
#include "vkgraph.h"

namespace vk::link {

class SimLink;

uint16_t SimAcousticRelease(SimLink& link, uint16_t arm, uint32_t minimumMs);
uint16_t SimLaser(SimLink& link, const SimLaserRecord* record);
uint16_t SimShotDetect(SimLink& link, const SimShotDetectRecord* record);
uint16_t GetImagerInfo(SimLink& link, ImagerInfoRecord* record);
uint16_t BacklashPolarity(SimLink& link, const uint8_t* polarity);
uint16_t ServoOffsets(engine::EngineState& engine, const int16_t* offsets);

}  // namespace vk::link
