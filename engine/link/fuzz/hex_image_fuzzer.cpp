// libFuzzer target: a firmware file's Intel-hex text, as VKGetFirmwareInfo and the programming
// calls read it. Whatever the text says, nothing lands outside the two 64 KB images and the
// description is a terminated string within the record.
#include <cstring>

#include "fuzz_input.h"
#include "hex_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vk::link::HexImage image;
  if (vk::link::ParseHexImage(data, size, &image) != 0) return 0;
  VK_FUZZ_CHECK(image.code.size() == vk::link::kHexImageSize && image.info.size() == vk::link::kHexImageSize);
  VK_FUZZ_CHECK(image.codeSize <= vk::link::kHexImageSize);
  FirmwareInfoRecord info;
  vk::link::DescribeHexImage(image, &info);
  VK_FUZZ_CHECK(std::memchr(info.description, 0, sizeof info.description) != nullptr);
  return 0;
}
