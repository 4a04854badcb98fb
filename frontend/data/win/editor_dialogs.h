// Small pieces the shooter data's editor dialogs share: the modal run of a dialog object on its
// template, and the selection of a combo box by position.
#pragma once
#include "platform/ui_seam.h"
#include "platform/win/dialog_impl.h"

namespace editor_dialogs {

// The modal run of a dialog object (through the modal seam); the dialog's result.
inline INT_PTR RunModal(CDialogImplBase* dialog, int templateId, HWND owner, DLGPROC proc) {
  vk::win::ParkCreatingObject(dialog);
  const INT_PTR r =
      vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(templateId), owner, proc, 0);
  vk::win::ParkCreatingObject(nullptr);
  return r;
}

inline int ComboSelection(HWND dialog, int id) {
  return static_cast<int>(::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

// -1 clears the selection.
inline void SelectCombo(HWND dialog, int id, int index) {
  ::SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

}  // namespace editor_dialogs
