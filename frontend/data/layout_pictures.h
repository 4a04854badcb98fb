// Where a layout's pictures are found: its wall picture ("#IMAGE", or the user's own picture of
// the settings) and its game traps' pictures ("#TRAPIMAGE"). A name from the user's own settings
// may be any path; a name read from a layout file (shared or imported) is looked up in the
// program's and data folders only. A name that is a device's (COM1, NUL, ...) is never opened:
// on Windows it opens the device wherever it stands.
#pragma once
#include <functional>

#include "platform/core/cstring.h"

enum class PictureNameSource { kUserSettings, kLayoutFile };

struct WallPictureFolders {
  CString installFolder;  // with its '\'
  CString dataFolder;     // with its '\'
  bool wideScreen = false;
};

// The wall picture's path for a name (empty: the canvas). exists answers for a path. A layout's
// name that reaches no file of the folders (dots only, or a device's) gives the data folder's
// "canvas.jpg".
CString ResolveWallPicture(const CString& name, const WallPictureFolders& folders, PictureNameSource source,
                           const std::function<bool(const CString&)>& exists);
// A game trap's picture: install folder + "Images\Game\" + name + ".png" (the name's last part);
// empty for a device's name.
CString GameImagePath(const CString& installFolder, const CString& name);
// Whether a name could reach outside the folders it is looked up in: a drive letter, a rooted or
// network path, or a ".." part.
bool PictureNameLeavesFolder(const CString& name);
// Whether a path's file name (its last part) is a device's.
bool PictureNamesDevice(const CString& path);
