/*
 * Builds outgoing packets and gathers incoming ones in fixed 256-byte buffers. The field writers
 * of CommandPacket all go through Bytes, which reserves room with Grow and so keeps the length
 * byte current. PacketCollector starts with Begin and is then fed by Append, or by filling Tail
 * and calling Commit, until nothing remains.
 */
#include "packets.h"

#include <algorithm>
#include <cstring>

namespace vk::link {

uint32_t PacketLengthFromByte(uint8_t lengthByte) {
  if (lengthByte == 0) return kMaxPacketLength;
  if (lengthByte == 1) return 0;
  return lengthByte;
}

uint8_t PacketLengthByte(uint32_t length) { return static_cast<uint8_t>(length == kMaxPacketLength ? 0 : length); }

CommandPacket::CommandPacket(uint8_t type) {
  bytes_[0] = 2;
  bytes_[1] = type;
}

void CommandPacket::Grow(size_t count) {
  if (length_ + count > kMaxPacketLength) {
    // The packet stays invalid from here on: later fields are not copied, even if they would fit.
    valid_ = false;
    return;
  }
  length_ += static_cast<uint32_t>(count);
  bytes_[0] = PacketLengthByte(length_);
}

CommandPacket& CommandPacket::U8(uint8_t value) { return Bytes(&value, 1); }

CommandPacket& CommandPacket::U16(uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  return Bytes(b, 2);
}

CommandPacket& CommandPacket::U32(uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return Bytes(b, 4);
}

CommandPacket& CommandPacket::Bytes(const uint8_t* data, size_t count) {
  // Read before Grow moves the end past the new field.
  uint32_t at = length_;
  Grow(count);
  if (valid_ && count > 0) std::memcpy(bytes_ + at, data, count);
  return *this;
}

bool PacketCollector::Begin(uint8_t lengthByte) {
  Reset();
  uint32_t length = PacketLengthFromByte(lengthByte);
  if (length == 0) return false;
  buffer_[0] = lengthByte;
  length_ = length;
  filled_ = 1;
  // The length byte counts itself, so a length of 5 leaves four bytes to come.
  remaining_ = length - 1;
  return true;
}

uint32_t PacketCollector::Append(const uint8_t* data, uint32_t count) {
  uint32_t n = std::min(count, remaining_);
  std::memcpy(buffer_ + filled_, data, n);
  Commit(n);
  return n;
}

void PacketCollector::Commit(uint32_t count) {
  // Keeps the fill position inside the announced packet.
  count = std::min(count, remaining_);
  filled_ += count;
  remaining_ -= count;
}

void PacketCollector::Reset() { length_ = filled_ = remaining_ = 0; }

}  // namespace vk::link
