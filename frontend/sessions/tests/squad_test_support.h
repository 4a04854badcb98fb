// Test side of the squads: a configuration object on a fake platform whose random source works
// (the user-access file makes password keys from it), and access records made cheaply.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "data/user_access_file.h"
#include "memory_platform.h"

namespace vk::testing {

class SquadPlatform : public FakePlatform {
 public:
  unsigned next = 1;
  bool RandomBytes(void* out, size_t count) override {
    auto* p = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i) p[i] = static_cast<unsigned char>((next * 2654435761U) >> (8 * (i % 4)));
    ++next;
    return true;
  }
};

struct SquadApp {
  SquadPlatform platform;
  std::unique_ptr<CAppData> app;
  SquadApp() {
    app = std::make_unique<CAppData>(platform);
    app->SetDefaults(2);
    app->BuildFilePaths();
    UserAccessFile::ResetCache();
    UserAccessFile::SetNewKeyIterations(1);
  }
  ~SquadApp() {
    UserAccessFile::SetNewKeyIterations(kAccessKeyIterations);
    UserAccessFile::ResetCache();
  }
  SquadApp(const SquadApp&) = delete;
  SquadApp& operator=(const SquadApp&) = delete;
  // A new access file with records for the ids (password "quorbix").
  bool MakeAccessFile(const std::vector<int>& ids) {
    UserAccessFile file(*app, nullptr);
    return file.CreateNew(1, ids) == 0;
  }
  // "shot/owing" of a record, "-" when there is none.
  std::string Counters(int id) {
    AccessShooter shooter{id, L""};
    UserAccessFile file(*app, &shooter);
    if (!file.LoadCurrentUserLevel()) return "-";
    return std::to_string(file.GetBalance()) + "/" + std::to_string(file.GetCredits());
  }
};

}  // namespace vk::testing
