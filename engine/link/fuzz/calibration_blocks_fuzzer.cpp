// libFuzzer target: the calibration a unit hands over (its flash file's "VKC" block, an imager's
// "VKI" block) and ".VKS" files, each read by its own reader. Every count is checked against the
// length before a byte is read; a block that is taken is written again byte for byte.
#include <algorithm>
#include <vector>

#include "calibration_blocks.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vk::link;
  VkcBlock vkc;
  if (ParseVkcBlock(data, size, &vkc) == 0) {
    const std::vector<uint8_t> again = BuildVkcBlock(vkc);
    VK_FUZZ_CHECK(again.size() == size && std::equal(again.begin(), again.end(), data));
  }
  VkiBlock vki;
  if (ParseVkiBlock(data, size, &vki) == 0) {
    VK_FUZZ_CHECK(vki.camera.size() >= kMinCameraPoints && vki.camera.size() <= kMaxCameraPoints);
    const std::vector<uint8_t> again = BuildVkiBlock(vki);
    VK_FUZZ_CHECK(again.size() == size && std::equal(again.begin(), again.end(), data));
  }
  VksFile vks;
  if (ParseVksFile(data, size, &vks) == 0) {
    VK_FUZZ_CHECK(vks.axis <= 1);
    VK_FUZZ_CHECK(BuildVksFile(vks).size() == size);
  }
  return 0;
}
