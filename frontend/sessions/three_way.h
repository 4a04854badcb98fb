// The 3-Way block cipher (96-bit block and key, 11 rounds) and its chaining mode for the
// competition export. Blocks and keys are three little-endian 32-bit words.
#pragma once
#include <cstddef>
#include <cstdint>

class CThreeWayCipher {
 public:
  // One block enciphered in place.
  static void EncryptBlock(std::uint8_t block[12], const std::uint8_t key[12]);
  // The inverse of EncryptBlock (the export never deciphers; its readers do).
  static void DecryptBlock(std::uint8_t block[12], const std::uint8_t key[12]);
  // length / 12 whole blocks in place, each XORed with the previous ciphertext (the first with
  // the vector) before it is enciphered; a shorter tail stays as it is.
  static void EncryptCbc(std::uint8_t* data, const std::uint8_t vector[12], std::size_t length,
                         const std::uint8_t key[12]);
  static void DecryptCbc(std::uint8_t* data, const std::uint8_t vector[12], std::size_t length,
                         const std::uint8_t key[12]);

  // The cipher on words, as it is published.
  static void Encrypt(std::uint32_t a[3], const std::uint32_t k[3]);
  static void Decrypt(std::uint32_t a[3], const std::uint32_t k[3]);
};
