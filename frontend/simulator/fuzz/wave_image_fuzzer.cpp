// libFuzzer target: wave files as the binding's player reads them. The format and the samples
// found lie inside the bytes given, the format is at least 14 bytes long.
#include <vector>

#include "fuzz_input.h"
#include "simulator/wave_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> image(data, data + size);  // exactly the bytes given
  WaveImage wave;
  if (!ParseWave(image.data(), image.size(), wave)) return 0;
  const uint8_t* begin = image.data();
  const uint8_t* end = begin + image.size();
  VK_FUZZ_CHECK(wave.format >= begin && wave.format + wave.formatSize <= end);
  VK_FUZZ_CHECK(wave.formatSize >= 14);
  VK_FUZZ_CHECK(wave.samples >= begin && wave.samples + wave.sampleBytes <= end);
  return 0;
}
