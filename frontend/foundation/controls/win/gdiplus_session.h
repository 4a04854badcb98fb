// GDI+ for the whole program: the headers (which need min and max, turned off in this build) and
// one start for the process, shared by every part that draws with it.
#pragma once
#include <windows.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <objidl.h>
#include <gdiplus.h>

namespace vk::controls {
// Starts GDI+ unless it runs (again after a shut-down). False when it cannot start.
bool EnsureGdiplusStarted();
// Shuts GDI+ down at the program's end; every GDI+ object, cached pictures too, must be gone.
void ShutdownGdiplus();
}  // namespace vk::controls
