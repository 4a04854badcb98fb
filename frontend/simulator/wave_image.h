// ParseWave: finds the format and the samples of a RIFF wave image of a known length. Chunks
// are walked from byte 12, each advanced by 8 + its size rounded up to even; the first "fmt "
// chunk gives the format (at least 14 bytes) and the "data" chunk the samples. A RIFF size, a
// chunk header or a chunk size that passes the image's length refuses the image, so nothing past
// it is ever read.
#pragma once
#include <cstddef>
#include <cstdint>

struct WaveImage {
  const std::uint8_t* format = nullptr;  // the "fmt " chunk's data (a WAVEFORMATEX or shorter)
  std::size_t formatSize = 0;
  const std::uint8_t* samples = nullptr;
  std::size_t sampleBytes = 0;
};

// True when both chunks were found inside the image.
bool ParseWave(const std::uint8_t* image, std::size_t size, WaveImage& wave);
