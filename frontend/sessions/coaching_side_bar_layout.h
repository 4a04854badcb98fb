// The coaching side bar's arithmetic without windows: where the next control of a page goes, where
// a picture sits, the scroll bar's range and steps, and the release countdown's ticks. The side
// bar (win/coaching_side_bar.cpp) makes the controls at these places.
//
//   CoachingPlace p = CoachingControlPlace(kCoachPlaceButton, nextTop, clientWidth);
//   nextTop = p.nextTop;
#pragma once
#include <cstdint>

inline constexpr int kCoachingMargin = 6;
inline constexpr int kCoachingFirstTop = 6;
inline constexpr int kCoachingPictureGap = 28;

struct CoachingPlace {
  int left = 0, top = 0, right = 0, bottom = 0;
  int nextTop = 0;
};

enum CoachingPlaceKind : int {
  kCoachPlaceButton,      // 20 high, next +28
  kCoachPlaceNextButton,  // from the middle to the right margin
  kCoachPlaceTrapChoice,  // from 16
  kCoachPlaceSlider,      // 30 high, next +38
};
CoachingPlace CoachingControlPlace(CoachingPlaceKind kind, int nextTop, int clientWidth);

// A text measured (DT_CALCRECT | DT_WORDBREAK) in the rectangle from (6, top) to
// (clientWidth - 6, top + 300) with its bottom at measuredBottom: the next top.
inline int CoachingTextNextTop(int measuredBottom) { return measuredBottom + 8; }

// A picture at nextTop: a picture that did not load (width below 1) leaves the 28-pixel gap;
// one that did is centred between the margins (a wide one keeps its width), 8 pixels below it.
CoachingPlace CoachingPicturePlace(int nextTop, int clientWidth, int imageWidth, int imageHeight);

// The page's height once finished.
inline int CoachingContentHeight(int nextTop) { return nextTop + 8; }

// The vertical scroll bar: nothing changes when the client height or the content height is 0 or
// less; else range 0 to contentHeight, the page the client height, disabled when nothing scrolls.
struct CoachingScrollBar {
  bool update = false;
  int maximum = 0;
  int page = 0;
  bool enabled = false;
};
CoachingScrollBar CoachingScrollRange(int contentHeight, int clientHeight);

// The change of the scroll position for a WM_VSCROLL code (SB_LINEUP 0, SB_LINEDOWN 1, SB_PAGEUP
// 2, SB_PAGEDOWN 3, SB_THUMBPOSITION 4, SB_THUMBTRACK 5), kept within 0 to the content's
// overhang.
int CoachingScrollChange(int code, int thumb, int scrollPos, int contentHeight, int clientHeight);

// The release countdown at a tick: the seconds left to show, or done (the target is released).
// Tick counts wrap: the elapsed time is unsigned.
struct CoachingCountdown {
  bool done = false;
  int secondsLeft = 0;
};
CoachingCountdown CoachingCountdownTick(std::uint32_t now, std::uint32_t start, int seconds);
