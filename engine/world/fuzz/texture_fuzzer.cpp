// libFuzzer target: texture files.
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vk::engine::fuzz::RunTextureInput(data, size);
  return 0;
}
