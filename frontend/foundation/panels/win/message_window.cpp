/*
 * Shows a one-line message on a coloured pane, with an optional button, and reports clicks to the
 * window named in the message. SetMessage stores the text and target, and the repaint it asks for
 * draws them through Draw. A pane can also come from a dialog template: PaneWindowProc then makes
 * the object, OnCreate takes the text from the template, and OnFinalMessage deletes the object
 * with its window.
 */
#include "foundation/panels/win/message_window.h"

namespace {

constexpr COLORREF kPaneColour = RGB(255, 255, 160);
constexpr int kTextX = 10;
constexpr int kTextY = 5;
constexpr int kTextPoints = 12;
constexpr int kButtonFromRight = 130;
constexpr int kButtonWidth = 120;

constexpr wchar_t kPaneClassName[] = L"PANELMESSAGECLASSNAME";

}  // namespace

// Names PaneWindowProc as the window procedure, so that windows made without an object get one.
// The class must be registered before a dialog whose template uses it is created.
CWndClassInfo& CMessageWindow::GetWndClassInfo() {
  static CWndClassInfo wc = {
      {sizeof(WNDCLASSEXW), CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, PaneWindowProc, 0, 0, nullptr, nullptr, nullptr,
       reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_APPWORKSPACE + 1)), nullptr, kPaneClassName, nullptr},
      nullptr,
      nullptr,
      MAKEINTRESOURCEW(32512) /* the arrow */,
      TRUE,
      0,
      L""};
  return wc;
}

// A pane made by Create finds its object parked; one that a dialog template made finds none and
// gets an object that its window owns.
LRESULT CALLBACK CMessageWindow::PaneWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (vk::win::FindObject(hWnd) == nullptr) {
    void* parked = vk::win::ClaimCreatingObject(hWnd);
    if (parked != nullptr) {
      vk::win::UnbindObject(hWnd);
    } else {
      auto* pane = new CMessageWindow;
      pane->m_ownedByWindow = true;
      // FromHandle casts the stored void pointer back to CWindowImplBase, so it has to be stored
      // as exactly that type.
      parked = static_cast<CWindowImplBase*>(pane);
    }
    vk::win::ParkCreatingObject(parked);
  }
  return WindowProc(hWnd, message, wParam, lParam);
}

// The class name is checked before the cast, because another window's object would be of a
// different type. Returns null for a null handle or another class.
CMessageWindow* CMessageWindow::FromHandle(HWND pane) {
  wchar_t name[32] = L"";
  if (pane == nullptr || ::GetClassNameW(pane, name, 32) == 0 || ::lstrcmpW(name, kPaneClassName) != 0) return nullptr;
  return static_cast<CMessageWindow*>(static_cast<CWindowImplBase*>(vk::win::FindObject(pane)));
}

void CMessageWindow::OnFinalMessage(HWND) {
  // A pane made by Create belongs to its caller and must not be deleted here.
  if (m_ownedByWindow) delete this;
}

LRESULT CMessageWindow::OnCreate(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
  // lpszName may hold a resource number instead of a pointer, and reading that as text would
  // fault.
  if (m_ownedByWindow && create->lpszName != nullptr && !IS_INTRESOURCE(create->lpszName)) m_text = create->lpszName;
  handled = FALSE;
  return 0;
}

CMessageWindow::~CMessageWindow() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
  if (m_font != nullptr) ::DeleteObject(m_font);
}

// Needs an existing window. The button is made the first time a message has one, and afterwards is
// only hidden or shown again.
void CMessageWindow::SetMessage(const PanelMessage& message) {
  m_hasButton = message.buttonText != nullptr;
  m_text = message.text != nullptr ? message.text : L"";
  m_notify = message.notify;
  m_value = message.value;
  // Its window text too, as a template's pane has it: what screen readers and the tests read.
  SetWindowText(m_text.GetString());
  if (m_hasButton) {
    if (m_button == nullptr) {
      RECT client{};
      GetClientRect(&client);
      // In a client area of 600 by 30 the button lies at x 470, y 2 and is 120 by 26, leaving 10
      // pixels on its right.
      m_button = ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | BS_PUSHBUTTON, client.right - kButtonFromRight, 2,
                                   kButtonWidth, client.bottom - 4, m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), nullptr, nullptr);
      ::SendMessageW(m_button, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    }
    ::SetWindowTextW(m_button, message.buttonText);
    ::ShowWindow(m_button, SW_SHOW);
  } else if (m_button != nullptr) {
    ::ShowWindow(m_button, SW_HIDE);
  }
  Invalidate();
}

LRESULT CMessageWindow::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT ps{};
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  Draw(dc);
  ::EndPaint(m_hWnd, &ps);
  return 0;
}

void CMessageWindow::Draw(HDC dc) {
  RECT client{};
  GetClientRect(&client);
  HBRUSH brush = ::CreateSolidBrush(kPaneColour);
  ::FillRect(dc, &client, brush);
  ::DeleteObject(brush);
  if (m_font == nullptr) {
    // A negative height asks for character height, without internal leading. 12 points at 96 dpi
    // give -16, and at 144 dpi -24. The font is made once and kept for later paints.
    const int height = -::MulDiv(kTextPoints, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
    m_font = ::CreateFontW(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
  }
  HGDIOBJ old = ::SelectObject(dc, m_font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 0));
  RECT text{kTextX, kTextY, client.right, client.bottom};
  ::DrawTextW(dc, m_text.GetString(), m_text.GetLength(), &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, old);
}

// Clicks on the button go to the button's own window and come back through OnButton, so one click
// does not send both messages.
LRESULT CMessageWindow::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
  if (m_notify != nullptr) ::SendMessageW(m_notify, kMessagePaneClicked, m_value, 0);
  return 0;
}

LRESULT CMessageWindow::OnButton(WORD, WORD, HWND, BOOL&) {
  if (m_notify != nullptr) ::SendMessageW(m_notify, kMessagePaneButton, m_value, 0);
  return 0;
}
