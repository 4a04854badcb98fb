/*
 * Carries out prepared drawing steps with GDI+. DrawCardSteps walks a list of steps in order,
 * later ones painting over earlier ones, and gets the font of each text step from a StepFonts
 * object such as CardFonts. ScoreMarkPainter takes a shorter path for single marks: it has the
 * steps of one mark made for it and draws them with pens and brushes it keeps. GDI+ must be
 * running before any of this is used, and before a ScoreMarkPainter is constructed, since its
 * members are GDI+ objects.
 */
#include "sessions/win/card_graphics.h"

#include <mutex>
#include <vector>

#include "foundation/controls/win/gdiplus_session.h"

namespace {

Gdiplus::Color ColourOf(std::uint32_t argb) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(argb)); }

HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Starts from the GUI font's description, so face and character set carry over. A height of 0
// keeps the GUI font's own height. The caller owns the font returned.
HFONT DerivedFont(LONG height, LONG weight) {
  LOGFONTW font{};
  GetObjectW(GuiFont(), sizeof font, &font);
  if (height != 0) {
    font.lfHeight = height;
  }
  font.lfWeight = weight;
  return CreateFontIndirectW(&font);
}

}  // namespace

bool EnsureGdiplus() { return vk::controls::EnsureGdiplusStarted(); }

// A negative height asks Windows for a character height, here 22 units, rather than a cell height.
CardFonts::CardFonts() : m_large(DerivedFont(-22, 600)), m_bold(DerivedFont(0, 700)) {}

CardFonts::~CardFonts() {
  if (m_large != nullptr) {
    DeleteObject(m_large);
  }
  if (m_bold != nullptr) {
    DeleteObject(m_bold);
  }
}

// The handle stays the property of this object or, for the GUI font, of the system, so callers
// must not delete it. If a derived font could not be made, the GUI font stands in.
HFONT CardFonts::Get(int font) const {
  switch (font) {
    case kFontLarge:
      return m_large != nullptr ? m_large : GuiFont();
    case kFontBold:
      return m_bold != nullptr ? m_bold : GuiFont();
    default:
      return GuiFont();
  }
}

void DrawCardSteps(Gdiplus::Graphics& graphics, HDC dc, const std::vector<DrawStep>& steps, const StepFonts& fonts) {
  for (const DrawStep& s : steps) {
    const Gdiplus::Color colour = ColourOf(s.argb);
    // The clip belongs to this step alone and is reset after the switch. ResetClip drops the whole
    // clip region, so a clip the caller set beforehand does not survive a clipped step.
    if (s.Clipped()) graphics.SetClip(Gdiplus::RectF(s.clipX, s.clipY, s.clipW, s.clipH));
    switch (s.op) {
      case DrawOp::kFillRect: {
        Gdiplus::SolidBrush brush(colour);
        graphics.FillRectangle(&brush, s.x, s.y, s.w, s.h);
        break;
      }
      case DrawOp::kFrameRect: {
        // A GDI+ outline covers one pixel more than its size: the frame stays inside the cell.
        Gdiplus::Pen pen(colour, s.width);
        graphics.DrawRectangle(&pen, s.x, s.y, s.w - 1, s.h - 1);
        break;
      }
      case DrawOp::kLine: {
        Gdiplus::Pen pen(colour, s.width);
        // For a line, w and h are the offsets from its start to its end point, not a size.
        graphics.DrawLine(&pen, s.x, s.y, s.x + s.w, s.y + s.h);
        break;
      }
      case DrawOp::kFillEllipse: {
        Gdiplus::SolidBrush brush(colour);
        graphics.FillEllipse(&brush, s.x, s.y, s.w, s.h);
        break;
      }
      case DrawOp::kFrameEllipse: {
        Gdiplus::Pen pen(colour, 1);
        graphics.DrawEllipse(&pen, s.x, s.y, s.w, s.h);
        break;
      }
      case DrawOp::kFramePolygon:
      case DrawOp::kFillPolygon: {
        std::vector<Gdiplus::PointF> points;
        // Coordinates lie flat as x, y pairs: 0, 0, 10, 0, 5, 8 gives three points. An odd value
        // at the end is ignored.
        for (size_t i = 0; i + 1 < s.points.size(); i += 2) points.emplace_back(s.points[i], s.points[i + 1]);
        // This leaves the switch, not the loop, so the clip is still reset below.
        if (points.size() < 2) break;
        if (s.op == DrawOp::kFramePolygon) {
          Gdiplus::Pen pen(colour, s.width);
          graphics.DrawPolygon(&pen, points.data(), static_cast<INT>(points.size()));
        } else {
          Gdiplus::SolidBrush brush(colour);
          graphics.FillPolygon(&brush, points.data(), static_cast<INT>(points.size()));
        }
        break;
      }
      case DrawOp::kText: {
        Gdiplus::Font font(dc, fonts.Get(s.font));
        Gdiplus::StringFormat format;
        if (!s.wrap) format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
        format.SetTrimming(s.ellipsis ? Gdiplus::StringTrimmingEllipsisCharacter : Gdiplus::StringTrimmingNone);
        // Centre and right alignment also centre the text vertically; top centre does so only
        // across, and other values keep the default top left.
        if (s.align == kAlignCentre || s.align == kAlignRight) {
          format.SetAlignment(s.align == kAlignRight ? Gdiplus::StringAlignmentFar : Gdiplus::StringAlignmentCenter);
          format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        } else if (s.align == kAlignTopCentre) {
          format.SetAlignment(Gdiplus::StringAlignmentCenter);
        }
        Gdiplus::SolidBrush brush(colour);
        const Gdiplus::RectF box(s.x, s.y, s.w, s.h);
        graphics.DrawString(s.text.GetString(), s.text.GetLength(), &font, box, &format, &brush);
        break;
      }
    }
    if (s.Clipped()) graphics.ResetClip();
  }
}

ScoreMarkPainter::ScoreMarkPainter()
    : m_blackPen(Gdiplus::Color(0xFF000000), 1),
      m_green(ColourOf(kMarkGreen)),
      m_red(ColourOf(kMarkRed)),
      m_white(ColourOf(kCardWhite)),
      m_redPen(ColourOf(kMarkRed), 1) {}

void ScoreMarkPainter::Draw(Gdiplus::Graphics& graphics, wchar_t mark, float x, float y, float w) {
  std::vector<DrawStep> steps;
  AddPainterMarkSteps(steps, mark, x, y, w);
  for (const DrawStep& s : steps) {
    if (s.op == DrawOp::kLine) {
      graphics.DrawLine(&m_redPen, s.x, s.y, s.x + s.w, s.y + s.h);
    } else {
      // Steps other than lines are filled as rectangles, green for the mark green and red for any
      // other colour.
      graphics.FillRectangle(s.argb == kMarkGreen ? &m_green : &m_red, s.x, s.y, s.w, s.h);
    }
  }
  // GDI+ clears its stored status when it is read, so the result is kept for GetStatus. It can
  // stem from an earlier failure on the same graphics.
  m_status = graphics.GetLastStatus();
}
