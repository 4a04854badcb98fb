/*
 * Draws a prepared list of steps with GDI+ in list order, so a later step covers an earlier one.
 * Each step brings its box, colours and texts, while the shared pictures and fonts come from the
 * paint context, which keeps them. Text tables are drawn with plain GDI on the device context, so
 * g and dc must belong to the same surface. A step whose picture or font is missing is skipped or
 * falls back to something simpler, and the list goes on. The two functions at the end make the
 * clay pictures, which their caller owns.
 */
#include "projector/win/projector_painter.h"

#include "foundation/panels/win/text_table_gdi.h"
#include "modes/win/game_pictures_win.h"

namespace {

Gdiplus::Color PainterColour(std::uint32_t argb) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(argb)); }

std::vector<Gdiplus::PointF> PainterPoints(const std::vector<float>& points) {
  std::vector<Gdiplus::PointF> out;
  // The values are x, y pairs and an odd one at the end is dropped: five values give two points.
  // Testing i + 1 also keeps an empty list from wrapping below zero.
  for (std::size_t i = 0; i + 1 < points.size(); i += 2) out.emplace_back(points[i], points[i + 1]);
  return out;
}

// The pointers are borrowed from the context and may be null, so callers pass them through Usable.
Gdiplus::Bitmap* PictureOf(ProjectorPicture picture, const ProjectorPaintContext& c) {
  switch (picture) {
    case ProjectorPicture::kLogo:
      return c.logo;
    case ProjectorPicture::kBrandLogo:
      return c.brandLogo;
    case ProjectorPicture::kClayA:
      return c.clayA;
    case ProjectorPicture::kClayB:
      return c.clayB;
    case ProjectorPicture::kRoundClay:
      return c.roundClay;
    case ProjectorPicture::kFile:
      return nullptr;  // looked up by name
    default:
      return nullptr;
  }
}

// GDI+ reports a width of 0 for a bitmap that failed to load, so such an object counts as missing.
bool Usable(Gdiplus::Bitmap* picture) { return picture != nullptr && picture->GetWidth() > 0; }

// The status box: the text measured in its layout rectangle, on a grey rounded box.
void PaintStatusBox(Gdiplus::Graphics& g, const ProjectorStep& s) {
  Gdiplus::FontFamily family(L"Arial");
  Gdiplus::Font font(&family, 12, Gdiplus::FontStyleBold, Gdiplus::UnitPoint);
  const Gdiplus::RectF layout(s.x, s.y, s.w, s.h);
  Gdiplus::RectF box;
  g.MeasureString(s.text.GetString(), -1, &font, layout, &box);
  // The box grows by 10 on each side of the measured text. A text of 100 by 20 gets a middle band
  // of 120 by 20 and strips of 100 by 10 above and below, 120 by 40 in all.
  Gdiplus::SolidBrush grey(PainterColour(0xFF808080));
  g.FillRectangle(&grey, box.X - 10, box.Y, box.Width + 20, box.Height);
  g.FillRectangle(&grey, box.X, box.Y - 10, box.Width, 10.0f);
  g.FillRectangle(&grey, box.X, box.Y + box.Height, box.Width, 10.0f);
  // Four quarter discs of radius 10 fill the corners the strips leave open. GDI+ counts angles
  // clockwise from the right, so 180 to 270 is the upper left corner.
  g.FillPie(&grey, box.X - 10, box.Y - 10, 20.0f, 20.0f, 180.0f, 90.0f);
  g.FillPie(&grey, box.X + box.Width - 10, box.Y - 10, 20.0f, 20.0f, 270.0f, 90.0f);
  g.FillPie(&grey, box.X + box.Width - 10, box.Y + box.Height - 10, 20.0f, 20.0f, 0.0f, 90.0f);
  g.FillPie(&grey, box.X - 10, box.Y + box.Height - 10, 20.0f, 20.0f, 90.0f, 90.0f);
  Gdiplus::SolidBrush text(PainterColour(s.argb));
  g.DrawString(s.text.GetString(), -1, &font, Gdiplus::PointF(s.x, s.y), &text);
}

