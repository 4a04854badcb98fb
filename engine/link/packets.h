// The unit's packet framing: one length byte (the whole packet, 0 meaning 256), one type byte,
// then the payload, multi-byte fields little-endian. Commands are built here; the reader cuts the
// incoming byte stream into packets with PacketCollector.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vk::link {

constexpr uint32_t kMaxPacketLength = 256;
constexpr uint32_t kMaxPayload = kMaxPacketLength - 2;
// Newer units want bit 7 set in every command's type.
constexpr uint8_t kNewerProtocolBit = 0x80;

// The packet length a length byte announces: 0 is 256; 1 announces no valid packet (0 returned).
uint32_t PacketLengthFromByte(uint8_t lengthByte);
uint8_t PacketLengthByte(uint32_t length);

// A command packet in the making: the type and a payload of little-endian fields.
class CommandPacket {
 public:
  explicit CommandPacket(uint8_t type);
  CommandPacket& U8(uint8_t value);
  CommandPacket& U16(uint16_t value);
  CommandPacket& U32(uint32_t value);
  CommandPacket& Bytes(const uint8_t* data, size_t count);

  uint8_t* data() { return bytes_; }
  const uint8_t* data() const { return bytes_; }
  uint32_t length() const { return length_; }
  uint8_t type() const { return bytes_[1]; }
  const uint8_t* payload() const { return bytes_ + 2; }
  uint32_t payloadLength() const { return length_ - 2; }
  // False once more was added than a packet holds (the packet is then not sent).
  bool valid() const { return valid_; }

 private:
  void Grow(size_t count);
  uint8_t bytes_[kMaxPacketLength] = {};
  uint32_t length_ = 2;
  bool valid_ = true;
};

// Collects one packet's bytes as the reader thread gets them.
class PacketCollector {
 public:
  // Starts a packet from its length byte; false (nothing collected) for the invalid length 1.
  bool Begin(uint8_t lengthByte);
  bool collecting() const { return remaining_ > 0; }
  uint32_t remaining() const { return remaining_; }
  // Takes at most remaining() bytes; answers how many it took.
  uint32_t Append(const uint8_t* data, uint32_t count);
  // Where the next body bytes go and how many fit; Commit(n) after filling them.
  uint8_t* Tail() { return buffer_ + filled_; }
  void Commit(uint32_t count);
  bool complete() const { return length_ != 0 && remaining_ == 0; }
  uint8_t type() const { return buffer_[1]; }
  const uint8_t* payload() const { return buffer_ + 2; }
  uint32_t payloadLength() const { return length_ - 2; }
  void Reset();

 private:
  uint8_t buffer_[kMaxPacketLength] = {};
  uint32_t length_ = 0;
  uint32_t filled_ = 0;
  uint32_t remaining_ = 0;
};

inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void WriteU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace vk::link
