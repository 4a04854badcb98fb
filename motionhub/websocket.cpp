// WebSocket handshake digest, frames and decoder.
#include "websocket.h"

#include <cstring>

namespace hubws {

namespace {

// Builds the answer to a WebSocket handshake key and converts frames to and from bytes. AcceptKey
// chains Sha1 and Base64, while the validity checks and the encoders are stateless functions. The
// decoder keeps its progress in members, so a frame may arrive split over several Feed calls. A
// caller drops the bytes reported as used, takes the frame on kFrameComplete, then calls Next
// before feeding again.
uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

}  // namespace

// Returns the digest as 20 raw bytes, not hex, which is the form AcceptKey passes to Base64.
std::string Sha1(std::string_view data) {
  uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  std::string msg(data);
  const uint64_t bitLength = static_cast<uint64_t>(data.size()) * 8;
  // Padding fills up to 56 bytes modulo 64, leaving room for the 8-byte bit length taken before
  // padding. A 60-byte text grows to 61, then 120, then 128 bytes, so it takes two blocks.
  msg += static_cast<char>(0x80);
  while (msg.size() % 64 != 56) msg += '\0';
  for (int i = 7; i >= 0; --i) msg += static_cast<char>((bitLength >> (i * 8)) & 0xFF);
  for (size_t block = 0; block < msg.size(); block += 64) {
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
      // Read as unsigned, so that a byte of 0x80 or more does not spread its sign into the higher
      // bits of the word.
      const unsigned char* p = reinterpret_cast<const unsigned char*>(msg.data() + block + static_cast<size_t>(t) * 4);
      w[t] = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }
    for (int t = 16; t < 80; ++t) w[t] = Rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int t = 0; t < 80; ++t) {
      uint32_t f, k;
      if (t < 20)
        f = (b & c) | (~b & d), k = 0x5A827999u;
      else if (t < 40)
        f = b ^ c ^ d, k = 0x6ED9EBA1u;
      else if (t < 60)
        f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDCu;
      else
        f = b ^ c ^ d, k = 0xCA62C1D6u;
      uint32_t temp = Rotl(a, 5) + f + e + k + w[t];
      e = d;
      d = c;
      c = Rotl(b, 30);
      b = a;
      a = temp;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
  }
  std::string out;
  for (uint32_t v : h)
    for (int i = 3; i >= 0; --i) out += static_cast<char>((v >> (i * 8)) & 0xFF);
  return out;
}

