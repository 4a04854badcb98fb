// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320), the one check every binary file and
// record of the system carries: the unit's calibration blocks and memory backups, the front-end's
// data files, the installer's task names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vk {

// The 256 remainders, built once by the first caller on whatever thread.
const uint32_t* Crc32Table();

// Feeds length bytes into a running register, with no inversion at either end: files that store
// the register as it stands use this directly.
uint32_t Crc32Update(uint32_t reg, const void* data, size_t length);

// The standard CRC of data (register started at all ones, final inversion); pass a previous
// result as crc to go on over more bytes.
inline uint32_t Crc32(const void* data, size_t length, uint32_t crc = 0) { return ~Crc32Update(~crc, data, length); }

// The register a run over data followed by its own CRC (little-endian) leaves before the final
// inversion: ~Crc32(data and its CRC) == kCrc32Residue.
constexpr uint32_t kCrc32Residue = 0xDEBB20E3;

}  // namespace vk
