/*
 * Runs the modal dialog that picks the sensor's orientation. OnInitDialog checks the radio for
 * m_orientation, OnOk reads the radios back into it, and OnCancel leaves it as it was.
 */
#include "gunmotion/win/rovazovez_settings_dlg.h"

#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"

INT_PTR CRovAzovezSettingsDlg::DoModal(HWND owner) {
  if (m_hWnd != nullptr) return -1;
  m_bModal = true;
  // The dialog gets 0 as its init parameter, so the object has to be parked before the window is
  // made for StartDialogProc to find it.
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r =
      vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDD), owner, StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

LRESULT CRovAzovezSettingsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"RovAzovez");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  const int button = RovAzovezDialogButtonFor(m_orientation);
  if (button != 0) CheckDlgButton(button, BST_CHECKED);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CRovAzovezSettingsDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  // Only two radios are asked; with neither checked, RovAzovezDialogValue gets two falses and
  // settles the value.
  m_orientation = RovAzovezDialogValue(IsDlgButtonChecked(kRovAzovezSettings4Id) == BST_CHECKED,
                                       IsDlgButtonChecked(kRovAzovezSettings2Id) == BST_CHECKED);
  EndDialog(1);
  return 0;
}

LRESULT CRovAzovezSettingsDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CRovAzovezSettingsDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"RovAzovezSettings");
  return 0;
}