// The font chooses the layout: the status box, the centred countdown, or else the caption.
void PaintText(Gdiplus::Graphics& g, HDC dc, const ProjectorStep& s, const ProjectorPaintContext& c) {
  if (s.font == ProjectorFont::kArialBold12) {
    PaintStatusBox(g, s);
    return;
  }
  Gdiplus::SolidBrush brush(PainterColour(s.argb));
  if (s.font == ProjectorFont::kCountdown) {
    if (c.countdownFont == nullptr) return;
    Gdiplus::Font font(dc, c.countdownFont);
    // The countdown is centred on s.x and halfway down the picture; s.y is not used. With a height
    // of 600 and a font of 100 the text starts at 250.
    const float h = font.GetHeight(96.0f);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    g.DrawString(s.text.GetString(), -1, &font, Gdiplus::PointF(s.x, (static_cast<float>(c.height) - h) / 2), &format,
                 &brush);
    return;
  }
  // The caption, to the left of the corner logo.
  HFONT handle = c.captionFont != nullptr ? c.captionFont : static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
  Gdiplus::Font font(dc, handle);
  Gdiplus::RectF extent;
  // The text is measured so that it can end at the logo's left edge with its bottom on s.y. With
  // s.x at 1000, a logo of 200 and a text of 300, it starts at 500. Without a usable logo it ends
  // at s.x.
  g.MeasureString(s.text.GetString(), -1, &font, Gdiplus::PointF(0, 0), &extent);
  const float logoWidth = Usable(c.logo) ? static_cast<float>(c.logo->GetWidth()) : 0.0f;
  g.DrawString(s.text.GetString(), -1, &font, Gdiplus::PointF(s.x - logoWidth - extent.Width, s.y - extent.Height),
               &brush);
}

// A game target's picture stretched to the step's box, at half opacity through a colour matrix.
void PaintGamePicture(Gdiplus::Graphics& g, const ProjectorStep& s) {
  // A picture of another implementation gives null here, and then nothing is drawn.
  const auto* game = dynamic_cast<const GdiplusGamePicture*>(s.gamePicture.get());
  Gdiplus::Bitmap* bitmap = game != nullptr ? game->Bitmap() : nullptr;
  if (!Usable(bitmap) || s.w <= 0 || s.h <= 0) return;
  const Gdiplus::RectF box(s.x, s.y, s.w, s.h);
  if (s.opacity >= 1.0f) {
    g.DrawImage(bitmap, box);
    return;
  }
  // The fourth diagonal entry scales alpha and leaves the colours alone: at an opacity of 0.5 a
  // solid pixel covers half and a clear one stays clear.
  Gdiplus::ColorMatrix matrix = {
      {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, s.opacity, 0}, {0, 0, 0, 0, 1}}};
  Gdiplus::ImageAttributes attributes;
  attributes.SetColorMatrix(&matrix);
  g.DrawImage(bitmap, box, 0.0f, 0.0f, static_cast<Gdiplus::REAL>(bitmap->GetWidth()),
              static_cast<Gdiplus::REAL>(bitmap->GetHeight()), Gdiplus::UnitPixel, &attributes);
}

// A result panel's text: Arial in points, laid out in its rectangle (at its point without one).
// The font comes through GDI, whose mapper stands in another face where Arial is missing.
void PaintPanelText(Gdiplus::Graphics& g, HDC dc, const ProjectorStep& s) {
  if (s.text.IsEmpty() || dc == nullptr) return;
  LOGFONTW face{};
  // The step's width holds the font size in points, turned into pixels at 96 to the inch and
  // rounded: 12 gives 16 and 10 gives 13. The negative sign asks GDI for the character height
  // without the internal leading.
  face.lfHeight = -static_cast<LONG>(s.width * 96.0f / 72.0f + 0.5f);
  face.lfWeight = (s.flags & kPanelBold) != 0 ? FW_BOLD : FW_NORMAL;
  face.lfQuality = ANTIALIASED_QUALITY;
  lstrcpyW(face.lfFaceName, L"Arial");
  HFONT handle = CreateFontIndirectW(&face);
  if (handle == nullptr) return;
  {
    // The inner block ends the GDI+ font's life before the GDI handle it was made from is deleted.
    Gdiplus::Font font(dc, handle);
    Gdiplus::StringFormat format;
    // Centre wins when both flags are set, as it does for the box below, where it is applied last.
    if ((s.flags & kPanelCentre) != 0)
      format.SetAlignment(Gdiplus::StringAlignmentCenter);
    else if ((s.flags & kPanelFar) != 0)
      format.SetAlignment(Gdiplus::StringAlignmentFar);
    Gdiplus::SolidBrush brush(PainterColour(s.argb));
    // At a point, the text ends there (far) or is centred on it: a box around the point.
    constexpr float kReach = 2000.0f;
    Gdiplus::RectF box(s.x, s.y, s.w, s.h);
    // With s.x at 500 the box runs from 500 to 2500 by default, from -1500 to 500 for far text and
    // from -500 to 1500 for centred text. The alignment inside it then puts the text at the point.
    if (s.w <= 0 || s.h <= 0) {
      box = Gdiplus::RectF(s.x, s.y, kReach, kReach);
      if ((s.flags & kPanelFar) != 0) box.X = s.x - kReach;
      if ((s.flags & kPanelCentre) != 0) box.X = s.x - kReach / 2;
    }
    g.DrawString(s.text.GetString(), -1, &font, box, &format, &brush);
  }
  DeleteObject(handle);
}

}  // namespace

