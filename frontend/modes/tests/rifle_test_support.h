// Test side of the rifle mode: the ballistics library behind a fake loader (its entries forward
// to the library's own code and record what they were given), and a clock moved by hand.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ballistics/library.h"
#include "modes/rifle_simulation.h"

namespace vk::testing {

// What the entries were called with, and the answers a test imposes.
struct TrajexRecorder {
  std::vector<std::string> calls;
  std::unique_ptr<trajex::Library> library = std::make_unique<trajex::Library>();
  int initAnswer = -1;  // -1: the library's own
  std::optional<ShotResult> zeroAnswer;
  std::vector<LocationData> locations;
  std::vector<MeteorologyData> weathers;
  std::vector<SightsData> sights;
  std::vector<CalculationData> calculations;
  std::vector<ShotQuery> zeroQueries;
  std::vector<ShotQuery> shotQueries;

  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& c : calls) n += c == name;
    return n;
  }
};

// The one recorder the entries report to (set by the loader's constructor).
TrajexRecorder*& CurrentRecorder();

class FakeTrajexLoader : public ModuleLoader {
 public:
  FakeTrajexLoader();
  ~FakeTrajexLoader() override;

  bool present = true;
  std::set<std::string> missing;
  std::vector<CString> loaded;
  int released = 0;
  TrajexRecorder recorder;

  CString ProgramFolder() override { return L"C:\\Velkora\\"; }
  void* LoadModule(const CString& path) override;
  void* ModuleEntry(void* module, const char* name) override;
  void* ModuleEntryByOrdinal(void*, unsigned) override { return nullptr; }
  void ReleaseModule(void*) override { ++released; }
};

class RecordingTrajexReporter : public TrajexReporter {
 public:
  std::vector<CString> boxes;
  void ShowError(const CString& text) override { boxes.push_back(text); }
};

class HandClock : public RifleClock {
 public:
  uint32_t now = 0;
  uint32_t Now() override { return now; }
};

}  // namespace vk::testing
