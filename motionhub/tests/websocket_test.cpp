/*
 * Checks the WebSocket functions and frame decoder in hubws against published vectors and boundary
 * cases. The tests work up from SHA-1 and Base64 to the handshake key built on them, then frame
 * encoding, frame decoding, UTF-8 text and close codes. Most walk a table of inputs and expected
 * results, and stream the failing input into the message so a bad row can be identified. The
 * decoder tests mostly feed it the encoder's output, so the encoder's byte-exact cases are what
 * tie both sides to the wire format. No state is shared between tests, and each decoder handles a
 * single frame.
 */
#include "websocket.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Iterating as unsigned char keeps bytes from 0x80 up from turning negative, which would index
// before the start of k. For example 0xFB gives k[15] and k[11], "fb".
std::string Hex(const std::string& bytes) {
  static const char k[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += k[c >> 4];
    out += k[c & 15];
  }
  return out;
}

// Takes ints so that values such as 0x81 can be listed without a narrowing error, and keeps zero
// bytes, at which a plain C string would end.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

// Sha1 returns raw bytes, hence the Hex call. The 56-byte vector matters because the 0x80 marker
// and 8-byte length no longer fit in its block (56 + 9 = 65), so padding spills into a second one.
// Failures print the size, not the million-character input.
TEST(WebSocketDigest, Sha1MatchesTheStandardVectors) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {std::string(64, 'x'), "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163"},  // exactly one block before padding
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(hubws::Sha1(c.input)), c.digest) << c.input.size();
}

TEST(WebSocketDigest, Base64MatchesTheStandardVectors) {
  const char* cases[][2] = {{"", ""},
                            {"f", "Zg=="},
                            {"fo", "Zm8="},
                            {"foo", "Zm9v"},
                            {"foob", "Zm9vYg=="},
                            {"fooba", "Zm9vYmE="},
                            {"foobar", "Zm9vYmFy"}};
  for (auto& c : cases) EXPECT_EQ(hubws::Base64(c[0]), c[1]);
  // These 24 bits split into 62, 63, 62, 63, which covers the two non-alphanumeric characters that
  // the text vectors never produce.
  EXPECT_EQ(hubws::Base64(Bytes({0xFB, 0xFF, 0xBF})), "+/+/");
}

