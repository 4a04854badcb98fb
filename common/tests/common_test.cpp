// The shared checks: CRC-32 against its standard check value and residue, 3-Way against its
// published validation data, and its CBC chaining.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/crc32.h"
#include "common/three_way.h"

namespace vk {
namespace {

TEST(Crc32, CheckValueResidueAndRunsInPieces) {
  const char* text = "123456789";
  EXPECT_EQ(Crc32(text, 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(text, 0), 0u);
  EXPECT_EQ(Crc32(text + 4, 5, Crc32(text, 4)), 0xCBF43926u);  // going on from a previous result
  // The register without inversions, as some files store it.
  EXPECT_EQ(Crc32Update(0xFFFFFFFFu, text, 9), ~0xCBF43926u);
  std::vector<uint8_t> framed(text, text + 9);
  const uint32_t crc = Crc32(framed.data(), framed.size());
  for (int b = 0; b < 4; ++b) framed.push_back(static_cast<uint8_t>(crc >> (8 * b)));
  EXPECT_EQ(~Crc32(framed.data(), framed.size()), kCrc32Residue);
  framed[3] ^= 0x10;
  EXPECT_NE(~Crc32(framed.data(), framed.size()), kCrc32Residue);
}

using namespace three_way;

uint32_t BigEndianWord(const char* hex) { return static_cast<uint32_t>(std::stoul(std::string(hex, 8), nullptr, 16)); }

// 3wayval.dat of the Crypto++ library's validation data (Debian's libcrypto++-utils,
// /usr/share/crypto++/TestData/3wayval.dat): key, plain text, cipher text, each three big-endian
// words in order.
TEST(ThreeWay, MatchesThePublishedValidationDataBothWays) {
  struct Vector {
    const char *key, *plain, *cipher;
  };
  const Vector vectors[] = {
      {"000000000000000000000000", "000000010000000100000001", "4059c76e83ae9dc4ad21ecf7"},
      {"000000060000000500000004", "000000030000000200000001", "d2f05b5ed6144138cab920cd"},
      {"def01234456789abbcdef012", "234567899abcdef001234567", "0aa55dbb9cdddb6d7cdb76b2"},
      {"d2f05b5ed6144138cab920cd", "4059c76e83ae9dc4ad21ecf7", "478ea8716b13f17c15b155ed"},
  };
  for (const Vector& v : vectors) {
    const uint32_t key[3] = {BigEndianWord(v.key), BigEndianWord(v.key + 8), BigEndianWord(v.key + 16)};
    uint32_t block[3] = {BigEndianWord(v.plain), BigEndianWord(v.plain + 8), BigEndianWord(v.plain + 16)};
    const uint32_t cipher[3] = {BigEndianWord(v.cipher), BigEndianWord(v.cipher + 8), BigEndianWord(v.cipher + 16)};
    Encrypt(block, key);
    EXPECT_EQ(std::vector<uint32_t>(block, block + 3), std::vector<uint32_t>(cipher, cipher + 3)) << v.key;
    Decrypt(block, key);
    EXPECT_EQ(block[0], BigEndianWord(v.plain)) << v.key;
    EXPECT_EQ(block[1], BigEndianWord(v.plain + 8)) << v.key;
    EXPECT_EQ(block[2], BigEndianWord(v.plain + 16)) << v.key;
  }
}

TEST(ThreeWay, CbcOfSeveralBlocksDeciphersBackAndChainsThem) {
  const uint32_t key[3] = {1, 2, 3};
  const uint8_t iv[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
  std::vector<uint8_t> data(48, 0x5A);  // four equal blocks
  std::vector<uint8_t> sealed = data;
  EncryptCbc(key, iv, sealed.data(), sealed.size());
  EXPECT_FALSE(std::equal(sealed.begin(), sealed.begin() + 12, sealed.begin() + 12)) << "equal blocks differ chained";
  std::vector<uint8_t> opened = sealed;
  DecryptCbc(key, iv, opened.data(), opened.size());
  EXPECT_EQ(opened, data);
}

TEST(ThreeWay, WordsAreLittleEndianAndATailStaysAsItIs) {
  const uint8_t bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  uint32_t words[3];
  LoadWords(bytes, words);
  EXPECT_EQ(words[0], 0x04030201u);
  EXPECT_EQ(words[2], 0x0C0B0A09u);
  uint8_t back[12];
  StoreWords(words, back);
  EXPECT_EQ(0, std::memcmp(back, bytes, 12));
  const uint32_t key[3] = {7, 8, 9};
  std::vector<uint8_t> data(30, 0x33);  // two blocks and a tail of six
  EncryptCbc(key, bytes, data.data(), data.size());
  EXPECT_TRUE(std::all_of(data.begin() + 24, data.end(), [](uint8_t b) { return b == 0x33; }));
  DecryptCbc(key, bytes, data.data(), data.size());
  EXPECT_EQ(data, std::vector<uint8_t>(30, 0x33));
}

}  // namespace
}  // namespace vk
