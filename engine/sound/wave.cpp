/*
 * Walks the RIFF chunks of a wave file to its samples, then loads the beginning of the sound past
 * its leading silence. ReadWaveHeader has to run first, because PreRead starts at the file's
 * current position and needs the byte count it hands out. Both move only forward through Read and
 * Skip, and each file class counts its own position, from which PreRead reports where the unread
 * rest begins.
 */
#include "wave.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "common/little_endian.h"
#include "vkgraph.h"

namespace vk::sound {

int64_t MemorySoundFile::Read(void* buffer, uint32_t count) {
  // Skip may have moved the position past the end, so it is clamped before the subtraction, which
  // would otherwise wrap: 10 bytes at position 15 leave 0.
  const uint64_t n = std::min<uint64_t>(count, bytes_.size() - std::min<uint64_t>(at_, bytes_.size()));
  if (n > 0) std::memcpy(buffer, bytes_.data() + at_, n);
  at_ += n;
  return static_cast<int64_t>(n);
}

bool MemorySoundFile::Skip(uint32_t count) {
  at_ += count;
  return true;
}

DiskSoundFile::~DiskSoundFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool DiskSoundFile::Open(const std::string& name) {
  file_ = std::fopen(name.c_str(), "rb");
  if (file_ == nullptr) return false;
  // A failure from here on leaves file_ set, and the destructor closes it.
  if (std::fseek(file_, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(file_);
  if (end < 0 || std::fseek(file_, 0, SEEK_SET) != 0) return false;
  size_ = static_cast<uint64_t>(end);
  return true;
}

int64_t DiskSoundFile::Read(void* buffer, uint32_t count) {
  const size_t n = std::fread(buffer, 1, count, file_);
  // A short count alone means the end of the file; only the stream's error flag turns it into -1.
  if (n < count && std::ferror(file_) != 0) return -1;
  at_ += n;
  return static_cast<int64_t>(n);
}

bool DiskSoundFile::Skip(uint32_t count) {
  // A chunk may claim more than a long can say on a 32-bit system: step in parts.
  uint32_t left = count;
  while (left > 0) {
    // 0x90000000 bytes go as 0x40000000, 0x40000000 and 0x10000000, each of which fits a 32-bit
    // long.
    const uint32_t step = std::min<uint32_t>(left, 0x40000000u);
    if (std::fseek(file_, static_cast<long>(step), SEEK_CUR) != 0) return false;
    left -= step;
  }
  at_ += count;
  return true;
}

uint16_t ReadWaveHeader(SoundFile& file, uint32_t* dataBytes) {
  uint8_t riff[12];
  const int64_t got = file.Read(riff, sizeof riff);
  if (got < 0) return vk::kCantReadWaveFile;
  if (got < 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return vk::kWaveFileIsInvalid;
  const uint32_t riffSize = ReadLe32(riff + 4);
  // The RIFF size counts "WAVE" but not the 8 bytes before it, so both sides are the bytes after
  // the first 12. For four plain samples that is 44 - 4 = 40 against 52 - 12 = 40.
  if (riffSize < 20 || static_cast<uint64_t>(riffSize) - 4 > (file.Size() < 12 ? 0 : file.Size() - 12))
    return vk::kWaveFileIsInvalid;
  // What the RIFF size leaves for the chunks after "WAVE".
  uint64_t room = riffSize - 4;
  bool format = false;
  // One chunk per turn. A file without a data chunk leaves the loop when fewer than 8 bytes remain
  // for another header.
  for (;;) {
    uint8_t header[8];
    const int64_t n = file.Read(header, sizeof header);
    if (n < 0) return vk::kCantReadWaveFile;
    if (n < 8 || room < 8) return vk::kWaveFileIsInvalid;
    room -= 8;
    const uint32_t size = ReadLe32(header + 4);
    // Checked before padding: size is then far enough below 2^32 that adding the pad byte cannot
    // overflow.
    if (size > room) return vk::kWaveFileIsInvalid;
    // Chunks are word aligned: an odd-sized chunk is followed by a pad byte (which the RIFF size
    // may leave out at the very end).
    const uint32_t padded = size + (size & 1);
    if (std::memcmp(header, "fmt ", 4) == 0) {
      if (size < 16) return vk::kWaveFileIsInvalid;
      uint8_t f[16];
      const int64_t r = file.Read(f, sizeof f);
      if (r < 0) return vk::kCantReadWaveFile;
      if (r < 16) return vk::kWaveFileIsInvalid;
      if (ReadLe16(f) != 1) return vk::kWaveFileIsInvalid;
      // The order of these checks decides the error: a 22 kHz stereo file is reported for its
      // rate.
      if (ReadLe32(f + 4) != kSampleRate) return vk::kWaveFileSampleRateIsNotSuppported;
      if (ReadLe16(f + 14) != 16) return vk::kWaveFileSampleLengthIsNotSuppported;
      if (ReadLe16(f + 2) != 1) return vk::kWaveFileChannelCountIsNotSuppported;
      if (ReadLe16(f + 12) != 2 || ReadLe32(f + 8) != 2 * kSampleRate) return vk::kWaveFileIsInvalid;
      // Cannot go below zero, as both size and room are at least 16 here. A 19-byte format leaves
      // 4 bytes to skip, or 3 when the room ends without the pad.
      const uint32_t rest = static_cast<uint32_t>(std::min<uint64_t>(padded, room) - 16);
      if (rest > 0 && !file.Skip(rest)) return vk::kCantReadWaveFile;
      room -= std::min<uint64_t>(padded, room);
      format = true;
    } else if (std::memcmp(header, "data", 4) == 0) {
      // Returning right after the chunk header leaves the file at the first sample, where PreRead
      // expects it.
      if (!format || (size & 1) != 0) return vk::kWaveFileIsInvalid;
      *dataBytes = size;
      return 0;
    } else {
      const uint32_t skip = static_cast<uint32_t>(std::min<uint64_t>(padded, room));
      if (!file.Skip(skip)) return vk::kCantReadWaveFile;
      room -= skip;
    }
  }
}

int32_t SilenceLevel(int16_t thresholdDb) {
  // The formula would give 32767 for 0 dB, a level that almost no sample reaches.
  if (thresholdDb == 0) return 33;
  const double db = std::fabs(static_cast<double>(thresholdDb));
  return static_cast<int32_t>(32767.0 * std::pow(10.0, -db / 20));
}

uint16_t PreRead(SoundFile& file, uint32_t dataBytes, int32_t level, uint32_t preRead, PreReadSound* out) {
  PreReadSound& s = *out;
  s = PreReadSound{};
  const uint32_t n = std::min(dataBytes, preRead);
  try {
    // The one buffer is reused for each block read below, so long silence costs reading time but
    // no more memory.
    s.buffer.resize(n);
  } catch (const std::bad_alloc&) {
    return vk::kInsufficientMemory;
  }
  uint32_t left = dataBytes;
  uint32_t skipped = 0;  // bytes of leading silence dropped
  for (;;) {
    const uint32_t want = std::min(n, left);
    // Reached when all the data was silent, and also at once when dataBytes or preRead is 0.
    if (want == 0) return vk::kEntireSoundIsBelowCueThreshold;
    const int64_t got = file.Read(s.buffer.data(), want);
    if (got < 0) return vk::kCantReadWaveFile;
    if (got < want) return vk::kWaveFileIsInvalid;
    left -= want;
    uint32_t at = 0;
    while (at + 1 < want) {
      const int16_t v = static_cast<int16_t>(ReadLe16(s.buffer.data() + at));
      // Widened first, since the magnitude of -32768 does not fit 16 bits.
      if (std::abs(static_cast<int32_t>(v)) >= level) break;
      at += 2;
    }
    skipped += at;
    if (at + 1 < want) {
      s.part1Offset = at;
      s.part1Length = want - at;
      break;
    }
  }
  // Fill the room the silence left with what follows, so the sound keeps up to n bytes in memory.
  const uint32_t room = std::min({skipped, s.part1Offset, left});
  // Part 2 overwrites the silence in front of part 1 and is never longer than part1Offset, so it
  // cannot run into part 1. With 40 bytes of data, 8-byte blocks and 20 silent bytes, part 1
  // starts at 4, 16 bytes are left, 4 of them are read here and 12 stay in the file.
  if (room > 0) {
    const int64_t got = file.Read(s.buffer.data(), room);
    if (got < 0) return vk::kCantReadWaveFile;
    if (got < room) return vk::kWaveFileIsInvalid;
    s.part2Offset = 0;
    s.part2Length = room;
    left -= room;
  }
  s.bytesLeft = left;
  s.fileOffset = file.Position();
  return 0;
}

}  // namespace vk::sound
