/*
 * Keeps the device values of one install the same in memory and in the work file: the constructor
 * empties the file's section, and every later change goes through Set.
 */
#include "device_install_info.h"

namespace q7 {

CDeviceInstallInfo::CDeviceInstallInfo(IWorkFile& work) : work_(work) { work_.DeleteDeviceSection(); }

size_t CDeviceInstallInfo::ReadRecords(const uint8_t* data, size_t size, bool* ended) {
  DeviceValues read;
  const size_t used = q7::ReadRecords(data, size, &read, ended);
  for (const auto& [index, value] : read) Set(index, value);
  return used;
}

void CDeviceInstallInfo::Set(int index, const std::u16string& value) {
  const char* key = DeviceValueName(index);
  // An index without a key changes neither place.
  if (!key) return;
  values_[index] = value;
  work_.WriteDeviceValue(key, value);
}

std::u16string ReadDeviceValue(IWorkFile& work, int index) {
  const char* key = DeviceValueName(index);
  return key ? work.ReadDeviceValue(key, 1024) : std::u16string();
}

}  // namespace q7
