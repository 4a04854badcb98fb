// libFuzzer target: scene texts.
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vk::engine::fuzz::RunSceneInput(data, size);
  return 0;
}
