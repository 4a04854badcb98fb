// CCommandBarCtrl: the menu bar as a toolbar, so it can sit in a rebar band beside the
// toolbar. Each top-level menu item is a button; pressing one opens its sub-menu below it,
// owned by the frame, so WM_INITMENUPOPUP, WM_MENUSELECT and WM_COMMAND reach the frame as
// they would from a window menu.
//
//   commandBar.Create(m_hWnd, nullptr, VK_COMMANDBAR_STYLE);
//   commandBar.AttachMenu(menu);          // the bar keeps the menu; the frame drops its own
//   commandBar.LoadImages(128);           // command images of toolbar resource 128
//   SetMenu(nullptr);
//
// The images are kept as a command-to-image table (GetImageIndex) for menus that draw them;
// the bar itself shows the menu's texts.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <map>

#include "platform/win/controls.h"
#include "platform/win/frame.h"
#include "platform/win/window_impl.h"

#define VK_COMMANDBAR_STYLE                                                                                       \
  (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN | \
   TBSTYLE_FLAT | TBSTYLE_LIST)

class CCommandBarCtrl : public CWindowImpl<CCommandBarCtrl, CToolBarCtrl> {
 public:
  DECLARE_WND_SUPERCLASS(L"VkCommandBar", TOOLBARCLASSNAMEW)
  static constexpr int kFirstButtonId = 0xF300;

  HWND Create(HWND parent, const RECT* rect = nullptr, DWORD style = VK_COMMANDBAR_STYLE, UINT id = 0xE802) {
    EnsureCommonControls();
    HWND h = CWindowImpl::Create(parent, rect, nullptr, style, 0, id);
    if (h) {
      SetButtonStructSize();
      SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
    }
    return h;
  }

  // Replaces the buttons by the menu's top-level items.
  BOOL AttachMenu(HMENU menu) {
    while (GetButtonCount() > 0) DeleteButton(0);
    m_menu = menu;
    if (!menu) return TRUE;
    int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
      wchar_t text[128] = L"";
      MENUITEMINFOW mii{};
      mii.cbSize = sizeof(mii);
      mii.fMask = MIIM_STRING | MIIM_STATE;
      mii.dwTypeData = text;
      mii.cch = 127;
      ::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii);
      TBBUTTON b{I_IMAGENONE,
                 kFirstButtonId + i,
                 static_cast<BYTE>((mii.fState & MFS_DISABLED) ? 0 : TBSTATE_ENABLED),
                 static_cast<BYTE>(BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_DROPDOWN | BTNS_SHOWTEXT),
                 {0},
                 0,
                 reinterpret_cast<INT_PTR>(text)};
      AddButtons(1, &b);
    }
    AutoSize();
    return TRUE;
  }
  HMENU GetMenu() const { return m_menu; }

  // Command images from a toolbar resource: command id -> image index.
  BOOL LoadImages(UINT resourceId) {
    std::vector<WORD> commands;
    SIZE size{};
    if (!vk::win::ReadToolBarResource(CWindow::InstanceOfThisModule(), resourceId, commands, size)) return FALSE;
    int image = static_cast<int>(m_images.size());
    for (WORD c : commands)
      if (c) m_images[c] = image++;
    return TRUE;
  }
  int GetImageIndex(UINT command) const {
    auto it = m_images.find(command);
    return it == m_images.end() ? -1 : it->second;
  }

  // Opens the sub-menu of top-level item index below its button (a modal menu loop).
  void OpenPopup(int index) {
    HMENU popup = m_menu ? ::GetSubMenu(m_menu, index) : nullptr;
    if (!popup) return;
    RECT r;
    GetItemRect(index, &r);
    MapWindowPoints(HWND_DESKTOP, &r);
    SendMessage(TB_PRESSBUTTON, static_cast<WPARAM>(kFirstButtonId + index), MAKELPARAM(TRUE, 0));
    ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, r.left, r.bottom, 0, GetTopLevelParent(),
                     nullptr);
    SendMessage(TB_PRESSBUTTON, static_cast<WPARAM>(kFirstButtonId + index), MAKELPARAM(FALSE, 0));
  }

  BEGIN_MSG_MAP(CCommandBarCtrl)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
  END_MSG_MAP()

 private:
  HMENU m_menu = nullptr;
  std::map<UINT, int> m_images;

  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    POINT p{GET_X_LPARAM_(lParam), GET_Y_LPARAM_(lParam)};
    int index = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&p)));
    if (index < 0 || index >= GetButtonCount()) {
      bHandled = FALSE;
      return 0;
    }
    OpenPopup(index);
    return 0;
  }
  static int GET_X_LPARAM_(LPARAM l) { return static_cast<short>(LOWORD(l)); }
  static int GET_Y_LPARAM_(LPARAM l) { return static_cast<short>(HIWORD(l)); }
};
