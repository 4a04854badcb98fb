// What the engine core needs from the operating system: its settings file, its registry key,
// the system's version and timer resolution, and the library file's own version. The library
// installs the Windows implementation; native tests install a fake.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vk::engine {

// One of the engine's locks (usable with std::lock_guard).
class EngineLock {
 public:
  virtual ~EngineLock() = default;
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

class StdEngineLock final : public EngineLock {
 public:
  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

class EnginePlatform {
 public:
  virtual ~EnginePlatform() = default;
  // The value of key in section of "VKGRAPH.INI" (at most 63 characters; empty when missing).
  virtual std::string ReadSetting(const char* section, const char* key) = 0;
  // Opens (creates) the engine's registry key and its "V3Backups" sub-key; false when it fails.
  virtual bool OpenRegistry() = 0;
  // Reads a 4-byte value of the open key; false when it is missing or the key is not open.
  virtual bool ReadRegistryValue(const char* name, uint32_t* value) = 0;
  // Writes a 4-byte value of the open key; false when the key is not open or the write fails.
  virtual bool WriteRegistryValue(const char* name, uint32_t value) { return false; }
  virtual void CloseRegistry() = 0;
  virtual int OsMajorVersion() = 0;
  // One 10 ms timer-resolution request, and its release.
  virtual void RequestTimerResolution() = 0;
  virtual void ReleaseTimerResolution() = 0;
  // The library file's version: (minor x 100 + build) | (major << 16), 0 when unknown.
  virtual uint32_t LibraryVersion() = 0;
  // A new lock; null when the system has none to give.
  virtual std::unique_ptr<EngineLock> CreateLock() { return std::make_unique<StdEngineLock>(); }
};

// A platform with no settings file and no registry: the defaults of a fresh installation.
class NullPlatform : public EnginePlatform {
 public:
  std::string ReadSetting(const char*, const char*) override { return {}; }
  bool OpenRegistry() override { return false; }
  bool ReadRegistryValue(const char*, uint32_t*) override { return false; }
  void CloseRegistry() override {}
  int OsMajorVersion() override { return 10; }
  void RequestTimerResolution() override {}
  void ReleaseTimerResolution() override {}
  uint32_t LibraryVersion() override { return 0; }
};

}  // namespace vk::engine
