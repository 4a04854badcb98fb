// GDI+ for the foundation's controls: the headers (which need min and max, turned off in this
// build) and one start for the process.
#pragma once
#include <windows.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

namespace vk::controls {
// Starts GDI+ once; it stays up until the process ends. False when it cannot start.
bool EnsureGdiplusStarted();
}  // namespace vk::controls
