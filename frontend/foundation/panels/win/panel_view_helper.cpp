/*
 * Lays out and fills the controls of one attached panel, looking each control up by id in the
 * window given to Attach, so Attach comes before the other calls. The placing methods read a
 * control's present rectangle in panel coordinates, move it and return its new right edge, from
 * which the next control can be placed. The stand combo's item data ties filling, measuring and
 * drawing together: its sign tells stands from views, and 0 marks the separator.
 */
#include "panel_view_helper.h"

#include <cstdlib>

#include "foundation/panels/panel_geometry.h"
#include "foundation/win/message_section.h"
#include "status_lamp.h"

CPanelViewHelper::CPanelViewHelper() {
  LOGFONTW lf{};
  // If the stock font cannot be read, m_panelFont stays null, and SetItemFont without a font then
  // sends null, which selects the system font.
  if (::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf)) {
    lf.lfHeight = -24;
    m_panelFont = ::CreateFontIndirectW(&lf);
  }
  HINSTANCE module = ::GetModuleHandleW(nullptr);
  for (int i = 0; i < kIconCount; ++i) m_icons[i] = ::LoadIconW(module, MAKEINTRESOURCEW(203 + i));
}

CPanelViewHelper::~CPanelViewHelper() {
  // WM_SETFONT does not hand the font over to the control, so controls given the panel font must
  // not draw after this. m_itemFont is a stock object and is not deleted.
  if (m_panelFont) ::DeleteObject(m_panelFont);
  for (HICON icon : m_icons)
    if (icon) ::DestroyIcon(icon);
}

void CPanelViewHelper::Attach(HWND panel) {
  CDialogHelper::Attach(panel);
  RootMessageSection.SetDialogTexts(panel);
  m_itemFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW lf{};
  // lfHeight is negative when it gives the character height, hence the abs: -11 makes rows of 11 +
  // 4 = 15.
  m_itemHeight = ::GetObjectW(m_itemFont, sizeof lf, &lf) ? std::abs(static_cast<int>(lf.lfHeight)) + 4 : 16;
}

