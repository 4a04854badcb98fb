/*
 * Computes a running CRC-32 byte by byte through a 256-entry table built on first use. Update
 * carries on from m_value, so data fed in parts gives the same result as in one call.
 */
#include "sessions/checksum.h"

#include <array>

namespace {

std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) {
      // The polynomial is folded in when the bit shifted out is 1.
      value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
    }
    table[i] = value;
  }
  return table;
}

}  // namespace

const std::uint32_t* ChecksumTable() {
  // A function-local static is initialised exactly once, even when two threads arrive at once.
  static const std::array<std::uint32_t, 256> table = MakeTable();
  return table.data();
}

void BuildChecksumTables() { ChecksumTable(); }

// The table is static and holds no heap memory.
void FreeChecksumTables() {}

void CChecksum::Update(const void* data, int count) {
  if (count <= 0 || data == nullptr) {
    return;
  }
  const std::uint32_t* table = ChecksumTable();
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::uint32_t value = m_value;
  for (int i = 0; i < count; ++i) {
    value = (value >> 8) ^ table[(value ^ bytes[i]) & 0xFFu];
  }
  m_value = value;
}
