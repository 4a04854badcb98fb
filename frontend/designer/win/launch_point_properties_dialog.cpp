/*
 * Shows one trap's position, height, name, clay and colour, and writes the user's choices back to
 * it. The trap arrives as the creation parameter, and the handlers that use it do nothing without
 * one. Refresh is the one place that copies the trap into the controls; a posted colour mode
 * notice triggers it the first time, and colour changes run it again. While a value is being
 * changed elsewhere, two messages put its text into the pane directly and mark it with a colour,
 * without touching the trap.
 */
#include "designer/win/launch_point_properties_dialog.h"

#include <richedit.h>

#include "designer/height_slider.h"
#include "designer/launch_point_properties.h"
#include "designer/trap.h"
#include "designer/win/scenery_pages.h"
#include "designer/world.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/equipment.h"
#include "platform/ui_seam.h"

namespace designer {

namespace {

// The value fields given the dialog's background colour, so they look like part of the pane.
constexpr int kLaunchPointValues[] = {kControlX, kControlY, kControlHeight};

CString LaunchPointItemText(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  const int length = ::GetWindowTextLengthW(item);
  CString text;
  // One more character than the text, for the terminating null; ReleaseBuffer then sets the length
  // without it.
  wchar_t* buffer = text.GetBuffer(length + 1);
  ::GetWindowTextW(item, buffer, length + 1);
  text.ReleaseBuffer(length);
  return text;
}

CString LaunchPointNumber(float value) {
  CString text;
  text.Format(L"%.2f", static_cast<double>(value));
  return text;
}

}  // namespace

HWND LaunchPointPropertiesDialog::Create(HWND parent, Trap* trap) {
  // The pane's rich edits.
  static const HMODULE richEdit = ::LoadLibraryW(L"riched20.dll");
  (void)richEdit;
  // This Create hides the base class's function of the same name, so the base has to be named.
  return CDialogImpl<LaunchPointPropertiesDialog>::Create(parent, reinterpret_cast<LPARAM>(trap));
}

LRESULT LaunchPointPropertiesDialog::OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"TrapPropertiesDialog");
  m_texts.SetDialogTexts(m_hWnd);
  m_trap = reinterpret_cast<Trap*>(lParam);
  for (int id : kLaunchPointValues)
    SendDlgItemMessage(id, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(::GetSysColor(COLOR_BTNFACE)));
  // Without an engine source the clay list stays empty.
  if (TrapEngineSource* engines = Trap::GetEngineSource())
    for (const auto& clay : engines->Clays())
      SendDlgItemMessage(kClay, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(clay->name.GetString()));
  // The order matters: Refresh selects item 0 for a trap without a colour of its own and item 1
  // for one with it.
  for (UINT n : {200U, 201U}) {
    const wchar_t* text = m_texts.GetText(n);
    SendDlgItemMessage(kColourMode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : L""));
  }
  // The first refresh comes with the colour mode's change notice, once the pane is shown.
  PostMessage(WM_COMMAND, MAKEWPARAM(kColourMode, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(kColourMode)));
  return TRUE;
}

