// CUpdateUI: the enabled, checked, default and text state of commands, kept in one table and
// applied to menus when they open, and to toolbars and status-bar panes on request (usually
// from the idle handler).
//
//   class CMainFrame : public CFrameWindowImpl<CMainFrame>, public CUpdateUI<CMainFrame> {
//       BEGIN_UPDATE_UI_MAP(CMainFrame)
//           UPDATE_ELEMENT(32856, UPDUI_MENUPOPUP | UPDUI_TOOLBAR)
//           UPDATE_ELEMENT(12000, UPDUI_STATUSBAR)
//       END_UPDATE_UI_MAP()
//       BEGIN_MSG_MAP(CMainFrame)
//           ...
//           CHAIN_MSG_MAP(CUpdateUI<CMainFrame>)
//           CHAIN_MSG_MAP(CFrameWindowImpl<CMainFrame>)
//       END_MSG_MAP()
//   };
//   UIEnable(32790, FALSE);  UISetCheck(32856, TRUE);  UISetText(12000, L"Imperial");
//   UIAddToolBar(toolbar);  ...  UIUpdateToolBar();   // in OnIdle
//
// In the message chain it updates every item of an opening menu that the table names
// (WM_INITMENUPOPUP, declining so that others may act too), and swallows an accelerator's
// WM_COMMAND while its command is disabled. Commands not in the table are left alone.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "platform/win/msg_map.h"
#include "platform/win/status_bar.h"

enum : WORD {
  UPDUI_MENUPOPUP = 0x0001,
  UPDUI_MENUBAR = 0x0002,
  UPDUI_CHILDWINDOW = 0x0004,
  UPDUI_TOOLBAR = 0x0008,
  UPDUI_STATUSBAR = 0x0010,
};
enum : WORD {
  UPDUI_ENABLED = 0x0000,
  UPDUI_DISABLED = 0x0100,
  UPDUI_CHECKED = 0x0200,
  UPDUI_RADIO = 0x0800,
  UPDUI_DEFAULT = 0x1000,
  UPDUI_TEXT = 0x2000,
};

struct CUpdateUIEntry {
  WORD id;
  WORD type;
};

#define BEGIN_UPDATE_UI_MAP(theClass)             \
  static const CUpdateUIEntry* GetUpdateUIMap() { \
    static const CUpdateUIEntry map[] = {
#define UPDATE_ELEMENT(id, type) {static_cast<WORD>(id), static_cast<WORD>(type)},
#define END_UPDATE_UI_MAP() \
  { 0, 0 }                  \
  }                         \
  ;                         \
  return map;               \
  }

template <class T>
class CUpdateUI {
 public:
  CUpdateUI() {
    for (const CUpdateUIEntry* e = T::GetUpdateUIMap(); e->id || e->type; ++e)
      m_items.push_back({e->id, e->type, 0, {}, e->type});
  }

  BOOL UIEnable(int id, BOOL enable, BOOL force = FALSE) {
    return Change(id, UPDUI_DISABLED, enable ? 0 : UPDUI_DISABLED, force);
  }
  BOOL UISetCheck(int id, int check, BOOL force = FALSE) {
    return Change(id, UPDUI_CHECKED, check ? UPDUI_CHECKED : 0, force);
  }
  BOOL UISetRadio(int id, BOOL radio, BOOL force = FALSE) {
    return Change(id, UPDUI_RADIO, radio ? UPDUI_RADIO : 0, force);
  }
  BOOL UISetDefault(int id, BOOL isDefault, BOOL force = FALSE) {
    return Change(id, UPDUI_DEFAULT, isDefault ? UPDUI_DEFAULT : 0, force);
  }
  BOOL UISetText(int id, LPCWSTR text, BOOL force = FALSE) {
    Item* it = Find(id);
    if (!it) return FALSE;
    std::wstring t = text ? text : L"";
    if (t != it->text || !(it->state & UPDUI_TEXT) || force) {
      it->text = t;
      it->state |= UPDUI_TEXT;
      it->dirty = it->type;
    }
    return TRUE;
  }
  // The state bits of a command (0 for commands not in the table).
  DWORD UIGetState(int id) const {
    for (const Item& i : m_items)
      if (i.id == id) return i.state;
    return 0;
  }
  LPCWSTR UIGetText(int id) const {
    for (const Item& i : m_items)
      if (i.id == id) return i.text.c_str();
    return nullptr;
  }

  BOOL UIAddToolBar(HWND toolbar) { return AddTo(m_toolbars, toolbar); }
  BOOL UIAddStatusBar(HWND statusBar) { return AddTo(m_statusBars, statusBar); }
  BOOL UIAddMenuBar(HWND frame) { return AddTo(m_menuFrames, frame); }

