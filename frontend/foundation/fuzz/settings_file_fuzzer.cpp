// libFuzzer target: the settings file "velkora.ini" as the configuration object reads it. The
// release delays are held to the configuration dialog's range, and what it then writes must read
// back to the same settings: the written file, read and written again, is the same file.
#include <string>

#include "foundation/app_data.h"
#include "fuzz_input.h"
#include "memory_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vk::testing::StartedApp started;
  vk::testing::FakePlatform& platform = started.platform;
  CAppData& app = *started.app;
  VK_FUZZ_CHECK(!app.settingsFile.IsEmpty());
  platform.files.AddFile(app.settingsFile, std::string(reinterpret_cast<const char*>(data), size));
  app.ReadIniFile();
  for (double delay :
       {app.TrapDelay, app.InterShotDelay, app.VoiceReleaseDelay, app.OnReportDelay, app.RandomLaunchDelay})
    VK_FUZZ_CHECK(delay >= 0 && delay <= kLongestReleaseDelay);
  const CString written = app.FormatIniFile();

  std::unique_ptr<CAppData> again = started.Restart();
  platform.files.AddFile(again->settingsFile, Utf8TextFileBytes(written));
  again->ReadIniFile();
  VK_FUZZ_CHECK(again->FormatIniFile() == written);
  return 0;
}
