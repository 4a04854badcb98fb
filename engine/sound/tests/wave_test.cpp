// Wave files: the accepted layout and each refusal, odd-sized chunks with their pad byte, the
// leading silence trimmed at the threshold, and the beginning of a sound kept in two parts.
#include "wave.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "vkgraph.h"
#include "wave_builder.h"

namespace vk::sound::testing {
namespace {

uint16_t Header(const std::vector<uint8_t>& bytes, uint32_t* data = nullptr) {
  MemorySoundFile f(bytes);
  uint32_t n = 0;
  const uint16_t e = ReadWaveHeader(f, &n);
  if (data != nullptr) *data = n;
  return e;
}

std::vector<uint8_t> WithChunks(std::initializer_list<std::pair<const char*, std::vector<uint8_t>>> chunks) {
  WaveBuilder c;
  for (const auto& [id, body] : chunks) c.Chunk(id, body);
  return WaveBuilder::File(c.bytes);
}

TEST(WaveHeader, TheAcceptedLayoutAndEachRefusal) {
  const std::vector<uint8_t> four = WaveBuilder::Samples({1, 2, 3, 4});
  std::vector<uint8_t> longFormat = WaveBuilder::Format();
  longFormat.insert(longFormat.end(), {0, 0, 0});  // 19 bytes: an odd chunk, padded
  std::vector<uint8_t> wrongRiff = WaveBuilder::Plain({1, 2});
  wrongRiff[8] = 'X';
  std::vector<uint8_t> hugeRiff = WaveBuilder::Plain({1, 2});
  hugeRiff[4] = 0xFF;
  hugeRiff[5] = 0xFF;
  std::vector<uint8_t> tinyRiff = WaveBuilder::Plain({1, 2});
  tinyRiff[4] = 19;
  tinyRiff[5] = tinyRiff[6] = tinyRiff[7] = 0;
  // A chunk that claims more than the file holds.
  std::vector<uint8_t> overlong = WithChunks({{"fmt ", WaveBuilder::Format()}, {"LIST", {1, 2, 3, 4}}});
  overlong[overlong.size() - 8] = 0x40;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint16_t error;
    uint32_t data;
  } cases[] = {
      {"plain", WaveBuilder::Plain({1, 2, 3, 4}), 0, 8},
      {"an odd-sized chunk before the data",
       [] {
         WaveBuilder c;
         c.Chunk("fmt ", WaveBuilder::Format());
         c.Chunk("note", {'a', 'b', 'c'});
         c.Chunk("data", WaveBuilder::Samples({5, 6}));
         return WaveBuilder::File(c.bytes);
       }(),
       0, 4},
      {"an odd-sized format chunk", WithChunks({{"fmt ", longFormat}, {"data", four}}), 0, 8},
      {"too short", {'R', 'I', 'F', 'F', 0, 0}, vk::kWaveFileIsInvalid, 0},
      {"not a wave", wrongRiff, vk::kWaveFileIsInvalid, 0},
      {"a RIFF size beyond the file", hugeRiff, vk::kWaveFileIsInvalid, 0},
      {"a RIFF size below 20", tinyRiff, vk::kWaveFileIsInvalid, 0},
      {"a chunk beyond the RIFF size", overlong, vk::kWaveFileIsInvalid, 0},
      {"data before the format", WithChunks({{"data", four}, {"fmt ", WaveBuilder::Format()}}), vk::kWaveFileIsInvalid,
       0},
      {"no data", WithChunks({{"fmt ", WaveBuilder::Format()}}), vk::kWaveFileIsInvalid, 0},
      {"a short format", WithChunks({{"fmt ", {1, 0, 1, 0}}, {"data", four}}), vk::kWaveFileIsInvalid, 0},
      {"not PCM", WithChunks({{"fmt ", WaveBuilder::Format(3)}, {"data", four}}), vk::kWaveFileIsInvalid, 0},
      {"22 kHz", WithChunks({{"fmt ", WaveBuilder::Format(1, 1, 22050, 44100)}, {"data", four}}),
       vk::kWaveFileSampleRateIsNotSuppported, 0},
      {"8 bits", WithChunks({{"fmt ", WaveBuilder::Format(1, 1, 44100, 44100, 1, 8)}, {"data", four}}),
       vk::kWaveFileSampleLengthIsNotSuppported, 0},
      {"stereo", WithChunks({{"fmt ", WaveBuilder::Format(1, 2, 44100, 176400, 4)}, {"data", four}}),
       vk::kWaveFileChannelCountIsNotSuppported, 0},
      {"a wrong byte rate", WithChunks({{"fmt ", WaveBuilder::Format(1, 1, 44100, 88000)}, {"data", four}}),
       vk::kWaveFileIsInvalid, 0},
      {"an odd data size", WithChunks({{"fmt ", WaveBuilder::Format()}, {"data", {1, 2, 3}}}), vk::kWaveFileIsInvalid,
       0},
  };
  for (const Case& c : cases) {
    uint32_t data = 0;
    EXPECT_EQ(Header(c.bytes, &data), c.error) << c.name;
    if (c.error == 0) {
      EXPECT_EQ(data, c.data) << c.name;
    }
  }
}

// A file that fails to read gives 182, not a layout error.
TEST(WaveHeader, AReadFailure) {
  struct Failing final : SoundFile {
    int64_t Read(void*, uint32_t) override { return -1; }
    bool Skip(uint32_t) override { return false; }
    uint64_t Size() const override { return 100; }
    uint64_t Position() const override { return 0; }
  } failing;
  uint32_t n;
  EXPECT_EQ(ReadWaveHeader(failing, &n), vk::kCantReadWaveFile);
}

TEST(WaveHeader, TheThresholdLevels) {
  EXPECT_EQ(SilenceLevel(0), 33);
  EXPECT_EQ(SilenceLevel(-40), 327);
  EXPECT_EQ(SilenceLevel(40), 327) << "the sign is not looked at";
  EXPECT_EQ(SilenceLevel(-6), 16422);
}

PreReadSound Loaded(const std::vector<int16_t>& samples, int32_t level, uint32_t preRead, uint16_t* error) {
  MemorySoundFile f(WaveBuilder::Plain(samples));
  uint32_t n = 0;
  PreReadSound s;
  *error = ReadWaveHeader(f, &n);
  if (*error == 0) *error = PreRead(f, n, level, preRead, &s);
  return s;
}

std::vector<int16_t> Part(const PreReadSound& s, uint32_t offset, uint32_t length) {
  std::vector<int16_t> out(length / 2);
  std::memcpy(out.data(), s.buffer.data() + offset, length);
  return out;
}

// The sound starts at its first sample whose magnitude reaches the level.
TEST(PreRead, LeadingSilenceIsTrimmed) {
  uint16_t e;
  PreReadSound s = Loaded({0, 5, -32, 33, -40, 7}, 33, kLoadPreRead, &e);
  ASSERT_EQ(e, 0);
  EXPECT_EQ(Part(s, s.part1Offset, s.part1Length), (std::vector<int16_t>{33, -40, 7}));
  EXPECT_EQ(s.bytesLeft, 0u);
  s = Loaded({0, -326, 300, -327, 1}, SilenceLevel(-40), kLoadPreRead, &e);
  ASSERT_EQ(e, 0);
  EXPECT_EQ(Part(s, s.part1Offset, s.part1Length), (std::vector<int16_t>{-327, 1}));
  Loaded({0, 1, -2, 32, -32}, 33, kLoadPreRead, &e);
  EXPECT_EQ(e, vk::kEntireSoundIsBelowCueThreshold);
  Loaded({}, 33, kLoadPreRead, &e);
  EXPECT_EQ(e, vk::kEntireSoundIsBelowCueThreshold);
}

// Blocks of silence are dropped whole; what the silence left free in the block is filled with
// what follows (part 2), and the rest stays in the file.
TEST(PreRead, TheTwoPartsAndTheRestInTheFile) {
  std::vector<int16_t> samples(20, 0);  // 8-byte blocks: two whole blocks and a half of silence
  for (int i = 10; i < 20; ++i) samples[i] = static_cast<int16_t>(1000 + i);
  uint16_t e;
  const PreReadSound s = Loaded(samples, 33, 8, &e);
  ASSERT_EQ(e, 0);
  EXPECT_EQ(Part(s, s.part1Offset, s.part1Length), (std::vector<int16_t>{1010, 1011}));
  EXPECT_EQ(Part(s, s.part2Offset, s.part2Length), (std::vector<int16_t>{1012, 1013}));
  EXPECT_EQ(s.part1Offset, 4u);
  EXPECT_EQ(s.bytesLeft, 12u);
  EXPECT_EQ(s.fileOffset, 44u + 28u) << "the header, then 14 samples read";
  // The rest of the file from there is the rest of the sound.
  MemorySoundFile f(WaveBuilder::Plain(samples));
  std::vector<uint8_t> all(f.Size());
  f.Read(all.data(), static_cast<uint32_t>(all.size()));
  std::vector<int16_t> rest(6);
  std::memcpy(rest.data(), all.data() + s.fileOffset, 12);
  EXPECT_EQ(rest, (std::vector<int16_t>{1014, 1015, 1016, 1017, 1018, 1019}));
}

// A file on disk: read as in memory; a file that is not there cannot be opened.
TEST(PreRead, AFileOnDisk) {
  const std::string name = ::testing::TempDir() + "vk_wave_test.wav";
  const std::vector<uint8_t> bytes = WaveBuilder::Plain({0, 0, 500, -500});
  std::FILE* out = std::fopen(name.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  {
    DiskSoundFile f;
    ASSERT_TRUE(f.Open(name));
    uint32_t n = 0;
    ASSERT_EQ(ReadWaveHeader(f, &n), 0);
    PreReadSound s;
    ASSERT_EQ(PreRead(f, n, 33, kPlayPreRead, &s), 0);
    EXPECT_EQ(Part(s, s.part1Offset, s.part1Length), (std::vector<int16_t>{500, -500}));
  }
  std::remove(name.c_str());
  DiskSoundFile missing;
  EXPECT_FALSE(missing.Open(name));
}

// The sounds the front-end ships for the engine to play are in the one format it accepts: a
// refused file is only a silent shot in the program.
TEST(WaveHeader, TheShippedSoundsAreAccepted) {
  for (const char* name :
       {"shot.wav", "sound/rifleshot.wav", "sound/NextTarget.wav", "sound/RoundComplete.wav", "sound/timedout.wav"}) {
    SCOPED_TRACE(name);
    DiskSoundFile f;
    ASSERT_TRUE(f.Open(std::string(VK_TEST_SOURCE_DIR) + "/../../content/" + name));
    uint32_t n = 0;
    EXPECT_EQ(ReadWaveHeader(f, &n), 0);
    EXPECT_GT(n, 0u);
  }
}

}  // namespace
}  // namespace vk::sound::testing
