/*
 * Replaces placeholder texts in live windows, tab controls and menus with texts from one section
 * handle. A dialog is handled as its own window first and then its descendants, each going through
 * the same per-window routine, which passes tab controls on to a per-item loop. Menus are walked
 * separately, by position and recursively. In each case the current text is read into a local
 * buffer, and PlaceholderText decides whether anything is written back.
 */
#include "translate_window.h"

#include <commctrl.h>

#include <string>

#include "textor/section_handle.h"

namespace textor::win {

namespace {

enum { kWindowTextSize = 512, kMenuTextSize = 100 };

// The LPARAM carries the address of TranslateDialog's handle, which stays valid because
// EnumChildWindows returns only after the last callback. Returning TRUE keeps the enumeration
// going.
BOOL CALLBACK TranslateChild(HWND child, LPARAM handle) {
  TranslateWindow(*reinterpret_cast<const CSectionHandle*>(handle), child);
  return TRUE;
}

void TranslateTabs(const CSectionHandle& handle, HWND tabs) {
  int count = static_cast<int>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[kWindowTextSize] = "";
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = kWindowTextSize;
    if (!SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item))) continue;
    std::string replacement;
    if (!handle.PlaceholderText(text, &replacement)) continue;
    // A minimum width of 1 lets a tab be as narrow as its new, possibly short, text.
    SendMessageA(tabs, TCM_SETMINTABWIDTH, 0, 1);
    item.mask = TCIF_TEXT;
    item.pszText = &replacement[0];
    SendMessageA(tabs, TCM_SETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
}

}  // namespace

void TranslateWindow(const CSectionHandle& handle, HWND window) {
  char className[64] = "";
  GetClassNameA(window, className, sizeof className);
  if (lstrcmpiA(className, "Edit") == 0) return;
  // A tab control's labels belong to its items, so its window text is not looked at.
  if (lstrcmpiA(className, WC_TABCONTROLA) == 0) {
    TranslateTabs(handle, window);
    return;
  }
  char text[kWindowTextSize] = "";
  GetWindowTextA(window, text, kWindowTextSize);
  std::string replacement;
  if (handle.PlaceholderText(text, &replacement)) SetWindowTextA(window, replacement.c_str());
}

void TranslateDialog(const CSectionHandle& handle, HWND dialog) {
  TranslateWindow(handle, dialog);
  EnumChildWindows(dialog, TranslateChild, reinterpret_cast<LPARAM>(&handle));
}

void SetMenuTexts(const CSectionHandle& handle, HMENU menu) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char text[kMenuTextSize] = "";
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = kMenuTextSize;
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    std::string replacement;
    if (!(info.fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)) && handle.PlaceholderText(text, &replacement)) {
      // Only the text changes: state, identifier and sub-menu stay as they are.
      MENUITEMINFOA change = {};
      change.cbSize = sizeof change;
      change.fMask = MIIM_STRING;
      change.dwTypeData = &replacement[0];
      SetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &change);
    }
    // Stands outside the text test, so a sub-menu is still walked when its parent item has no
    // placeholder or is a bitmap.
    if (info.hSubMenu) SetMenuTexts(handle, info.hSubMenu);
  }
}

}  // namespace textor::win
