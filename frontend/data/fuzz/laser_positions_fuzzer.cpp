// libFuzzer target: the bytes as the data folder's "velkora.hpa", read for one unit, written back
// and read again. Every line that is not one of the unit's positions stays in the file byte for
// byte; what a save writes reads back as the same positions, and saving those writes the same file.
#include <string>
#include <vector>

#include "data/laser_positions.h"
#include "fuzz_input.h"
#include "memory_platform.h"

namespace {

std::vector<std::string> RawLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    end = end == std::string::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(start, end - start));
    start = end;
  }
  return lines;
}

// The key's serial when the line is a position line.
bool PositionSerial(std::string raw, const CAppData& app, std::uint64_t* serial) {
  if (raw.size() >= 2 && raw[raw.size() - 1] == '\n' && raw[raw.size() - 2] == '\r') raw.erase(raw.size() - 2, 1);
  CLaserPosition probe(app);
  return ParseLaserPositionLine(CString::FromUtf8(raw), serial, &probe);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vk::testing::StartedApp app;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const CString path = app.app->DataFilePath(L"velkora.hpa");
  vk::testing::MemoryFileSystem& files = app.platform.files;
  files.Remove(path + L".bak");
  files.AddFile(path, bytes);

  // The unit: that of the first position line, or one from the input's hash.
  std::uint32_t serial = static_cast<std::uint32_t>(vk::fuzz::Hash(data, size) % 100000);
  const std::vector<std::string> lines = RawLines(bytes);
  for (const std::string& raw : lines) {
    std::uint64_t key = 0;
    if (PositionSerial(raw, *app.app, &key) && key <= 0xFFFFFFFFu) {
      serial = static_cast<std::uint32_t>(key);
      break;
    }
  }

  CLaserPositionList first(*app.app, false, nullptr);
  VK_FUZZ_CHECK(first.LoadFromFile(nullptr, serial) == 0);
  VK_FUZZ_CHECK(first.SaveToFile(serial) == 0);
  const std::string once = files.Bytes(path);
  VK_FUZZ_CHECK(once.compare(0, 3, "\xEF\xBB\xBF") == 0);
  for (const std::string& raw : lines) {
    std::uint64_t key = 0;
    if (PositionSerial(raw, *app.app, &key) && key == serial) continue;
    VK_FUZZ_CHECK(once.find(raw) != std::string::npos);
  }

  CLaserPositionList second(*app.app, false, nullptr);
  VK_FUZZ_CHECK(second.LoadFromFile(nullptr, serial) == 0);
  VK_FUZZ_CHECK(second.GetCount() == first.GetCount());
  for (int i = 0; i < first.GetCount(); ++i) VK_FUZZ_CHECK(second.Get(i)->Format() == first.Get(i)->Format());
  VK_FUZZ_CHECK(second.SaveToFile(serial) == 0);
  VK_FUZZ_CHECK(files.Bytes(path) == once);
  return 0;
}
