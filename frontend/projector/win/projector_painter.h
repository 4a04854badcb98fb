// The projected scene's draw steps executed with GDI+ (text tables through GDI), and the clay
// pictures of the draw list.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "foundation/controls/win/gdiplus_session.h"
#include "projector/projector_steps.h"

// What the steps refer to: the background cache, the pictures and the fonts (all borrowed; any
// may be missing and is then not drawn).
struct ProjectorPaintContext {
  Gdiplus::Bitmap* background = nullptr;
  bool backgroundCopied = false;  // the caller copied the cache's device bitmap already
  Gdiplus::Bitmap* logo = nullptr;
  Gdiplus::Bitmap* brandLogo = nullptr;
  Gdiplus::Bitmap* clayA = nullptr;
  Gdiplus::Bitmap* clayB = nullptr;
  Gdiplus::Bitmap* roundClay = nullptr;
  HFONT countdownFont = nullptr;
  HFONT captionFont = nullptr;
  // The picture of a file named by a step (trap houses, game traps), or null.
  std::function<Gdiplus::Bitmap*(const CString&)> file;
  int width = 0, height = 0;  // the client area
};

void PaintProjectorSteps(Gdiplus::Graphics& graphics, HDC dc, const std::vector<ProjectorStep>& steps,
                         const ProjectorPaintContext& context);

// A 20 x 20 clay with its shadow and highlight in the colour (COLORREF).
std::unique_ptr<Gdiplus::Bitmap> MakeClayImage(std::uint32_t colour);
// A 21 x 21 round clay: the disc in the colour with a black outline.
std::unique_ptr<Gdiplus::Bitmap> MakeRoundClayImage(std::uint32_t colour);
