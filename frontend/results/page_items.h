// PageItemList: one page of a printed or PDF report as a list of items (texts, pictures, lines,
// score marks and font changes) placed in thousandths of the page's width and height. The
// printer and the PDF writer draw the items in order; a font item applies to the texts after it.
#pragma once
#include <vector>

#include "platform/core/cstring.h"

enum PageItemKind {
  kPageFont = 1,       // value1 weight (1 normal, else bold), value2 size in tenths of a point
  kPageText = 2,       // value1 alignment (kPageAlign...)
  kPageImage = 3,      // text: the picture's path
  kPageLine = 4,       // from (x, y) to (x + w, y + h)
  kPageScoreMark = 5,  // text: the mark character, drawn framed
};

enum PageTextAlignment {
  kPageAlignLeft = 0,
  kPageAlignRight = 2,
  kPageAlignCentre = 6,
};

struct PageItem {
  int kind = 0;
  CString text;
  int x = 0, y = 0, w = 0, h = 0;
  int value1 = 0, value2 = 0;
};

class PageItemList {
 public:
  virtual ~PageItemList() = default;

  // Empties the page.
  void Init() { m_items.clear(); }
  void Free() { std::vector<PageItem>().swap(m_items); }
  void Clear() { m_items.clear(); }

  void SetFont(int weight, int size);
  void AddText(const wchar_t* text, int x, int y, int w, int h, int alignment = kPageAlignLeft);
  void AddImage(const wchar_t* path, int x, int y, int w, int h);
  void AddLine(int x, int y, int w, int h);
  // "/" green, "0" and "x" a red cross, "1" and "2" half green and half red.
  void AddScoreMark(wchar_t mark, int x, int y, int w, int h);

  const std::vector<PageItem>& Items() const { return m_items; }

 private:
  void Add(int kind, const wchar_t* text, int x, int y, int w, int h, int value1, int value2);

  std::vector<PageItem> m_items;
};
