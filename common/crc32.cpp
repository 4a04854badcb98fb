#include "common/crc32.h"

#include <array>

namespace vk {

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

const uint32_t* Crc32Table() {
  // A function-local static is initialised exactly once, even when two threads arrive at once.
  static const std::array<uint32_t, 256> table = MakeTable();
  return table.data();
}

uint32_t Crc32Update(uint32_t reg, const void* data, size_t length) {
  const uint32_t* table = Crc32Table();
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < length; ++i) reg = table[(reg ^ bytes[i]) & 0xFF] ^ (reg >> 8);
  return reg;
}

}  // namespace vk
