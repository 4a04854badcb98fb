// CMessageWindow: the message pane that side panels show at their top ("PANELMESSAGECLASSNAME"):
// a pale yellow strip with a bold line of text and, when asked, a button at its right end. A
// click on the pane sends WM_USER+72, a click on the button WM_USER+73, each with the message's
// value as wParam, to the message's notify window.
//
//   PanelMessage m;  m.notify = frame;  m.text = L"Squad finished";  m.buttonText = L"Results";
//   helper.ShowPanelMessage(panel, m);         // CPanelViewHelper makes the pane on first use
#pragma once
#include <windows.h>

#include "platform/core/cstring.h"
#include "platform/win/window_impl.h"

// What a pane shows: the texts may be null (no text, no button).
struct PanelMessage {
  HWND notify = nullptr;
  const wchar_t* text = nullptr;
  const wchar_t* buttonText = nullptr;
  WPARAM value = 0;
};

enum MessagePaneNotification : UINT {
  kMessagePaneClicked = WM_USER + 72,
  kMessagePaneButton = WM_USER + 73,
};

class CMessageWindow : public CWindowImpl<CMessageWindow> {
 public:
  // "PANELMESSAGECLASSNAME". A pane that a dialog template names (made without an object) gets
  // one of its own, showing the template's text and deleted with its window.
  static CWndClassInfo& GetWndClassInfo();
  // The pane object of a window of the class, or null.
  static CMessageWindow* FromHandle(HWND pane);
  static constexpr int kButtonId = 14000;

  CMessageWindow() = default;
  ~CMessageWindow() override;
  CMessageWindow(const CMessageWindow&) = delete;
  CMessageWindow& operator=(const CMessageWindow&) = delete;

  // Takes the message's text, button, notify window and value; the button is made on first use
  // and hidden while a message has none.
  void SetMessage(const PanelMessage& message);
  const CString& GetText() const { return m_text; }
  bool HasButton() const { return m_hasButton; }
  HWND GetButton() const { return m_button; }

  BEGIN_MSG_MAP(CMessageWindow)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPrintClient)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    COMMAND_ID_HANDLER(kButtonId, OnButton)
  END_MSG_MAP()

 private:
  bool m_ownedByWindow = false;  // made for a pane of a dialog template
  bool m_hasButton = false;
  CString m_text;
  HWND m_notify = nullptr;
  WPARAM m_value = 0;
  HWND m_button = nullptr;
  HFONT m_font = nullptr;

  static LRESULT CALLBACK PaneWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  void OnFinalMessage(HWND) override;
  void Draw(HDC dc);
  LRESULT OnCreate(UINT, WPARAM, LPARAM lParam, BOOL& handled);
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL&) {
    Draw(reinterpret_cast<HDC>(wParam));
    return 0;
  }
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
  LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnButton(WORD, WORD, HWND, BOOL&);
};
