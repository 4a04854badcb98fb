// Backups of every memory of the unit in one ".VKM" file and their restore: the file's layout, its
// 3-Way encipherment in CBC mode under the library's backup key, the CRC-32, the random initial
// vector, and the walk over the sections. A restore checks the whole file before it writes
// anything into the unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine_state.h"
#include "vkgraph_backup.h"

namespace vk::link {

class SimLink;

// Random bytes from a counter (seeded once from a time-stamp counter) through a four-round
// pseudo-DES mixing.
class RandomBytes {
 public:
  explicit RandomBytes(uint32_t seed) : seed_(seed), counter_(seed) {}
  void Generate(uint8_t* out, size_t count);

 private:
  uint32_t seed_, counter_;
};

constexpr size_t kBackupHeaderSize = 728;
constexpr size_t kBackupMinSize = 728;
constexpr size_t kBackupMaxSize = 32767;
constexpr uint16_t kBackupEndType = 0xFFFF;
constexpr uint16_t kBackupAutomatic = 0x8000;
constexpr uint16_t kBackupAllSections = 0x3F;

// The size a section type must have (section 0: at most, in whole pages of the smallest boot
// loader page).
constexpr uint32_t kBackupSectionSize[6] = {16384, 512, 2048, 2048, 16, 16};
constexpr uint32_t kSmallestControllerPage = 64;

struct BackupSection {
  uint16_t type;
  uint16_t size;
  size_t at;  // of the data
};

// The library's backup key: the engine's setting when there is one, else the built-in value.
void BackupKey(SimLink& link, uint32_t key[3]);

// Builds a whole enciphered file from its header (the first 728 bytes) and its sections.
std::vector<uint8_t> SealBackup(const uint32_t key[3], std::vector<uint8_t> plain, const uint8_t iv[12]);
// Checks a file and deciphers it in place: 197 (size, magic, blocks, CRC), 198 (version).
uint16_t OpenBackup(const uint32_t key[3], std::vector<uint8_t>* file);
// Walks a deciphered file's sections: every one inside the file, of a known type and its memory's
// size (the controller's in whole 64-byte pages), closed by an end header whose size matches the
// padding; 197 otherwise.
uint16_t WalkBackup(const uint8_t* file, size_t length, std::vector<BackupSection>* sections);

// The exports' cores. The file's name follows the engine's folder rules, whether or not a link
// was ever opened.
uint16_t SimSaveMemory(engine::EngineState& state, SimLink& link, SimBackupRequest* request,
                       SimProgressCallback callback, int32_t user);
uint16_t SimRestoreMemory(engine::EngineState& state, SimLink& link, SimBackupRequest* request,
                          SimProgressCallback callback, int32_t user);

}  // namespace vk::link