TEST(WebSocketHandshake, AcceptKeyOfTheProtocolsExample) {
  EXPECT_EQ(hubws::AcceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

// Sixteen bytes encode to 22 characters plus "==". The last character carries only 2 data bits, so
// its low 4 bits must be zero: Q is 16 (010000) and passes, R is 17 (010001) and fails.
TEST(WebSocketHandshake, KeyMustBeSixteenBytesInBase64) {
  struct Case {
    const char* key;
    bool valid;
  } cases[] = {
      {"dGhlIHNhbXBsZSBub25jZQ==", true},
      {"AAAAAAAAAAAAAAAAAAAAAA==", true},
      {"dGhlIHNhbXBsZSBub25jZR==", false},  // stray bits in the last character
      {"dGhlIHNhbXBsZSBub25jZQ=", false},
      {"dGhlIHNhbXBsZSBub25jZQ===", false},
      {"dGhlIHNhbXBsZSBub25j*Q==", false},
      {"", false},
      {"x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(hubws::IsValidKey(c.key), c.valid) << c.key;
}

// Lengths up to 125 sit in the second byte; 126 announces a 16-bit length and 127 a 64-bit one,
// both big-endian. A mask adds 0x80 to that byte, so 5 becomes 0x85 and 127 becomes 0xFF. The key
// repeats every 4 bytes: the fifth letter, 0x6f, is again XORed with 0x37 to give 0x58.
TEST(WebSocketFrames, EncodingUsesTheShortestLengthForm) {
  const uint8_t key[4] = {0x37, 0xfa, 0x21, 0x3d};
  struct Case {
    std::string frame;
    std::string expected;
  } cases[] = {
      // The protocol's own examples: "Hello" unmasked, masked, and as a ping.
      {hubws::EncodeFrame(hubws::kText, "Hello"), Bytes({0x81, 0x05, 0x48, 0x65, 0x6c, 0x6c, 0x6f})},
      {hubws::EncodeFrame(hubws::kText, "Hello", key),
       Bytes({0x81, 0x85, 0x37, 0xfa, 0x21, 0x3d, 0x7f, 0x9f, 0x4d, 0x51, 0x58})},
      {hubws::EncodeFrame(hubws::kPing, "Hello"), Bytes({0x89, 0x05, 0x48, 0x65, 0x6c, 0x6c, 0x6f})},
      {hubws::EncodeFrameHeader(hubws::kText, 0), Bytes({0x81, 0x00})},
      {hubws::EncodeFrameHeader(hubws::kText, 125), Bytes({0x81, 125})},
      {hubws::EncodeFrameHeader(hubws::kText, 126), Bytes({0x81, 126, 0x00, 126})},
      {hubws::EncodeFrameHeader(hubws::kText, 65535), Bytes({0x81, 126, 0xFF, 0xFF})},
      {hubws::EncodeFrameHeader(hubws::kText, 65536), Bytes({0x81, 127, 0, 0, 0, 0, 0, 1, 0, 0})},
      {hubws::EncodeFrameHeader(hubws::kBinary, 0x0102030405060708ull, key),
       Bytes({0x82, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0x37, 0xfa, 0x21, 0x3d})},
      {hubws::EncodeFrameHeader(hubws::kContinuation, 3, nullptr, false), Bytes({0x00, 0x03})},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(c.frame), Hex(c.expected));
}

TEST(WebSocketFrames, DecoderTakesEveryLengthFormMaskedOrNotInAnyPieces) {
  const uint8_t key[4] = {0xA1, 0x00, 0xFF, 0x5C};
  // Both sides of each switch between length forms, plus the empty payload, where a masked frame
  // still carries its 4 key bytes.
  for (size_t length : {size_t{0}, size_t{1}, size_t{125}, size_t{126}, size_t{65535}, size_t{65536}}) {
    std::string payload;
    for (size_t i = 0; i < length; ++i) payload += static_cast<char>('a' + i % 26);
    for (bool masked : {false, true}) {
      std::string wire = hubws::EncodeFrame(hubws::kText, payload, masked ? key : nullptr);
      if (length == 65536)
        wire =
            hubws::EncodeFrameHeader(hubws::kText, length, masked ? key : nullptr) + wire.substr(wire.size() - length);
      if (length == 65536 && masked) {  // mask the payload by hand: the header is from above
        // XORs from payload, not from the bytes already in wire, so masking cannot be applied
        // twice. Offsets count back from the end of wire, so this has to happen before the ping is
        // appended.
        for (size_t i = 0; i < length; ++i)
          wire[wire.size() - length + i] = static_cast<char>(payload[i] ^ static_cast<char>(key[i % 4]));
      }
      wire += hubws::EncodeFrame(hubws::kPing, "next");  // a following frame stays unread
      // The whole-wire piece also holds the ping, so Feed must stop at the frame boundary by
      // itself. Single bytes split the header at every position, and 7 makes pieces start at
      // varying offsets within the 4-byte key.
      for (size_t piece : {wire.size(), size_t{1}, size_t{7}, size_t{4096}}) {
        hubws::CWebSocketDecoder d;
        size_t pos = 0;
        hubws::CWebSocketDecoder::Result r = hubws::CWebSocketDecoder::kNeedMore;
        // Progress comes only from the count Feed reports in used; the unread rest is offered
        // again on the next call.
        while (r == hubws::CWebSocketDecoder::kNeedMore && pos < wire.size()) {
          size_t used = 0;
          r = d.Feed(wire.data() + pos, std::min(piece, wire.size() - pos), &used);
          pos += used;
        }
        // Asserts rather than expects, because the frame's fields are only worth checking once it
        // is complete.
        ASSERT_EQ(r, hubws::CWebSocketDecoder::kFrameComplete) << length << " " << masked << " " << piece;
        EXPECT_EQ(d.Frame().opcode, hubws::kText);
        EXPECT_TRUE(d.Frame().fin);
        EXPECT_EQ(d.Frame().masked, masked);
        EXPECT_EQ(d.Frame().payloadLength, length);
        // The payload must come out unmasked in both cases. EXPECT_TRUE avoids printing two 64 KB
        // strings on a mismatch.
        EXPECT_TRUE(d.Frame().payload == payload) << length << " " << masked;
        EXPECT_EQ(wire.substr(pos), hubws::EncodeFrame(hubws::kPing, "next"));
      }
    }
  }
}

// Only headers are fed, so a refusal has to come before any payload is received or stored. Control
// frames may neither exceed 125 bytes nor be fragmented. The last two rows are the permitted
// counterparts: a fragmented text frame and one of exactly kMaxPayload both just wait for their
// payload.
TEST(WebSocketFrames, OversizedAndFragmentedControlFramesAreRefusedFromTheirHeader) {
  struct Case {
    std::string header;
    hubws::CWebSocketDecoder::Result result;
  } cases[] = {
      {hubws::EncodeFrameHeader(hubws::kText, hubws::kMaxPayload + 1), hubws::CWebSocketDecoder::kTooLarge},
      {hubws::EncodeFrameHeader(hubws::kText, 0x7FFFFFFFFFFFFFFFull), hubws::CWebSocketDecoder::kTooLarge},
      // The top bit of a 64-bit length is reserved.
      {hubws::EncodeFrameHeader(hubws::kText, 0xFFFFFFFFFFFFFFFFull), hubws::CWebSocketDecoder::kProtocolError},
      {hubws::EncodeFrameHeader(hubws::kText, 0x8000000000000000ull), hubws::CWebSocketDecoder::kProtocolError},
      // Reserved bits (no extension is negotiated) and unknown opcodes.
      {Bytes({0xC1, 0x00}), hubws::CWebSocketDecoder::kProtocolError},
      {Bytes({0x91, 0x00}), hubws::CWebSocketDecoder::kProtocolError},
      {Bytes({0x83, 0x00}), hubws::CWebSocketDecoder::kProtocolError},
      {Bytes({0x87, 0x00}), hubws::CWebSocketDecoder::kProtocolError},
      {Bytes({0x8B, 0x00}), hubws::CWebSocketDecoder::kProtocolError},
      {Bytes({0x8F, 0x00}), hubws::CWebSocketDecoder::kProtocolError},
      {hubws::EncodeFrameHeader(hubws::kPing, 126), hubws::CWebSocketDecoder::kProtocolError},
      {hubws::EncodeFrameHeader(hubws::kClose, 200), hubws::CWebSocketDecoder::kProtocolError},
      {hubws::EncodeFrameHeader(hubws::kPing, 4, nullptr, false), hubws::CWebSocketDecoder::kProtocolError},
      {hubws::EncodeFrameHeader(hubws::kClose, 2, nullptr, false), hubws::CWebSocketDecoder::kProtocolError},
      {hubws::EncodeFrameHeader(hubws::kText, 4, nullptr, false), hubws::CWebSocketDecoder::kNeedMore},
      {hubws::EncodeFrameHeader(hubws::kText, hubws::kMaxPayload), hubws::CWebSocketDecoder::kNeedMore},
  };
  for (const Case& c : cases) {
    hubws::CWebSocketDecoder d;
    size_t used = 0;
    EXPECT_EQ(d.Feed(c.header.data(), c.header.size(), &used), c.result) << Hex(c.header);
  }
}

TEST(WebSocketFrames, AServerRefusesUnmaskedFrames) {
  const uint8_t key[4] = {1, 2, 3, 4};
  for (bool require : {false, true}) {
    hubws::CWebSocketDecoder d;
    // Set before the first Feed, since the mask bit is judged while the header is read.
    d.RequireMask(require);
    const std::string unmasked = hubws::EncodeFrame(hubws::kText, "x");
    size_t used = 0;
    EXPECT_EQ(d.Feed(unmasked.data(), unmasked.size(), &used),
              require ? hubws::CWebSocketDecoder::kProtocolError : hubws::CWebSocketDecoder::kFrameComplete);
    // A second decoder keeps this result independent of the state the unmasked frame left behind.
    // Masked frames are accepted under either setting.
    hubws::CWebSocketDecoder m;
    m.RequireMask(require);
    const std::string masked = hubws::EncodeFrame(hubws::kText, "x", key);
    EXPECT_EQ(m.Feed(masked.data(), masked.size(), &used), hubws::CWebSocketDecoder::kFrameComplete);
    EXPECT_EQ(m.Frame().payload, "x");
  }
}

// All three overlong forms decode to 0x2F, which has a one-byte form. ED A0 80 would be U+D800 and
// F4 90 80 80 would be U+110000, one past the last code point. In E2 28 A1 the second byte is not
// a continuation byte.
TEST(WebSocketText, Utf8IsCheckedStrictly) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"\xC2\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAF", true},  // 2-, 3- and 4-byte forms
      {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", true},            // U+FFFF and U+10FFFF
      {"\x80", false},                                   // a continuation byte first
      {"\xC0\xAF", false},                               // overlong "/"
      {"\xE0\x80\xAF", false},                           // overlong, 3 bytes
      {"\xF0\x80\x80\xAF", false},                       // overlong, 4 bytes
      {"\xED\xA0\x80", false},                           // a surrogate
      {"\xF4\x90\x80\x80", false},                       // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xE2\x82", false},  // cut short
      {"\xE2\x28\xA1", false},
      {"\xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(hubws::IsValidUtf8(c.text), c.valid) << Hex(c.text);
}

// 1004, 1005, 1006 and 1015 are reserved and may not be sent in a close frame. The other rows
// probe the edges of the accepted ranges, such as 2999 against 3000 and 4999 against 5000, and
// 65535 is the largest value the two-byte field can hold.
TEST(WebSocketClose, CodesAllowedOnTheWire) {
  struct Case {
    int code;
    bool valid;
  } cases[] = {{0, false},    {999, false},  {1000, true}, {1001, true},  {1002, true},  {1003, true},  {1004, false},
               {1005, false}, {1006, false}, {1007, true}, {1011, true},  {1014, true},  {1015, false}, {1016, false},
               {2999, false}, {3000, true},  {4999, true}, {5000, false}, {65535, false}};
  for (const Case& c : cases) EXPECT_EQ(hubws::IsValidCloseCode(c.code), c.valid) << c.code;
}

}  // namespace
