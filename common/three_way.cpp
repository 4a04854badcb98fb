/*
 * Enciphers and deciphers 96-bit blocks held as three 32-bit words, with one round routine serving
 * both directions. Decrypt reaches it with a transformed key, bit-reversed text and its own row of
 * round constants. The CBC functions load bytes into words, run the block functions and store the
 * result over the input. Nothing is kept between calls.
 */
#include "common/three_way.h"

#include <cstring>

namespace vk::three_way {

namespace {

constexpr int kRounds = 11;
constexpr uint32_t kEncryptStart = 0x0b0b;
constexpr uint32_t kDecryptStart = 0xb1b1;

// Reverses the order of the 96 bits.
void Mu(uint32_t a[3]) {
  // The lowest bit of a[0] is taken first and, after 31 more shifts, stands at bit 31 of b[2], so
  // the outer words change places as well.
  uint32_t b[3] = {0, 0, 0};
  for (int i = 0; i < 32; ++i) {
    b[0] <<= 1;
    b[1] <<= 1;
    b[2] <<= 1;
    b[2] |= a[0] & 1;
    b[1] |= a[1] & 1;
    b[0] |= a[2] & 1;
    a[0] >>= 1;
    a[1] >>= 1;
    a[2] >>= 1;
  }
  a[0] = b[0];
  a[1] = b[1];
  a[2] = b[2];
}

// The non-linear step.
void Gamma(uint32_t a[3]) {
  // Each result needs all three old words, so nothing is written back until the last is computed.
  const uint32_t b0 = a[0] ^ (a[1] | ~a[2]);
  const uint32_t b1 = a[1] ^ (a[2] | ~a[0]);
  const uint32_t b2 = a[2] ^ (a[0] | ~a[1]);
  a[0] = b0;
  a[1] = b1;
  a[2] = b2;
}

uint32_t ThetaWord(uint32_t x, uint32_t y, uint32_t z) {
  return x ^ (x >> 16) ^ (y << 16) ^ (y >> 16) ^ (z << 16) ^ (y >> 24) ^ (z << 8) ^ (z >> 8) ^ (x << 24) ^ (z >> 16) ^
         (x << 16) ^ (z >> 24) ^ (x << 8);
}

// The linear step.
void Theta(uint32_t a[3]) {
  const uint32_t b0 = ThetaWord(a[0], a[1], a[2]);
  const uint32_t b1 = ThetaWord(a[1], a[2], a[0]);
  const uint32_t b2 = ThetaWord(a[2], a[0], a[1]);
  a[0] = b0;
  a[1] = b1;
  a[2] = b2;
}

void Pi1(uint32_t a[3]) {
  a[0] = (a[0] >> 10) ^ (a[0] << 22);
  a[2] = (a[2] << 1) ^ (a[2] >> 31);
}

void Pi2(uint32_t a[3]) {
  a[0] = (a[0] << 1) ^ (a[0] >> 31);
  a[2] = (a[2] >> 10) ^ (a[2] << 22);
}

void Rho(uint32_t a[3]) {
  Theta(a);
  Pi1(a);
  Gamma(a);
  Pi2(a);
}

void RoundConstants(uint32_t start, uint32_t table[kRounds + 1]) {
  for (int i = 0; i <= kRounds; ++i) {
    table[i] = start;
    start <<= 1;
    // Folds the carry out of bit 16 back in, which keeps each constant within 16 bits: 0xb0b0
    // shifts to 0x16160 and becomes 0x7171.
    if (start & 0x10000) start ^= 0x11011;
  }
}

void Rounds(uint32_t a[3], const uint32_t k[3], uint32_t start) {
  uint32_t constants[kRounds + 1];
  RoundConstants(start, constants);
  for (int i = 0; i < kRounds; ++i) {
    a[0] ^= k[0] ^ (constants[i] << 16);
    a[1] ^= k[1];
    a[2] ^= k[2] ^ constants[i];
    Rho(a);
  }
  a[0] ^= k[0] ^ (constants[kRounds] << 16);
  a[1] ^= k[1];
  a[2] ^= k[2] ^ constants[kRounds];
  Theta(a);
}

}  // namespace

void Encrypt(uint32_t block[3], const uint32_t key[3]) { Rounds(block, key, kEncryptStart); }

void Decrypt(uint32_t block[3], const uint32_t key[3]) {
  // A copy, so the caller's key stays as it is. Theta is linear: a key XORed in before it acts
  // like Theta(key) XORed in after it, hence the transformed key.
  uint32_t inverse[3] = {key[0], key[1], key[2]};
  Theta(inverse);
  Mu(inverse);
  Mu(block);
  Rounds(block, inverse, kDecryptStart);
  Mu(block);
}

void LoadWords(const uint8_t bytes[12], uint32_t words[3]) {
  for (int w = 0; w < 3; ++w) {
    // Widened before shifting, since a byte of 0x80 or more shifted by 24 as an int would reach
    // the sign bit.
    words[w] = static_cast<uint32_t>(bytes[4 * w]) | static_cast<uint32_t>(bytes[4 * w + 1]) << 8 |
               static_cast<uint32_t>(bytes[4 * w + 2]) << 16 | static_cast<uint32_t>(bytes[4 * w + 3]) << 24;
  }
}

void StoreWords(const uint32_t words[3], uint8_t bytes[12]) {
  for (int w = 0; w < 3; ++w) {
    for (int b = 0; b < 4; ++b) bytes[4 * w + b] = static_cast<uint8_t>(words[w] >> (8 * b));
  }
}

void EncryptCbc(const uint32_t key[3], const uint8_t vector[12], uint8_t* data, size_t length) {
  uint32_t chain[3];
  LoadWords(vector, chain);
  for (size_t at = 0; at + 12 <= length; at += 12) {
    uint32_t w[3];
    LoadWords(data + at, w);
    for (int i = 0; i < 3; ++i) w[i] ^= chain[i];
    Encrypt(w, key);
    StoreWords(w, data + at);
    std::memcpy(chain, w, sizeof chain);
  }
}

void DecryptCbc(const uint32_t key[3], const uint8_t vector[12], uint8_t* data, size_t length) {
  // From the last block backwards: each still has its predecessor's cipher text before it.
  for (size_t at = length / 12 * 12; at >= 12; at -= 12) {
    uint32_t w[3], previous[3];
    LoadWords(data + at - 12, w);
    Decrypt(w, key);
    // With length 30, at is 24 and then 12: the second block takes the cipher text at byte 0, the
    // first takes the vector.
    LoadWords(at >= 24 ? data + at - 24 : vector, previous);
    for (int i = 0; i < 3; ++i) w[i] ^= previous[i];
    StoreWords(w, data + at - 12);
  }
}

}  // namespace vk::three_way
