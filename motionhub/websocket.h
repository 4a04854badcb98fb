// WebSocket (RFC 6455) pieces of the hub: SHA-1 (FIPS 180-4) and Base64 (RFC 4648) for the
// handshake, frame encoding and an incremental frame decoder with a payload cap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hubws {

enum Opcode : int { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };

// Largest payload the hub takes in one frame; a bigger one ends the connection unread.
constexpr uint64_t kMaxPayload = 64 * 1024;
// Control frames (close, ping, pong) carry at most this much.
constexpr uint64_t kMaxControlPayload = 125;

std::string Sha1(std::string_view data);    // 20 bytes
std::string Base64(std::string_view data);  // with "=" padding
// Sec-WebSocket-Accept for a Sec-WebSocket-Key.
std::string AcceptKey(std::string_view key);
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

  // Uses bytes up to the end of one frame; *used tells how many.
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
  WebSocketFrame frame_;
};

}  // namespace hubws
