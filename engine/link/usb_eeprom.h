// The bridge EEPROM of a D2XX unit: its identification strings, the serial number form "VK" and
// six digits, and the image programmed into it.
#pragma once

#include <cstdint>
#include <string>

#include "d2xx_driver.h"
#include "vkgraph.h"

namespace vk::link {

class SimLink;

struct UsbEepromImage {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  char manufacturer[34] = {};
  char manufacturerId[18] = {};
  char description[66] = {};
  char serialNumber[18] = {};
};

// Reads the program data (first version) into image; the driver's status.
uint32_t ReadUsbEeprom(D2xxDriver& driver, FtHandle handle, UsbEepromImage* image);
// The number of a serial "VK" + six digits (1..999999); 0 for any other text.
uint32_t UsbSerialValue(const char* serial);
// The serial text written to the EEPROM: "VK" goes first unless the text begins with it.
std::string UsbSerialText(const std::string& text);
// Fills the program data for a serial; the strings point into image.
void BuildUsbEepromImage(const std::string& serial, UsbEepromImage* image, FtProgramData* data);

uint16_t ReadUsbRecord(SimLink& link, UsbEepromRecord* record);
uint16_t ProgramUsb(SimLink& link, const char* serial);

}  // namespace vk::link
