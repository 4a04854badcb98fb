// SHA-256 (FIPS 180-4), HMAC-SHA-256 (RFC 2104) and PBKDF2-HMAC-SHA-256 (RFC 8018): the key
// derivation that turns a password and a random salt into a key nobody can reverse, at a cost
// per guess set by the iteration count. Portable.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr int kSha256DigestSize = 32;
constexpr int kSha256BlockSize = 64;
using Sha256Digest = std::array<unsigned char, kSha256DigestSize>;

class Sha256 {
 public:
  Sha256() { Reset(); }
  void Reset();
  void Update(const void* data, size_t length);
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  // Pads and gives the digest; the object is then reset.
  Sha256Digest Final();

  static Sha256Digest Digest(std::string_view bytes);

 private:
  std::uint32_t m_state[8];
  std::uint64_t m_length;  // bytes hashed so far
  unsigned char m_block[kSha256BlockSize];
  size_t m_used;  // bytes in m_block

  void Transform(const unsigned char* block);
};

Sha256Digest HmacSha256(std::string_view key, std::string_view message);

// Fills out[0..length) with the derived key. An iteration count below 1 counts as 1.
void Pbkdf2HmacSha256(std::string_view password, std::string_view salt, std::uint32_t iterations, unsigned char* out,
                      size_t length);
