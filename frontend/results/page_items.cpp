/*
 * Appends items to a page's ordered list: AddItem fills in the fields, and AddScoreMark builds a
 * mark from several items.
 */
#include "results/page_items.h"

PageItem& PageItemList::AddItem(int kind, const wchar_t* text, int x, int y, int w, int h, int value, int size) {
  PageItem& item = m_items.emplace_back();
  item.kind = kind;
  item.text = text != nullptr ? text : L"";
  item.x = x;
  item.y = y;
  item.w = w;
  item.h = h;
  item.value = value;
  item.size = size;
  return item;
}

void PageItemList::AddScoreMark(wchar_t mark, int x, int y, int w, int h) {
  AddRectangle(x, y, w, h);
  const int half = w / 2;
  switch (mark) {
    case L'/':
      SetColour(kPageKillColour);
      AddFilledRectangle(x + 2, y + 3, w - 5, h - 7);
      break;
    case L'0':
    case L'x':
      SetColour(kPageMissColour);
      AddLine(x + 2, y + 2, w - 5, h - 6);
      // The negative height draws upwards: with h 20 the strokes run from y + 2 to y + 16 and
      // back.
      AddLine(x + 2, y + h - 4, w - 5, 6 - h);
      break;
    case L'1':
    case L'2':
      SetColour(mark == L'1' ? kPageKillColour : kPageMissColour);
      AddFilledRectangle(x + 2, y + 3, half - 3, h - 7);
      SetColour(mark == L'1' ? kPageMissColour : kPageKillColour);
      AddFilledRectangle(x + half - 1, y + 3, half - 3, h - 7);
      break;
    default:
      // No colour was set on this path, so the reset below isn't needed.
      return;
  }
  SetColour(0);
}
