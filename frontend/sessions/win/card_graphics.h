// The score card's draw steps executed with GDI+, and the mark painter of the gun-motion view.
#pragma once
#include <windows.h>
// GDI+ takes min and max from the system's headers, which the build turns off.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "sessions/score_card_draw.h"

// Starts GDI+ unless it runs (the program's one GDI+ session, shut down at its end).
bool EnsureGdiplus();

// The fonts text steps name (DrawStep::font).
class StepFonts {
 public:
  virtual ~StepFonts() = default;
  virtual HFONT Get(int font) const = 0;
};

// The card's fonts: the GUI font, and the large and bold ones made from it. Deleted with the object.
class CardFonts : public StepFonts {
 public:
  CardFonts();
  ~CardFonts() override;
  CardFonts(const CardFonts&) = delete;
  CardFonts& operator=(const CardFonts&) = delete;
  HFONT Get(int font) const override;

 private:
  HFONT m_large = nullptr;
  HFONT m_bold = nullptr;
};

void DrawCardSteps(Gdiplus::Graphics& graphics, HDC dc, const std::vector<DrawStep>& steps, const StepFonts& fonts);

// Draws score marks scaled to a square cell (the gun-motion view's shot lines).
class ScoreMarkPainter {
 public:
  ScoreMarkPainter();
  // "x", "/", "1" and "2" in the cell (x, y) of width w; other characters draw nothing.
  void Draw(Gdiplus::Graphics& graphics, wchar_t mark, float x, float y, float w);
  // The last drawing error of the graphics (Gdiplus::Ok when none).
  Gdiplus::Status GetStatus() const { return m_status; }

 private:
  Gdiplus::Pen m_blackPen;
  Gdiplus::SolidBrush m_green;
  Gdiplus::SolidBrush m_red;
  Gdiplus::SolidBrush m_white;
  Gdiplus::Pen m_redPen;
  Gdiplus::Status m_status = Gdiplus::Ok;
};
