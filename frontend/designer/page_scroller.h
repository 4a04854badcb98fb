// PageScroller: the vertical scrolling of a side-bar page that can be taller than the room the
// side bar leaves it. The side bar offers its client size (WM_USER+1); the page keeps its full
// height and scrolls by lines of 10 and pages of 100 pixels. The window side applies the bar and
// scrolls its content by the returned difference.
#pragma once

namespace designer {

// Where the side bar places its pages.
constexpr int kPageLeft = 0;
constexpr int kPageTop = 180;

class PageScroller {
 public:
  static constexpr int kLine = 10;
  static constexpr int kPage = 100;
  // The scroll bar's request codes as the window system numbers them (SB_*).
  enum Code : int { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5 };

  struct Bar {
    int minimum = 0;
    int maximum = 0;  // 0 and page 0: no scrolling
    int page = 0;
    int position = 0;
  };

  // The page's full height, as it opened.
  void SetFullHeight(int height) { m_full = height; }
  int GetFullHeight() const { return m_full; }
  // The side bar's client height; the page gets what is left below its top. Returns the
  // distance to scroll the content by (positive: down), non-zero only when the page grew while
  // scrolled.
  int Fit(int sideBarHeight);
  // WM_VSCROLL; the distance to scroll the content by.
  int Scroll(int code, int thumb);
  int GetPosition() const { return m_position; }
  int GetAvailable() const { return m_available; }
  bool Scrolls() const { return m_available < m_full; }
  Bar GetBar() const;

 private:
  int Rest() const { return Scrolls() ? m_full - m_available : 0; }
  int MoveTo(int position);

  int m_full = 0;
  int m_available = 0;
  int m_position = 0;
};

}  // namespace designer
