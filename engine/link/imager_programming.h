// What the imager firmware paired with this library and the emulated unit agree on: the three
// bytes that open an imager's programming mode (one sequence for type-3 imagers, one for the
// others), and the stamp at the start of a program image by which the emulated unit knows the
// firmware it runs (the library never reads it).
#pragma once

#include <cstdint>

namespace vk::link {

constexpr uint8_t kImagerProgrammingSequence[2][3] = {{0x5A, 0xC3, 0x21}, {0x5A, 0xC3, 0x33}};
inline const uint8_t* ImagerProgrammingSequence(uint8_t type) { return kImagerProgrammingSequence[type == 3 ? 1 : 0]; }

// Program image stamp: "VK", the firmware type (128 the controller, else the imager type), its
// version, then for the controller the second version and for an imager its calibration word.
constexpr uint8_t kImageStampMagic[2] = {'V', 'K'};
constexpr uint32_t kImageStampLength = 6;

}  // namespace vk::link
