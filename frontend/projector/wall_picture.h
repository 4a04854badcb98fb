// Where the wall picture and the game-trap pictures are found, and the trap houses' choices that
// depend on the layout alone. A name from the user's own settings may be any path; a name read
// from a layout file (shared or imported) is looked up in the program's and data folders only.
#pragma once
#include <functional>

#include "foundation/controls/picture_geometry.h"
#include "platform/core/cstring.h"

enum class PictureNameSource { kUserSettings, kLayoutFile };

struct WallPictureFolders {
  CString installFolder;  // with its '\'
  CString dataFolder;     // with its '\'
  bool wideScreen = false;
};

// The wall picture's path for a name (empty: the canvas). exists answers for a path.
CString ResolveWallPicture(const CString& name, const WallPictureFolders& folders, PictureNameSource source,
                           const std::function<bool(const CString&)>& exists);
// A game trap's picture: install folder + "Images\Game\" + name + ".png" (the name's last part).
CString GameImagePath(const CString& installFolder, const CString& name);
// Whether a name could reach outside the folders it is looked up in: a drive letter, a rooted or
// network path, or a ".." part.
bool PictureNameLeavesFolder(const CString& name);

// The trap-house picture of style 1 for the station's heading (degrees).
const wchar_t* TrapHousePicture(double heading);
// Style 4: the skeet towers' pictures for the heading, and which trap's tower (1 or 2) stands for
// a station number.
const wchar_t* HighTowerPicture(double heading);
const wchar_t* LowTowerPicture(double heading);
int SkeetTowerTrap(int station);

// A point of the wall picture that shows a known room position.
struct WallAnchor {
  float room[3] = {};
  double x = 0, y = 0;  // picture pixels
};
// The source rectangle moved so that picture pixel (x, y) falls on the client pixel projected,
// in a client of width x height.
void ShiftWallSource(PixelRect& source, PixelPoint projected, double x, double y, int width, int height);

// A shared trap house over two anchors: their midpoint, or false when they lie 60 pixels or more
// apart in x or y.
bool SharedHouseAnchor(PixelPoint a, PixelPoint b, PixelPoint& out);
// The width a length covers between two projected x values: at least 1.
int ProjectedWidthFrom(int x0, int x1);
