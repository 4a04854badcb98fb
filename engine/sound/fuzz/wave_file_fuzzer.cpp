// libFuzzer target: the bytes as a wave file the front-end names. A file that is accepted has its
// samples where the header says, and the parts kept lie inside the buffer and start loud.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "wave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vk::sound;
  MemorySoundFile file(std::vector<uint8_t>(data, data + size));
  uint32_t bytes = 0;
  if (ReadWaveHeader(file, &bytes) != 0) return 0;
  if (file.Position() > size) std::abort();
  // Limits the pre-read as the stream does for a sound played once.
  for (uint32_t preRead : {64u, kPlayPreRead}) {
    MemorySoundFile again(std::vector<uint8_t>(data, data + size));
    uint32_t n = 0;
    if (ReadWaveHeader(again, &n) != 0 || n != bytes) std::abort();
    PreReadSound s;
    if (PreRead(again, n, 33, preRead, &s) != 0) continue;
    if (s.part1Offset + s.part1Length > s.buffer.size() || s.part2Offset + s.part2Length > s.part1Offset ||
        s.part1Length < 2 || s.fileOffset + s.bytesLeft > size)
      std::abort();
    const auto first = static_cast<int16_t>(s.buffer[s.part1Offset] | s.buffer[s.part1Offset + 1] << 8);
    if (std::abs(static_cast<int>(first)) < 33) std::abort();
  }
  return 0;
}
