// libFuzzer target: WebSocket frames as a client sends them once its connection is upgraded. The
// decoder hands out the same frames however the bytes arrive, each within the payload caps, and a
// frame it took encodes and decodes again to itself; through an upgraded connection, the hub reads
// the same commands from the frames however they arrive.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hub_reading.h"
#include "websocket.h"

namespace {

struct Decoded {
  std::vector<std::string> frames;  // fin, opcode, mask flag and payload
  int end = hubws::CWebSocketDecoder::kNeedMore;
  bool operator==(const Decoded& o) const { return frames == o.frames && end == o.end; }
};

std::string Describe(const hubws::WebSocketFrame& f) {
  return std::string(f.fin ? "F" : "-") + std::to_string(f.opcode) + (f.masked ? "M:" : ":") + f.payload;
}

Decoded Decode(const std::string& bytes, const std::vector<size_t>& pieces) {
  hubws::CWebSocketDecoder decoder;
  Decoded out;
  size_t pos = 0;
  for (size_t n : pieces) {
    std::vector<char> piece(bytes.begin() + static_cast<long>(pos), bytes.begin() + static_cast<long>(pos + n));
    pos += n;
    size_t at = 0;
    while (at < n) {
      size_t used = 0;
      const auto result = decoder.Feed(piece.data() + at, n - at, &used);
      VK_FUZZ_CHECK(used <= n - at);
      at += used;
      if (result == hubws::CWebSocketDecoder::kTooLarge || result == hubws::CWebSocketDecoder::kProtocolError) {
        out.end = result;
        return out;
      }
      if (result == hubws::CWebSocketDecoder::kNeedMore) {
        VK_FUZZ_CHECK(at == n);
        continue;
      }
      const hubws::WebSocketFrame& f = decoder.Frame();
      VK_FUZZ_CHECK(f.payload.size() == f.payloadLength && f.payloadLength <= hubws::kMaxPayload);
      if (f.opcode >= hubws::kClose) VK_FUZZ_CHECK(f.fin && f.payloadLength <= hubws::kMaxControlPayload);
      // What the hub would send back of it reads as the same frame.
      const uint8_t key[4] = {1, 2, 3, 4};
      const std::string again = hubws::EncodeFrame(f.opcode, f.payload, f.masked ? key : nullptr);
      hubws::CWebSocketDecoder check;
      size_t checkUsed = 0;
      VK_FUZZ_CHECK(check.Feed(again.data(), again.size(), &checkUsed) == hubws::CWebSocketDecoder::kFrameComplete);
      VK_FUZZ_CHECK(checkUsed == again.size() && check.Frame().payload == f.payload &&
                    check.Frame().opcode == f.opcode);
      out.frames.push_back(Describe(f));
      decoder.Next();
      VK_FUZZ_CHECK(decoder.IsIdle());
    }
  }
  return out;
}

const char kUpgrade[] =
    "GET /hub HTTP/1.1\r\nHost: 127.0.0.1:11711\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const uint64_t hash = vk::fuzz::Hash(data, size);
  const Decoded whole = Decode(bytes, bytes.empty() ? std::vector<size_t>{} : std::vector<size_t>{size});
  VK_FUZZ_CHECK(Decode(bytes, std::vector<size_t>(size, 1)) == whole);
  vk::fuzz::Choices choices(hash);
  VK_FUZZ_CHECK(Decode(bytes, vk::fuzz::Pieces(size, choices)) == whole);

  // The same bytes after the upgrade of a connection.
  hubfuzz::ReadEveryWay(kUpgrade + bytes, hash);
  return 0;
}
