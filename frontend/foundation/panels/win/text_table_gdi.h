// GdiTextTableDevice: a CTextTable measured and drawn on a device context with GDI (text) and
// GDI+ (the translucent background, result boxes, images).
//
//   GdiTextTableDevice device(dc);
//   table.Measure(device, 0, 300);  table.Draw(device, dest, CTextTable::kBackground);
//
// CInfoPopupWindow: the main frame's small pop-up, red with "Testing testing..." centred.
#pragma once
#include <windows.h>

#include "foundation/panels/text_table.h"
#include "platform/win/window_impl.h"

class GdiTextTableDevice : public TextTableDevice {
 public:
  explicit GdiTextTableDevice(HDC dc) : m_dc(dc) {}

  void* Handle() override { return m_dc; }
  void MeasureText(void* font, const CString& text, TableRect& rect) override;
  void DrawText(void* font, const CString& text, const TableRect& rect, unsigned format, std::uint32_t colour) override;
  void FillBackground(const TableRect& rect) override;
  void FillShading(const TableRect& rect) override;
  void Line(int x1, int y1, int x2, int y2, std::uint32_t colour) override;
  void Frame(const TableRect& rect, std::uint32_t colour) override;
  void ResultBox(int x, int y, int n, wchar_t mark) override;
  bool ImageSize(const CString& path, int& width, int& height) override;
  void DrawImage(const CString& path, const TableRect& rect) override;

 private:
  HDC m_dc;
};

class CInfoPopupWindow : public CWindowImpl<CInfoPopupWindow> {
 public:
  DECLARE_WND_CLASS(L"VKInfoPopupWindow")
  BEGIN_MSG_MAP(CInfoPopupWindow)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
  END_MSG_MAP()

  using SetLayeredWindowAttributesProc = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

  CInfoPopupWindow();
  bool HasLayeredWindowAttributes() const { return m_setLayered != nullptr; }

 private:
  SetLayeredWindowAttributesProc m_setLayered = nullptr;
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
};
