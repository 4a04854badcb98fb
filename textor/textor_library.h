// TextorLibrary: the state of the message-text library in one process (loaded files, handles)
// and the operations its exports stand for. Each export of Textor32.dll checks the caller's
// memory, takes the process lock and calls one operation here.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "format.h"
#include "message_file.h"
#include "records.h"
#include "section_handle.h"

namespace textor {

class Platform;

enum LoadFlags : std::uint16_t {
  kShowLoadErrors = 1,
};

class TextorLibrary {
 public:
  explicit TextorLibrary(Platform& platform) : platform_(platform) {}
  ~TextorLibrary();
  TextorLibrary(const TextorLibrary&) = delete;
  TextorLibrary& operator=(const TextorLibrary&) = delete;

  // A new handle on the section at the dotted path of the file; 0 on failure.
  std::uint16_t LoadMessageSection(const char* path, const char* section, std::uint16_t flags);
  // A new handle on a sub-section of the handle's section, sharing its file; 0 on failure.
  std::uint16_t LoadSubSection(std::uint16_t handle, const char* path);
  // 0 when freed, the handle itself when it is unknown.
  std::uint16_t FreeMessageSection(std::uint16_t handle);

  // Message texts into the caller's buffer of size bytes (size > 0); the length written.
  int GetMessageText(std::uint16_t handle, std::uint16_t n, char* buffer, std::size_t size);
  int GetTextMessageLength(std::uint16_t handle, std::uint16_t n);
  int GetMessageItemList(std::uint16_t handle, std::uint16_t n, char* buffer, std::size_t size, const TextItem* items,
                         std::size_t count);
  int GetMessagePrintf(std::uint16_t handle, char* buffer, std::size_t size, std::uint16_t n, ArgumentSource& args);
  bool GetSystemPIDetails(std::uint16_t handle, SystemPIDetails* record);

  CSectionHandle* FindSectionHandle(std::uint16_t handle);
  Platform& platform() { return platform_; }

  // Files loaded now (shared by all their handles).
  std::size_t LoadedFileCount() const { return files_.size(); }

 private:
  CMessageFile* OpenMessageFile(const std::string& path, bool showErrors);
  CSectionHandle* CreateSectionHandle(CMessageFile* file, CSection* section);
  void ReleaseFile(CMessageFile* file);

  Platform& platform_;
  std::map<std::string, std::unique_ptr<CMessageFile>> files_;
  std::map<std::uint16_t, std::unique_ptr<CSectionHandle>> handles_;
  std::uint16_t nextHandle_ = 1;
};

}  // namespace textor