RECT CPanelViewHelper::ControlRect(int id) const {
  RECT r{};
  HWND control = ::GetDlgItem(GetWindow(), id);
  // A missing control yields an empty rectangle at 0,0, which the placing methods then use as its
  // position and size.
  if (!control) return r;
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, GetWindow(), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void CPanelViewHelper::MoveControl(int id, int x, int y, int width, int height) {
  ::SetWindowPos(::GetDlgItem(GetWindow(), id), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

int CPanelViewHelper::PlaceControl(int id, int x, int width, int y, int height) {
  const RECT r = ControlRect(id);
  // A negative y keeps the present top, and a height of 0 or less keeps the present height;
  // PlaceControlX passes -1 and 0 to keep both.
  MoveControl(id, x, y < 0 ? r.top : y, width, height <= 0 ? r.bottom - r.top : height);
  return x + width;
}

int CPanelViewHelper::PlaceControlX(int id, int x, int width) { return PlaceControl(id, x, width, -1, 0); }

int CPanelViewHelper::PlaceInColumn(int id, int referenceId, int leftPercent, int widthPercent, int heightPercent) {
  const RECT ref = ControlRect(referenceId);
  const RECT own = ControlRect(id);
  // The leading :: is needed: inside the class the plain name finds this method and hides the free
  // function.
  const ColumnPlacement p =
      ::PlaceInColumn(ref.left, ref.right - ref.left, own.bottom - own.top, leftPercent, widthPercent, heightPercent);
  MoveControl(id, p.left, own.top, p.width, p.height);
  return p.left + p.width;
}

int CPanelViewHelper::GetWindowRight(HWND window) const {
  RECT r{};
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(nullptr, GetWindow(), reinterpret_cast<POINT*>(&r), 2);
  return r.right;
}

void CPanelViewHelper::SetTitle(const wchar_t* text) { ::SetDlgItemTextW(GetWindow(), kTitleId, text ? text : L""); }

void CPanelViewHelper::SetItemFont(int id, HFONT font) {
  ::SendMessageW(::GetDlgItem(GetWindow(), id), WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : m_panelFont), TRUE);
}

void CPanelViewHelper::SetItemValue(int id, double value) {
  CString s;
  s.Format(L"%0.2f", value);
  ::SetDlgItemTextW(GetWindow(), id, s);
}

void CPanelViewHelper::SetItemValuePair(int id, double first, double second) {
  CString s;
  s.Format(L"%0.2f / %0.2f", first, second);
  ::SetDlgItemTextW(GetWindow(), id, s);
}

void CPanelViewHelper::SetProgressLamp(StatusLamp* lamp, COLORREF colour, int value) {
  // A null lamp only skips the new colour and value; the control is repainted all the same.
  if (lamp) {
    lamp->SetColour(colour);
    lamp->SetValue(value);
  }
  HWND control = ::GetDlgItem(GetWindow(), kLampId);
  ::InvalidateRect(control, nullptr, FALSE);
  ::UpdateWindow(control);
}

void CPanelViewHelper::ShowPanelMessage(HWND parent, const PanelMessage& message) {
  constexpr int kPaneTop = 95;
  constexpr int kPaneHeight = 27;
  // The object can outlast its window, so a pane whose handle is null is replaced by a new one.
  // The width is the parent's at that moment; later calls only change the message.
  if (!m_messagePane || m_messagePane->m_hWnd == nullptr) {
    RECT client{};
    ::GetClientRect(parent, &client);
    RECT pane{0, kPaneTop, client.right, kPaneTop + kPaneHeight};
    m_messagePane = std::make_unique<CMessageWindow>();
    if (m_messagePane->Create(parent, &pane, nullptr, WS_CHILD | WS_VISIBLE, 0) == nullptr) {
      // Dropping the failed pane keeps GetMessagePane null and lets the next call try again; this
      // message is not shown.
      m_messagePane.reset();
      return;
    }
  }
  m_messagePane->SetMessage(message);
}

void CPanelViewHelper::FillRecordCombo(int id, const std::vector<ComboRecord>& records, const void* selected,
                                       unsigned flags) {
  const HWND combo = ::GetDlgItem(GetWindow(), id);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const ComboRecord& r : records) {
    if ((flags & 1) != 0 && !r.hasItems) continue;
    const int index = AddComboItem(id, r.name, reinterpret_cast<LPARAM>(r.record));
    // The index comes from AddComboItem, since skipped records make it differ from the position in
    // the vector. If the selected record is absent or left out, the combo stays without a
    // selection.
    if (r.record == selected) ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void CPanelViewHelper::FillStandCombo(const std::vector<CString>& stands, const std::vector<CString>& views) {
  constexpr UINT kNoNameMessage = 701;
  const HWND combo = ::GetDlgItem(GetWindow(), kStandComboId);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const CString noName(RootMessageSection.GetText(kNoNameMessage));
  if (stands.empty()) {
    AddComboItem(kStandComboId, noName, -1);
  } else {
    // Two stands and three views give the data -1, -2, 0, 1, 2, 3. A stand's index is -1 - data
    // and a view's is data - 1, so neither can collide with the separator's 0.
    for (size_t i = 0; i < stands.size(); ++i)
      AddComboItem(kStandComboId, stands[i].IsEmpty() ? noName : stands[i], -1 - static_cast<LPARAM>(i));
    AddComboItem(kStandComboId, L"", 0);
    for (size_t i = 0; i < views.size(); ++i) AddComboItem(kStandComboId, views[i], static_cast<LPARAM>(i) + 1);
  }
  ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

void CPanelViewHelper::DrawComboItem(const DRAWITEMSTRUCT* item) {
  // Windows sends item -1 when there is no entry to draw, as in an empty combo.
  if (!item || item->CtlID != kStandComboId || static_cast<int>(item->itemID) < 0) return;
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  if (item->itemData == 0) {
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_WINDOW));
    HPEN grey = ::CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ old = ::SelectObject(dc, grey);
    const int m = (r.top + r.bottom) / 2;
    ::MoveToEx(dc, r.left, m, nullptr);
    ::LineTo(dc, r.right, m);
    ::SelectObject(dc, old);
    ::DeleteObject(grey);
    return;
  }
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  ::FillRect(dc, &r, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  ::SetBkMode(dc, TRANSPARENT);
  // The item data holds the entry's code, so the text has to be fetched from the combo.
  const CString text = GetComboItemText(kStandComboId, static_cast<int>(item->itemID));
  HGDIOBJ oldFont = m_itemFont ? ::SelectObject(dc, m_itemFont) : nullptr;
  // Indented only after the fill, so that the highlight still covers the full width.
  r.left += 2;
  ::DrawTextW(dc, text, text.GetLength(), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  if (oldFont) ::SelectObject(dc, oldFont);
}

void CPanelViewHelper::MeasureComboItem(MEASUREITEMSTRUCT* item) {
  if (!item) return;
  // No control id is checked here, unlike in DrawComboItem, so only the stand combo's message
  // should be passed on. The height 16 serves while Attach has not yet set m_itemHeight.
  if (item->itemData != 0) {
    item->itemHeight = static_cast<UINT>(m_itemHeight > 0 ? m_itemHeight : 16);
    return;
  }
  const HWND combo = ::GetDlgItem(GetWindow(), kStandComboId);
  item->itemHeight = ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) ? 8 : 10;
}
