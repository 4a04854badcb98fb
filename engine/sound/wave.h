// Wave files as the engine plays them: 44.1 kHz 16-bit mono PCM, checked chunk by chunk, and the
// beginning of each sound read ahead from its first sample loud enough to hear.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vk::sound {

// The file a sound is read from: a file on disk, or bytes in memory for tests and the fuzzer.
class SoundFile {
 public:
  virtual ~SoundFile() = default;
  // Bytes read (fewer at the end), or -1 on a read failure.
  virtual int64_t Read(void* buffer, uint32_t count) = 0;
  // Moves forward by count bytes from the current position; false on failure.
  virtual bool Skip(uint32_t count) = 0;
  virtual uint64_t Size() const = 0;
  virtual uint64_t Position() const = 0;
};

class MemorySoundFile final : public SoundFile {
 public:
  explicit MemorySoundFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int64_t Read(void* buffer, uint32_t count) override;
  bool Skip(uint32_t count) override;
  uint64_t Size() const override { return bytes_.size(); }
  uint64_t Position() const override { return at_; }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t at_ = 0;
};

// A file on disk through the C library (read only).
class DiskSoundFile final : public SoundFile {
 public:
  DiskSoundFile() = default;
  DiskSoundFile(const DiskSoundFile&) = delete;
  DiskSoundFile& operator=(const DiskSoundFile&) = delete;
  ~DiskSoundFile() override;
  bool Open(const std::string& name);
  int64_t Read(void* buffer, uint32_t count) override;
  bool Skip(uint32_t count) override;
  uint64_t Size() const override { return size_; }
  uint64_t Position() const override { return at_; }

 private:
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0, at_ = 0;
};

constexpr uint32_t kSampleRate = 44100;
constexpr uint32_t kLoadPreRead = 176400;  // two seconds, for a sound loaded to be played often
constexpr uint32_t kPlayPreRead = 16384;   // a sound played once straight from its file

// Checks the header and chunks and leaves the file at the start of the samples; 0 with the data
// chunk's size, or 182 (read), 183 (layout), 184 (rate), 185 (sample size), 186 (channels).
uint16_t ReadWaveHeader(SoundFile& file, uint32_t* dataBytes);

// The sample magnitude a loud sample reaches: 33 for threshold 0, else 32767 x 10^(-|dB| / 20).
int32_t SilenceLevel(int16_t thresholdDb);

// The beginning of a sound: part 1 from the first loud sample to the end of what was read, then
// part 2 (as much as the skipped silence, from the file) that plays after it.
struct PreReadSound {
  std::vector<uint8_t> buffer;
  uint32_t part1Offset = 0, part1Length = 0;
  uint32_t part2Offset = 0, part2Length = 0;
  uint32_t bytesLeft = 0;   // of the data chunk, still in the file after the pre-read parts
  uint64_t fileOffset = 0;  // where they start
};

// Reads the beginning of the samples of a file left by ReadWaveHeader (dataBytes of them, at most
// preRead bytes kept): 0, or 188 (all below the level), 182 (read), 183 (short), 11 (memory).
uint16_t PreRead(SoundFile& file, uint32_t dataBytes, int32_t level, uint32_t preRead, PreReadSound* out);

}  // namespace vk::sound
