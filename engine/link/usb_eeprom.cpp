/*
 * Reads and rewrites the identification data of a unit's USB bridge through the D2XX driver. The
 * driver structure holds only pointers to its strings, so both directions first aim them at the
 * buffers of a UsbEepromImage, which must outlive the driver call. Programming reads the current
 * contents first, since a valid serial number already in the unit takes precedence over the
 * caller's, then builds a complete new image, erases and programs. Driver calls made for a link
 * run under its portLock, and their status goes through MapDriverStatus.
 */
#include "usb_eeprom.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sim_link.h"

namespace vk::link {

namespace {

// Room for later versions of the record that a driver might fill regardless.
struct ProgramDataBuffer {
  FtProgramData data;
  uint8_t room[kProgramDataRoom - sizeof(FtProgramData)];
};

void PointAt(FtProgramData& data, UsbEepromImage& image) {
  data.manufacturer = image.manufacturer;
  data.manufacturerId = image.manufacturerId;
  data.description = image.description;
  data.serialNumber = image.serialNumber;
}

// The copy itself adds no terminator; the zero fill and the limit of size - 1 provide it, and
// longer text is cut. The size must be at least 1.
void CopyText(char* to, size_t size, const std::string& text) {
  std::fill(to, to + size, '\0');
  text.copy(to, std::min(text.size(), size - 1));
}

bool IsFtHandleless(SimLink& link) { return link.deviceHandle() == nullptr || link.driver() == nullptr; }

}  // namespace

uint32_t ReadUsbEeprom(D2xxDriver& driver, FtHandle handle, UsbEepromImage* image) {
  ProgramDataBuffer buffer{};
  buffer.data.signature1 = 0;
  buffer.data.signature2 = 0xFFFFFFFF;
  buffer.data.version = 0;
  *image = UsbEepromImage{};
  // This has to follow the reset of the image and precede EE_Read, which writes the strings
  // through these pointers.
  PointAt(buffer.data, *image);
  uint32_t status = driver.EE_Read(handle, &buffer.data);
  // The strings are the driver's to fill; keep each one terminated.
  image->manufacturer[sizeof image->manufacturer - 1] = 0;
  image->manufacturerId[sizeof image->manufacturerId - 1] = 0;
  image->description[sizeof image->description - 1] = 0;
  image->serialNumber[sizeof image->serialNumber - 1] = 0;
  image->vendorId = buffer.data.vendorId;
  image->productId = buffer.data.productId;
  return status;
}

// The digit test also stops at an early terminator, so a short string is not read past its end.
// "VK000123" gives 123, while "VK000000" gives 0, the same as text of the wrong form.
uint32_t UsbSerialValue(const char* serial) {
  if (serial == nullptr || serial[0] != 'V' || serial[1] != 'K') return 0;
  uint32_t value = 0;
  for (int i = 2; i < 8; ++i) {
    if (serial[i] < '0' || serial[i] > '9') return 0;
    value = value * 10 + static_cast<uint32_t>(serial[i] - '0');
  }
  if (serial[8] != 0) return 0;
  return value;
}

std::string UsbSerialText(const std::string& text) {
  if (text.compare(0, 2, "VK") == 0) return text;
  // Two characters of prefix and at most 14 of text make 16, which fits the 18-byte serial field
  // with its terminator.
  return "VK" + text.substr(0, 14);
}

void BuildUsbEepromImage(const std::string& serial, UsbEepromImage* image, FtProgramData* data) {
  *image = UsbEepromImage{};
  image->vendorId = 0x0403;
  image->productId = 0xD8B2;
  CopyText(image->manufacturer, sizeof image->manufacturer, "Velkora");
  CopyText(image->manufacturerId, sizeof image->manufacturerId, "VK");
  CopyText(image->description, sizeof image->description, kSimulatorDescription);
  CopyText(image->serialNumber, sizeof image->serialNumber, UsbSerialText(serial));
  *data = FtProgramData{};
  data->signature1 = 0;
  data->signature2 = 0xFFFFFFFF;
  data->version = 0;
  data->vendorId = image->vendorId;
  data->productId = image->productId;
  // From here data refers to the image's buffers, so the caller has to keep the image in place
  // until the data has been programmed.
  PointAt(*data, *image);
  data->maxPower = 25;
  data->plugAndPlay = 1;
  data->selfPowered = 0;
  data->remoteWakeup = 0;
  data->rev4 = 1;
  data->isochronousIn = 0;
  data->isochronousOut = 0;
  data->pullDownEnable = 0;
  data->serialNumberEnable = 1;
  data->usbVersionEnable = 1;
  data->usbVersion = 0x0200;
}

uint16_t ReadUsbRecord(SimLink& link, UsbEepromRecord* record) {
  if (record == nullptr || record->size != static_cast<int32_t>(sizeof(UsbEepromRecord)))
    return kStructureIsIncorrectLength;
  if (!link.isOpen()) return kSimulatorIsNotOpen;
  // The serial-port bridge has no D2XX device to ask.
  if (IsFtHandleless(link)) return MapDriverStatus(kFtInvalidHandle);
  UsbEepromImage image;
  uint32_t status;
  {
    // The lock covers just the driver call; the copying below works on the local image.
    std::lock_guard<std::recursive_mutex> port(link.portLock);
    status = ReadUsbEeprom(*link.driver(), link.deviceHandle(), &image);
  }
  record->size = sizeof(UsbEepromRecord);
  record->vendorId = image.vendorId;
  record->productId = image.productId;
  // The record is filled even when the read failed, so the returned status decides whether its
  // contents count.
  std::memcpy(record->manufacturer, image.manufacturer, sizeof record->manufacturer);
  std::memcpy(record->manufacturerId, image.manufacturerId, sizeof record->manufacturerId);
  std::memcpy(record->description, image.description, sizeof record->description);
  std::memcpy(record->serialNumber, image.serialNumber, sizeof record->serialNumber);
  return MapDriverStatus(status);
}

uint16_t ProgramUsb(SimLink& link, const char* serial) {
  // The all-ones pointer is a special value, compared as an address and rejected before anything
  // could read through it.
  if (reinterpret_cast<uintptr_t>(serial) == ~uintptr_t{0}) return kFunctionIsNotSupported;
  if (!link.isOpen()) return kSimulatorIsNotOpen;
  if (IsFtHandleless(link)) return MapDriverStatus(kFtInvalidHandle);
  D2xxDriver& driver = *link.driver();
  FtHandle handle = link.deviceHandle();
  // Held to the end, so the read, erase and program steps run as one sequence for others that take
  // this lock.
  std::lock_guard<std::recursive_mutex> port(link.portLock);

  std::string text = (serial == nullptr || link.newerProtocol()) ? std::string() : std::string(serial);
  UsbEepromImage current;
  // The caller's text is used only if this read fails or finds no valid serial number.
  if (ReadUsbEeprom(driver, handle, &current) == kFtOk) {
    if (uint32_t value = UsbSerialValue(current.serialNumber)) {
      char digits[12];
      // The leading zeros restore the six-digit form: "VK000123" yields 123, then "000123", and
      // UsbSerialText puts "VK" in front again.
      std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(value));
      text = digits;
    }
  }
  UsbEepromImage image;
  FtProgramData data;
  BuildUsbEepromImage(text, &image, &data);
  // A failed erase ends the call before anything is programmed.
  if (uint32_t st = driver.EraseEE(handle)) return MapDriverStatus(st);
  return MapDriverStatus(driver.EE_Program(handle, &data));
}

}  // namespace vk::link
