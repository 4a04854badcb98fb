/*
 * Links a height slider model to its trackbar window, in both directions. The user's scrolling
 * goes through the model, which decides whether there is a value to report; the report goes to the
 * owner's window, then the tip is updated and the view redrawn. The model in turn moves, shows and
 * fills the window through the HeightSliderWindow methods, from the moment CreateIn attaches it
 * until the destructor detaches it. The slider and the world are held by reference and must
 * outlive the dialog.
 */
#include "designer/win/height_slider_dialog.h"

#include <commctrl.h>

#include "designer/world.h"

namespace designer {

HeightSliderDialog::HeightSliderDialog(HeightSlider& slider, World& world, HWND worldWindow, HWND owner)
    : m_slider(slider), m_world(world), m_worldWindow(worldWindow), m_owner(owner) {}

// The model is detached first, so that it cannot call into windows that are being destroyed.
HeightSliderDialog::~HeightSliderDialog() {
  m_slider.Attach(nullptr);
  if (m_tip != nullptr) ::DestroyWindow(m_tip);
  if (m_hWnd != nullptr) DestroyWindow();
}

// The model is attached only after the window exists and WM_INITDIALOG has made the tip, so its
// first calls find both. If creation fails it stays unattached.
HWND HeightSliderDialog::CreateIn(HWND parent) {
  if (Create(parent) == nullptr) return nullptr;
  m_slider.Attach(this);
  return m_hWnd;
}

LRESULT HeightSliderDialog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"LayoutDesign");
  m_texts.SetDialogTexts(m_hWnd);
  m_tip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            m_hWnd, nullptr, nullptr, nullptr);
  // The trackbar is registered as a tracking tool: its tip does not appear on hovering, only when
  // OnVScroll activates it.
  TOOLINFOW info;
  ToolInfo(info, TTF_IDISHWND | TTF_TRACK);
  ::SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  return TRUE;
}

// The window and the id together identify the tool to the tip control, so every tip message must
// carry the same pair as the registration did. The structure is cleared first, and callers add
// only the text if they need it.
void HeightSliderDialog::ToolInfo(TOOLINFOW& info, UINT flags) const {
  info = TOOLINFOW{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;  // 48 bytes, as the common controls of every version read it
  info.uFlags = flags;
  info.hwnd = m_hWnd;
  info.uId = reinterpret_cast<UINT_PTR>(Trackbar());
}

LRESULT HeightSliderDialog::OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
  HDC dc = reinterpret_cast<HDC>(wParam);
  RECT r{};
  GetClientRect(&r);
  // Rectangle fills with the selected brush and outlines with the context's current pen. The brush
  // belongs to the system and must not be deleted; the old one is put back for the context's
  // owner.
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetSysColorBrush(COLOR_BTNFACE));
  ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
  ::SelectObject(dc, oldBrush);
  return 0;
}

// The library is looked up at run time, so the program also starts where it is absent. A missing
// library, a missing function or a failed call all count as off.
bool HeightSliderDialog::IsCompositionOn() {
  // Only where the system has desktop composition at all.
  HMODULE dwm = ::LoadLibraryW(L"dwmapi.dll");
  if (dwm == nullptr) return false;
  using IsEnabled = HRESULT(WINAPI*)(BOOL*);
  BOOL on = FALSE;
  const auto query =
      reinterpret_cast<IsEnabled>(reinterpret_cast<void*>(::GetProcAddress(dwm, "DwmIsCompositionEnabled")));
  const bool enabled = query != nullptr && SUCCEEDED(query(&on)) && on != FALSE;
  ::FreeLibrary(dwm);
  return enabled;
}

LRESULT HeightSliderDialog::OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
  // The position is read from the control because the message carries one only for the thumb
  // codes.
  const int position = static_cast<int>(::SendMessageW(Trackbar(), TBM_GETPOS, 0, 0));
  // Without a report the owner, the tip and the view are all left alone.
  const std::optional<SliderReport> report = m_slider.OnScroll(LOWORD(wParam), position);
  if (!report) return 0;
  ::SendMessageW(m_owner, kMsgHeightChanged, static_cast<WPARAM>(report->value), report->complete ? 1 : 0);
  TOOLINFOW info;
  ToolInfo(info, TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE);
  if (report->complete) {
    ::SendMessageW(m_tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
    if (!IsCompositionOn()) ::SendMessageW(m_tip, TTM_UPDATE, 0, 0);
  } else {
    // The tip stands at the bar's right edge, 10 pixels above the cursor: a right edge of 500 and
    // a cursor at y 300 give (500, 290).
    RECT bar{};
    ::GetWindowRect(Trackbar(), &bar);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::SendMessageW(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(bar.right, cursor.y - 10));
    ::SendMessageW(m_tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
  }
  // The report was sent, not posted, so the owner has already handled the new height when the view
  // is redrawn.
  m_world.GetView().RedrawViewNow();
  return 0;
}

// Both parameters are addresses of floats, which the sender must keep readable until this returns.
LRESULT HeightSliderDialog::OnMovedMessage(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  m_slider.OnMoved(reinterpret_cast<const float*>(wParam), reinterpret_cast<const float*>(lParam));
  return 0;
}

// Cuts the dialog's rectangle out of the caller's region, which is changed in place and stays the
// caller's. The region has to be in the parent's client coordinates, as the rectangle is mapped to
// those.
LRESULT HeightSliderDialog::OnExcludeRegion(UINT, WPARAM, LPARAM lParam, BOOL&) {
  HRGN region = reinterpret_cast<HRGN>(lParam);
  if (region == nullptr) return 0;
  RECT r{};
  GetWindowRect(&r);
  ::MapWindowPoints(nullptr, GetParent(), reinterpret_cast<POINT*>(&r), 2);
  HRGN mine = ::CreateRectRgnIndirect(&r);
  ::CombineRgn(region, region, mine, RGN_DIFF);
  ::DeleteObject(mine);
  return 0;
}

// Both limits are packed into 16 bits each, so larger values would be cut off.
void HeightSliderDialog::SetRange(int minimum, int maximum) {
  ::SendMessageW(Trackbar(), TBM_SETRANGE, TRUE, MAKELPARAM(minimum, maximum));
}

// A trackbar sends no scroll message for a position set this way, so the model's own changes do
// not come back through OnVScroll.
void HeightSliderDialog::SetPosition(int position) { ::SendMessageW(Trackbar(), TBM_SETPOS, TRUE, position); }

void HeightSliderDialog::SetTipText(const CString& text) {
  if (m_tip == nullptr) return;
  TOOLINFOW info;
  ToolInfo(info, TTF_IDISHWND | TTF_TRACK);
  CString copy = text;
  info.lpszText = const_cast<wchar_t*>(copy.GetString());
  ::SendMessageW(m_tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

// The anchor is in the world window's client pixels, but a child is placed in its parent's, hence
// the mapping. Size, stacking order and activation stay as they are.
void HeightSliderDialog::MoveTo(ClientPoint point) {
  POINT p{point.x, point.y};
  ::MapWindowPoints(m_worldWindow, GetParent(), &p, 1);
  SetWindowPos(nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Shown without activation, so the window the user is working in stays active.
void HeightSliderDialog::Show(bool show) { ShowWindow(show ? SW_SHOWNA : SW_HIDE); }

}  // namespace designer
