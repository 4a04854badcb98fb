/*
 * Passes the cipher's calls on to the shared vk::three_way functions, turning byte blocks and keys
 * into the three words those functions work on.
 */
#include "sessions/three_way.h"

#include "common/three_way.h"

namespace {

// Lets a key be unpacked inside a call: the temporary lives until the full statement ends, long
// enough for the cipher to read its words.
struct Words {
  explicit Words(const std::uint8_t bytes[12]) { vk::three_way::LoadWords(bytes, w); }
  std::uint32_t w[3];
};

}  // namespace

void CThreeWayCipher::Encrypt(std::uint32_t a[3], const std::uint32_t k[3]) { vk::three_way::Encrypt(a, k); }

void CThreeWayCipher::Decrypt(std::uint32_t a[3], const std::uint32_t k[3]) { vk::three_way::Decrypt(a, k); }

void CThreeWayCipher::EncryptBlock(std::uint8_t block[12], const std::uint8_t key[12]) {
  Words a(block);
  vk::three_way::Encrypt(a.w, Words(key).w);
  // The cipher changes only the local words, so the caller's block keeps its old bytes until this
  // store.
  vk::three_way::StoreWords(a.w, block);
}

void CThreeWayCipher::DecryptBlock(std::uint8_t block[12], const std::uint8_t key[12]) {
  Words a(block);
  vk::three_way::Decrypt(a.w, Words(key).w);
  vk::three_way::StoreWords(a.w, block);
}

void CThreeWayCipher::EncryptCbc(std::uint8_t* data, const std::uint8_t vector[12], std::size_t length,
                                 const std::uint8_t key[12]) {
  vk::three_way::EncryptCbc(Words(key).w, vector, data, length);
}

void CThreeWayCipher::DecryptCbc(std::uint8_t* data, const std::uint8_t vector[12], std::size_t length,
                                 const std::uint8_t key[12]) {
  vk::three_way::DecryptCbc(Words(key).w, vector, data, length);
}
