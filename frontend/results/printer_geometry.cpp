/*
 * Keeps the page's device size and one viewport at a time, which Place uses as its frame from
 * BeginViewport until EndViewport.
 */
#include "results/printer_geometry.h"

#include <algorithm>
#include <cmath>

void PrinterGeometry::SetPage(int width, int height, int xOffset, int yOffset, int resolution) {
  m_width = width;
  m_height = height;
  m_xOffset = xOffset;
  m_yOffset = yOffset;
  m_resolution = resolution;
}

DeviceRect PrinterGeometry::Place(const PageItem& item) const {
  DeviceRect r;
  if (m_viewportW > 0 && m_viewportH > 0) {
    // Both sides scale by the page's shorter side: on 2100 by 3000, a 500 by 500 viewport is 1050
    // pixels square.
    const int m = std::min(m_width, m_height);
    const int sw = m_viewportW * m / 1000;
    const int sh = m_viewportH * m / 1000;
    r.x = m_viewportX + item.x * sw / 1000;
    r.y = m_viewportY + item.y * sh / 1000 - m_yOffset;
    r.w = item.w * sw / 1000;
    r.h = item.h * sh / 1000;
    return r;
  }
  r.x = m_width * item.x / 1000 - m_xOffset;
  r.y = m_height * item.y / 1000 - m_yOffset;
  r.w = m_width * item.w / 1000;
  r.h = m_height * item.h / 1000;
  return r;
}

void PrinterGeometry::BeginViewport(const PageItem& item) {
  // Needs the old viewport size, so it precedes the new one; this x already has the offset taken
  // off, while Place subtracts the y offset per item.
  m_viewportX = Place(item).x;
  m_viewportY = m_height * item.y / 1000;
  m_viewportW = item.w;
  m_viewportH = item.h;
}

void PrinterGeometry::EndViewport() {
  m_viewportX = m_viewportY = 0;
  // Sizes not above zero send Place back to page units.
  m_viewportW = m_viewportH = -1;
}

int PrinterGeometry::FontHeight(int size) const {
  // An inch is 720 tenths of a point: size 120 at 300 gives -50.
  return -static_cast<int>(std::lround(static_cast<double>(m_resolution) * size / 720.0));
}
