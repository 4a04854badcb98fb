// MD5 message digest (RFC 1321): the RFC's interface of a context fed in any number of pieces,
// and one-call forms for a whole byte string. Portable; byte order is handled explicitly.
//
// Calling order: MD5Init, any number of MD5Update, one MD5Final; after MD5Final the context is
// wiped and must be initialised again before it is used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct Md5Context {
  uint32_t state[4];         // A, B, C, D
  uint32_t count[2];         // number of bits hashed so far, low word first
  unsigned char buffer[64];  // input not yet transformed
};
static_assert(sizeof(Md5Context) == 88, "four state words, two count words, a 64-byte block");

constexpr int kMd5DigestSize = 16;

void MD5Init(Md5Context* context);
void MD5Update(Md5Context* context, const unsigned char* input, unsigned inputLength);
// Pads, writes the 16-byte digest (low byte of the first state word first) and wipes the context.
void MD5Final(unsigned char digest[kMd5DigestSize], Md5Context* context);
// The block transform on one 64-byte block.
void MD5Transform(Md5Context* context, const unsigned char block[64]);

// Digest of a whole byte string, as 16 bytes or as 32 lower-case hex digits.
void MD5Digest(std::string_view bytes, unsigned char digest[kMd5DigestSize]);
std::string MD5HexDigest(std::string_view bytes);
