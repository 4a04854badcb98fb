// Where the report printer puts an item: page units (thousandths of the page, or of an open
// viewport) turned into device pixels, every product formed before its division by 1000 and
// every division truncating toward zero, and font sizes in tenths of a point turned into device
// heights.
#pragma once
#include "results/page_items.h"

struct DeviceRect {
  int x = 0, y = 0, w = 0, h = 0;
};

class PrinterGeometry {
 public:
  // The page in device pixels, the offsets subtracted from every position, and the device's
  // vertical pixels per inch.
  void SetPage(int width, int height, int xOffset, int yOffset, int resolution);
  DeviceRect Place(const PageItem& item) const;
  // Opens the viewport of a kPageBeginViewport item; closes it.
  void BeginViewport(const PageItem& item);
  void EndViewport();
  // The logical font height of a size in tenths of a point (negative: a character height).
  int FontHeight(int size) const;
  int PageWidth() const { return m_width; }
  int PageHeight() const { return m_height; }

 private:
  int m_width = 2100;
  int m_height = 3000;
  int m_xOffset = 0;
  int m_yOffset = 0;
  int m_resolution = 300;
  int m_viewportX = 0;
  int m_viewportY = 0;
  int m_viewportW = -1;
  int m_viewportH = -1;
};
