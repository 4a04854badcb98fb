/*
 * Forwards the running CRC-32 and its table to the shared CRC routines; the count is checked
 * before the cast, because a negative one would become huge.
 */
#include "data/checksum.h"

#include "common/crc32.h"

const std::uint32_t* ChecksumTable() { return vk::Crc32Table(); }

void BuildChecksumTables() { ChecksumTable(); }

void FreeChecksumTables() {}

void CChecksum::Update(const void* data, int count) {
  if (count <= 0 || data == nullptr) {
    return;
  }
  m_value = vk::Crc32Update(m_value, data, static_cast<std::size_t>(count));
}
