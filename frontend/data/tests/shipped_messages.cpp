/*
 * Fills a fake platform with the texts of the shipped English message file, so that tests see the
 * real wording. LoadShippedMessages answers from a cache that lasts as long as the process, and
 * otherwise has ReadShippedMessages open the file. That copies the root section under an empty
 * name and then each requested subsection under its own.
 */
#include <map>
#include <string>
#include <utility>

#include "fake_platform.h"
#include "layout_test_support.h"
#include "textor/textor_library.h"

namespace vk::testing {

namespace {

void CopySection(textor::TextorLibrary& library, std::uint16_t handle, const std::wstring& section,
                 FakePlatform& platform) {
  for (unsigned n = 1; n < 1000; ++n) {
    // A negative length means that the number has no text, so gaps in the numbering leave no
    // entry.
    if (library.GetTextMessageLength(handle, static_cast<std::uint16_t>(n)) < 0) continue;
    char buffer[4096];
    const int length = library.GetMessageText(handle, static_cast<std::uint16_t>(n), buffer, sizeof buffer);
    platform.texts[{section, n}] = CString::FromUtf8(std::string(buffer, static_cast<size_t>(length > 0 ? length : 0)));
  }
}

}  // namespace

void ReadShippedMessages(FakePlatform& platform, const std::vector<std::wstring>& subSections);

void LoadShippedMessages(FakePlatform& platform, const std::vector<std::wstring>& subSections) {
  // The file is read once per section list: the fixtures of many tests ask for the same texts.
  static std::map<std::vector<std::wstring>, std::map<std::pair<std::wstring, unsigned>, CString>> loaded;
  // The order of the names is part of the key, so the same sections in another order are read
  // again.
  auto found = loaded.find(subSections);
  if (found != loaded.end()) {
    for (const auto& text : found->second) platform.texts[text.first] = text.second;
    return;
  }
  // A separate reader keeps texts the caller already had out of the cache.
  FakePlatform reader;
  ReadShippedMessages(reader, subSections);
  loaded[subSections] = reader.texts;
  for (const auto& text : reader.texts) platform.texts[text.first] = text.second;
}

void ReadShippedMessages(FakePlatform& platform, const std::vector<std::wstring>& subSections) {
  textor::testing::FakePlatform textorPlatform;
  textor::TextorLibrary library(textorPlatform);
  const std::string path = std::string(VK_TEST_SOURCE_DIR) + "/../../content/Messages/vkeng.cmf";
  const std::uint16_t root = library.LoadMessageSection(path.c_str(), "Velkora", 0);
  // With no root section nothing is copied, and the caller's texts stay as they were.
  if (root == 0) return;
  CopySection(library, root, L"", platform);
  for (const std::wstring& name : subSections) {
    const std::uint16_t sub = library.LoadSubSection(root, CString(name.c_str()).ToUtf8().c_str());
    if (sub != 0) CopySection(library, sub, name, platform);
  }
}

}  // namespace vk::testing
