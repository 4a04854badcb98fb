// GDI+ drawing the side panel's windows share: images of files (kept once loaded), translucent
// and anti-aliased fills. GDI+ is started on first use (the program's one GDI+ session).
#pragma once
#include <windows.h>

#include "platform/core/cstring.h"

namespace panel_drawing {

// The image file's size; false when it cannot be read.
bool ImageSize(const CString& path, int& width, int& height);
// Draws the image file scaled into the rectangle; false when it cannot be read.
bool DrawImage(HDC dc, const CString& path, int x, int y, int width, int height);
void FillPolygon(HDC dc, const POINT* points, int count, DWORD argb);
void FillRoundedRect(HDC dc, const RECT& rect, int radius, DWORD argb);
void FillRect(HDC dc, const RECT& rect, DWORD argb);
void Line(HDC dc, int x1, int y1, int x2, int y2, DWORD argb, float width);
// Forgets the images kept on this thread (their files may have changed, or GDI+ is about to be
// shut down).
void ForgetImages();

}  // namespace panel_drawing
