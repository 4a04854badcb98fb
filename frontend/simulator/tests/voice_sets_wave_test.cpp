// The voice-set list over a profile file, and ParseWave on good, cut and hostile wave images
// (each parsed from an exact-size heap copy, so AddressSanitizer sees any read past it).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "simulator/voice_sets.h"
#include "simulator/wave_image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Covers the list as a snapshot of the profile: the key names of [Voices] give the sets, and an
// entry with no value still counts. Any index outside the list, below zero included, answers an
// empty string.
TEST(VoiceSets, NamesDescriptionsAndDirectories) {
  // The section is spelled usfemale while its key is USFemale, so the description is found only if
  // section names are matched without regard to case. The third set has no section at all, and the
  // long values are there to be cut.
  MemoryProfileFile file(
      L"[Voices]\r\nUSFemale=1\r\nBritishMale=1\r\nempty=\r\n"
      L"[usfemale]\r\nDescription=American English, female\r\nDirectory=USFemale\r\n"
      L"[BritishMale]\r\nDirectory=" +
      std::wstring(400, L'd') + L"\r\nDescription=" + std::wstring(250, L'x') + L"\r\n");
  CVoiceSetList list(file);
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetName(0).ToUtf8(), "USFemale");
  EXPECT_EQ(list.GetName(2).ToUtf8(), "empty");
  EXPECT_TRUE(list.GetName(3).IsEmpty());
  EXPECT_TRUE(list.GetName(-1).IsEmpty());
  EXPECT_EQ(list.GetDescription(0).ToUtf8(), "American English, female");
  // The stored 250 characters come back as 199, and below, a directory of 400 comes back as 299.
  EXPECT_EQ(list.GetDescription(1).GetLength(), 199);
  EXPECT_TRUE(list.GetDescription(2).IsEmpty());
  EXPECT_TRUE(list.GetDescription(5).IsEmpty());
  EXPECT_EQ(list.GetDirectoryByName(L"usFEMALE").ToUtf8(), "USFemale");
  EXPECT_EQ(list.GetDirectoryByName(L"BritishMale").GetLength(), 299);
  EXPECT_TRUE(list.GetDirectoryByName(L"Other").IsEmpty());
  EXPECT_TRUE(list.GetDirectoryByName(L"").IsEmpty());

  // The write reaches the file at once, but the list keeps its three names until Load reads the
  // file again.
  file.WriteString(L"Voices", L"Added", L"1");
  EXPECT_EQ(list.GetCount(), 3);
  list.Load();
  EXPECT_EQ(list.GetCount(), 4);

  MemoryProfileFile none;
  CVoiceSetList noList(none);
  EXPECT_EQ(noList.GetCount(), 0);
}

// Writes v low byte first over four bytes that must already exist: 1000 (0x3E8) becomes E8 03 00
// 00.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The claimed size is a separate argument from the data, and an odd body gets a pad byte that the
// size does not count: five samples are written with size 5 and take six bytes. The tag must have
// at least four characters.
void AddChunk(Bytes& b, const char* tag, const Bytes& data, std::uint32_t claimedSize) {
  b.insert(b.end(), tag, tag + 4);
  b.resize(b.size() + 4);
  PutU32(b, b.size() - 4, claimedSize);
  b.insert(b.end(), data.begin(), data.end());
  if (data.size() & 1) b.push_back(0);
}

// A wave image: RIFF header, then the chunks; the RIFF size is the real one unless given.
Bytes Wave(const std::vector<std::pair<std::string, Bytes>>& chunks, long riffSize = -1) {
  Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const auto& c : chunks) AddChunk(b, c.first.c_str(), c.second, static_cast<std::uint32_t>(c.second.size()));
  // The RIFF size leaves out its own tag and size field, hence the 8. A 16-byte fmt and 100
  // samples give 12 + 24 + 108 = 144 bytes, so 136 is written.
  PutU32(b, 4, riffSize < 0 ? static_cast<std::uint32_t>(b.size() - 8) : static_cast<std::uint32_t>(riffSize));
  return b;
}

