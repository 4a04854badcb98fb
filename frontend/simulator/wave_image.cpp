/*
 * Walks the chunks of an in-memory RIFF image and returns pointers into it without copying, so the
 * image must outlive the WaveImage.
 */
#include "simulator/wave_image.h"

#include <cstring>

#include "common/little_endian.h"

namespace {

bool Is(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

}  // namespace

bool ParseWave(const std::uint8_t* image, std::size_t size, WaveImage& wave) {
  wave = WaveImage();
  if (!image || size < 12 || !Is(image, "RIFF") || !Is(image + 8, "WAVE")) return false;
  // Sizes are widened to 64 bits so that adding 8 or a chunk offset cannot wrap and slip past the
  // bounds checks.
  const std::uint64_t riffSize = vk::ReadLe32(image + 4);
  if (riffSize + 8 > size) return false;
  const std::uint64_t end = riffSize + 8;
  // The walk stays 4 bytes short of the RIFF size: a chunk needs at least its header.
  for (std::uint64_t at = 12; at + 4 < end;) {
    if (at + 8 > end) return false;
    const std::uint8_t* chunk = image + at;
    const std::uint64_t chunkSize = vk::ReadLe32(chunk + 4);
    if (at + 8 + chunkSize > end) return false;
    if (Is(chunk, "fmt ") && !wave.format) {
      if (chunkSize < 14) return false;
      wave.format = chunk + 8;
      wave.formatSize = static_cast<std::size_t>(chunkSize);
    } else if (Is(chunk, "data") && !wave.samples) {
      wave.samples = chunk + 8;
      wave.sampleBytes = static_cast<std::size_t>(chunkSize);
    }
    // Stops at the second find, whichever order the two came in; chunks after it are not checked.
    if (wave.format && wave.samples) return true;
    // A 5-byte chunk at 12 puts the next one at 12 + 8 + 5 + 1 = 26.
    at += 8 + chunkSize + (chunkSize & 1);
  }
  wave = WaveImage();
  return false;
}
