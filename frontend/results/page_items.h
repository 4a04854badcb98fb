// PageItemList: one page of a printed or PDF report as an ordered list of drawing items (texts,
// pictures, frames, lines, shapes) and state items (font, colour, viewport), placed in thousandths
// of the page's width and height from its top-left corner. The report printer and the PDF writer
// draw the items in order; a later item is drawn over an earlier one.
#pragma once
#include <deque>

#include "platform/core/cstring.h"

enum PageItemKind {
  kPageFont = 0,           // value the weight (1 normal, else bold), size in tenths of a point
  kPageColour = 1,         // value the colour (red in the lowest byte) of the following items
  kPageBeginViewport = 2,  // (x, y) in page units, w and h thousandths of the smaller side
  kPageEndViewport = 3,
  kPageRectangle = 10,        // a frame
  kPageBox = 11,              // a frame; value carried, not drawn
  kPageText = 12,             // one line in the box; value the alignment (kPageAlign...)
  kPageTextBox = 13,          // a frame, then the text as kPageText
  kPageFrame = 14,            // a frame; the text carried, not drawn
  kPageLine = 15,             // from (x, y) to (x + w, y + h)
  kPageFilledRectangle = 16,  // in the current colour, no outline
  kPageImage = 17,            // text: the picture's path, stretched over the box
  kPageEllipse = 19,          // centre (x, y), radii w and h
  kPageFilledEllipse = 20,
  kPageCircle = 21,  // centre (x, y), radius w (horizontal units)
  kPageFilledCircle = 22,
};

enum PageTextAlignment {
  kPageAlignLeft = 0,
  kPageAlignRight = 2,
  kPageAlignCentre = 6,
};

// Colours of the score marks (red in the lowest byte).
inline constexpr int kPageKillColour = 0x18C000;
inline constexpr int kPageMissColour = 0x0000C0;

struct PageItem {
  int kind = 0;
  CString text;
  int x = 0, y = 0, w = 0, h = 0;
  int value = 0;
  int size = 0;
};

class PageItemList {
 public:
  virtual ~PageItemList() = default;

  void Init() { m_items.clear(); }
  void Free() { std::deque<PageItem>().swap(m_items); }
  void Clear() { m_items.clear(); }

  // The item stays where it is until the list is cleared.
  PageItem& AddItem(int kind, const wchar_t* text, int x, int y, int w, int h, int value, int size);
  void SetFont(int weight, int size) { AddItem(kPageFont, nullptr, 0, 0, 0, 0, weight, size); }
  void SetColour(int colour) { AddItem(kPageColour, nullptr, 0, 0, 0, 0, colour, 0); }
  void BeginViewport(int x, int y, int w, int h) { AddItem(kPageBeginViewport, nullptr, x, y, w, h, 0, 0); }
  void EndViewport() { AddItem(kPageEndViewport, nullptr, 0, 0, 0, 0, 0, 0); }
  void AddRectangle(int x, int y, int w, int h) { AddItem(kPageRectangle, nullptr, x, y, w, h, -1, -1); }
  void AddBox(int x, int y, int w, int h, int value) { AddItem(kPageBox, nullptr, x, y, w, h, value, -1); }
  PageItem& AddText(const wchar_t* text, int x, int y, int w, int h, int alignment = kPageAlignLeft) {
    return AddItem(kPageText, text, x, y, w, h, alignment, -1);
  }
  PageItem& AddTextBox(const wchar_t* text, int x, int y, int w, int h, int alignment = kPageAlignLeft) {
    return AddItem(kPageTextBox, text, x, y, w, h, alignment, -1);
  }
  PageItem& AddFrame(const wchar_t* text, int x, int y, int w, int h) {
    return AddItem(kPageFrame, text, x, y, w, h, -1, -1);
  }
  void AddLine(int x, int y, int w, int h) { AddItem(kPageLine, nullptr, x, y, w, h, -1, -1); }
  void AddFilledRectangle(int x, int y, int w, int h) { AddItem(kPageFilledRectangle, nullptr, x, y, w, h, -1, -1); }
  PageItem& AddImage(const wchar_t* path, int x, int y, int w, int h) {
    return AddItem(kPageImage, path, x, y, w, h, -1, -1);
  }
  void AddEllipse(int cx, int cy, int rw, int rh) { AddItem(kPageEllipse, nullptr, cx, cy, rw, rh, -1, -1); }
  void AddFilledEllipse(int cx, int cy, int rw, int rh) {
    AddItem(kPageFilledEllipse, nullptr, cx, cy, rw, rh, -1, -1);
  }
  void AddCircle(int cx, int cy, int r) { AddItem(kPageCircle, nullptr, cx, cy, r, r, -1, -1); }
  void AddFilledCircle(int cx, int cy, int r) { AddItem(kPageFilledCircle, nullptr, cx, cy, r, r, -1, -1); }
  // A framed shot result: "/" green (a kill), "0" and "x" a red cross, "1" green left and red
  // right, "2" red left and green right; any other mark only the frame.
  void AddScoreMark(wchar_t mark, int x, int y, int w, int h);

  const std::deque<PageItem>& Items() const { return m_items; }

 private:
  std::deque<PageItem> m_items;
};
