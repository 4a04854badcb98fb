// Message maps: a window class's ProcessWindowMessage, written as a list of entries.
//
//   BEGIN_MSG_MAP(CGunDlg)
//       MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
//       COMMAND_ID_HANDLER(IDOK, OnOk)
//       COMMAND_HANDLER(1159, EN_UPDATE, OnNameUpdate)
//       NOTIFY_HANDLER(1200, LVN_ITEMCHANGED, OnListChanged)
//       CHAIN_MSG_MAP(CBase)
//   END_MSG_MAP()
//
// The entries are tried in order; the first that matches calls its handler with bHandled set to
// TRUE. A handler that clears bHandled declines: the search goes on with the next entries, and a
// message that nothing takes goes to the default processing. Handler signatures:
//
//   LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
//   LRESULT OnCommand(WORD code, WORD id, HWND control, BOOL& bHandled);
//   LRESULT OnNotify(int id, LPNMHDR header, BOOL& bHandled);
//
// ALT_MSG_MAP(n) starts the entries of map n (CHAIN_MSG_MAP_ALT, contained windows).
// REFLECT_NOTIFICATIONS sends a child's WM_COMMAND and WM_NOTIFY back to the child as
// OCM_COMMAND / OCM_NOTIFY, where REFLECTED_* entries of the control's own map take them.
#pragma once
#include <windows.h>

#ifndef OCM__BASE
#define OCM__BASE (WM_USER + 0x1c00)
#define OCM_COMMAND (OCM__BASE + WM_COMMAND)
#define OCM_NOTIFY (OCM__BASE + WM_NOTIFY)
#define OCM_DRAWITEM (OCM__BASE + WM_DRAWITEM)
#define OCM_MEASUREITEM (OCM__BASE + WM_MEASUREITEM)
#define OCM_DELETEITEM (OCM__BASE + WM_DELETEITEM)
#define OCM_COMPAREITEM (OCM__BASE + WM_COMPAREITEM)
#define OCM_HSCROLL (OCM__BASE + WM_HSCROLL)
#define OCM_VSCROLL (OCM__BASE + WM_VSCROLL)
#define OCM_CTLCOLORSTATIC (OCM__BASE + WM_CTLCOLORSTATIC)
#define OCM_CTLCOLOREDIT (OCM__BASE + WM_CTLCOLOREDIT)
#define OCM_CTLCOLORBTN (OCM__BASE + WM_CTLCOLORBTN)
#define OCM_CTLCOLORLISTBOX (OCM__BASE + WM_CTLCOLORLISTBOX)
#endif

// The one virtual operation every window class of the framework answers.
class CMessageMap {
 public:
  virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                    DWORD dwMsgMapID = 0) = 0;

 protected:
  ~CMessageMap() = default;
};

#define BEGIN_MSG_MAP(theClass)                                                                   \
 public:                                                                                          \
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, \
                            DWORD dwMsgMapID = 0) {                                               \
    BOOL bHandled = TRUE;                                                                         \
    (void)hWnd;                                                                                   \
    (void)uMsg;                                                                                   \
    (void)wParam;                                                                                 \
    (void)lParam;                                                                                 \
    (void)lResult;                                                                                \
    (void)bHandled;                                                                               \
    switch (dwMsgMapID) {                                                                         \
      case 0:

#define ALT_MSG_MAP(msgMapID) \
  break;                      \
  case msgMapID:

#define END_MSG_MAP() \
  break;              \
  default:            \
    break;            \
    }                 \
    return FALSE;     \
    }

#define VK_MSG_ENTRY_CALL(call) \
  {                             \
    bHandled = TRUE;            \
    lResult = call;             \
    if (bHandled) return TRUE;  \
  }

#define MESSAGE_HANDLER(msg, func) \
  if (uMsg == (msg)) VK_MSG_ENTRY_CALL(func(uMsg, wParam, lParam, bHandled))

#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func) \
  if (uMsg >= (msgFirst) && uMsg <= (msgLast)) VK_MSG_ENTRY_CALL(func(uMsg, wParam, lParam, bHandled))

