/*
 * Checks the MD5 functions against known digests, through the one-call functions and through the
 * Init, Update, Final sequence. The same inputs are also fed in pieces of many sizes, because a
 * context has to carry an unfinished 64-byte block from one update to the next. Two further tests
 * look inside the context: one runs a single transform on a block padded by hand, the other
 * follows the bit count across its 32-bit limit and checks that the final step clears everything.
 */
#include "foundation/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The high half of each byte comes first, so 0xD4 becomes "d4".
std::string Hex(const unsigned char* bytes, size_t n) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0xF];
  }
  return out;
}

// Feeds the input in the given piece sizes (the last one repeats) through exact-size heap copies,
// so that a read past a piece is caught by the address sanitizer.
std::string DigestInPieces(const std::string& input, const std::vector<size_t>& pieces) {
  Md5Context context;
  MD5Init(&context);
  size_t pos = 0;
  for (size_t k = 0; pos < input.size(); ++k) {
    // Past the end of the list the last size is used again, and the final piece is cut to what is
    // left: {1, 64, 7} on 119 bytes gives 1, 64, seven times 7, then 5. The list must not be
    // empty, and its last size must not be 0 or the loop would not end. A 0 earlier in the list is
    // fine and makes an update of length 0.
    size_t n = std::min(pieces[std::min(k, pieces.size() - 1)], input.size() - pos);
    std::vector<unsigned char> piece(input.begin() + static_cast<long>(pos),
                                     input.begin() + static_cast<long>(pos + n));
    MD5Update(&context, piece.data(), static_cast<unsigned>(n));
    pos += n;
  }
  unsigned char digest[kMd5DigestSize];
  MD5Final(digest, &context);
  return Hex(digest, sizeof digest);
}

struct Vector {
  std::string input;
  const char* digest;
};

// 55 bytes, the 0x80 byte and the 8-byte count fill exactly 64. 119 and 120 are the same boundary
// one block later: 119 + 1 + 8 = 128.
const Vector kVectors[] = {
    // The test suite of RFC 1321.
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    // Lengths around the padding's boundaries (55 bytes leave room for the count in the last
    // block, 56 do not), zero bytes, and every byte value.
    {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
    {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
    {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
    {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
    {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
    {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
    {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
    {std::string(3, '\0'), "693e9af84d3dfcc71e640e005bdc5e2e"},
    {[] {
       std::string s;
       for (int i = 0; i < 1000; ++i) s += static_cast<char>(i % 256);
       return s;
     }(),
     "cbecbdb0fdd5cec1e242493b6008cc79"},
    {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
};

TEST(Md5, DigestsMatchTheKnownVectorsWholeAndInPieces) {
  for (const Vector& v : kVectors) {
    // Cut to 20 characters because one input is a million bytes long.
    const std::string label = v.input.substr(0, 20) + " (" + std::to_string(v.input.size()) + " bytes)";
    EXPECT_EQ(MD5HexDigest(v.input), v.digest) << label;
    unsigned char digest[kMd5DigestSize];
    MD5Digest(v.input, digest);
    EXPECT_EQ(Hex(digest, sizeof digest), v.digest) << label;
    // 63, 64 and 65 fall just short of a block, on it and just past it, and 4096 passes many
    // blocks in one call.
    for (const std::vector<size_t>& pieces : {std::vector<size_t>{1}, {3}, {63}, {64}, {65}, {1, 64, 7}, {4096}}) {
      EXPECT_EQ(DigestInPieces(v.input, pieces), v.digest) << label << " first piece " << pieces[0];
    }
  }
}

TEST(Md5, EverySplitIntoThreePiecesGivesTheSameDigest) {
  std::string input;
  // 150 bytes are two whole blocks and 22 more. The pattern repeats after 90 characters, not 64,
  // so the two blocks differ and mixing them up would change the digest.
  for (int i = 0; i < 150; ++i) input += static_cast<char>('!' + i % 90);
  const std::string whole = MD5HexDigest(input);
  for (size_t a = 0; a <= input.size(); ++a) {
    for (size_t b = 0; a + b <= input.size(); b += 5) {
      // The third size is deliberately too large; DigestInPieces cuts it to the rest. Sizes of 0
      // for a and b are included.
      const std::string got = DigestInPieces(input, {a, b, input.size()});
      // Stops at the first mismatch, since one fault could otherwise be reported for thousands of
      // splits.
      if (got != whole) {
        ADD_FAILURE() << "pieces " << a << ", " << b << ": " << got;
        return;
      }
    }
  }
}

TEST(Md5, OneTransformOfThePaddedBlockOfAbc) {
  // "abc", the 0x80 byte, zeros, and the bit count 24 in the last eight bytes, low byte first.
  unsigned char block[64] = {'a', 'b', 'c', 0x80};
  // 3 bytes are 24 bits. The initializer has already set the rest of the block to zero, the other
  // count bytes included.
  block[56] = 24;
  Md5Context context;
  MD5Init(&context);
  MD5Transform(&context, block);
  unsigned char digest[kMd5DigestSize];
  // The state words are written low byte first: a first word of 0x98500190 gives the bytes 90 01
  // 50 98, with which the digest starts.
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) digest[4 * i + k] = static_cast<unsigned char>(context.state[i] >> (8 * k));
  EXPECT_EQ(Hex(digest, sizeof digest), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, BitCountCarriesIntoItsHighWordAndFinalWipesTheContext) {
  Md5Context context;
  MD5Init(&context);
  const unsigned char abc[] = {'a', 'b', 'c'};
  MD5Update(&context, abc, 3);
  EXPECT_EQ(context.count[0], 24u);
  EXPECT_EQ(context.count[1], 0u);

  MD5Init(&context);
  // 2^29 - 1 bytes are 2^32 - 8 bits. One more byte adds 8, so the low word wraps to 0 and the
  // high word becomes 1. Setting the field directly avoids hashing half a gigabyte.
  context.count[0] = 0xFFFFFFF8u;  // as if 2^29 - 1 bytes had been hashed
  MD5Update(&context, abc, 1);
  EXPECT_EQ(context.count[0], 0u);
  EXPECT_EQ(context.count[1], 1u);
  MD5Update(&context, abc, 3);
  EXPECT_EQ(context.count[0], 24u);
  EXPECT_EQ(context.count[1], 1u);

  unsigned char digest[kMd5DigestSize];
  MD5Final(digest, &context);
  EXPECT_EQ(context.state[0], 0u);
  const Md5Context zero{};
  // Compares the whole context, so input bytes still held in its buffer must be gone too, not only
  // the state and the count.
  EXPECT_EQ(std::memcmp(&context, &zero, sizeof context), 0);
}

}  // namespace
