// WinFileSystem: the configuration object's file operations on the Windows file system.
// A file is replaced with MoveFileExW (replace existing, write through), which the file
// system does in one step; new contents are flushed to the disk before they are moved.
#pragma once
#include "foundation/file_system.h"

class WinFileSystem : public FileSystem {
 public:
  bool Exists(const CString& path) override;
  bool ReadAll(const CString& path, std::string& bytes) override;
  int WriteAll(const CString& path, std::string_view bytes) override;
  int Copy(const CString& from, const CString& to, bool overwrite) override;
  int MoveOver(const CString& target, const CString& replacement) override;
  int Remove(const CString& path) override;
  int CreateFolder(const CString& path) override;
  std::vector<CString> ListFiles(const CString& folder, const CString& pattern) override;
  std::vector<CString> ListFolders(const CString& folder) override;
  bool LastWriteTime(const CString& path, std::uint64_t* time) override;
  int SetHidden(const CString& path) override;
  int AppendBytes(const CString& path, std::string_view bytes, std::int64_t* offset) override;
  int Truncate(const CString& path, std::int64_t length) override;
};