#define VK_COMMAND_CALL(func) \
  VK_MSG_ENTRY_CALL(func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled))

#define COMMAND_HANDLER(id, code, func) \
  if (uMsg == WM_COMMAND && LOWORD(wParam) == (id) && HIWORD(wParam) == (code)) VK_COMMAND_CALL(func)

#define COMMAND_ID_HANDLER(id, func) \
  if (uMsg == WM_COMMAND && LOWORD(wParam) == (id)) VK_COMMAND_CALL(func)

#define COMMAND_CODE_HANDLER(code, func) \
  if (uMsg == WM_COMMAND && HIWORD(wParam) == (code)) VK_COMMAND_CALL(func)

#define COMMAND_RANGE_HANDLER(idFirst, idLast, func) \
  if (uMsg == WM_COMMAND && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast)) VK_COMMAND_CALL(func)

#define COMMAND_RANGE_CODE_HANDLER(idFirst, idLast, code, func)                                                    \
  if (uMsg == WM_COMMAND && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast) && HIWORD(wParam) == (code)) \
  VK_COMMAND_CALL(func)

#define VK_NOTIFY_HDR (reinterpret_cast<LPNMHDR>(lParam))
#define VK_NOTIFY_CALL(func) VK_MSG_ENTRY_CALL(func(static_cast<int>(wParam), VK_NOTIFY_HDR, bHandled))

#define NOTIFY_HANDLER(id, cd, func)                                             \
  if (uMsg == WM_NOTIFY && VK_NOTIFY_HDR->idFrom == static_cast<UINT_PTR>(id) && \
      VK_NOTIFY_HDR->code == static_cast<UINT>(cd))                              \
  VK_NOTIFY_CALL(func)

#define NOTIFY_ID_HANDLER(id, func) \
  if (uMsg == WM_NOTIFY && VK_NOTIFY_HDR->idFrom == static_cast<UINT_PTR>(id)) VK_NOTIFY_CALL(func)

#define NOTIFY_CODE_HANDLER(cd, func) \
  if (uMsg == WM_NOTIFY && VK_NOTIFY_HDR->code == static_cast<UINT>(cd)) VK_NOTIFY_CALL(func)

#define NOTIFY_RANGE_HANDLER(idFirst, idLast, func)                                   \
  if (uMsg == WM_NOTIFY && VK_NOTIFY_HDR->idFrom >= static_cast<UINT_PTR>(idFirst) && \
      VK_NOTIFY_HDR->idFrom <= static_cast<UINT_PTR>(idLast))                         \
  VK_NOTIFY_CALL(func)

// Chaining: the base class's (or a member's) map gets the message next.
#define CHAIN_MSG_MAP(theChainClass) \
  if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;

#define CHAIN_MSG_MAP_MEMBER(theChainMember) \
  if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;

#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID) \
  if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID)) return TRUE;

#define CHAIN_MSG_MAP_ALT_MEMBER(theChainMember, msgMapID) \
  if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID)) return TRUE;

// Reflection: the parent's map sends control notifications back to the control.
#define REFLECT_NOTIFICATIONS()                                           \
  {                                                                       \
    bHandled = TRUE;                                                      \
    lResult = this->ReflectNotifications(uMsg, wParam, lParam, bHandled); \
    if (bHandled) return TRUE;                                            \
  }

// In the control: reflected messages that no entry took get the default processing.
#define DEFAULT_REFLECTION_HANDLER() \
  if (this->DefaultReflectionHandler(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;

#define REFLECTED_COMMAND_CODE_HANDLER(code, func) \
  if (uMsg == OCM_COMMAND && HIWORD(wParam) == (code)) VK_COMMAND_CALL(func)

#define REFLECTED_NOTIFY_CODE_HANDLER(cd, func) \
  if (uMsg == OCM_NOTIFY && VK_NOTIFY_HDR->code == static_cast<UINT>(cd)) VK_NOTIFY_CALL(func)
