// Firmware programming: images read from Intel-hex files, checked against what they are for,
// written page by page with a verification pass into the controller (in its boot loader) or a
// head's imager, the whole update of a unit, and the imager memory access that the calibration
// blocks and memory backups use.
#pragma once

#include <cstdint>

#include "engine_state.h"
#include "hex_image.h"
#include "vkgraph_firmware.h"

namespace vk::link {

class SimLink;
class LinkPlatform;

// Progress steps (SimLink::progressStep); a transfer adds its pass (0 write, 1 verify).
enum : uint32_t {
  kStepProgramming = 0,
  kStepVerifying = 1,
  kStepReadingFlash = 2,
  kStepProgrammingEeprom = 3,
  kStepHead1 = 4,  // programming, then verifying (5) and reading (6)
  kStepHead2 = 8,
  kStepResetting = 12,
  kStepProgrammingBridge = 14,
};

constexpr uint32_t kImagerPageSize = 16;
constexpr uint32_t kImagerMemorySize = 2048;
constexpr uint32_t kMaxHexFile = 4u << 20;  // far beyond any 64 KB image's text

// Reads and parses a firmware file: the name takes ".HEX" when it has no extension. 0 or
// kInvalidFirmwareFilename, kCantOpenFirmwareFile, kCantReadFirmwareFile, kFirmwareFileIsInvalid,
// kFirmwareChecksumIsIncorrect, kInsufficientMemory.
uint16_t ReadHexFile(engine::EngineState& engine, LinkPlatform& platform, const char* name, HexImage* image);

// Writes size bytes of image from address first on (0 unless the image's start is kept) and
// reads every page back: the controller's program memory (0x0f) or the selected imager's (0x0e,
// pages in pairs; a pair that is all 0xFF past the first is not written, only verified). The
// image must hold every page the size touches.
uint16_t WriteImagerMemory(SimLink& link, bool controller, const uint8_t* image, uint32_t size, uint32_t pageSize,
                           SimProgressCallback callback, int32_t user, uint32_t first = 0);
// Checks the target and fit of an image file and programs it: target 128 (the controller) or an
// imager type (4: the type the image states when that is 2 or 3) on head index head.
uint16_t ProgramFirmwareImage(SimLink& link, uint16_t target, int head, const char* file, uint32_t maximum,
                              uint32_t pageSize, SimProgressCallback callback, int32_t user);
// Selects head index selector's imager for memory access (newerRequired: 140 on older units).
uint16_t SelectImagerProgramming(SimLink& link, uint8_t selector, bool newerRequired);
// Ends the imager selection and notes its time.
uint16_t EndImagerProgramming(SimLink& link);
// 16 bytes of the selected program memory at address, added to *sum when given.
uint16_t ReadImagerMemory(SimLink& link, uint16_t address, uint8_t* out, uint8_t* sum);
uint16_t ReadImagerPages(SimLink& link, uint8_t* buffer, uint16_t address, uint32_t length, uint8_t* sum, uint32_t step,
                         SimProgressCallback callback, int32_t user);

// The exports' cores.
uint16_t GetFirmwareInfo(engine::EngineState& engine, LinkPlatform& platform, const char* name,
                         FirmwareInfoRecord* info);
uint16_t SimProgramAvr(SimLink& link, const char* file, SimProgressCallback callback, int32_t user);
uint16_t SimProgramImager(SimLink& link, uint16_t head, const char* file, SimProgressCallback callback, int32_t user);
uint16_t SimProgramImagerEx(SimLink& link, uint16_t head, const FirmwareUpdateRecord* record,
                            SimProgressCallback callback, int32_t user);
uint16_t SimGetImagerType(SimLink& link, uint16_t head, uint16_t* type);
uint16_t SimProgram(engine::EngineState& state, SimLink& link, FirmwareUpdateRecord* record,
                    SimProgressCallback callback, int32_t user);

}  // namespace vk::link