void PaintProjectorSteps(Gdiplus::Graphics& g, HDC dc, const std::vector<ProjectorStep>& steps,
                         const ProjectorPaintContext& c) {
  for (const ProjectorStep& s : steps) {
    // The mode stays on the graphics object, so it is set for each step and not inherited from the
    // one before.
    g.SetSmoothingMode(s.antialias ? Gdiplus::SmoothingModeAntiAlias : Gdiplus::SmoothingModeDefault);
    const Gdiplus::Color colour = PainterColour(s.argb);
    switch (s.op) {
      case ProjectorOp::kBackground:
        // The context says the background is already on the surface, so drawing it again is
        // spared.
        if (c.backgroundCopied) break;
        if (Usable(c.background)) {
          g.DrawImage(c.background, s.x, s.y, s.w, s.h);
        } else {
          // Without a usable picture the step's colour fills the same box.
          Gdiplus::SolidBrush brush(colour);
          g.FillRectangle(&brush, s.x, s.y, s.w, s.h);
        }
        break;
      case ProjectorOp::kFillRect: {
        Gdiplus::SolidBrush brush(colour);
        g.FillRectangle(&brush, s.x, s.y, s.w, s.h);
        break;
      }
      case ProjectorOp::kFrameRect: {
        Gdiplus::Pen pen(colour, s.width);
        g.DrawRectangle(&pen, s.x, s.y, s.w, s.h);
        break;
      }
      case ProjectorOp::kLine: {
        Gdiplus::Pen pen(colour, s.width);
        // For a line, w and h are the offsets to its other end and may be negative: from 10, 10
        // with 30 and -5 it runs to 40, 5.
        g.DrawLine(&pen, s.x, s.y, s.x + s.w, s.y + s.h);
        break;
      }
      case ProjectorOp::kFillEllipse: {
        Gdiplus::SolidBrush brush(colour);
        g.FillEllipse(&brush, s.x, s.y, s.w, s.h);
        break;
      }
      case ProjectorOp::kFrameEllipse: {
        Gdiplus::Pen pen(colour, s.width);
        g.DrawEllipse(&pen, s.x, s.y, s.w, s.h);
        break;
      }
      case ProjectorOp::kFillPolygon: {
        const auto points = PainterPoints(s.points);
        Gdiplus::SolidBrush brush(colour);
        // Fewer than three points make no area, so nothing is drawn.
        if (points.size() >= 3) g.FillPolygon(&brush, points.data(), static_cast<INT>(points.size()));
        break;
      }
      case ProjectorOp::kFramePolygon: {
        const auto points = PainterPoints(s.points);
        Gdiplus::Pen pen(colour, s.width);
        if (points.size() >= 3) g.DrawPolygon(&pen, points.data(), static_cast<INT>(points.size()));
        break;
      }
      case ProjectorOp::kFillPie: {
        Gdiplus::SolidBrush brush(colour);
        // A sweep of 0 or less has nothing to fill and is skipped.
        if (s.sweep > 0) g.FillPie(&brush, s.x, s.y, s.w, s.h, s.start, s.sweep);
        break;
      }
      case ProjectorOp::kPicture: {
        if (s.gamePicture) {
          PaintGamePicture(g, s);
          break;
        }
        // For a file picture s.text is the name to look up. The lookup function is optional, and a
        // null result skips the step.
        Gdiplus::Bitmap* picture =
            s.picture == ProjectorPicture::kFile ? (c.file ? c.file(s.text) : nullptr) : PictureOf(s.picture, c);
        if (!Usable(picture)) break;
        // A positive width stretches the picture to the step's box, with x and y as its upper left
        // corner.
        if (s.w > 0) {
          g.DrawImage(picture, s.x, s.y, s.w, s.h);
          break;
        }
        // At its own size, standing on y; the logo by its right edge, others by their left.
        const float w = static_cast<float>(picture->GetWidth());
        const float h = static_cast<float>(picture->GetHeight());
        // Here y is the bottom edge. A logo of 200 by 50 at 1000, 700 covers 800 to 1000 across
        // and 650 to 700 down, the space PaintText leaves beside the caption.
        const float left = s.picture == ProjectorPicture::kLogo ? s.x - w : s.x;
        g.DrawImage(picture, left, s.y - h, w, h);
        break;
      }
      case ProjectorOp::kText:
        PaintText(g, dc, s, c);
        break;
      case ProjectorOp::kPanelText:
        PaintPanelText(g, dc, s);
        break;
      case ProjectorOp::kTextTable: {
        if (s.table == nullptr) break;
        // GDI+ may still hold back earlier drawing. Without the flush it could land on top of the
        // table, which goes straight to the device context.
        g.Flush(Gdiplus::FlushIntentionSync);
        GdiTextTableDevice device(dc);
        // The old mode and colour are put back after the table, as later steps and the caller use
        // the same device context.
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const COLORREF oldColour = SetTextColor(dc, RGB(255, 255, 255));
        const TableRect rect{static_cast<int>(s.x), static_cast<int>(s.y), static_cast<int>(s.x + s.w),
                             static_cast<int>(s.y + s.h)};
        if (s.measure > 0)
          s.table->Measure(device, s.measure, s.measure);
        else
          s.table->Measure(device, -1, 0);
        // Drawing follows Measure on the same device, so the table has been measured with the
        // fonts it is drawn with.
        s.table->Draw(device, rect, s.flags);
        SetTextColor(dc, oldColour);
        SetBkMode(dc, oldMode);
        break;
      }
    }
  }
}

