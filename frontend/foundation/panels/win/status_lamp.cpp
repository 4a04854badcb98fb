/*
 * Paints the lamp over the parent's background, either as one plain disc or as two pie slices with
 * an outline. StatusLampGeometry works out the circle, the choice and the slices' rim points from
 * the control's size, the value and the total. Draw changes no member.
 */
#include "status_lamp.h"

#include "foundation/panels/panel_geometry.h"

void StatusLamp::Draw(const DRAWITEMSTRUCT* item) const {
  if (!item || !item->hDC) return;
  HDC dc = item->hDC;
  RECT client{};
  GetClientRect(item->hwndItem, &client);
  const HWND parent = GetParent(item->hwndItem);
  // The parent's dialog brush makes the corners around the disc match the panel. It is borrowed,
  // so it is not deleted here.
  HBRUSH background = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORDLG, 0, 0)) : nullptr;
  FillRect(dc, &client, background ? background : GetSysColorBrush(COLOR_BTNFACE));

  const LampGeometry g = StatusLampGeometry(client.right, client.bottom, m_value, m_total);
  const int r = g.radius, cy = g.centreY;
  HBRUSH fill = CreateSolidBrush(m_fill);
  HPEN pen = CreatePen(PS_SOLID, 1, 0xE0E0E0);
  HGDIOBJ oldBrush = SelectObject(dc, fill);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  if (!g.pie) {
    Ellipse(dc, 0, cy - r, 2 * r, cy + r);
  } else {
    // Without a pen the slices get no radius lines; the rim is drawn afterwards with a hollow
    // brush.
    SelectObject(dc, GetStockObject(NULL_PEN));
    // A pie runs counter-clockwise: top to E is the part not yet reached, E to top the share.
    Pie(dc, 0, cy - r, 2 * r, cy + r, g.top.x, g.top.y, g.end.x, g.end.y);
    HBRUSH second = CreateSolidBrush(m_second);
    SelectObject(dc, second);
    Pie(dc, 0, cy - r, 2 * r, cy + r, g.end.x, g.end.y, g.top.x, g.top.y);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SelectObject(dc, pen);
    Ellipse(dc, 0, cy - r, 2 * r, cy + r);
    // Takes the second brush out of the device context, as a selected brush must not be deleted.
    SelectObject(dc, fill);
    DeleteObject(second);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(fill);
  DeleteObject(pen);
}
