// The emulated unit's memories, kept in a file so that what a test or the demonstration writes
// is there again after the unit is reopened: the controller EEPROM, both imager EEPROMs, the
// flash area, the bridge's own EEPROM, and the program memories of the controller and both imagers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace simunit {

struct BridgeEeprom {
  bool programmed = true;
  uint16_t vendorId = 0x0403;
  uint16_t productId = 0xD8B2;
  std::string manufacturer = "Velkora";
  std::string manufacturerId = "VK";
  std::string description = "Velkora Simulator";
  std::string serialNumber = "VK000123";
};

class UnitStore {
 public:
  static constexpr size_t kEepromSize = 512;
  static constexpr size_t kImagerEepromSize = 16;
  static constexpr size_t kProgramSize = 16384;  // the controller's program flash
  static constexpr size_t kImagerProgramSize = 2048;

  UnitStore();
  // Where writes go; an existing file is loaded. Empty: memory only.
  bool Attach(const std::string& path);
  const std::string& path() const { return path_; }
  // Writes the file (when attached); false when it cannot be written.
  bool Save();
  void ResetContents();

  uint8_t eeprom[kEepromSize];
  uint8_t imagerEeprom[2][kImagerEepromSize];
  std::vector<uint8_t> flash;  // from the flash file's header page on, erased to 0xFF
  BridgeEeprom bridge;
  std::vector<uint8_t> program;  // erased to 0xFF
  std::vector<uint8_t> imagerProgram[2];

 private:
  bool Load();
  std::string path_;
};

}  // namespace simunit
