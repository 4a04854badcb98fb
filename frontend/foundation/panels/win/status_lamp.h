// StatusLamp: the round lamp a panel draws into an owner-drawn control (1522): a share of a total
// as a pie in the second colour from 12 o'clock clockwise, the rest in the fill colour.
//
//   StatusLamp m_lamp;                 // member of the panel
//   m_lamp.SetSecondColour(0x00FF00);  // when the panel is set up
//   case WM_DRAWITEM: m_lamp.Draw(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
//
// The setters do not repaint; the owner invalidates the control (CPanelViewHelper does).
#pragma once
#include <windows.h>

class StatusLamp {
 public:
  void SetColour(COLORREF colour) { m_fill = colour; }
  void SetSecondColour(COLORREF colour) { m_second = colour; }
  void SetTotal(int n) { m_total = n; }
  void SetValue(int n) { m_value = n; }
  COLORREF GetColour() const { return m_fill; }
  int GetTotal() const { return m_total; }
  int GetValue() const { return m_value; }

  void Draw(const DRAWITEMSTRUCT* item) const;

 private:
  COLORREF m_fill = 0xC0C0C0;
  COLORREF m_second = 0xC0C0C0;
  int m_total = -1;
  int m_value = 0;
};
