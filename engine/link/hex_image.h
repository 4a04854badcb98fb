// Firmware images as Intel-hex text: the code image (erased to 0xFF) and the information image
// whose first bytes state the firmware's type, version and description. The text comes from
// outside: nothing it says is stored outside the two 64 KB images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vkgraph_firmware.h"

namespace vk::link {

constexpr uint32_t kHexImageSize = 0x10000;
constexpr uint16_t kControllerFirmwareType = 128;

struct HexImage {
  std::vector<uint8_t> code;  // kHexImageSize bytes once read
  std::vector<uint8_t> info;
  uint32_t codeSize = 0;  // highest code address written + 1
  uint8_t type() const { return info.empty() ? 0 : info[0]; }
  uint8_t version() const { return info.size() < 2 ? 0 : info[1]; }
};

// Reads count hex digits from text at *at, passing over every character up to and including the
// space before each digit; kFirmwareFileIsInvalid for anything else or the end of the text.
uint16_t ParseHexDigits(const uint8_t* text, size_t length, size_t* at, uint32_t count, uint32_t* value);

// Parses the whole text: 0, kFirmwareFileIsInvalid (bad digits, a record after the end record,
// no end record, a record outside the image) or kFirmwareChecksumIsIncorrect; kInsufficientMemory
// when the images cannot be had.
uint16_t ParseHexImage(const uint8_t* text, size_t length, HexImage* image);

// The information block as VKGetFirmwareInfo gives it.
void DescribeHexImage(const HexImage& image, FirmwareInfoRecord* info);

}  // namespace vk::link
