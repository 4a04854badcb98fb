// libFuzzer target: the bytes as a layout's "Precision" setting, and as a rectangle setting. Each
// item of the list gives a pair and a word that agree, and a pair written back reads the same; a
// rectangle written back reads the same.
#include <string>

#include "data/world_definition.h"
#include "fuzz_input.h"
#include "memory_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vk::testing::StartedApp app;
  static MemoryProfileFileStore store;
  CWorldDefinition layout(*app.app);
  layout.SetProfileFiles(store);
  layout.SetPathAndNames(L"C:\\Layouts4\\fuzz.wdf");
  CWorldDefinition check(*app.app);
  check.SetProfileFiles(store);
  check.SetPathAndNames(L"C:\\Layouts4\\check.wdf");
  const CString value = CString::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  layout.WriteSettingText(nullptr, L"Precision", value);
  layout.WriteSettingText(nullptr, L"Rect", value);

  int items = 0;
  for (int i = 0; i < value.GetLength(); ++i)
    if (value[i] == L' ') ++items;
  for (int n = -1; n <= items + 1; ++n) {
    int pair[2] = {12345, 12345};
    const int word = layout.GetPrecision(n, pair);
    VK_FUZZ_CHECK(static_cast<unsigned>(word) ==
                  ((static_cast<unsigned>(pair[1]) << 16) | (static_cast<unsigned>(pair[0]) & 0xFFFFu)));
    CString again;
    again.Format(L"x %d,%d", pair[0], pair[1]);
    check.WriteSettingText(nullptr, L"Precision", again);
    int back[2] = {};
    VK_FUZZ_CHECK(check.GetPrecision(0, back) == word);
    VK_FUZZ_CHECK(back[0] == pair[0] && back[1] == pair[1]);
  }
  int rect[4] = {1, 2, 3, 4};
  layout.ReadSettingRect(nullptr, L"Rect", rect);
  check.WriteSettingRect(nullptr, L"Rect", rect);
  int back[4] = {};
  check.ReadSettingRect(nullptr, L"Rect", back);
  for (int i = 0; i < 4; ++i) VK_FUZZ_CHECK(back[i] == rect[i]);
  return 0;
}
