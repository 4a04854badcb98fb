/*
 * Runs a draw list in order, so later commands paint over earlier ones on the same surface. Fills
 * and strokes turn their figure into a GDI+ path and draw it under the transform already set on
 * the surface. Text uses that transform only to find its anchor, then leaves it and draws in
 * device pixels, so labels keep their size at every zoom. Paths, pens, brushes and fonts live for
 * one command, and the surface's state is put back after each text.
 */
#include "designer/win/draw_list_gdiplus.h"

#include <memory>
#include <vector>

namespace designer {

namespace {

Gdiplus::LineCap CapOf(LineCap cap) {
  switch (cap) {
    case LineCap::kRound:
      return Gdiplus::LineCapRound;
    case LineCap::kSquare:
      return Gdiplus::LineCapSquare;
    case LineCap::kArrowAnchor:
      return Gdiplus::LineCapArrowAnchor;
    case LineCap::kFlat:
      break;
  }
  return Gdiplus::LineCapFlat;
}

std::unique_ptr<Gdiplus::GraphicsPath> PathOf(const PlanFigure& figure) {
  // A single point has no line to draw, so the callers get no path and skip the figure.
  if (figure.points.size() < 2) return nullptr;
  std::vector<Gdiplus::PointF> points;
  points.reserve(figure.points.size());
  for (const PlanPoint& p : figure.points) points.emplace_back(p.x, p.y);
  auto path = std::make_unique<Gdiplus::GraphicsPath>();
  path->AddLines(points.data(), static_cast<INT>(points.size()));
  if (figure.closed) path->CloseFigure();
  return path;
}

void StrokeFigure(Gdiplus::Graphics& g, const PlanFigure& figure, const DrawPen& pen, float pixel) {
  const auto path = PathOf(figure);
  if (!path) return;
  // A width of zero or less counts as one pixel. The product is in metres: width 2 at 0.05 metres
  // a pixel gives 0.1, which the plan's transform brings back to 2 pixels.
  const float width = pen.width > 0 ? pen.width : 1;
  Gdiplus::Pen gdiPen(Gdiplus::Color(pen.argb), width * pixel);
  if (!pen.dash.empty()) {
    // GDI+ counts dash lengths in pen widths.
    std::vector<Gdiplus::REAL> pattern;
    // A dash of 6 with a pen of width 2 becomes 3 pen widths, which is 6 pixels again. Zero and
    // negative entries become one pen width, as GDI+ refuses a pattern holding them.
    for (float d : pen.dash) pattern.push_back(d > 0 ? d / width : 1);
    // Dashes and gaps come in pairs, so an odd pattern repeats its last entry: 4, 2, 1 becomes 4,
    // 2, 1, 1.
    if (pattern.size() % 2 != 0) pattern.push_back(pattern.back());
    gdiPen.SetDashPattern(pattern.data(), static_cast<INT>(pattern.size()));
  }
  gdiPen.SetStartCap(CapOf(pen.startCap));
  gdiPen.SetEndCap(CapOf(pen.endCap));
  g.DrawPath(&gdiPen, path.get());
}

void FillFigure(Gdiplus::Graphics& g, const PlanFigure& figure, std::uint32_t argb) {
  const auto path = PathOf(figure);
  if (!path) return;
  Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
  g.FillPath(&brush, path.get());
}

// Arial, or what the system's font mapper gives for it.
std::unique_ptr<Gdiplus::Font> LabelFont(Gdiplus::Graphics& g, float points) {
  // The Graphics object is locked from GetHDC to ReleaseHDC and other calls on it fail meanwhile.
  // The font is built in between because it needs the device context.
  HDC dc = g.GetHDC();
  // The height set below is negative, which asks for the character height without the internal
  // leading. For 7.5 points at 96 dots per inch it is 7.5 * 96 / 72 = 10, so -10.
  LOGFONTW face{};
  // Half points too (the panels' 7.5).
  face.lfHeight = -static_cast<LONG>(points * static_cast<float>(::GetDeviceCaps(dc, LOGPIXELSY)) / 72.0F + 0.5F);
  face.lfWeight = FW_NORMAL;
  face.lfCharSet = DEFAULT_CHARSET;
  face.lfQuality = ANTIALIASED_QUALITY;
  lstrcpynW(face.lfFaceName, L"Arial", LF_FACESIZE);
  auto font = std::make_unique<Gdiplus::Font>(dc, &face);
  g.ReleaseHDC(dc);
  return font;
}

void DrawTextCommand(Gdiplus::Graphics& g, const DrawText& text) {
  Gdiplus::PointF at(text.at.x, text.at.y);
  // The anchor must be converted before the transform is reset, since afterwards its plan
  // coordinates could no longer be placed.
  g.TransformPoints(Gdiplus::CoordinateSpaceDevice, Gdiplus::CoordinateSpaceWorld, &at, 1);
  const Gdiplus::GraphicsState state = g.Save();
  g.ResetTransform();
  g.SetPageUnit(Gdiplus::UnitPixel);
  g.SetPageScale(1);
  const auto font = LabelFont(g, text.points);
  const INT length = text.text.GetLength();
  Gdiplus::SolidBrush ink{Gdiplus::Color(text.argb)};
  Gdiplus::PointF corner(at.X + text.offsetX, at.Y + text.offsetY);
  if (text.boxed) {
    Gdiplus::RectF size;
    // Measured at the origin, as only the size is used. With an anchor at y 100, no offset and a
    // height of 14, the box runs from 86 to 100 and its text starts at 87.
    g.MeasureString(text.text.GetString(), length, font.get(), Gdiplus::PointF(0, 0), &size);
    // The anchor is the box's lower left corner on the screen.
    corner.Y -= size.Height;
    Gdiplus::SolidBrush box{Gdiplus::Color(text.boxArgb)};
    Gdiplus::Pen frame(Gdiplus::Color(text.frameArgb), 1);
    g.FillRectangle(&box, corner.X, corner.Y, size.Width, size.Height);
    g.DrawRectangle(&frame, corner.X, corner.Y, size.Width, size.Height);
    corner.X += 1;
    corner.Y += 1;
  }
  g.DrawString(text.text.GetString(), length, font.get(), corner, &ink);
  g.Restore(state);
}

}  // namespace

Gdiplus::SizeF MeasureLabel(Gdiplus::Graphics& g, const CString& text, float points) {
  const auto font = LabelFont(g, points);
  Gdiplus::RectF size;
  g.MeasureString(text.GetString(), text.GetLength(), font.get(), Gdiplus::PointF(0, 0), &size);
  return {size.Width, size.Height};
}

void ExecuteDrawList(const DrawList& list, Gdiplus::Graphics* world, Gdiplus::Graphics* overlay, float pixel) {
  for (const DrawCommand& c : list.Commands()) {
    // Commands not meant for the overlay go to the world's surface.
    Gdiplus::Graphics* g = c.surface == DrawSurface::kOverlay ? overlay : world;
    if (g == nullptr) continue;
    switch (c.kind) {
      case DrawCommand::Kind::kFill:
        FillFigure(*g, c.figure, c.fill);
        break;
      case DrawCommand::Kind::kStroke:
        StrokeFigure(*g, c.figure, c.pen, pixel);
        break;
      case DrawCommand::Kind::kText:
        DrawTextCommand(*g, c.text);
        break;
    }
  }
}

}  // namespace designer
