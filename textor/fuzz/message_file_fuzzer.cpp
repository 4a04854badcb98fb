// libFuzzer target: message files (".cmf") as Textor32 reads them, and the lookups of every section
// and message the file names: texts, lengths, items, printf, placeholders and message boxes.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "textor/platform.h"
#include "textor/textor_library.h"

namespace {

class FuzzPlatform : public textor::Platform {
 public:
  int ShowBox(void*, const std::string& text, const std::string& caption, unsigned) override {
    VK_FUZZ_CHECK(!text.empty() || !caption.empty());
    return 1;
  }
  bool IsLeadByte(unsigned char c) const override { return leadBytes && c >= 0x81 && c <= 0xFE; }
  bool FullPath(const std::string& path, bool mustExist, std::string* full, int* error) const override {
    *full = path;
    if (mustExist && !std::filesystem::is_regular_file(path)) {
      *error = 2;
      return false;
    }
    return true;
  }
  std::size_t ReadableLength(const char* text, std::size_t max) const override { return strnlen(text, max); }
  bool CanRead(const void* p, std::size_t) const override { return p != nullptr; }
  std::string DetailsKeySetting() const override { return std::string(); }
  bool leadBytes = false;
};

// The file of this process, written afresh for every input; its folder goes at the end.
struct TempFolder {
  TempFolder() : dir(std::filesystem::temp_directory_path() / ("vk-fuzz-textor-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
};

const std::string& FilePath() {
  static const TempFolder folder;
  static const std::string path = (folder.dir / "m.cmf").string();
  return path;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Section paths and message numbers as the file's own lines name them (the parser decides what
// they really are; these only steer the lookups toward what the file holds).
void Names(const std::string& text, std::vector<std::string>* paths, std::vector<uint16_t>* numbers) {
  std::vector<std::string> stack;
  std::set<uint16_t> seen;
  size_t pos = 0;
  while (pos < text.size() && paths->size() < 24) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    size_t depth = 0;
    while (i < line.size() && (line[i] == '[' || line[i] == '<')) ++depth, ++i;
    if (depth > 0) {
      size_t start = i;
      while (i < line.size() && std::strchr("]>:,\r", line[i]) == nullptr) ++i;
      std::string name = line.substr(start, i - start);
      if (depth > 8) continue;
      stack.resize(depth - 1 < stack.size() ? depth - 1 : stack.size());
      stack.push_back(name);
      std::string path;
      for (const std::string& part : stack) path += (path.empty() ? "" : ".") + part;
      paths->push_back(path);
    } else if (i < line.size() && line[i] >= '0' && line[i] <= '9' && numbers->size() < 12) {
      uint16_t n = static_cast<uint16_t>(std::strtoul(line.c_str() + i, nullptr, 0));
      if (seen.insert(n).second) numbers->push_back(n);
    }
  }
}

// One handle's lookups; every text written stays inside its buffer and ends with its zero.
void Lookups(textor::TextorLibrary& library, uint16_t h, const std::vector<uint16_t>& numbers) {
  static const char* const kTexts[] = {"one", "two %s %d", "", "three", "four", "five", "six", "seven"};
  std::vector<textor::Slot> slots;
  for (const char* t : kTexts) slots.push_back(textor::Slot::Text(t));
  uint32_t value = 0x12345678;
  const textor::TextItem items[] = {
      textor::TextItem::Text("item"),
      textor::TextItem::Number(textor::kItemLong, 0xFFFFFFF0u),
      textor::TextItem::Number(textor::kItemChar, 'x'),
      textor::TextItem::Pointer(textor::kItemPointerFirst + 2, &value),
  };
  textor::CSectionHandle* handle = library.FindSectionHandle(h);
  VK_FUZZ_CHECK(handle != nullptr);
  for (uint16_t n : numbers) {
    for (size_t size : {size_t{1}, size_t{6}, size_t{4096}}) {
      std::vector<char> buffer(size + 1, '\x7f');
      int length = library.GetMessageText(h, n, buffer.data(), size);
      VK_FUZZ_CHECK(length >= 0 && static_cast<size_t>(length) < size && buffer[length] == 0);
      VK_FUZZ_CHECK(buffer[size] == '\x7f');
      length = library.GetMessageItemList(h, n, buffer.data(), size, items, 4);
      VK_FUZZ_CHECK(length >= 0 && static_cast<size_t>(length) < size && buffer[length] == 0);
      textor::SlotList args(slots.data(), slots.size());
      length = library.GetMessagePrintf(h, buffer.data(), size, n, args);
      VK_FUZZ_CHECK(length < static_cast<int>(size) && buffer[size] == '\x7f');
      VK_FUZZ_CHECK(args.used() <= slots.size());
    }
    VK_FUZZ_CHECK(library.GetTextMessageLength(h, n) >= -1);
    std::string text, caption;
    handle->PlaceholderText("!" + std::to_string(n), &text);
    handle->PlaceholderText("~", &text);
    textor::SlotList args(slots.data(), slots.size());
    handle->BuildMessageBox(n, static_cast<uint16_t>(n + 1), args, &text, &caption);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  FuzzPlatform platform;
  platform.leadBytes = (vk::fuzz::Hash(data, size) & 1) != 0;
  std::vector<std::string> paths;
  std::vector<uint16_t> numbers = {0, 1, 0xFFFF};
  Names(text, &paths, &numbers);

  textor::TextorLibrary library(platform);
  std::vector<uint16_t> handles;
  for (const std::string& path : paths) {
    uint16_t h = library.LoadMessageSection(FilePath().c_str(), path.c_str(), textor::kShowLoadErrors);
    if (h == 0) continue;
    handles.push_back(h);
    Lookups(library, h, numbers);
    if (paths.size() > 1) {
      uint16_t sub = library.LoadSubSection(h, paths.back().c_str());
      if (sub != 0) {
        Lookups(library, sub, numbers);
        VK_FUZZ_CHECK(library.FreeMessageSection(sub) == 0);
      }
    }
  }
  // The file is loaded once however many handles share it, and let go with the last.
  VK_FUZZ_CHECK(library.LoadedFileCount() <= 1);
  for (uint16_t h : handles) VK_FUZZ_CHECK(library.FreeMessageSection(h) == 0);
  VK_FUZZ_CHECK(library.LoadedFileCount() == 0);
  return 0;
}