// Makes a 20 by 20 picture with a clear background from a colour in COLORREF order. The shadow
// goes first, 3 pixels right and down, so the clay covers all but a dark crescent at its lower
// right.
std::unique_ptr<Gdiplus::Bitmap> MakeClayImage(std::uint32_t colour) {
  auto picture = std::make_unique<Gdiplus::Bitmap>(20, 20, PixelFormat32bppARGB);
  Gdiplus::Graphics g(picture.get());
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  Gdiplus::SolidBrush shadow(PainterColour(0xFF404040));
  g.FillEllipse(&shadow, 3, 3, 17, 16);
  Gdiplus::SolidBrush clay(PainterColour(ColorRefToArgb(colour)));
  g.FillEllipse(&clay, 0, 0, 17, 16);
  Gdiplus::Pen highlight(PainterColour(0xD0FFFFFF), 3.0f);
  // Angles run clockwise, so the arc goes from -200 to -30 degrees: from the left, over the top,
  // to the upper right. Its alpha of 0xD0 lets a little of the clay colour through.
  g.DrawArc(&highlight, 1, 1, 17, 16, -200.0f, 170.0f);
  return picture;
}

std::unique_ptr<Gdiplus::Bitmap> MakeRoundClayImage(std::uint32_t colour) {
  // An outline 20 pixels wide that starts at 0 reaches pixel 20, so the bitmap needs 21 on each
  // side.
  auto picture = std::make_unique<Gdiplus::Bitmap>(21, 21, PixelFormat32bppARGB);
  Gdiplus::Graphics g(picture.get());
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  Gdiplus::SolidBrush clay(PainterColour(ColorRefToArgb(colour)));
  g.FillEllipse(&clay, 0, 0, 20, 20);
  // Drawn after the fill, so the black rim lies over the edge of the clay.
  Gdiplus::Pen outline(PainterColour(0xFF000000), 2.5f);
  g.DrawEllipse(&outline, 0, 0, 20, 20);
  return picture;
}
