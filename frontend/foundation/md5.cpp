// MD5 (RFC 1321).
#include "md5.h"

#include <cstring>

namespace {

// floor(abs(sin(i + 1)) * 2^32), i = 0..63.
const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left rotations of each round, four per round.
const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Needs n from 1 to 31, since a shift by 32 is undefined; the values in kShift run from 4 to 23.
uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Assembles the word byte by byte, so the host's byte order and alignment do not matter: 78 56 34
// 12 gives 0x12345678.
uint32_t LoadLittle(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void StoreLittle(uint32_t v, unsigned char* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

// Must run before the first MD5Update, and again before a context is reused, because MD5Final
// leaves it all zeros.
void MD5Init(Md5Context* context) {
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
  context->count[0] = context->count[1] = 0;
  std::memset(context->buffer, 0, sizeof context->buffer);
}

// Mixes one 64-byte block into the state. It leaves count and buffer alone, so MD5Update can pass
// it either the buffer or the caller's input directly.
void MD5Transform(Md5Context* context, const unsigned char block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLittle(block + 4 * i);
  uint32_t a = context->state[0], b = context->state[1], c = context->state[2], d = context->state[3];
  // Each round of 16 steps uses every message word once, in its own order: round 1 starts with
  // words 1, 6, 11 and 0.
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    uint32_t f;
    int word;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        word = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        word = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        word = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        word = (7 * i) % 16;
        break;
    }
    // The sums are meant to wrap at 32 bits.
    const uint32_t next = b + RotateLeft(a + f + kSine[i] + x[word], kShift[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // The block's result is added to the state it started from, which chains the blocks; their order
  // therefore matters.
  context->state[0] += a;
  context->state[1] += b;
  context->state[2] += c;
  context->state[3] += d;
  std::memset(x, 0, sizeof x);
}

void MD5Update(Md5Context* context, const unsigned char* input, unsigned inputLength) {
  // The count is in bits: after 70 bytes it is 560, and 560 / 8 modulo 64 leaves 6 bytes waiting.
  unsigned index = (context->count[0] >> 3) & 0x3F;  // bytes already in the buffer
  const uint32_t bits = static_cast<uint32_t>(inputLength) << 3;
  context->count[0] += bits;
  // A sum smaller than what was added has wrapped, so one is carried into the high word.
  if (context->count[0] < bits) ++context->count[1];
  // Adds the three bits lost in the shift above: 0x20000000 bytes give 0 low bits and 1 here.
  context->count[1] += static_cast<uint32_t>(inputLength) >> 29;

  unsigned i = 0;
  const unsigned room = 64 - index;
  // Completes the buffered block first, then hashes whole blocks straight from the input. With 60
  // bytes waiting and 100 new ones, 4 fill the buffer, 64 are hashed in place and 32 are kept for
  // the next call.
  if (inputLength >= room) {
    std::memcpy(context->buffer + index, input, room);
    MD5Transform(context, context->buffer);
    for (i = room; i + 63 < inputLength; i += 64) MD5Transform(context, input + i);
    index = 0;
  }
  // Skipped when nothing is left, so memcpy is not called with the pointer of an empty input.
  if (inputLength > i) std::memcpy(context->buffer + index, input + i, inputLength - i);
}

void MD5Final(unsigned char digest[kMd5DigestSize], Md5Context* context) {
  // The bit count is saved first because the padding goes through MD5Update too and raises it.
  unsigned char length[8];
  StoreLittle(context->count[0], length);
  StoreLittle(context->count[1], length + 4);
  // A 0x80 byte, then zeros up to 56 bytes modulo 64, then the bit count.
  static const unsigned char kPadding[64] = {0x80};
  const unsigned index = (context->count[0] >> 3) & 0x3F;
  // Padding is 1 to 64 bytes long: 3 waiting bytes get 53, and 60 get 60, which spills into one
  // more block. The 8 length bytes then end exactly on a block boundary, so the state is complete.
  MD5Update(context, kPadding, index < 56 ? 56 - index : 120 - index);
  MD5Update(context, length, 8);
  for (int i = 0; i < 4; ++i) StoreLittle(context->state[i], digest + 4 * i);
  std::memset(context, 0, sizeof *context);  // nothing of the input stays behind
}

void MD5Digest(std::string_view bytes, unsigned char digest[kMd5DigestSize]) {
  Md5Context context;
  MD5Init(&context);
  // Pieces that fit the 32-bit count of MD5Update.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t left = bytes.size();
  while (left > 0) {
    // A full piece is a multiple of 64 bytes, so the following piece starts with an empty buffer.
    // Empty input skips the loop and still gets its padding block from MD5Final.
    const unsigned n = left > 0x40000000u ? 0x40000000u : static_cast<unsigned>(left);
    MD5Update(&context, p, n);
    p += n;
    left -= n;
  }
  MD5Final(digest, &context);
}

std::string MD5HexDigest(std::string_view bytes) {
  unsigned char digest[kMd5DigestSize];
  MD5Digest(bytes, digest);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char byte : digest) {
    // High half first, so 0x0A becomes "0a" and leading zeros are kept.
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}
