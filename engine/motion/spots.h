// The imager's spot report inside the unit's status packet, in its three forms.
#pragma once

#include <cstdint>

namespace vk::motion {

struct DecodedSpot {
  bool present = false;
  int32_t x = 0, y = 0;  // twice the spot's centre
  int32_t width = 0, height = 0;
  uint16_t size = 0;                    // the forms with b5 below 30 carry it
  int frameWidth = 0, frameHeight = 0;  // 0: the form without corners
  int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

DecodedSpot DecodeSpot(const uint8_t report[8], uint8_t imagerType);
// The size limit (MaxSpotDiameter) for a form: doubled for 356 x 292 frames, quadrupled for 640 x 480.
int32_t SpotSizeLimit(const DecodedSpot& spot, int32_t maxDiameter);
// A corner-form spot that touches the frame.
bool SpotAtFrameEdge(const DecodedSpot& spot);

}  // namespace vk::motion
