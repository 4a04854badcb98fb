/*
 * Computes CRC-32 one byte at a time from a 256-entry table that is built once, on the first call.
 */
#include "crc32.h"

#include <array>

namespace vk::link {

namespace {

std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t length, uint32_t crc) {
  static const std::array<uint32_t, 256> table = MakeTable();
  // Inverting the argument undoes the previous call's final inversion; the default 0 becomes all
  // ones.
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

}  // namespace vk::link
