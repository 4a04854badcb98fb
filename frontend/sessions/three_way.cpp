#include "sessions/three_way.h"

#include <cstring>

namespace {

constexpr int kRounds = 11;
constexpr std::uint32_t kEncryptStart = 0x0b0b;
constexpr std::uint32_t kDecryptStart = 0xb1b1;

// Reverses the order of the 96 bits.
void Mu(std::uint32_t a[3]) {
  std::uint32_t b[3] = {0, 0, 0};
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
void Gamma(std::uint32_t a[3]) {
  const std::uint32_t b0 = a[0] ^ (a[1] | ~a[2]);
  const std::uint32_t b1 = a[1] ^ (a[2] | ~a[0]);
  const std::uint32_t b2 = a[2] ^ (a[0] | ~a[1]);
  a[0] = b0;
  a[1] = b1;
  a[2] = b2;
}

std::uint32_t ThetaWord(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return x ^ (x >> 16) ^ (y << 16) ^ (y >> 16) ^ (z << 16) ^ (y >> 24) ^ (z << 8) ^ (z >> 8) ^ (x << 24) ^ (z >> 16) ^
         (x << 16) ^ (z >> 24) ^ (x << 8);
}

// The linear step.
void Theta(std::uint32_t a[3]) {
  const std::uint32_t b0 = ThetaWord(a[0], a[1], a[2]);
  const std::uint32_t b1 = ThetaWord(a[1], a[2], a[0]);
  const std::uint32_t b2 = ThetaWord(a[2], a[0], a[1]);
  a[0] = b0;
  a[1] = b1;
  a[2] = b2;
}

void Pi1(std::uint32_t a[3]) {
  a[0] = (a[0] >> 10) ^ (a[0] << 22);
  a[2] = (a[2] << 1) ^ (a[2] >> 31);
}

void Pi2(std::uint32_t a[3]) {
  a[0] = (a[0] << 1) ^ (a[0] >> 31);
  a[2] = (a[2] >> 10) ^ (a[2] << 22);
}

void Rho(std::uint32_t a[3]) {
  Theta(a);
  Pi1(a);
  Gamma(a);
  Pi2(a);
}

void RoundConstants(std::uint32_t start, std::uint32_t table[kRounds + 1]) {
  for (int i = 0; i <= kRounds; ++i) {
    table[i] = start;
    start <<= 1;
    if (start & 0x10000) start ^= 0x11011;
  }
}

void Rounds(std::uint32_t a[3], const std::uint32_t k[3], std::uint32_t start) {
  std::uint32_t constants[kRounds + 1];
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

void Load(const std::uint8_t* bytes, std::uint32_t words[3]) {
  for (int w = 0; w < 3; ++w) {
    words[w] = static_cast<std::uint32_t>(bytes[4 * w]) | static_cast<std::uint32_t>(bytes[4 * w + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[4 * w + 2]) << 16 | static_cast<std::uint32_t>(bytes[4 * w + 3]) << 24;
  }
}

void Store(const std::uint32_t words[3], std::uint8_t* bytes) {
  for (int w = 0; w < 3; ++w) {
    for (int b = 0; b < 4; ++b) bytes[4 * w + b] = static_cast<std::uint8_t>(words[w] >> (8 * b));
  }
}

}  // namespace

void CThreeWayCipher::Encrypt(std::uint32_t a[3], const std::uint32_t k[3]) { Rounds(a, k, kEncryptStart); }

void CThreeWayCipher::Decrypt(std::uint32_t a[3], const std::uint32_t k[3]) {
  std::uint32_t inverse[3] = {k[0], k[1], k[2]};
  Theta(inverse);
  Mu(inverse);
  Mu(a);
  Rounds(a, inverse, kDecryptStart);
  Mu(a);
}

void CThreeWayCipher::EncryptBlock(std::uint8_t block[12], const std::uint8_t key[12]) {
  std::uint32_t a[3], k[3];
  Load(block, a);
  Load(key, k);
  Encrypt(a, k);
  Store(a, block);
}

void CThreeWayCipher::DecryptBlock(std::uint8_t block[12], const std::uint8_t key[12]) {
  std::uint32_t a[3], k[3];
  Load(block, a);
  Load(key, k);
  Decrypt(a, k);
  Store(a, block);
}

void CThreeWayCipher::EncryptCbc(std::uint8_t* data, const std::uint8_t vector[12], std::size_t length,
                                 const std::uint8_t key[12]) {
  const std::uint8_t* chain = vector;
  for (std::size_t at = 0; at + 12 <= length; at += 12) {
    for (int i = 0; i < 12; ++i) data[at + i] ^= chain[i];
    EncryptBlock(data + at, key);
    chain = data + at;
  }
}

void CThreeWayCipher::DecryptCbc(std::uint8_t* data, const std::uint8_t vector[12], std::size_t length,
                                 const std::uint8_t key[12]) {
  std::uint8_t chain[12], next[12];
  std::memcpy(chain, vector, 12);
  for (std::size_t at = 0; at + 12 <= length; at += 12) {
    std::memcpy(next, data + at, 12);
    DecryptBlock(data + at, key);
    for (int i = 0; i < 12; ++i) data[at + i] ^= chain[i];
    std::memcpy(chain, next, 12);
  }
}
