// libFuzzer target: a deciphered backup file as the restore walks it, then sealed and restored onto
// the emulated unit. Every section the walk hands over lies within the file, is of a known type and
// of its memory's size; the controller's flash then holds the controller section's bytes and
// nothing from beyond them, and a file the restore refuses leaves the flash as it was. The unit's
// firmware (older or newer protocol) and its boot loader's page size (64 or 128) come from a hash
// of the input.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "backup.h"
#include "common/crc32.h"
#include "common/three_way.h"
#include "control.h"
#include "fuzz_input.h"
#include "model_link.h"

namespace {

using vk::link::BackupSection;

// The emulated unit and the link to it, made once; the link is opened for each input.
struct Unit {
  Unit() : bridge(clock), platform(clock, bridge), link(&platform) {
    vk::engine::EngineInit(engine);
    link.timings().commandTimeout = 10000;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    path = (std::filesystem::temp_directory_path() / ("vk_backup_walk_" + std::to_string(now) + ".VKM")).string();
  }
  ~Unit() {
    link.Close();
    vk::engine::EngineClose(engine);
    std::remove(path.c_str());
  }
  std::string Do(const std::string& command) { return simunit::Control(bridge, command); }

  vk::link::testing::SkipClock clock;
  simunit::Bridge bridge;
  vk::link::testing::ModelPlatform platform;
  vk::engine::EngineState engine;
  vk::link::SimLink link;
  std::string path;
};

// The input as a whole file: magic and version set, the CRC put last, enciphered with the key.
std::vector<uint8_t> Seal(vk::link::SimLink& link, const uint8_t* data, size_t size) {
  std::vector<uint8_t> f(data, data + size);
  std::memcpy(f.data(), "VKMD", 4);
  f[4] = f[5] = 0;
  const uint32_t crc = vk::Crc32(f.data(), f.size() - 4);
  for (int i = 0; i < 4; ++i) f[f.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
  uint32_t key[3];
  vk::link::BackupKey(link, key);
  uint8_t iv[12];
  std::memcpy(iv, f.data() + 6, 12);
  vk::three_way::EncryptCbc(key, iv, f.data() + 20, f.size() - 20);
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BackupSection> sections;
  if (vk::link::WalkBackup(data, size, &sections) != 0) return 0;
  uint32_t seen = 0;
  const BackupSection* controller = nullptr;
  for (const BackupSection& s : sections) {
    VK_FUZZ_CHECK(s.type <= 5 && !(seen & (1u << s.type)));
    seen |= 1u << s.type;
    VK_FUZZ_CHECK(s.at >= vk::link::kBackupHeaderSize + 16 && s.at + s.size <= size - 4);
    VK_FUZZ_CHECK(s.type == 0 ? s.size <= vk::link::kBackupSectionSize[0]
                              : s.size == vk::link::kBackupSectionSize[s.type]);
    if (s.type == 0) controller = &s;
  }
  // The restore refuses a file of another length before it opens anything.
  if (size > vk::link::kBackupMaxSize || (size - 20) % 12 != 0) return 0;

  static Unit unit;
  vk::fuzz::Choices choices(vk::fuzz::Hash(data, size));
  VK_FUZZ_CHECK(unit.Do(choices.Below(2) ? "set firmware 45" : "set firmware 35") == "ok");
  VK_FUZZ_CHECK(unit.Do(choices.Below(2) ? "set program-page-size 128" : "set program-page-size 64") == "ok");
  const std::vector<uint8_t> file = Seal(unit.link, data, size);
  VK_FUZZ_CHECK(unit.platform.WriteWholeFile(unit.path.c_str(), file.data(), file.size()) == 0);

  SimOpenRecord record{};
  VK_FUZZ_CHECK(unit.link.Open(unit.engine, 0, &record, nullptr) == 0);
  const std::vector<uint8_t> before = unit.bridge.store().program;
  SimBackupRequest request{};
  request.size = sizeof request;
  request.path = unit.path.c_str();
  request.flags = 0x03;  // the controller's flash and EEPROM
  vk::link::SimRestoreMemory(unit.engine, unit.link, &request, nullptr, 0);
  unit.link.Close();

  const std::vector<uint8_t>& after = unit.bridge.store().program;
  VK_FUZZ_CHECK(after.size() == before.size());
  if (request.done & 0x01) {
    VK_FUZZ_CHECK(controller != nullptr && controller->size <= after.size());
    VK_FUZZ_CHECK(std::equal(after.begin(), after.begin() + controller->size, data + controller->at));
    VK_FUZZ_CHECK(std::equal(after.begin() + controller->size, after.end(), before.begin() + controller->size));
  } else {
    VK_FUZZ_CHECK(after == before);
  }
  return 0;
}
