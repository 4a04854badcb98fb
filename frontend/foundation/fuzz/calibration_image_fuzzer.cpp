// libFuzzer target: the unit's calibration data as the configuration object reads them. The
// input is the image itself: decoded as either device type, what decodes must encode back to the
// bytes it was read from; and read through ReadSimulatorCalibration from the unit's flash file
// or its EEPROM (the input's first byte chooses), which either applies it or changes nothing.
#include <cstring>
#include <vector>

#include "fake_simulator_services.h"
#include "foundation/app_data.h"
#include "foundation/calibration_image.h"
#include "fuzz_input.h"
#include "memory_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> image(data, data + size);  // exactly the bytes given
  for (int deviceType : {1, 2}) {
    CalibrationValues values;
    if (DecodeCalibrationImage(image.data(), image.size(), deviceType, values) != CalibrationImageError::kNone)
      continue;
    std::vector<uint8_t> again;
    VK_FUZZ_CHECK(EncodeCalibrationImage(values, deviceType, again) == CalibrationImageError::kNone);
    VK_FUZZ_CHECK(again.size() <= size && std::memcmp(again.data(), data, again.size()) == 0);
  }

  vk::testing::StartedApp started;
  CAppData& app = *started.app;
  vk::testing::FakeSimulatorServices unit;
  const bool flash = size > 0 && (data[0] & 1);
  app.calibration.deviceType = size > 1 && (data[1] & 1) ? 1 : 2;
  if (flash) {
    unit.eeprom[8] = 0x55;
    unit.eeprom[9] = 0xAA;
    unit.flash.assign(data, data + std::min<size_t>(size, 8192));
  } else {
    std::memcpy(unit.eeprom.data(), data, std::min<size_t>(size, unit.eeprom.size()));
  }
  EnvironmentRecord before;
  std::memcpy(&before, &app.GetEnvironmentRecord(), sizeof before);
  if (app.ReadSimulatorCalibration(unit, CAppData::kReadServoOffsets) != 0) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): unchanged bit for bit is meant
    VK_FUZZ_CHECK(std::memcmp(&before, &app.GetEnvironmentRecord(), sizeof before) == 0);
  } else {
    VK_FUZZ_CHECK(app.targetTableCount == static_cast<int>(app.calibration.targetRows.size()));
    VK_FUZZ_CHECK(app.environment.referenceCount == app.calibration.points.size());
  }
  return 0;
}
