// The system's loader for Wine tests of the real engine library, with stand-ins for required
// entries of other families that the library may still lack: an entry the library has is always
// its own.
#pragma once

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "simulator/win/system_simulator_platform.h"

class LoaderWithStandIns : public SimulatorPlatform {
 public:
  LoaderWithStandIns(std::initializer_list<std::pair<const char*, void*>> standIns) : standIns_(standIns) {}
  SystemSimulatorPlatform& system = SystemSimulatorPlatform::Instance();
  CString ProgramFolder() override { return system.ProgramFolder(); }
  void* LoadModule(const CString& path) override { return system.LoadModule(path); }
  void* ModuleEntry(void* module, const char* name) override {
    void* entry = system.ModuleEntry(module, name);
    for (const auto& standIn : standIns_) {
      if (!entry && std::strcmp(name, standIn.first) == 0) entry = standIn.second;
    }
    return entry;
  }
  void* ModuleEntryByOrdinal(void* module, unsigned ordinal) override {
    return system.ModuleEntryByOrdinal(module, ordinal);
  }
  void ReleaseModule(void* module) override { system.ReleaseModule(module); }
  bool PostWindowMessage(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override {
    return system.PostWindowMessage(window, message, wParam, lParam);
  }
  bool ToAnsi(const CString& text, std::string& bytes) override { return system.ToAnsi(text, bytes); }
  CString FromAnsi(const char* bytes) override { return system.FromAnsi(bytes); }
  LocalTime Now() override { return system.Now(); }
  std::unique_ptr<ProfileFile> OpenProfile(const CString& path) override { return system.OpenProfile(path); }

 private:
  std::vector<std::pair<const char*, void*>> standIns_;
};