void LaunchPointPropertiesDialog::Refresh() {
  if (m_trap == nullptr) return;
  // Setting an edit's text sends its change notice at once, while this method is still running.
  // The flag makes OnName ignore it, so the name is not written back to the trap.
  m_refreshing = true;
  const PlanPoint at = m_trap->GetPosition2D();
  SetDlgItemText(kControlX, LaunchPointNumber(at.x));
  SetDlgItemText(kControlY, LaunchPointNumber(at.y));
  // A trap that is in no world has its height shown in metric units.
  const bool imperial = m_trap->GetWorld() != nullptr && m_trap->GetWorld()->GetView().IsImperial();
  SetDlgItemText(kControlHeight, HeightText(m_trap->GetZ(), imperial));
  SetDlgItemText(kName, m_trap->GetName());
  // The first item stays chosen if the trap has no clay name or no item matches it.
  LRESULT item = 0;
  // The first item of exactly the trap's clay name (the box's own search ignores case).
  if (m_trap->ClayName()) {
    const int count = static_cast<int>(SendDlgItemMessage(kClay, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      const int length = static_cast<int>(SendDlgItemMessage(kClay, CB_GETLBTEXTLEN, i, 0));
      CString text;
      wchar_t* buffer = text.GetBuffer(length + 1);
      SendDlgItemMessage(kClay, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buffer));
      text.ReleaseBuffer(length);
      if (text == *m_trap->ClayName()) {
        item = i;
        break;
      }
    }
  }
  // Selecting an item from code sends no change notice, so OnClay does not run.
  SendDlgItemMessage(kClay, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  ::EnableWindow(GetDlgItem(kClay), LaunchPointClayEnabled(*m_trap) ? TRUE : FALSE);
  HWND swatch = GetDlgItem(kSwatch);
  if (swatch != nullptr) {
    // The swatch is visible only while the trap has a colour of its own.
    if (m_trap->ClayColour()) {
      if (CInteractivePictureControl* picture = CInteractivePictureControl::FromHandle(swatch)) {
        // The top byte marks a colour of its own, so that black is not the dialog's ground.
        picture->SetBackgroundColour(*m_trap->ClayColour() | 0xFF000000U);
        picture->Repaint();
      }
      SendDlgItemMessage(kColourMode, CB_SETCURSEL, 1, 0);
      ::ShowWindow(swatch, SW_SHOW);
    } else {
      SendDlgItemMessage(kColourMode, CB_SETCURSEL, 0, 0);
      ::ShowWindow(swatch, SW_HIDE);
    }
  }
  m_refreshing = false;
}

// With nothing selected, an empty name is passed on.
LRESULT LaunchPointPropertiesDialog::OnClay(WORD, WORD, HWND, BOOL&) {
  if (m_trap == nullptr) return 0;
  const LRESULT item = SendDlgItemMessage(kClay, CB_GETCURSEL, 0, 0);
  CString text;
  if (item != CB_ERR) {
    const int length = static_cast<int>(SendDlgItemMessage(kClay, CB_GETLBTEXTLEN, item, 0));
    wchar_t* buffer = text.GetBuffer(length + 1);
    SendDlgItemMessage(kClay, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(buffer));
    text.ReleaseBuffer(length);
  }
  ChooseLaunchPointClay(*m_trap, text);
  return 0;
}

LRESULT LaunchPointPropertiesDialog::OnColourMode(WORD, WORD, HWND, BOOL&) {
  if (m_trap == nullptr) return 0;
  const LRESULT item = SendDlgItemMessage(kColourMode, CB_GETCURSEL, 0, 0);
  // The first notice is the one WM_INITDIALOG posted: nothing chosen yet, the trap as it is.
  if (item != CB_ERR) ChooseLaunchPointColourMode(*m_trap, static_cast<int>(item));
  // Runs after the choice is applied, so the swatch appears or disappears to match the trap.
  Refresh();
  return 0;
}

LRESULT LaunchPointPropertiesDialog::OnSwatch(WORD, WORD, HWND, BOOL&) {
  if (m_trap == nullptr) return 0;
  // Not kept between openings.
  COLORREF custom[16] = {};
  CHOOSECOLORW choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = m_hWnd;
  choose.lpCustColors = custom;
  choose.Flags = CC_FULLOPEN;
  // Only the three colour bytes are stored; the top byte is added in Refresh, for the picture
  // alone. If the dialog is cancelled the trap keeps its colour.
  if (vk::ui::RunColourDialog(&choose)) m_trap->SetClayColour(choose.rgbResult & 0xFFFFFFU);
  Refresh();
  return 0;
}

LRESULT LaunchPointPropertiesDialog::OnName(WORD, WORD, HWND, BOOL&) {
  // Changes made by Refresh itself are not edits by the user.
  if (m_trap == nullptr || m_refreshing) return 0;
  m_trap->SetName(LaunchPointName(LaunchPointItemText(m_hWnd, kName)));
  // The plan is redrawn at each change of the name, if the trap is in a world.
  if (World* world = m_trap->GetWorld()) world->GetView().InvalidateView();
  return 0;
}

// wParam is the field's control id and lParam the address of its new text, which must stay
// readable until this returns. No text means no change.
LRESULT LaunchPointPropertiesDialog::OnValueChanging(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  const auto* text = reinterpret_cast<const wchar_t*>(lParam);
  if (text == nullptr) return 0;
  const int id = static_cast<int>(wParam);
  // The field is repainted at once below, so the value keeps up even while other messages hold
  // back normal painting.
  SetRichEditColour(m_hWnd, id, kChangingValueColour);
  SetDlgItemText(id, text);
  ::RedrawWindow(GetDlgItem(id), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  return 0;
}

// Only the colour goes back to black; the last text received stays in the field.
LRESULT LaunchPointPropertiesDialog::OnValueFinal(UINT, WPARAM wParam, LPARAM, BOOL&) {
  SetRichEditColour(m_hWnd, static_cast<int>(wParam), RGB(0, 0, 0));
  return 0;
}

}  // namespace designer
