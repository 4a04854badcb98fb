#include "results/page_items.h"

void PageItemList::Add(int kind, const wchar_t* text, int x, int y, int w, int h, int value1, int value2) {
  PageItem item;
  item.kind = kind;
  item.text = text != nullptr ? text : L"";
  item.x = x;
  item.y = y;
  item.w = w;
  item.h = h;
  item.value1 = value1;
  item.value2 = value2;
  m_items.push_back(item);
}

void PageItemList::SetFont(int weight, int size) { Add(kPageFont, nullptr, 0, 0, 0, 0, weight, size); }

void PageItemList::AddText(const wchar_t* text, int x, int y, int w, int h, int alignment) {
  Add(kPageText, text, x, y, w, h, alignment, 0);
}

void PageItemList::AddImage(const wchar_t* path, int x, int y, int w, int h) {
  Add(kPageImage, path, x, y, w, h, 0, 0);
}

void PageItemList::AddLine(int x, int y, int w, int h) { Add(kPageLine, nullptr, x, y, w, h, 0, 0); }

void PageItemList::AddScoreMark(wchar_t mark, int x, int y, int w, int h) {
  const wchar_t text[2] = {mark, 0};
  Add(kPageScoreMark, text, x, y, w, h, 0, 0);
}
