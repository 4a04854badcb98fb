/*
 * Turns driver status numbers into the engine's error codes, folding related ones together; a
 * status without its own case, such as kFtIoError, becomes the general communications error.
 */
#include "d2xx_driver.h"

#include "vkgraph.h"

namespace vk::link {

uint16_t MapDriverStatus(uint32_t status) {
  switch (status) {
    case kFtOk:
      return kNoError;
    case kFtInvalidHandle:
      return kCantOpenSimulator;
    case kFtDeviceNotFound:
    case kFtDeviceNotOpened:
      return kCantFindSimulatorDevice;
    case kFtInsufficientResources:
      return kInsufficientMemory;
    // A missing EEPROM is reported like a failed read.
    case kFtEepromReadFailed:
    case kFtEepromNotPresent:
      return kCantAccessFTDIUSBEEPROM;
    case kFtEepromWriteFailed:
      return kCantWriteToFTDIUSBEEPROM;
    case kFtEepromEraseFailed:
      return kCantEraseFTDIUSBEEPROM;
    case kFtEepromNotProgrammed:
      return kTheFTDIUSBEEPROMIsUnprogrammed;
    default:
      return kCommsErrorWithSimulator;
  }
}

}  // namespace vk::link