// Parses an exact-size heap copy of the first `count` bytes, kept in `exact` for the pointers.
bool Parse(const Bytes& image, std::size_t count, WaveImage& wave, Bytes& exact) {
  // `wave` points into this copy after a success, so the caller's `exact` must live as long as it
  // reads through `wave`.
  exact.assign(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(count));
  exact.shrink_to_fit();
  bool ok = ParseWave(exact.data(), exact.size(), wave);
  if (ok) {  // the pointers point into the image given
    EXPECT_GE(wave.format, exact.data());
    EXPECT_LE(wave.samples + wave.sampleBytes, exact.data() + exact.size());
  }
  return ok;
}

TEST(ParseWave, FindsFormatAndSamples) {
  // The two fmt lengths differ so that formatSize shows which chunk was taken, and the odd sample
  // count puts a pad byte into the image that sampleBytes must leave out.
  const Bytes fmt16(16, 1), fmt18(18, 2), samples = {1, 2, 3, 4, 5};
  struct Case {
    const char* what;
    Bytes image;
    std::size_t formatSize, sampleBytes;
  };
  const Case cases[] = {
      {"plain", Wave({{"fmt ", fmt16}, {"data", samples}}), 16, 5},
      {"data first, a list between", Wave({{"data", samples}, {"LIST", Bytes(7, 9)}, {"fmt ", fmt18}}), 18, 5},
      {"two fmt chunks: the first counts", Wave({{"fmt ", fmt16}, {"fmt ", fmt18}, {"data", samples}}), 16, 5},
      {"14-byte fmt", Wave({{"fmt ", Bytes(14, 3)}, {"data", samples}}), 14, 5},
      {"empty data", Wave({{"fmt ", fmt16}, {"data", {}}}), 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaveImage w;
    Bytes exact;
    ASSERT_TRUE(Parse(c.image, c.image.size(), w, exact));
    EXPECT_EQ(w.formatSize, c.formatSize);
    EXPECT_EQ(w.sampleBytes, c.sampleBytes);
    // With an empty data chunk there is no first sample to read.
    if (c.sampleBytes) {
      EXPECT_EQ(w.samples[0], 1);
    }
  }
}

TEST(ParseWave, RefusesBadCutAndOversizedImages) {
  const Bytes fmt16(16, 1), samples(100, 7);
  const Bytes good = Wave({{"fmt ", fmt16}, {"data", samples}});
  Bytes oversizedData = good;
  // Offset 40 is the data chunk's size field: the 12-byte RIFF header, the fmt chunk's 8-byte
  // header and 16-byte body, then the data tag.
  PutU32(oversizedData, 12 + 8 + 16 + 4, 1000);  // the data chunk claims more than there is
  Bytes oversizedFmt = good;
  // Offset 16 is the fmt chunk's size field. Added to the body's offset 20, this size passes the
  // signed 32-bit range, so a bounds check done in such arithmetic would go wrong.
  PutU32(oversizedFmt, 16, 0x7FFFFFF0);
  Bytes hugeRiff = good;
  PutU32(hugeRiff, 4, 0xFFFFFFF0);
  Bytes notWave = good;
  notWave[8] = 'A';
  struct Case {
    const char* what;
    Bytes image;
  };
  // The 12-byte fmt lies just under the 14 bytes accepted above. A RIFF size of 20 ends the image
  // at byte 28, while the fmt body runs from 20 to 36.
  const Case cases[] = {
      {"12-byte fmt", Wave({{"fmt ", Bytes(12, 1)}, {"data", samples}})},
      {"no data", Wave({{"fmt ", fmt16}})},
      {"no fmt", Wave({{"data", samples}})},
      {"oversized data chunk", oversizedData},
      {"oversized fmt chunk", oversizedFmt},
      {"RIFF size past the image", hugeRiff},
      {"RIFF size that ends inside the fmt chunk", Wave({{"fmt ", fmt16}, {"data", samples}}, 20)},
      {"not a wave", notWave},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaveImage w;
    Bytes exact;
    EXPECT_FALSE(Parse(c.image, c.image.size(), w, exact));
    EXPECT_EQ(w.samples, nullptr);
  }
  // Cut at every length: the RIFF size then passes the image.
  for (std::size_t n = 0; n < good.size(); ++n) {
    // The loop stops short of the full 144 bytes, the one length that parses. Even at 143 the
    // header still claims 136 + 8.
    WaveImage w;
    Bytes exact;
    EXPECT_FALSE(Parse(good, n, w, exact)) << n;
  }
  WaveImage none;
  // A null image is refused even when the size given with it is not zero.
  EXPECT_FALSE(ParseWave(nullptr, 100, none));
}

}  // namespace
