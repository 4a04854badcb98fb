// Dialog, tab and menu texts: placeholders ("!201", or texts with "~") replaced by message texts.
#pragma once
#include <windows.h>

namespace textor {
class CSectionHandle;
}

namespace textor::win {

// One window: Edit controls keep their (the user's) text; a tab control's items are translated.
void TranslateWindow(const CSectionHandle& handle, HWND window);
// The window and every descendant.
void TranslateDialog(const CSectionHandle& handle, HWND dialog);
// Every item by position, sub-menus after their item; state, identifiers and sub-menus stay.
void SetMenuTexts(const CSectionHandle& handle, HMENU menu);

}  // namespace textor::win
