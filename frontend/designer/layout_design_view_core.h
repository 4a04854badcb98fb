// What the layout design view does with scroll bars, the wheel and the keys, on the World alone:
// the window (win/layout_design_view) only turns messages into these calls and sets its bars.
#pragma once

#include <optional>

#include "designer/world.h"

namespace designer {

// The scroll bar codes as the window system numbers them (SB_*).
enum ScrollCode : int {
  kScrollLineUp = 0,  // also line left
  kScrollLineDown = 1,
  kScrollPageUp = 2,
  kScrollPageDown = 3,
  kScrollThumbTrack = 5,
};

// Moves the World's view for a scroll bar code; a line scroll past the limits is undone, a page
// scroll stops at them. The thumb position is in scroll units.
void ScrollView(World& world, bool vertical, int code, int thumb);

struct ScrollBarSetting {
  int minimum = 0;
  int maximum = 0;
  int page = 0;
  int position = 0;
  // A bar whose page covers its range is disabled rather than hidden.
  bool enabled = false;
};
ScrollBarSetting HorizontalScrollBar(const World& world);
ScrollBarSetting VerticalScrollBar(const World& world);

// The wheel: with only Ctrl held it zooms in (a turn up) or out (down) about the cursor, two
// levels only; otherwise it scrolls by whole metres, undone past the limits.
void TurnWheel(World& world, int delta, bool onlyCtrl, ClientPoint cursor);

// The keys (virtual key codes): arrows move the selection by a metre or, with nothing selected,
// answer the scroll to make; Delete deletes the selection unless the side bar shows the target
// creation pane. True when the key was one of them.
struct KeyScroll {
  bool vertical = false;
  int code = kScrollLineUp;
};
bool PressViewKey(World& world, unsigned key, std::optional<KeyScroll>& scroll);

}  // namespace designer
