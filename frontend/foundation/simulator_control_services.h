// SimulatorControlServices: what the foundation asks of the engine binding (CVKGraphFunc in
// frontend/simulator implements it), so that the configuration object can read, write and reset
// the unit's calibration without knowing how the engine is reached. Each engine operation takes
// its export's arguments and returns the export's error number unchanged (0 = success).
#pragma once
#include <cstdint>

#include "vkgraph.h"

// <windows.h> defines DrawText, TextOut and PlaySound as macros; the operations keep their own
// names in every file (Windows code calls them as (engine.DrawText)(...)).
#pragma push_macro("DrawText")
#pragma push_macro("TextOut")
#pragma push_macro("PlaySound")
#undef DrawText
#undef TextOut
#undef PlaySound

class SimulatorControlServices {
 public:
  virtual ~SimulatorControlServices() = default;

  // The unit's memories: four servo offsets (head 1 pan, tilt, head 2 pan, tilt), the 512-byte
  // controller EEPROM and the flash file (up to 8192 bytes).
  virtual std::uint16_t SimReadServoOffsets(std::int16_t* offsets) = 0;
  virtual std::uint16_t SimReadEEPROM(std::uint8_t* buffer) = 0;
  virtual std::uint16_t SimReadFlash(std::uint16_t* length, std::uint16_t* capacity, std::uint8_t* buffer,
                                     SimProgressCallback progress, std::int32_t user) = 0;
  virtual std::uint16_t SimWaitServos() = 0;
  virtual std::uint16_t SimWriteServoOffsets(const std::int16_t* offsets) = 0;
  virtual std::uint16_t SimWriteEEPROM(std::uint16_t offset, std::uint16_t count, const std::uint8_t* data,
                                       SimProgressCallback progress, std::int32_t user) = 0;
  virtual std::uint16_t SimWriteFlash(std::uint16_t length, const std::uint8_t* data, SimProgressCallback progress,
                                      std::int32_t user) = 0;

  // The engine's set-up: the combined environment record with its target table, or the
  // simulator record alone with it.
  virtual std::uint16_t Environment(const EnvironmentRecord* environment, const ServoCalibrationPoint* points) = 0;
  virtual std::uint16_t SetSimulator(SimulatorRecord* simulator, const ServoCalibrationPoint* points) = 0;

  // Text in a render window's overlay (device context and font are the window's).
  virtual std::uint16_t DrawText(void* dc, void* font, const void* text, TextRect* rect, std::int32_t lineSpacing,
                                 std::uint32_t flags) = 0;

  // The connected unit's serial number; 0 when no unit is open or its identity is not known.
  virtual std::uint32_t GetUnitSerialNumber() = 0;
  // "VKGraph error %d in %s\r\n\r\n%s" in a warning box (owner a window or null; operation
  // "Unknown" when null); the box's answer.
  virtual int ReportEngineError(void* owner, int error, const wchar_t* operation) = 0;
  // Takes the imager frame size and the device type of the open unit into the configuration.
  virtual bool ApplyImagerResolution() = 0;
};

#pragma pop_macro("PlaySound")
#pragma pop_macro("TextOut")
#pragma pop_macro("DrawText")
