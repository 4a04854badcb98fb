/*
 * Turns scroll codes, wheel turns and key presses into changes of the World's view rectangle, zoom
 * or selection. The scrolling functions change a copy of the rectangle and hand it back with
 * SetViewRect, so an early return leaves the view as it was. World Y grows upwards while a scroll
 * bar counts downwards, so the vertical bar works with negated values. PressViewKey does not
 * scroll by itself: it answers a KeyScroll whose code ScrollView understands.
 */
#include "designer/layout_design_view_core.h"

#include <cmath>

#include "designer/designer_messages.h"

namespace designer {

namespace {

constexpr unsigned kKeyLeft = 0x25;
constexpr unsigned kKeyUp = 0x26;
constexpr unsigned kKeyRight = 0x27;
constexpr unsigned kKeyDown = 0x28;
constexpr unsigned kKeyDelete = 0x2E;

void ScrollAcross(World& world, int code, int thumb) {
  ViewRect v = world.GetViewRect();
  const LimitsRect limits = world.GetLimitsRect();
  const float step = world.ZoomUnscaled(1);
  const float right = static_cast<float>(limits.greatestX);
  switch (code) {
    case kScrollLineUp:
      if (v.left - step >= static_cast<float>(limits.leastX)) v.left -= step;
      break;
    case kScrollLineDown:
      // The view may run one unit past the right limit: with a limit of 100, a width of 40 and a
      // step of 0.5, left still moves from 60.5 to 61, but no further.
      if (v.left + step + v.width <= right + 1) v.left += step;
      break;
    case kScrollPageUp:
      v.left = std::fmax(v.left - v.width, static_cast<float>(limits.leastX));
      break;
    case kScrollPageDown:
      v.left += v.width;
      if (v.left + v.width > right + 1) v.left = right - v.width;
      break;
    case kScrollThumbTrack:
      v.left = world.ZoomUnscaled(static_cast<float>(thumb));
      break;
    default:
      return;
  }
  world.SetViewRect(v);
}

// Top is the upper edge: the view spans from top down to top - height, so scrolling down lowers
// top.
void ScrollUpDown(World& world, int code, int thumb) {
  ViewRect v = world.GetViewRect();
  const LimitsRect limits = world.GetLimitsRect();
  const float step = world.ZoomUnscaled(1);
  const float top = static_cast<float>(limits.greatestY);
  const float bottom = static_cast<float>(limits.leastY);
  switch (code) {
    case kScrollLineUp:
      if (v.top + step <= top) v.top += step;
      break;
    case kScrollLineDown:
      if (v.top - step - v.height >= bottom - 1) v.top -= step;
      break;
    case kScrollPageUp:
      v.top = std::fmin(v.top + v.height, top);
      break;
    case kScrollPageDown:
      v.top -= v.height;
      // With a lower limit of 0 and a height of 30, a page down from 40 gives 10, whose lower edge
      // would be at -20, so top becomes 30.
      if (v.top - v.height < bottom - 1) v.top = bottom + v.height;
      break;
    case kScrollThumbTrack:
      // VerticalScrollBar sets the position to the negated top, so the thumb is negated back: at a
      // scale of 1, -40 means top 40.
      v.top = -world.ZoomUnscaled(static_cast<float>(thumb));
      break;
    default:
      return;
  }
  world.SetViewRect(v);
}

}  // namespace

void ScrollView(World& world, bool vertical, int code, int thumb) {
  if (vertical) {
    ScrollUpDown(world, code, thumb);
  } else {
    ScrollAcross(world, code, thumb);
  }
}

ScrollBarSetting HorizontalScrollBar(const World& world) {
  const ViewRect& v = world.GetViewRect();
  const LimitsRect limits = world.GetLimitsRect();
  ScrollBarSetting bar;
  bar.minimum = static_cast<int>(world.ZoomScaled(static_cast<float>(limits.leastX)));
  bar.maximum = static_cast<int>(world.ZoomScaled(static_cast<float>(limits.greatestX)));
  bar.page = static_cast<int>(world.ZoomScaled(v.width + 1));
  bar.position = static_cast<int>(world.ZoomScaled(std::ceil(v.left)));
  // At a scale of 1, limits 0 to 100 and a width of 40 give page 41 and an enabled bar; a width of
  // 100 gives page 101 and disables it.
  bar.enabled = bar.page <= bar.maximum - bar.minimum;
  return bar;
}

ScrollBarSetting VerticalScrollBar(const World& world) {
  const ViewRect& v = world.GetViewRect();
  const LimitsRect limits = world.GetLimitsRect();
  ScrollBarSetting bar;
  bar.minimum = static_cast<int>(world.ZoomScaled(-static_cast<float>(limits.greatestY)));
  bar.maximum = static_cast<int>(world.ZoomScaled(-static_cast<float>(limits.leastY)));
  bar.page = static_cast<int>(world.ZoomScaled(v.height + 1));
  bar.position = static_cast<int>(world.ZoomScaled(-std::ceil(v.top)));
  bar.enabled = bar.page <= bar.maximum - bar.minimum;
  return bar;
}

void TurnWheel(World& world, int delta, bool onlyCtrl, ClientPoint cursor) {
  // Division drops part turns: 180 is one notch, and 60 is none.
  const int notches = delta / 120;
  if (onlyCtrl) {
    const PlanPoint at = world.ClientToWorld(cursor.x, cursor.y);
    // The zoomed-in flag keeps a further turn the same way from zooming again.
    if (notches > 0 && !world.IsZoomedIn()) {
      world.SetZoom(2, at.x, at.y);
      world.SetZoomedIn(true);
    } else if (notches < 0 && world.IsZoomedIn()) {
      world.SetZoom(1, at.x, at.y);
      world.SetZoomedIn(false);
    }
    return;
  }
  ViewRect v = world.GetViewRect();
  const LimitsRect limits = world.GetLimitsRect();
  const float top = v.top + static_cast<float>(notches);
  // An overshoot drops the whole turn: with a limit of 100, two notches up from 99 leave top at
  // 99.
  if (top > static_cast<float>(limits.greatestY) || top - v.height < static_cast<float>(limits.leastY) - 1) return;
  v.top = top;
  world.SetViewRect(v);
}

bool PressViewKey(World& world, unsigned key, std::optional<KeyScroll>& scroll) {
  // Clears an answer left from an earlier key.
  scroll.reset();
  Selection& selection = world.GetSelection();
  if (key == kKeyDelete) {
    if (world.GetSideBar().OpenPane() == kPaneTargetCreation) return true;
    selection.DeleteSelected();
    world.GetSideBar().RebuildPreview();
    world.GetView().InvalidateView();
    return true;
  }
  struct Arrow {
    unsigned key;
    float dx;
    float dy;
    bool vertical;
    int code;
  };
  static constexpr Arrow kArrows[] = {{kKeyLeft, -1, 0, false, kScrollLineUp},
                                      {kKeyRight, 1, 0, false, kScrollLineDown},
                                      {kKeyUp, 0, 1, true, kScrollLineUp},
                                      {kKeyDown, 0, -1, true, kScrollLineDown}};
  for (const Arrow& a : kArrows) {
    if (a.key != key) continue;
    if (selection.IsEmpty()) {
      scroll = KeyScroll{a.vertical, a.code};
    } else {
      selection.MoveBy(a.dx, a.dy);
    }
    return true;
  }
  return false;
}

}  // namespace designer
