// The coaching side bar's places, scroll steps and countdown.
#include "sessions/coaching_side_bar_layout.h"

#include <algorithm>

// A button at nextTop 6 in a bar 200 wide spans 6 to 194, ends at 26 and puts the next control at
// 34. A next button there starts at 100, and a slider ends at 36 with the next control at 44.
CoachingPlace CoachingControlPlace(CoachingPlaceKind kind, int nextTop, int clientWidth) {
  CoachingPlace p;
  p.left = kCoachingMargin;
  p.right = clientWidth - kCoachingMargin;
  p.top = nextTop;
  int height = 20, step = 28;
  if (kind == kCoachPlaceNextButton) p.left = clientWidth / 2;
  if (kind == kCoachPlaceTrapChoice) p.left = 16;
  if (kind == kCoachPlaceSlider) height = 30, step = 38;
  p.bottom = nextTop + height;
  p.nextTop = nextTop + step;
  return p;
}

CoachingPlace CoachingPicturePlace(int nextTop, int clientWidth, int imageWidth, int imageHeight) {
  CoachingPlace p;
  p.left = kCoachingMargin;
  p.right = clientWidth - kCoachingMargin;
  p.top = nextTop;
  p.bottom = nextTop;
  p.nextTop = nextTop + kCoachingPictureGap;
  if (imageWidth < 1) return p;
  // In a bar 200 wide, an image of 100 by 50 at top 10 gets left (6 + 194 - 100) / 2 = 50 and
  // right 150, and the next control goes to 68. An image 300 wide runs from -50 to 250, cut
  // equally at both sides.
  p.left = (p.left + p.right - imageWidth) / 2;
  p.right = p.left + imageWidth;
  p.bottom = p.top + imageHeight;
  p.nextTop = p.bottom + 8;
  return p;
}

CoachingScrollBar CoachingScrollRange(int contentHeight, int clientHeight) {
  CoachingScrollBar s;
  if (clientHeight <= 0 || contentHeight <= 0) return s;
  s.update = true;
  s.maximum = contentHeight;
  s.page = clientHeight;
  s.enabled = contentHeight > clientHeight;
  return s;
}

int CoachingScrollChange(int code, int thumb, int scrollPos, int contentHeight, int clientHeight) {
  // The overhang r sets the steps: content 900 in a client of 300 gives r = 600, a line of 60 and
  // a page of 200. From position 580 a line down moves only the remaining 20.
  const int r = contentHeight - clientHeight;
  int d = 0;
  switch (code) {
    case 0:  // line up
      if (scrollPos > 0) d = -std::min(r / 10, scrollPos);
      break;
    case 1:  // line down
      if (scrollPos < r) d = std::min(r / 10, r - scrollPos);
      break;
    case 2:  // page up
      if (scrollPos > 0) d = -std::min(r / 3, scrollPos);
      break;
    case 3:  // page down
      if (scrollPos < r) d = std::min(r / 3, r - scrollPos);
      break;
    case 4:  // thumb position
    case 5:  // thumb track
      d = thumb - scrollPos;
      break;
    default:
      break;
  }
  // A page that has shrunk below its position only scrolls back.
  if (scrollPos + d < 0) d = -scrollPos;
  return d;
}

CoachingCountdown CoachingCountdownTick(std::uint32_t now, std::uint32_t start, int seconds) {
  CoachingCountdown c;
  const std::uint32_t elapsed = now - start;
  const std::uint32_t length = seconds > 0 ? static_cast<std::uint32_t>(seconds) * 1000u : 0u;
  if (elapsed < length) {
    // Whole elapsed seconds are taken off, so with 10 seconds and 2500 ms gone 8 is shown, and 1
    // stays up for the whole last second.
    c.secondsLeft = seconds - static_cast<int>(elapsed / 1000u);
  } else {
    c.done = true;
    c.secondsLeft = seconds;
  }
  return c;
}
