#include "projector/wall_picture.h"

#include <cmath>
#include <cstdlib>

namespace {
bool WallPictureSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The name's last part: what a layout's name may reach in a folder.
CString WallPictureLastPart(const CString& name) {
  int cut = -1;
  for (int i = 0; i < name.GetLength(); ++i)
    if (WallPictureSeparator(name[i]) || name[i] == L':') cut = i;
  CString last = name.Mid(cut + 1);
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
  if (lookup.IsEmpty()) return folders.dataFolder + L"canvas.jpg";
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
  return installFolder + L"Images\\Game\\" + part + L".png";
}

const wchar_t* TrapHousePicture(double heading) {
  if (heading < 86) return L"images\\traphouseleft.png";
  if (heading > 94) return L"images\\traphouseright.png";
  return L"images\\traphousecent.png";
}

const wchar_t* HighTowerPicture(double heading) {
  return heading < 25 || heading >= 155 ? L"images\\hitowerc.png" : L"images\\hitower.png";
}

const wchar_t* LowTowerPicture(double heading) {
  return heading < 25 || heading >= 155 ? L"images\\lotowerc.png" : L"images\\lotower.png";
}

int SkeetTowerTrap(int station) { return station <= 4 ? 2 : 1; }

bool SharedHouseAnchor(PixelPoint a, PixelPoint b, PixelPoint& out) {
  if (std::abs(a.x - b.x) >= 60 || std::abs(a.y - b.y) >= 60) return false;
  out = PixelPoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
  return true;
}

void ShiftWallSource(PixelRect& source, PixelPoint projected, double x, double y, int width, int height) {
  const double sw = source.Width();
  const double sh = source.Height();
  if (sw <= 0 || sh <= 0 || width <= 0 || height <= 0) return;
  const double dx = sw * (projected.x - width * (x - source.left) / sw) / width;
  const double dy = (projected.y - (y - source.top) * height / sh) * sh / height;
  const int ix = static_cast<int>(std::lround(dx));
  const int iy = static_cast<int>(std::lround(dy));
  source.left -= ix;
  source.right -= ix;
  source.top -= iy;
  source.bottom -= iy;
}

int ProjectedWidthFrom(int x0, int x1) {
  const int d = std::abs(x1 - x0);
  return d < 1 ? 1 : d;
}
