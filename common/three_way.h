// The 3-Way block cipher (96-bit block and key, 11 rounds) and its CBC chaining, which the unit's
// memory backups and the competition export are enciphered with. Blocks and keys are three
// 32-bit words; on the byte side each word is little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vk::three_way {

// One block enciphered, or deciphered, in place.
void Encrypt(uint32_t block[3], const uint32_t key[3]);
void Decrypt(uint32_t block[3], const uint32_t key[3]);

// The three little-endian words of 12 bytes, and back.
void LoadWords(const uint8_t bytes[12], uint32_t words[3]);
void StoreWords(const uint32_t words[3], uint8_t bytes[12]);

// length / 12 whole blocks in place, each XORed with the previous cipher text (the first with
// the vector) before it is enciphered; a shorter tail stays as it is.
void EncryptCbc(const uint32_t key[3], const uint8_t vector[12], uint8_t* data, size_t length);
void DecryptCbc(const uint32_t key[3], const uint8_t vector[12], uint8_t* data, size_t length);

}  // namespace vk::three_way
