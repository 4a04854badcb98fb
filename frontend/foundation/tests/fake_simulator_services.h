// A stand-in for the engine binding's simulator services: the unit's 512-byte EEPROM and its
// flash file (up to 8192 bytes) as the emulated unit keeps them, every call recorded with the
// bytes it carried, and errors scripted per operation.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "foundation/simulator_control_services.h"
#include "platform/core/cstring.h"

namespace vk::testing {

// Plays the simulator in memory, so that a test can see what was sent to it and decide what comes
// back. Most operations first go through Begin, which logs the call and takes the next scripted
// error for that name; with an error the method returns at once and the stored state stays as it
// was. Otherwise reads copy out of eeprom, servoOffsets and flash, and writes copy into them.
// GetUnitSerialNumber, ReportEngineError and ApplyImagerResolution bypass Begin, so they do not
// appear in calls and cannot be given errors.
class FakeSimulatorServices : public SimulatorControlServices {
 public:
  struct Call {
    std::string name;
    int offset = 0;                   // EEPROM writes
    std::vector<std::uint8_t> bytes;  // what a write carried
  };
  struct EnvironmentCall {
    EnvironmentRecord record;
    std::vector<ServoCalibrationPoint> table;  // all 255 rows handed over
  };

  std::array<std::uint8_t, 512> eeprom{};
  std::vector<std::uint8_t> flash;  // the flash file's data
  std::uint16_t flashCapacity = 8192;
  // Kept apart from eeprom: SimWriteServoOffsets updates both, but SimWriteEEPROM over bytes 0 to
  // 7 leaves this array unchanged.
  std::int16_t servoOffsets[4] = {};
  std::uint32_t serial = 0;

  std::vector<Call> calls;
  std::vector<EnvironmentCall> environments;
  std::vector<SimulatorRecord> simulators;
  std::vector<std::pair<int, CString>> reported;  // ReportEngineError: number, operation
  int imagerResolutionCalls = 0;
  // The next calls of an operation answer these errors, one each, and do nothing.
  std::map<std::string, std::deque<std::uint16_t>> errors;

  // In call order and with failed calls included, since Begin logs a call before it looks for an
  // error.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    names.reserve(calls.size());
    for (const Call& c : calls) names.push_back(c.name);
    return names;
  }

  std::uint16_t SimReadServoOffsets(std::int16_t* offsets) override {
    if (std::uint16_t e = Begin("SimReadServoOffsets")) return e;
    std::copy(servoOffsets, servoOffsets + 4, offsets);
    return 0;
  }
  std::uint16_t SimReadEEPROM(std::uint8_t* buffer) override {
    if (std::uint16_t e = Begin("SimReadEEPROM")) return e;
    std::copy(eeprom.begin(), eeprom.end(), buffer);
    return 0;
  }
  std::uint16_t SimReadFlash(std::uint16_t* length, std::uint16_t* capacity, std::uint8_t* buffer,
                             SimProgressCallback progress, std::int32_t user) override {
    if (std::uint16_t e = Begin("SimReadFlash")) return e;
    // A non-zero answer from the callback ends the read before length, capacity or buffer is
    // written.
    if (progress && progress(user, 2, 1, 0) != 0) return vk::kInterruptedByClient;
    *length = static_cast<std::uint16_t>(flash.size());
    *capacity = flashCapacity;
    std::copy(flash.begin(), flash.end(), buffer);
    return 0;
  }
  std::uint16_t SimWaitServos() override { return Begin("SimWaitServos"); }
  std::uint16_t SimWriteServoOffsets(const std::int16_t* offsets) override {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(offsets);
    if (std::uint16_t e = Begin("SimWriteServoOffsets", 0, bytes, 8)) return e;
    std::copy(offsets, offsets + 4, servoOffsets);
    std::copy(bytes, bytes + 8, eeprom.begin());
    return 0;
  }
  std::uint16_t SimWriteEEPROM(std::uint16_t offset, std::uint16_t count, const std::uint8_t* data, SimProgressCallback,
                               std::int32_t) override {
    if (std::uint16_t e = Begin("SimWriteEEPROM", offset, data, count)) return e;
    if (offset >= 511) return vk::kInvalidEEPROMOffset;
    // As the unit: a range past byte 510 is cut there (byte 511 is the unit's own).
    const int end = std::min(offset + count, 511);
    // With offset 500 and 20 bytes, end is min(520, 511) = 511, so 11 bytes are stored while the
    // log keeps all 20. The offset check above keeps end - offset from going negative.
    std::copy(data, data + (end - offset), eeprom.begin() + offset);
    return 0;
  }
  std::uint16_t SimWriteFlash(std::uint16_t length, const std::uint8_t* data, SimProgressCallback,
                              std::int32_t) override {
    if (std::uint16_t e = Begin("SimWriteFlash", 0, data, length)) return e;
    if (length > flashCapacity) return vk::kFlashFileDataLengthIsInvalid;
    // Replaces the whole file, so a shorter write also shortens what SimReadFlash returns.
    flash.assign(data, data + length);
    return 0;
  }
  std::uint16_t Environment(const EnvironmentRecord* environment, const ServoCalibrationPoint* points) override {
    if (std::uint16_t e = Begin("Environment")) return e;
    // Copies the record and the table, so a test can look at them after the caller's own are gone;
    // points must have 255 rows.
    environments.push_back({*environment, std::vector<ServoCalibrationPoint>(points, points + 255)});
    return 0;
  }
  std::uint16_t SetSimulator(SimulatorRecord* simulator, const ServoCalibrationPoint*) override {
    if (std::uint16_t e = Begin("SetSimulator")) return e;
    simulators.push_back(*simulator);
    return 0;
  }
  std::uint16_t DrawText(void*, void*, const void*, TextRect*, std::int32_t, std::uint32_t) override {
    return Begin("DrawText");
  }
  std::uint32_t GetUnitSerialNumber() override { return serial; }
  int ReportEngineError(void*, int error, const wchar_t* operation) override {
    reported.emplace_back(error, CString(operation ? operation : L"Unknown"));
    return 1;
  }
  bool ApplyImagerResolution() override {
    ++imagerResolutionCalls;
    return true;
  }

 private:
  std::uint16_t Begin(const char* name, int offset = 0, const std::uint8_t* data = nullptr, std::size_t count = 0) {
    Call call{name, offset, {}};
    if (data) call.bytes.assign(data, data + count);
    calls.push_back(std::move(call));
    auto it = errors.find(name);
    // No entry or a used-up queue means success. A queued 0 also lets a call through: {0, 7} makes
    // the first call succeed and the second answer 7.
    if (it == errors.end() || it->second.empty()) return 0;
    std::uint16_t e = it->second.front();
    it->second.pop_front();
    return e;
  }
};

}  // namespace vk::testing
