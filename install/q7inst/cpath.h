// A path kept whole and in its parts (drive, folder, name, extension), as every part of the
// installer builds its file names.
#pragma once

#include <string>

namespace q7 {

// The system's folders a path can start from.
class IFolders {
 public:
  virtual ~IFolders() = default;
  virtual std::string WindowsFolder() = 0;
  virtual std::string TemporaryFolder() = 0;
  virtual std::string SystemFolder() = 0;
  // A new unique file name with the prefix "ZEB" in the temporary folder (the file the system
  // makes for it is deleted again); empty when none can be had.
  virtual std::string NewTemporaryFile() = 0;
};

// folder\name, one backslash between them.
inline std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

enum class PathKind { kWindows = 1, kTemporary = 2, kSystem = 3, kTemporaryFile = 4 };

class CPath {
 public:
  CPath() = default;
  explicit CPath(const std::string& text) { Set(text); }
  CPath(PathKind kind, IFolders& folders);

  void Set(const std::string& text);
  void SetDrive(const std::string& drive);
  void SetFolder(const std::string& folder);
  void SetName(const std::string& name);
  void SetExtension(const std::string& extension);

  const std::string& Full() const { return full_; }
  const std::string& Drive() const { return drive_; }
  const std::string& Folder() const { return folder_; }
  const std::string& Name() const { return name_; }
  const std::string& Extension() const { return extension_; }

 private:
  void Rebuild();

  std::string full_, drive_, folder_, name_, extension_;
};

}  // namespace q7
