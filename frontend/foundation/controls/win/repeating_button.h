// CRepeatingButton: a dialog's push button that sends its command once when pressed briefly and
// again and again while it is held down (the nudge buttons of the laser and projector dialogs).
//
//   CRepeatingButton m_left;                       // a member of the dialog
//   m_left.SubclassDlgItem(m_hWnd, IDC_NUDGE_LEFT);  // in WM_INITDIALOG
//
// A press sends WM_COMMAND (id, BN_CLICKED) to the parent at its release, wherever the pointer
// is then; held past 200 ms it sends one at once and one every 20 ms after that. WM_CANCELMODE
// (another window taking over) ends the press without a command. The button's own procedure
// sees none of the left button's presses and releases, the timer or WM_CANCELMODE.
#pragma once
#include <windows.h>

#include "platform/win/window_impl.h"

class CRepeatingButton : public CWindowImpl<CRepeatingButton> {
 public:
  static constexpr UINT_PTR kRepeatTimer = 18;
  static constexpr UINT kFirstRepeatMs = 200;
  static constexpr UINT kRepeatMs = 20;

  CRepeatingButton() = default;
  ~CRepeatingButton() override;
  CRepeatingButton(const CRepeatingButton&) = delete;
  CRepeatingButton& operator=(const CRepeatingButton&) = delete;

  // False when the dialog has no such control or it cannot be taken over.
  bool SubclassDlgItem(HWND dialog, int id);

  BEGIN_MSG_MAP(CRepeatingButton)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnButtonDown)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnButtonUp)
    MESSAGE_HANDLER(WM_CANCELMODE, OnCancelMode)
  END_MSG_MAP()

 private:
  UINT_PTR m_timer = 0;

  void StopTimer();
  void SendCommand();
  LRESULT OnButtonDown(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnButtonUp(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCancelMode(UINT, WPARAM, LPARAM, BOOL&);
};
