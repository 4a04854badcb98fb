// A platform for native tests: settings and registry values from maps, counted timer requests.
#pragma once

#include <map>
#include <string>

#include "platform.h"

namespace vk::engine::testing {

// Tests set the public fields first and read the counters afterwards. registryOpen and
// timerRequests are balances, back at 0 once closes match opens and releases match requests, while
// settingsReads and registryWrites only grow.
class FakePlatform : public EnginePlatform {
 public:
  std::map<std::string, std::string> settings;  // key -> value of section "VKGRAPH"
  std::map<std::string, uint32_t> registry;
  bool registryAvailable = true;
  int osMajor = 10;
  int settingsReads = 0;
  int timerRequests = 0;
  int registryOpen = 0;
  int registryWrites = 0;
  uint32_t version = 0x40045;

  // The read is counted before the section is compared, so reads of other sections count too.
  // Another section and a missing key both give an empty string.
  std::string ReadSetting(const char* section, const char* key) override {
    ++settingsReads;
    if (std::string(section) != "VKGRAPH") return {};
    auto it = settings.find(key);
    return it == settings.end() ? std::string() : it->second;
  }
  bool OpenRegistry() override {
    if (!registryAvailable) return false;
    ++registryOpen;
    return true;
  }
  bool ReadRegistryValue(const char* name, uint32_t* value) override {
    auto it = registry.find(name);
    if (it == registry.end()) return false;
    *value = it->second;
    return true;
  }
  // A write needs the registry available and an open still outstanding; a refused one changes
  // neither the map nor the count. Reads check neither condition.
  bool WriteRegistryValue(const char* name, uint32_t value) override {
    if (!registryAvailable || registryOpen == 0) return false;
    registry[name] = value;
    ++registryWrites;
    return true;
  }
  void CloseRegistry() override { --registryOpen; }
  int OsMajorVersion() override { return osMajor; }
  void RequestTimerResolution() override { ++timerRequests; }
  void ReleaseTimerResolution() override { --timerRequests; }
  uint32_t LibraryVersion() override { return version; }
};

}  // namespace vk::engine::testing