  // Applies the changed states to every toolbar; force applies all.
  BOOL UIUpdateToolBar(BOOL force = FALSE) { return Apply(UPDUI_TOOLBAR, force); }
  BOOL UIUpdateStatusBar(BOOL force = FALSE) { return Apply(UPDUI_STATUSBAR, force); }
  BOOL UIUpdateMenuBar(BOOL force = FALSE) { return Apply(UPDUI_MENUBAR, force); }

  // Sets every item of the menu (not its sub-menus) that the table names.
  void UIUpdateMenu(HMENU menu) {
    int n = ::GetMenuItemCount(menu);
    for (int pos = 0; pos < n; ++pos) {
      UINT id = ::GetMenuItemID(menu, pos);
      if (id == static_cast<UINT>(-1)) continue;
      for (const Item& it : m_items)
        if (it.id == id && (it.type & (UPDUI_MENUPOPUP | UPDUI_MENUBAR))) ApplyToMenu(menu, it);
    }
  }

  BEGIN_MSG_MAP(CUpdateUI<T>)
    MESSAGE_HANDLER(WM_INITMENUPOPUP, OnInitMenuPopup)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
  END_MSG_MAP()

  LRESULT OnInitMenuPopup(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    UIUpdateMenu(reinterpret_cast<HMENU>(wParam));
    return 0;
  }
  LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    bHandled = HIWORD(wParam) == 1 && (UIGetState(LOWORD(wParam)) & UPDUI_DISABLED);
    return 0;
  }

 private:
  struct Item {
    WORD id;
    WORD type;
    WORD state;
    std::wstring text;
    WORD dirty;  // the kinds (UPDUI_TOOLBAR, ...) that have not had the latest state
  };
  std::vector<Item> m_items;
  std::vector<HWND> m_toolbars, m_statusBars, m_menuFrames;

  Item* Find(int id) {
    for (Item& i : m_items)
      if (i.id == id) return &i;
    return nullptr;
  }
  BOOL Change(int id, WORD mask, WORD value, BOOL force) {
    Item* it = Find(id);
    if (!it) return FALSE;
    WORD now = static_cast<WORD>((it->state & ~mask) | value);
    if (now != it->state || force) {
      it->state = now;
      it->dirty = it->type;
    }
    return TRUE;
  }
  static BOOL AddTo(std::vector<HWND>& list, HWND h) {
    if (!h) return FALSE;
    list.push_back(h);
    return TRUE;
  }
  BOOL Apply(WORD kind, BOOL force) {
    for (Item& it : m_items) {
      if (!(it.type & kind) || (!(it.dirty & kind) && !force)) continue;
      if (kind == UPDUI_TOOLBAR)
        for (HWND tb : m_toolbars) {
          ::SendMessageW(tb, TB_ENABLEBUTTON, it.id, MAKELPARAM(!(it.state & UPDUI_DISABLED), 0));
          ::SendMessageW(tb, TB_CHECKBUTTON, it.id, MAKELPARAM((it.state & UPDUI_CHECKED) != 0, 0));
        }
      if (kind == UPDUI_STATUSBAR && (it.state & UPDUI_TEXT))
        for (HWND sb : m_statusBars) {
          LRESULT index = ::SendMessageW(sb, VK_SBM_PANEINDEX, it.id, 0);
          if (index >= 0)
            ::SendMessageW(sb, SB_SETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(it.text.c_str()));
        }
      if (kind == UPDUI_MENUBAR)
        for (HWND f : m_menuFrames)
          if (HMENU m = ::GetMenu(f)) ApplyToMenu(m, it);
      it.dirty = static_cast<WORD>(it.dirty & ~kind);
    }
    return TRUE;
  }
  static void ApplyToMenu(HMENU menu, const Item& it) {
    ::EnableMenuItem(menu, it.id, MF_BYCOMMAND | ((it.state & UPDUI_DISABLED) ? MF_GRAYED : MF_ENABLED));
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STATE;
    if (!::GetMenuItemInfoW(menu, it.id, FALSE, &mii)) return;
    mii.fType = (it.state & UPDUI_RADIO) ? (mii.fType | MFT_RADIOCHECK) : (mii.fType & ~MFT_RADIOCHECK);
    mii.fState &= ~(MFS_CHECKED | MFS_DEFAULT);
    if (it.state & (UPDUI_CHECKED | UPDUI_RADIO)) mii.fState |= MFS_CHECKED;
    if (it.state & UPDUI_DEFAULT) mii.fState |= MFS_DEFAULT;
    if (it.state & UPDUI_TEXT) {
      mii.fMask |= MIIM_STRING;
      mii.dwTypeData = const_cast<LPWSTR>(it.text.c_str());
    }
    ::SetMenuItemInfoW(menu, it.id, FALSE, &mii);
  }
};
