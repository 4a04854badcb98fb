/*
 * Keeps the loaded files and the handles given out on their sections. A load opens or reuses a
 * file, finds the section and makes a handle; text calls look the handle up, let it build the text
 * and copy that into the caller's buffer. Handles hold plain pointers into a file, so each is
 * matched by a reference on it, and ReleaseFile drops the file once Release says so. Nothing here
 * locks, so callers must serialise their calls.
 */
#include "textor_library.h"

#include <cstring>
#include <new>

#include "platform.h"
#include "text_util.h"

namespace textor {

namespace {

// Writes the ending zero as well, so size must be at least 1; the callers turn 0 away first.
// "Label text" with size 6 is stored as "Label" and gives 5.
int WriteText(const std::string& text, char* buffer, std::size_t size) {
  std::string cut = Cut(text, size);
  std::memcpy(buffer, cut.c_str(), cut.size() + 1);
  return static_cast<int>(cut.size());
}

}  // namespace

TextorLibrary::~TextorLibrary() {
  // Handles go first, as they point into the files.
  handles_.clear();
  files_.clear();
}

CMessageFile* TextorLibrary::OpenMessageFile(const std::string& path, bool showErrors) {
  std::string full;
  int error = 0;
  if (!platform_.FullPath(path, true, &full, &error)) {
    if (showErrors) {
      std::string shown = full.empty() ? path.substr(0, 128) : full;
      platform_.ShowBox(nullptr, FormatText(kErrorBufferSize, "Message file not found: %s (%d)", shown.c_str(), error),
                        kLoadFailureCaption, kBoxIconError);
    }
    return nullptr;
  }
  // The key is the full path, so spellings that resolve to the same path share one parsed file.
  auto it = files_.find(full);
  if (it != files_.end()) {
    it->second->AddRef();
    return it->second.get();
  }
  try {
    auto file = std::make_unique<CMessageFile>(platform_, full);
    // A file that fails to parse is destroyed here and does not enter files_, so the next load
    // parses it again.
    if (!file->Parse(showErrors)) return nullptr;
    CMessageFile* loaded = file.get();
    files_.emplace(full, std::move(file));
    return loaded;
  } catch (const std::bad_alloc&) {
    if (showErrors)
      platform_.ShowBox(nullptr, FormatText(kErrorBufferSize, "Out of memory loading %s", full.c_str()),
                        kLoadFailureCaption, kBoxIconError);
    return nullptr;
  }
}

void TextorLibrary::ReleaseFile(CMessageFile* file) {
  if (file->Release()) files_.erase(file->path());
}

CSectionHandle* TextorLibrary::CreateSectionHandle(CMessageFile* file, CSection* section) {
  // Numbers count up from 1 and wrap; after a wrap a number still in use is passed over, so a
  // live handle is never replaced. 0 is never a handle.
  for (int tries = 0; tries < 0x10000; ++tries) {
    // After 65535 the counter wraps to 0, which is skipped. The 0x10000 tries visit each 16-bit
    // number once, so the nullptr below means that all are taken.
    std::uint16_t number = nextHandle_++;
    if (number == 0 || handles_.count(number)) continue;
    auto handle = std::make_unique<CSectionHandle>(number, file, section, platform_);
    CSectionHandle* made = handle.get();
    handles_.emplace(number, std::move(handle));
    return made;
  }
  return nullptr;
}

CSectionHandle* TextorLibrary::FindSectionHandle(std::uint16_t handle) {
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : it->second.get();
}

std::uint16_t TextorLibrary::LoadMessageSection(const char* path, const char* sectionPath, std::uint16_t flags) {
  if (!path || !sectionPath) return 0;
  bool show = (flags & kShowLoadErrors) != 0;
  CMessageFile* file = OpenMessageFile(path, show);
  if (!file) return 0;
  CSection* section = file->FindSection(file->root(), sectionPath, show);
  CSectionHandle* handle = section ? CreateSectionHandle(file, section) : nullptr;
  if (!handle) {
    // No handle will hold the file, so the reference from OpenMessageFile is given back here.
    ReleaseFile(file);
    return 0;
  }
  handle->ReadDetailsFile(path, platform_, ParseDetailsKey(platform_.DetailsKeySetting()));
  return handle->number();
}

std::uint16_t TextorLibrary::LoadSubSection(std::uint16_t number, const char* path) {
  CSectionHandle* from = FindSectionHandle(number);
  if (!from || !path) return 0;
  CMessageFile* file = from->file();
  CSection* section = file->FindSection(from->section(), path, true);
  if (!section) return 0;
  CSectionHandle* handle = CreateSectionHandle(file, section);
  if (!handle) return 0;
  // Taken only once the handle exists, so the failure returns above have nothing to undo.
  file->AddRef();
  handle->CopyFrom(*from);
  return handle->number();
}

std::uint16_t TextorLibrary::FreeMessageSection(std::uint16_t number) {
  auto it = handles_.find(number);
  if (it == handles_.end()) return number;
  // Read before the erase, which destroys the handle. The file is released last because the handle
  // points into it.
  CMessageFile* file = it->second->file();
  handles_.erase(it);
  ReleaseFile(file);
  return 0;
}

int TextorLibrary::GetMessageText(std::uint16_t number, std::uint16_t n, char* buffer, std::size_t size) {
  CSectionHandle* handle = FindSectionHandle(number);
  if (!handle || size == 0) return 0;
  return WriteText(handle->GetText(n, size), buffer, size);
}

int TextorLibrary::GetTextMessageLength(std::uint16_t number, std::uint16_t n) {
  CSectionHandle* handle = FindSectionHandle(number);
  return handle ? handle->GetTextLength(n) : 0;
}

int TextorLibrary::GetMessageItemList(std::uint16_t number, std::uint16_t n, char* buffer, std::size_t size,
                                      const TextItem* items, std::size_t count) {
  CSectionHandle* handle = FindSectionHandle(number);
  if (!handle || size == 0) return 0;
  return WriteText(handle->GetItemListText(n, size, items, count), buffer, size);
}

int TextorLibrary::GetMessagePrintf(std::uint16_t number, char* buffer, std::size_t size, std::uint16_t n,
                                    ArgumentSource& args) {
  CSectionHandle* handle = FindSectionHandle(number);
  std::string text;
  // A failed format returns before WriteText, so the caller's buffer stays as it was.
  if (!handle || size == 0 || !handle->GetPrintfText(n, size, args, &text)) return 0;
  return WriteText(text, buffer, size);
}

bool TextorLibrary::GetSystemPIDetails(std::uint16_t number, SystemPIDetails* record) {
  CSectionHandle* handle = FindSectionHandle(number);
  return handle && handle->CopyDetails(record);
}

}  // namespace textor
