// libFuzzer target: a deciphered backup file as the restore walks it. Every section the walk
// hands over lies within the file, is of a known type and of its memory's size; the checks of the
// whole file come before anything would be written.
#include <vector>

#include "backup.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<vk::link::BackupSection> sections;
  if (vk::link::WalkBackup(data, size, &sections) != 0) return 0;
  uint32_t seen = 0;
  for (const vk::link::BackupSection& s : sections) {
    VK_FUZZ_CHECK(s.type <= 5 && !(seen & (1u << s.type)));
    seen |= 1u << s.type;
    VK_FUZZ_CHECK(s.at >= vk::link::kBackupHeaderSize + 16 && s.at + s.size <= size - 4);
    VK_FUZZ_CHECK(s.type == 0 ? s.size <= vk::link::kBackupSectionSize[0]
                              : s.size == vk::link::kBackupSectionSize[s.type]);
  }
  return 0;
}
