// The device information of one install (CDeviceInstallInfo): the values 0..8 in memory, kept
// also in [Device] of the work file "q7inst.ini", which the programs the installer starts read.
#pragma once

#include <string>

#include "device_records.h"

namespace q7 {

// The work file's [Device] section (the profile functions on Windows).
class IWorkFile {
 public:
  virtual ~IWorkFile() = default;
  virtual void DeleteDeviceSection() = 0;
  virtual void WriteDeviceValue(const std::string& key, const std::u16string& value) = 0;
  // At most size - 1 characters; empty when missing.
  virtual std::u16string ReadDeviceValue(const std::string& key, size_t size) = 0;
};

class CDeviceInstallInfo {
 public:
  // Every install starts with an empty [Device] section.
  explicit CDeviceInstallInfo(IWorkFile& work);

  // Stores each value read in memory and in the work file; the bytes read (see ReadRecords).
  size_t ReadRecords(const uint8_t* data, size_t size, bool* ended = nullptr);
  size_t WriteRecords(uint8_t* buffer, size_t size) const { return q7::WriteRecords(values_, buffer, size); }
  // Replaces the value of the index (0..8) in memory and in the work file.
  void Set(int index, const std::u16string& value);
  const DeviceValues& Values() const { return values_; }

 private:
  IWorkFile& work_;
  DeviceValues values_;
};

// [Device] value 3: the install's language.
constexpr int kLanguageIndex = 3;
// [Device] value 8: the device's autorun case.
constexpr int kAutoRunIndex = 8;

// [Device] value 0..8 of the work file (at most 1024 characters); empty for another index.
std::u16string ReadDeviceValue(IWorkFile& work, int index);

}  // namespace q7
