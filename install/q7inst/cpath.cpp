/*
 * Splits a path into drive, folder, name and extension and joins it again. Set cuts a whole text
 * into the parts, while each part setter changes one part and lets Rebuild join the four.
 */
#include "cpath.h"

namespace q7 {

namespace {

std::string AsFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

}  // namespace

CPath::CPath(PathKind kind, IFolders& folders) {
  switch (kind) {
    case PathKind::kWindows:
      Set(AsFolder(folders.WindowsFolder()));
      break;
    case PathKind::kTemporary:
      Set(AsFolder(folders.TemporaryFolder()));
      break;
    case PathKind::kSystem:
      Set(AsFolder(folders.SystemFolder()));
      break;
    case PathKind::kTemporaryFile:
      Set(folders.NewTemporaryFile());
      break;
  }
}

void CPath::Set(const std::string& text) {
  full_ = text;
  size_t at = 0;
  drive_.clear();
  if (text.size() >= 2 && text[1] == ':') {
    drive_ = text.substr(0, 2);
    at = 2;
  }
  const size_t slash = text.find_last_of("\\/");
  // "C:\a\b.txt" has at 2 and its last slash at 4, so the folder is "\a\" and the name starts at
  // 5; "C:b.txt" has no slash and gets an empty folder.
  const size_t nameStart = slash == std::string::npos || slash < at ? at : slash + 1;
  folder_ = text.substr(at, nameStart - at);
  const std::string rest = text.substr(nameStart);
  const size_t dot = rest.find_last_of('.');
  name_ = dot == std::string::npos ? rest : rest.substr(0, dot);
  extension_ = dot == std::string::npos ? std::string() : rest.substr(dot);
}

void CPath::SetDrive(const std::string& drive) {
  drive_ = drive;
  Rebuild();
}

void CPath::SetFolder(const std::string& folder) {
  folder_ = AsFolder(folder);
  Rebuild();
}

void CPath::SetName(const std::string& name) {
  name_ = name;
  Rebuild();
}

void CPath::SetExtension(const std::string& extension) {
  // The dot belongs to the extension, as Rebuild adds none: "txt" and ".txt" both give ".txt".
  extension_ = !extension.empty() && extension[0] != '.' ? "." + extension : extension;
  Rebuild();
}

void CPath::Rebuild() { full_ = drive_ + folder_ + name_ + extension_; }

}  // namespace q7
