// CRC-32 of IEEE 802.3 (reflected, initial value all ones, final inversion), as the calibration
// blocks, servo calibration files and memory backups carry it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vk::link {

// The CRC of data; pass a previous result as crc to go on over more bytes.
uint32_t Crc32(const uint8_t* data, size_t length, uint32_t crc = 0);

// The register a run over data followed by its own CRC (little-endian) leaves before the final
// inversion: ~Crc32(data and its CRC) == kCrc32Residue.
constexpr uint32_t kCrc32Residue = 0xDEBB20E3;

}  // namespace vk::link
