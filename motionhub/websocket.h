// WebSocket (RFC 6455) pieces of the hub: SHA-1 (FIPS 180-4) and Base64 (RFC 4648) for the
// handshake, frame encoding and an incremental frame decoder with a payload cap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf.h"

namespace hubws {

enum Opcode : int { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };

// Largest payload the hub takes in one frame, and in one message however it is fragmented; a
// bigger one is refused with a close frame (1009).
constexpr uint64_t kMaxPayload = 64 * 1024;
// Control frames (close, ping, pong) carry at most this much.
constexpr uint64_t kMaxControlPayload = 125;

std::string Sha1(std::string_view data);    // 20 bytes
std::string Base64(std::string_view data);  // with "=" padding
// Sec-WebSocket-Accept for a Sec-WebSocket-Key.
std::string AcceptKey(std::string_view key);
// Close status codes the hub sends, and the check of a peer's close code.
enum CloseCode : int {
  kCloseNormal = 1000,
  kCloseProtocolError = 1002,
  kCloseInvalidData = 1007,
  kCloseTooBig = 1009,
};
// True for a code that may appear in a close frame on the wire: 1000-1003, 1007-1014, 3000-4999.
bool IsValidCloseCode(int code);
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
using vk::IsValidUtf8;
// True when the key is the Base64 form of 16 bytes, as clients must send it.
bool IsValidKey(std::string_view key);

// A whole frame: FIN set, the opcode, the shortest length form; masked when a key is given
// (clients mask, the hub never does).
std::string EncodeFrame(int opcode, std::string_view payload, const uint8_t* maskKey = nullptr);
std::string EncodeFrameHeader(int opcode, uint64_t payloadLength, const uint8_t* maskKey = nullptr, bool fin = true);

struct WebSocketFrame {
  bool fin = false;
  int opcode = 0;
  bool masked = false;
  uint8_t maskKey[4] = {};
  uint64_t payloadLength = 0;
  std::string payload;  // unmasked once complete
};

// Takes a byte stream and hands out one frame at a time.
class CWebSocketDecoder {
 public:
  enum Result { kNeedMore, kFrameComplete, kTooLarge, kProtocolError };

  // A server requires every frame to be masked (clients must mask); an unmasked one is then a
  // protocol error. Clients reading a server's frames leave it off.
  void RequireMask(bool on) { requireMask_ = on; }
  // Uses bytes up to the end of one frame; *used tells how many. kProtocolError: reserved bits,
  // an unknown opcode, a long or fragmented control frame, a 64-bit length with its top bit set,
  // or a missing mask where one is required. kTooLarge: a payload above kMaxPayload. Both are
  // known from the header alone, before any payload is taken.
  Result Feed(const char* bytes, size_t count, size_t* used);
  const WebSocketFrame& Frame() const { return frame_; }
  // Starts the next frame (after kFrameComplete).
  void Next();
  // True while no byte of a frame is held.
  bool IsIdle() const { return headerCount_ == 0; }

 private:
  uint8_t header_[14] = {};
  size_t headerCount_ = 0;
  size_t headerNeeded_ = 2;
  bool headerDone_ = false;
  bool requireMask_ = false;
  WebSocketFrame frame_;
};

}  // namespace hubws
