/*
 * Keeps a page's scroll position between 0 and Rest() and reports each move to the caller. Fit and
 * Scroll both go through MoveTo, so the limits are applied in one place.
 */
#include "designer/page_scroller.h"

#include <algorithm>

namespace designer {

int PageScroller::MoveTo(int position) {
  const int clamped = std::clamp(position, 0, Rest());
  // Old minus new: moving from 10 to 30 returns -20, and a move stopped at a limit returns only
  // the distance covered.
  const int delta = m_position - clamped;
  m_position = clamped;
  return delta;
}

int PageScroller::Fit(int sideBarHeight) {
  m_available = std::max(0, sideBarHeight - kPageTop);
  // More room while scrolled: scroll back so that nothing empty shows below the page.
  return MoveTo(m_position);
}

int PageScroller::Scroll(int code, int thumb) {
  switch (code) {
    case kLineUp:
      return MoveTo(m_position - kLine);
    case kLineDown:
      return MoveTo(m_position + kLine);
    case kPageUp:
      return MoveTo(m_position - kPage);
    case kPageDown:
      return MoveTo(m_position + kPage);
    case kThumbPosition:
    case kThumbTrack:
      return MoveTo(thumb);
    default:
      return 0;
  }
}

PageScroller::Bar PageScroller::GetBar() const {
  if (!Scrolls()) return {};
  return {0, m_full, m_available, m_position};
}

}  // namespace designer
