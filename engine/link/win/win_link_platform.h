// The link's platform on Windows.
#pragma once

#include <windows.h>

#include "d2xx_binding.h"
#include "transport.h"

namespace vk::link {

class WinLinkPlatform : public LinkPlatform {
 public:
  uint32_t Now() override;
  void Sleep(uint32_t ms) override;
  uint16_t LoadDriver(D2xxDriver** driver) override;
  void UnloadDriver() override;
  std::unique_ptr<SerialPort> OpenBridgePort() override;
  std::unique_ptr<DataSignal> CreateDataSignal() override;
  void RaiseThreadPriority() override;
  void Warn(const char* caption, const char* text) override;
  // The C library's rename does not replace an existing file here.
  bool ReplaceFile(const char* from, const char* to) override;
  bool ReadBackupKey(uint8_t key[12]) override;
  bool HasBackupsKey() override;
  bool AddBackupValue(const char* name, const char* path) override;
  std::string LocalTimeStamp() override;

 private:
  D2xxBinding driver_;
};

}  // namespace vk::link
