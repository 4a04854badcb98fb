/*
 * Collects drawing work as commands in plan coordinates, for a reader of Commands() to carry out
 * later. Each appending method copies its figure or text into a new command and sets just the
 * fields its kind uses. Move and Bounds walk the stored list, taking a text by its anchor and
 * other kinds by their figures.
 */
#include "designer/draw_list.h"

#include <algorithm>

namespace designer {

void DrawList::Fill(DrawSurface surface, const PlanFigure& figure, std::uint32_t argb) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::kFill;
  c.surface = surface;
  c.figure = figure;
  c.fill = argb;
  m_commands.push_back(std::move(c));
}

void DrawList::Stroke(DrawSurface surface, const PlanFigure& figure, const DrawPen& pen) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::kStroke;
  c.surface = surface;
  c.figure = figure;
  c.pen = pen;
  m_commands.push_back(std::move(c));
}

void DrawList::FillAndStroke(DrawSurface surface, const PlanFigure& figure, std::uint32_t fill, const DrawPen& pen) {
  // The fill is appended first so that an outline drawn in list order lies on top of it.
  Fill(surface, figure, fill);
  Stroke(surface, figure, pen);
}

void DrawList::Text(DrawSurface surface, const DrawText& text) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::kText;
  c.surface = surface;
  c.text = text;
  m_commands.push_back(std::move(c));
}

void DrawList::Move(float dx, float dy) {
  for (DrawCommand& c : m_commands) {
    if (c.kind == DrawCommand::Kind::kText) {
      c.text.at.x += dx;
      c.text.at.y += dy;
    } else {
      c.figure = Moved(c.figure, dx, dy);
    }
  }
}

PlanRect DrawList::Bounds() const {
  bool any = false;
  float left = 0, right = 0, bottom = 0, top = 0;
  const auto take = [&](PlanPoint p) {
    // The first point seeds all four sides; starting from zero would pull the origin into the box.
    if (!any) {
      left = right = p.x;
      bottom = top = p.y;
      any = true;
      return;
    }
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    bottom = std::min(bottom, p.y);
    top = std::max(top, p.y);
  };
  for (const DrawCommand& c : m_commands) {
    if (c.kind == DrawCommand::Kind::kText) {
      take(c.text.at);
    } else {
      for (const PlanPoint& p : c.figure.points) take(p);
    }
  }
  // Left, bottom, width, height: points (2, 3) and (5, 1) give (2, 1, 3, 2).
  return {left, bottom, right - left, top - bottom};
}

DrawPen SolidPen(std::uint32_t argb, float widthPixels) {
  DrawPen pen;
  pen.argb = argb;
  pen.width = widthPixels;
  return pen;
}

DrawPen DashedPen(std::uint32_t argb, float widthPixels, float dashPixels) {
  DrawPen pen = SolidPen(argb, widthPixels);
  pen.dash = {dashPixels, dashPixels};
  return pen;
}

}  // namespace designer
