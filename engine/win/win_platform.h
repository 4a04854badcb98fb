// The engine's platform on Windows: "VKGRAPH.INI" in the Windows folder, the registry key under
// the current user, the multimedia timer resolution and the library's own version resource.
#pragma once

#include <windows.h>

#include "platform.h"

namespace vk::engine {

class WinPlatform : public EnginePlatform {
 public:
  explicit WinPlatform(HMODULE module) : module_(module) {}
  std::string ReadSetting(const char* section, const char* key) override;
  bool OpenRegistry() override;
  bool ReadRegistryValue(const char* name, uint32_t* value) override;
  bool WriteRegistryValue(const char* name, uint32_t value) override;
  void CloseRegistry() override;
  int OsMajorVersion() override;
  void RequestTimerResolution() override;
  void ReleaseTimerResolution() override;
  uint32_t LibraryVersion() override;
  std::unique_ptr<EngineLock> CreateLock() override;

 private:
  HMODULE module_;
  HKEY key_ = nullptr;
  HKEY backups_ = nullptr;
};

// The version of a module's file: (minor x 100 + build) | (major << 16), 0 when unknown.
uint32_t ModuleFileVersion(HMODULE module);

}  // namespace vk::engine
