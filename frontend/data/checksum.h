// CChecksum: the running CRC-32 that protects the front-end's binary data files (the competition
// store, the competition export and the user-access file). Those files store the value as
// GetCrc32 gives it: the standard CRC-32 without its final inversion.
#pragma once
#include <cstdint>

class CChecksum {
 public:
  CChecksum() = default;
  // Feeds count bytes; a count of 0 or less does nothing.
  void Update(const void* data, int count);
  // The running value as it stands (0xFFFFFFFF before any byte); more updates may follow.
  std::uint32_t GetCrc32() const { return m_value; }

 private:
  std::uint32_t m_value = 0xFFFFFFFFu;
};

// The process-wide table of 256 remainders (reflected polynomial 0xEDB88320). It is built once,
// by the first caller on whatever thread; later callers get the same table.
const std::uint32_t* ChecksumTable();
// Start-up builds the table before any file is read; the end of the run has nothing to free
// (the table lives as long as the process).
void BuildChecksumTables();
void FreeChecksumTables();
