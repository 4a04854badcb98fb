// libFuzzer target: the equipment file "velkora.ccc" (pellets, shot loads, chokes, clays) as the
// configuration object reads it. What it then writes reads back without a damaged line and gives
// the same file again.
#include <string>

#include "foundation/app_data.h"
#include "fuzz_input.h"
#include "memory_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vk::testing::StartedApp started;
  CAppData& app = *started.app;
  app.ParseEquipment(std::string(reinterpret_cast<const char*>(data), size));
  const CString written = app.FormatEquipmentFile();

  std::unique_ptr<CAppData> again = started.Restart();
  again->ParseEquipment(Utf8TextFileBytes(written));
  VK_FUZZ_CHECK(again->equipmentProblems.empty());
  VK_FUZZ_CHECK(again->FormatEquipmentFile() == written);
  return 0;
}
