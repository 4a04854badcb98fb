// Benchmarks of the users file: writing and reading a file of 1,000 shooters with three guns
// each (two shotguns and a rifle), as start-up reads it and every change writes it.
#include <benchmark/benchmark.h>

#include <memory>

#include "data/user_details.h"
#include "foundation/file_system.h"
#include "memory_platform.h"

namespace {

// Every name, address and gun is derived from its index, so each call produces the same content
// and the runs stay comparable. The arrays take over each new object, and the pointer that Add
// returns is used to fill it in place.
void FillUsers(CAppData& app, CUserDetailsArray& users) {
  for (int u = 0; u < 1000; ++u) {
    CString name;
    name.Format(L"Shooter %d", u + 1);
    CUserDetails& user = *users.Add(std::make_unique<CUserDetails>(app, name));
    user.Email.Format(L"shooter%d@example.org", u + 1);
    for (int g = 0; g < 3; ++g) {
      // Guns 0 and 1 are shotguns and gun 2 is the rifle; their velocities come out as 400, 401
      // and 402.
      CGunDetails& gun = *user.guns.Add(std::make_unique<CGunDetails>(app, g == 2 ? gun::kRifle : gun::kShotgun));
      gun.name.Format(L"Gun %d", g + 1);
      gun.Barrel(2).velocity = 400 + g;
    }
  }
}

void BM_WriteUsersFileOf1000ShootersWith3Guns(benchmark::State& state) {
  vk::testing::StartedApp app;
  CUserDetailsArray users(*app.app);
  FillUsers(*app.app, users);
  for (auto _ : state) {
    // The users were filled before the loop, so only the save is timed; each pass writes to the
    // same path.
    if (!users.SaveToFile(app.app->usersFile)) {
      state.SkipWithError("the save failed");
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(app.platform.files.Bytes(app.app->usersFile).size());
}
BENCHMARK(BM_WriteUsersFileOf1000ShootersWith3Guns)->Unit(benchmark::kMillisecond);

void BM_ReadUsersFileOf1000ShootersWith3Guns(benchmark::State& state) {
  vk::testing::StartedApp app;
  {
    // The inner scope destroys this array before the timing starts, leaving only the written file
    // for the loop to read.
    CUserDetailsArray users(*app.app);
    FillUsers(*app.app, users);
    if (!users.SaveToFile(app.app->usersFile)) {
      state.SkipWithError("the file was not written");
      return;
    }
  }
  for (auto _ : state) {
    // A fresh array each pass keeps the count at 1,000 rather than depending on what an earlier
    // load left; building and destroying it is timed too.
    CUserDetailsArray users(*app.app);
    if (users.LoadFromFile(app.app->usersFile) != 1000 || users.GetCount() != 1000) {
      state.SkipWithError("the file did not read back");
      break;
    }
  }
}
BENCHMARK(BM_ReadUsersFileOf1000ShootersWith3Guns)->Unit(benchmark::kMillisecond);

}  // namespace
