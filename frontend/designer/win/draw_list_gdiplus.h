// Carries out a designer draw list with GDI+: the canvas's commands on the World's drawing
// object, the overlay's on the overlay's (both with the plan's transform applied), pixel sizes
// taken into metres at the scale they draw at.
#pragma once
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include "designer/draw_list.h"

namespace designer {

// pixel: one screen pixel in metres at the current zoom (World::PixelsToWorld(1)). A surface
// that is none skips its commands.
void ExecuteDrawList(const DrawList& list, Gdiplus::Graphics* world, Gdiplus::Graphics* overlay, float pixel);
// The size a text of the draw list takes in Arial of the points given.
Gdiplus::SizeF MeasureLabel(Gdiplus::Graphics& g, const CString& text, float points);

}  // namespace designer
