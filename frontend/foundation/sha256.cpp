/*
 * Hashes bytes with SHA-256 and builds HMAC and PBKDF2 on top of it. Update gathers input in
 * m_block and Transform folds each full 64-byte block into m_state; Final pads through the same
 * Update, reads the digest out of m_state and resets. HmacKey keeps two hash states that have
 * already taken in the key's pads, and each MAC works on copies of them. Pbkdf2HmacSha256 builds
 * one HmacKey per password and reuses it for every iteration and output block.
 */
#include "foundation/sha256.h"

#include <cstring>

namespace {

constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must stay within 1 to 31: with 0 the left shift would be by 32, which is undefined for a
// 32-bit value.
std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

void Sha256::Reset() {
  static constexpr std::uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(m_state, kInitial, sizeof m_state);
  m_length = 0;
  m_used = 0;
  // The hash needs only m_used at 0; clearing m_block also drops the bytes of the last message.
  std::memset(m_block, 0, sizeof m_block);
}

void Sha256::Transform(const unsigned char* block) {
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i) {
    // Words are read big-endian whatever the machine's byte order: bytes 61 62 63 80 give
    // 0x61626380.
    w[i] = static_cast<std::uint32_t>(block[4 * i]) << 24 | static_cast<std::uint32_t>(block[4 * i + 1]) << 16 |
           static_cast<std::uint32_t>(block[4 * i + 2]) << 8 | static_cast<std::uint32_t>(block[4 * i + 3]);
  }
  // Each further word depends on those 2, 7, 15 and 16 places back, so the order must be
  // ascending. Sums wrap modulo 2^32, as the algorithm requires.
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
  std::uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The shift runs from h down to a so that each variable is read before it is overwritten; t1
    // and t2 were taken from the old values.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // The block's result is added to the state from before it, which chains the blocks together.
  m_state[0] += a;
  m_state[1] += b;
  m_state[2] += c;
  m_state[3] += d;
  m_state[4] += e;
  m_state[5] += f;
  m_state[6] += g;
  m_state[7] += h;
}

void Sha256::Update(const void* data, size_t length) {
  const auto* p = static_cast<const unsigned char*>(data);
  m_length += length;
  while (length > 0) {
    // Takes what fits in the block: with m_used at 60 and 10 bytes given, 4 fill the block and 6
    // start the next.
    const size_t take = length < kSha256BlockSize - m_used ? length : kSha256BlockSize - m_used;
    std::memcpy(m_block + m_used, p, take);
    m_used += take;
    p += take;
    length -= take;
    if (m_used == kSha256BlockSize) {
      Transform(m_block);
      m_used = 0;
    }
  }
}

Sha256Digest Sha256::Final() {
  // Taken before the padding, because the Update calls below add to m_length too.
  const std::uint64_t bits = m_length * 8;
  const unsigned char one = 0x80;
  Update(&one, 1);
  // Zeros run up to byte 56, leaving 8 for the length. A 3-byte message gets 52 zeros; a 60-byte
  // one gets 3, which complete its block, then 56 more in a new one.
  const unsigned char zero = 0;
  while (m_used != kSha256BlockSize - 8) Update(&zero, 1);
  unsigned char tail[8];
  for (int i = 0; i < 8; ++i) tail[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  // These 8 bytes complete the block, so Transform has run and m_state is final before it is read.
  Update(tail, 8);
  Sha256Digest digest{};
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<unsigned char>(m_state[i] >> (24 - 8 * j));
  }
  Reset();
  return digest;
}

Sha256Digest Sha256::Digest(std::string_view bytes) {
  Sha256 h;
  h.Update(bytes);
  return h.Final();
}

namespace {

// The inner and outer hashes with the key's pads already fed, so each use costs only the message.
struct HmacKey {
  Sha256 inner;
  Sha256 outer;
  explicit HmacKey(std::string_view key) {
    unsigned char block[kSha256BlockSize] = {};
    // A key of up to 64 bytes is used as it is, filled up with zeros; a 65-byte key becomes its
    // 32-byte digest and 32 zeros.
    if (key.size() > kSha256BlockSize) {
      const Sha256Digest d = Sha256::Digest(key);
      std::memcpy(block, d.data(), d.size());
    } else {
      std::memcpy(block, key.data(), key.size());
    }
    unsigned char pad[kSha256BlockSize];
    for (int i = 0; i < kSha256BlockSize; ++i) pad[i] = block[i] ^ 0x36;
    // The pad is exactly one block, so it is transformed at once and m_block is left empty for the
    // message.
    inner.Update(pad, sizeof pad);
    for (int i = 0; i < kSha256BlockSize; ++i) pad[i] = block[i] ^ 0x5c;
    outer.Update(pad, sizeof pad);
  }
  Sha256Digest Mac(const void* message, size_t length) const {
    // Works on copies, since Final resets the object and the keyed states must serve the next
    // call.
    Sha256 in = inner;
    in.Update(message, length);
    const Sha256Digest inside = in.Final();
    Sha256 out = outer;
    out.Update(inside.data(), inside.size());
    return out.Final();
  }
};

}  // namespace

Sha256Digest HmacSha256(std::string_view key, std::string_view message) {
  return HmacKey(key).Mac(message.data(), message.size());
}

void Pbkdf2HmacSha256(std::string_view password, std::string_view salt, std::uint32_t iterations, unsigned char* out,
                      size_t length) {
  if (iterations < 1) iterations = 1;
  const HmacKey key(password);
  std::uint32_t blockIndex = 1;
  while (length > 0) {
    // The first round is an HMAC over salt and block index, fed in two pieces from a copy of the
    // inner state, so the two need not be joined in a buffer for Mac.
    Sha256 first = key.inner;
    first.Update(salt);
    const unsigned char index[4] = {
        static_cast<unsigned char>(blockIndex >> 24), static_cast<unsigned char>(blockIndex >> 16),
        static_cast<unsigned char>(blockIndex >> 8), static_cast<unsigned char>(blockIndex)};
    first.Update(index, 4);
    const Sha256Digest inside = first.Final();
    Sha256 outer = key.outer;
    outer.Update(inside.data(), inside.size());
    Sha256Digest u = outer.Final();
    Sha256Digest t = u;
    // Starts at 1 because the first round is done above; with one iteration t is simply u.
    for (std::uint32_t i = 1; i < iterations; ++i) {
      u = key.Mac(u.data(), u.size());
      for (int j = 0; j < kSha256DigestSize; ++j) t[j] ^= u[j];
    }
    // The last block may be cut: a length of 40 takes 32 bytes of block 1 and 8 of block 2. A
    // length of 0 writes nothing.
    const size_t take = length < kSha256DigestSize ? length : kSha256DigestSize;
    std::memcpy(out, t.data(), take);
    out += take;
    length -= take;
    ++blockIndex;
  }
}
