// libFuzzer target: the standard head-stamp picture file as the library reads it. Whatever the
// header says, the picture read has the size it claims and nothing is read beyond the bytes.
#include <vector>

#include "ballistics/stamp_picture.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);  // exactly the bytes given
  trajex::GreyBitmap picture;
  if (!trajex::ParseStampBitmap(file.data(), file.size(), &picture)) return 0;
  VK_FUZZ_CHECK(picture.width > 0 && picture.height > 0);
  VK_FUZZ_CHECK(picture.bits.size() == static_cast<size_t>(picture.width) * picture.height);
  trajex::GreyBitmap small;
  VK_FUZZ_CHECK(trajex::StretchGrey(picture, 7, 5, &small));
  return 0;
}
