// libFuzzer target: the bytes as the users file. Whatever it reads, the list it makes is written,
// and what was written reads back into the same list: writing that again gives the same bytes.
#include <string>

#include "data/user_details.h"
#include "foundation/file_system.h"
#include "fuzz_input.h"
#include "memory_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vk::testing::StartedApp app;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const CString path = app.app->usersFile;
  app.platform.files.AddFile(path, bytes);

  CUserDetailsArray first(*app.app);
  const int count = first.LoadFromFile(path);
  VK_FUZZ_CHECK(count == first.GetCount());
  for (int i = 0; i < first.GetCount(); ++i) {
    VK_FUZZ_CHECK(first.Get(i)->UserID != 0);
    for (const auto& gun : first.Get(i)->guns) VK_FUZZ_CHECK(gun->GunID != 0);
  }
  const CString once = first.FormatFile();

  // Lines the reader takes in pieces, and text it cannot hold, are outside the round trip.
  bool plain = bytes.find('\0') == std::string::npos;
  int length = 0;
  for (int i = 0; i < once.GetLength() && plain; ++i) {
    length = once[i] == L'\n' ? 0 : length + 1;
    plain = length < 290;
  }
  if (!plain) return 0;
  const CString copy = path + L".copy";
  app.platform.files.AddFile(copy, Utf8TextFileBytes(once));
  CUserDetailsArray second(*app.app);
  VK_FUZZ_CHECK(second.LoadFromFile(copy) == count);
  VK_FUZZ_CHECK(second.FormatFile() == once);
  return 0;
}