// Each 3 bytes become 4 characters. A 20-byte digest gives 24 characters from 18 bytes, then 4
// more ending in a single "=" for the 2 left over.
std::string Base64(std::string_view data) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    uint32_t v = (uint32_t{static_cast<unsigned char>(data[i])} << 16) |
                 (uint32_t{static_cast<unsigned char>(data[i + 1])} << 8) | static_cast<unsigned char>(data[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  if (i < data.size()) {
    uint32_t v = uint32_t{static_cast<unsigned char>(data[i])} << 16;
    if (i + 1 < data.size()) v |= uint32_t{static_cast<unsigned char>(data[i + 1])} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < data.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The key is hashed as the text the client sent, without decoding it. The appended GUID is fixed
// by the WebSocket protocol, so any change to it makes clients refuse the handshake.
std::string AcceptKey(std::string_view key) {
  std::string text(key);
  text += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  return Base64(Sha1(text));
}

// Leaves out 1004 to 1006 and 1015, which the protocol reserves and which may not appear in a
// close frame.
bool IsValidCloseCode(int code) {
  return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

bool IsValidKey(std::string_view key) {
  // 16 bytes: 22 characters of the alphabet, the last one carrying only 2 bits, then "==".
  if (key.size() != 24 || key.substr(22) != "==") return false;
  for (size_t i = 0; i < 22; ++i) {
    char c = key[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
      return false;
  }
  // 22 characters hold 132 bits for 128 bits of key, so the last 4 must be zero: only the values
  // 0, 16, 32 and 48 qualify. The loop has already ruled out a NUL, which strchr would find as the
  // terminator.
  return std::strchr("AQgw", key[21]) != nullptr;
}

// Uses the shortest length form: 2 bytes up to 125, 4 up to 65535, otherwise 10, plus 4 for a mask
// key. A length of 300 is written as 126, 0x01, 0x2C.
std::string EncodeFrameHeader(int opcode, uint64_t length, const uint8_t* maskKey, bool fin) {
  std::string h;
  h += static_cast<char>((fin ? 0x80 : 0) | (opcode & 0x0F));
  const char maskBit = maskKey ? static_cast<char>(0x80) : 0;
  if (length <= 125) {
    h += static_cast<char>(maskBit | static_cast<char>(length));
  } else if (length <= 0xFFFF) {
    h += static_cast<char>(maskBit | 126);
    h += static_cast<char>((length >> 8) & 0xFF);
    h += static_cast<char>(length & 0xFF);
  } else {
    h += static_cast<char>(maskBit | 127);
    for (int i = 7; i >= 0; --i) h += static_cast<char>((length >> (i * 8)) & 0xFF);
  }
  if (maskKey) h.append(reinterpret_cast<const char*>(maskKey), 4);
  return h;
}

std::string EncodeFrame(int opcode, std::string_view payload, const uint8_t* maskKey) {
  std::string f = EncodeFrameHeader(opcode, payload.size(), maskKey);
  size_t start = f.size();
  f.append(payload.data(), payload.size());
  if (maskKey)
    for (size_t i = 0; i < payload.size(); ++i)
      f[start + i] = static_cast<char>(f[start + i] ^ static_cast<char>(maskKey[i % 4]));
  return f;
}

// Without this call, another Feed would find the payload already full and apply the mask to it a
// second time.
void CWebSocketDecoder::Next() {
  headerCount_ = 0;
  headerNeeded_ = 2;
  headerDone_ = false;
  frame_ = WebSocketFrame();
}

CWebSocketDecoder::Result CWebSocketDecoder::Feed(const char* bytes, size_t count, size_t* used) {
  size_t i = 0;
  *used = 0;
  while (!headerDone_) {
    if (i == count) return kNeedMore;
    header_[headerCount_++] = static_cast<uint8_t>(bytes[i++]);
    *used = i;
    if (headerCount_ == 2) {
      const uint8_t len7 = header_[1] & 0x7F;
      // The second byte fixes the header's full size, at most 2 + 8 + 4 = 14 bytes.
      headerNeeded_ = 2 + (len7 == 126 ? 2 : len7 == 127 ? 8 : 0) + ((header_[1] & 0x80) ? 4 : 0);
    }
    if (headerCount_ < headerNeeded_) continue;
    frame_.fin = (header_[0] & 0x80) != 0;
    frame_.opcode = header_[0] & 0x0F;
    frame_.masked = (header_[1] & 0x80) != 0;
    const uint8_t len7 = header_[1] & 0x7F;
    size_t pos = 2;
    uint64_t length = len7;
    if (len7 == 126) {
      length = (uint64_t{header_[2]} << 8) | header_[3];
      pos = 4;
    } else if (len7 == 127) {
      length = 0;
      for (int k = 0; k < 8; ++k) length = (length << 8) | header_[2 + k];
      pos = 10;
    }
    if (frame_.masked) std::memcpy(frame_.maskKey, header_ + pos, 4);
    frame_.payloadLength = length;
    // No extension is negotiated, so the reserved bits stay clear.
    if ((header_[0] & 0x70) != 0) return kProtocolError;
    const int op = frame_.opcode;
    if (op != kContinuation && op != kText && op != kBinary && op != kClose && op != kPing && op != kPong)
      return kProtocolError;
    if (requireMask_ && !frame_.masked) return kProtocolError;
    if (len7 == 127 && (header_[2] & 0x80) != 0) return kProtocolError;  // the top bit of a 64-bit length
    // Control frames are short and never fragmented.
    if (op >= 8 && (length > kMaxControlPayload || !frame_.fin)) return kProtocolError;
    if (length > kMaxPayload) return kTooLarge;  // refused before anything is allocated
    frame_.payload.reserve(static_cast<size_t>(length));
    headerDone_ = true;
  }
  // Takes no more than this frame still lacks; bytes of a following frame stay with the caller. An
  // empty payload completes at once.
  const size_t want = static_cast<size_t>(frame_.payloadLength) - frame_.payload.size();
  const size_t take = want < count - i ? want : count - i;
  frame_.payload.append(bytes + i, take);
  i += take;
  *used = i;
  if (frame_.payload.size() < frame_.payloadLength) return kNeedMore;
  // Unmasking waits for the whole payload, so the key index starts at 0 however the bytes were
  // split.
  if (frame_.masked)
    for (size_t k = 0; k < frame_.payload.size(); ++k)
      frame_.payload[k] = static_cast<char>(frame_.payload[k] ^ static_cast<char>(frame_.maskKey[k % 4]));
  return kFrameComplete;
}

}  // namespace hubws
