// SHA-256, HMAC-SHA-256 and PBKDF2-HMAC-SHA-256 against their published test vectors.
#include <gtest/gtest.h>

#include <string>

#include "foundation/sha256.h"

namespace {

// Each byte gives two digits, high half first, so 0x0b becomes "0b". The digits are lowercase
// because the tests compare text with text, and an expected digest in capitals would not match.
std::string Hex(const unsigned char* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}
std::string Hex(const Sha256Digest& d) { return Hex(d.data(), d.size()); }

TEST(Sha256, FipsExamples) {
  struct Case {
    std::string message;
    const char* digest;
  };
  // The lengths are chosen for the padding: 0 and 3 bytes fit one 64-byte block, while 56 bytes
  // leave no room for the nine bytes of padding and length and so need a second. The million
  // letters run through many blocks.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Sha256::Digest(c.message)), c.digest) << c.message.size();
  // Fed in uneven pieces across block bounds: the same digest.
  Sha256 h;
  const std::string m = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  // The pieces hold 1, 54 and 1 bytes, the same 56 as the third case, so its digest is reused
  // below.
  h.Update(m.substr(0, 1));
  h.Update(m.substr(1, 54));
  h.Update(m.substr(55));
  EXPECT_EQ(Hex(h.Final()), cases[2].digest);
}

TEST(HmacSha256, Rfc4231Cases) {
  struct Case {
    std::string key, data;
    const char* mac;
  };
  // The keys have 20, 4, 20 and 131 bytes. Only the last exceeds the 64-byte block, and such a key
  // is hashed before use.
  const Case cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(HmacSha256(c.key, c.data)), c.mac) << c.key.size();
}

TEST(Pbkdf2HmacSha256, Rfc7914Section11) {
  struct Case {
    const char* password;
    const char* salt;
    std::uint32_t iterations;
    const char* key;
  };
  // Each key is 128 hex digits, 64 bytes, which takes two 32-byte output blocks, so the block
  // counter is tested as well as the iterations.
  const Case cases[] = {
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
  };
  for (const Case& c : cases) {
    unsigned char key[64];
    Pbkdf2HmacSha256(c.password, c.salt, c.iterations, key, sizeof key);
    EXPECT_EQ(Hex(key, sizeof key), c.key) << c.password;
    // A shorter key is the start of the longer one.
    unsigned char shortKey[16];
    Pbkdf2HmacSha256(c.password, c.salt, c.iterations, shortKey, sizeof shortKey);
    // 16 bytes print as 32 digits, hence the first 32 characters of the long key.
    EXPECT_EQ(Hex(shortKey, sizeof shortKey), std::string(c.key).substr(0, 32));
  }
}

}  // namespace
