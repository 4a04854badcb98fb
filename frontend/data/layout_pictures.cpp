#include "data/layout_pictures.h"

#include "foundation/file_system.h"

namespace {
bool WallPictureSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Where the name's last part begins: after its last separator or colon.
int LastPartStart(const CString& name) {
  int cut = -1;
  for (int i = 0; i < name.GetLength(); ++i)
    if (WallPictureSeparator(name[i]) || name[i] == L':') cut = i;
  return cut + 1;
}

// The name's last part: what a layout's name may reach in a folder.
CString WallPictureLastPart(const CString& name) {
  CString last = name.Mid(LastPartStart(name));
  return last == L".." || last == L"." ? CString() : last;
}
}  // namespace

bool PictureNameLeavesFolder(const CString& name) {
  const int n = name.GetLength();
  if (n == 0) return false;
  if (WallPictureSeparator(name[0])) return true;  // rooted, or a network share
  for (int i = 0; i < n; ++i) {
    if (name[i] == L':') return true;  // a drive letter, or a stream
    if (name[i] == L'.' && i + 1 < n && name[i + 1] == L'.') {
      const bool startsPart = i == 0 || WallPictureSeparator(name[i - 1]);
      const bool endsPart = i + 2 == n || WallPictureSeparator(name[i + 2]);
      if (startsPart && endsPart) return true;
    }
  }
  return false;
}

CString ResolveWallPicture(const CString& name, const WallPictureFolders& folders, PictureNameSource source,
                           const std::function<bool(const CString&)>& exists) {
  if (name.IsEmpty())
    return folders.installFolder + (folders.wideScreen ? L"images\\canvas_wide.jpg" : L"images\\canvas.jpg");
  const bool layoutName = source == PictureNameSource::kLayoutFile;
  // A layout's name that would leave the folders is taken by its last part only.
  CString lookup = layoutName && PictureNameLeavesFolder(name) ? WallPictureLastPart(name) : name;
  if (lookup.IsEmpty() || PictureNamesDevice(lookup)) return folders.dataFolder + L"canvas.jpg";
  const CString candidates[] = {
      folders.installFolder + L"Layouts4\\" + lookup,
      folders.installFolder + L"Images\\" + lookup,
      folders.dataFolder + L"Imported\\Views\\" + lookup,
      folders.dataFolder + L"Imported\\" + lookup,
  };
  for (const CString& path : candidates)
    if (exists(path)) return path;
  const bool hasSeparator = lookup.Find(L'\\') >= 0 || lookup.Find(L'/') >= 0;
  if (hasSeparator && !layoutName) return lookup;
  return folders.dataFolder + lookup;
}

CString GameImagePath(const CString& installFolder, const CString& name) {
  const CString part = PictureNameLeavesFolder(name) ? WallPictureLastPart(name) : name;
  if (PictureNamesDevice(part + L".png")) return CString();
  return installFolder + L"Images\\Game\\" + part + L".png";
}

bool PictureNamesDevice(const CString& path) { return IsDeviceFileName(path.Mid(LastPartStart(path))); }
