// Times of the access file under Wine, run by hand (not a test): bin/user_access_bench.exe.
// One key derivation at the chosen count, a shooter's check (the administrator's record is tried
// first, so two derivations), and FindRecord for the last of 1,000 records. A step that fails
// ends the program with status 1 before its figure is printed.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "data/user_access_file.h"
#include "foundation/win/app_platform_win.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const CString path = CString(temp) + L"user_access_bench.dua";
  AppPlatform& platform = WindowsAppPlatform::Instance();
  std::vector<int> ids;
  for (int id = 1; id < 1000; ++id) ids.push_back(id);  // with the administrator: 1,000 records
  UserAccessFile::SetNewKeyIterations(1);               // the file is made fast; the timed records below are real
  UserAccessFile file(platform, path, nullptr);
  if (file.CreateNew(1, ids) != 0) {
    std::printf("the file could not be made\n");
    return 1;
  }
  UserAccessFile::SetNewKeyIterations(kAccessKeyIterations);
  const AccessShooter last{999, L"Last"};
  UserAccessFile access(platform, path, &last);
  auto t0 = std::chrono::steady_clock::now();
  const int rounds = 200;
  int found = 0;
  for (int i = 0; i < rounds; ++i) found += access.FindRecord(nullptr, 999, 0) ? 1 : 0;
  const double find = Seconds(std::chrono::steady_clock::now() - t0) / rounds;
  UserAccessRecord r{};
  bool ok = found == rounds && access.FindRecord(&r, 999, 0);
  t0 = std::chrono::steady_clock::now();
  ok = ok && access.MakeKey(r, L"swallow");
  const double derive = Seconds(std::chrono::steady_clock::now() - t0);
  ok = ok && access.WriteRecord(r, access.GetRecordIndex());
  t0 = std::chrono::steady_clock::now();
  const int level = ok ? access.CheckPassword(L"swallow") : 0;
  const double check = Seconds(std::chrono::steady_clock::now() - t0);
  if (!ok || level == kLevelNone) {
    std::printf("the records were not found, written or checked (level %d)\n", level);
    DeleteFileW(path);
    DeleteFileW(path + L".bak");
    return 1;
  }
  std::printf("iterations %u: one key %.3f s, a shooter's check %.3f s (level %d)\n", kAccessKeyIterations, derive,
              check, level);
  std::printf("FindRecord of the last of 1,000 records: %.3f ms (%d found)\n", find * 1000, found);
  DeleteFileW(path);
  DeleteFileW(path + L".bak");
  return 0;
}
