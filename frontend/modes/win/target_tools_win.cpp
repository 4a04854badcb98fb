/*
 * Connects the Windows messages of two dialogs, the target tools panel and the test-plate form, to
 * the objects that hold their logic, m_panel and m_form. Handlers filter notifications by control
 * id and code, then pass on the id or a plain value; the logic objects do the rest. DialogControls
 * gives access by control id to the texts, check marks and sliders of the dialog it is attached
 * to. Both dialogs attach their helpers and set the slider ranges before they call Open. The
 * test-plate form also fills its shooter and gun lists, takes the simulator's events while it is
 * shown and lays its controls out in columns.
 */
#include "modes/win/target_tools_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "data/win/panel_combos.h"
#include "foundation/controls/win/interactive_picture_control.h"

namespace {

constexpr int kToolsScrollMargin = 8;  // below the lowest control
// The ids, the image files, m_pictures and the tip texts share one index, so a change of order
// must be made in all of them. The tips are messages 730 to 733 in this same order.
constexpr int kPlatePictureIds[4] = {kPlateAddUser, kPlateEditUser, kPlateAddGun, kPlateEditGun};
constexpr const wchar_t* kPlatePictureFiles[4] = {L"Images\\adduser24.png", L"Images\\edit24.png",
                                                  L"Images\\addgun24.png", L"Images\\edit24.png"};
constexpr UINT kPlateFirstTip = 730;
constexpr int kPlatePictureSize = 24;
constexpr int kPlateGap = 6;
constexpr int kPlateLogo = 1388;
constexpr int kPlateShooterGroup = 1219;
constexpr int kPlateGunGroup = 1220;
constexpr int kPlateBarrelGroup = 1632;

// A control's rectangle in its dialog's client coordinates.
RECT ToolsItemRect(HWND dialog, int id) {
  // GetWindowRect gives screen coordinates; the mapping treats the rectangle as two points. In a
  // scrolled dialog the result includes the scroll offset.
  RECT r{};
  ::GetWindowRect(::GetDlgItem(dialog, id), &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

// ---- the controls --------------------------------------------------------------------------

void DialogControls::SetText(int id, const CString& text) { ::SetDlgItemTextW(m_dialog, id, text.GetString()); }

CString DialogControls::Text(int id) {
  const HWND item = ::GetDlgItem(m_dialog, id);
  const int length = ::GetWindowTextLengthW(item);
  CString text;
  // An empty or absent control gives an empty string.
  if (length <= 0) return text;
  // One character more than the length, for the terminating null that GetWindowTextW writes.
  wchar_t* buffer = text.GetBuffer(length + 1);
  ::GetWindowTextW(item, buffer, length + 1);
  text.ReleaseBuffer();
  return text;
}

void DialogControls::Enable(int id, bool enabled) { ::EnableWindow(::GetDlgItem(m_dialog, id), enabled); }

void DialogControls::Check(int id, bool checked) {
  ::CheckDlgButton(m_dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

// A third, indeterminate state would count as not checked.
bool DialogControls::Checked(int id) { return ::IsDlgButtonChecked(m_dialog, id) == BST_CHECKED; }

// TBM_SETPOS moves the thumb without sending WM_HSCROLL, so the caller gets no slider event from
// its own change.
void DialogControls::SetPosition(int id, int position) {
  ::SendDlgItemMessageW(m_dialog, id, TBM_SETPOS, TRUE, position);
}

int DialogControls::Position(int id) { return static_cast<int>(::SendDlgItemMessageW(m_dialog, id, TBM_GETPOS, 0, 0)); }

// ---- the target tools panel ------------------------------------------------------------------

LRESULT CTargetToolsPanelForm::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"TargetTools");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_controls.Attach(m_hWnd);
  // Ranges come before Open, because a trackbar forces a position into its current range, which is
  // 0 to 100 until set.
  SendDlgItemMessage(kToolsStopMotion, TBM_SETRANGE, TRUE, MAKELPARAM(0, TargetToolsPanel::kStopMotionRange));
  // The lower end is negative, so both ends go as separate messages with full-width values instead
  // of being packed into two 16-bit words. Only the second one redraws.
  SendDlgItemMessage(kToolsAngleSlider, TBM_SETRANGEMIN, FALSE, -TargetToolsPanel::kAngleRange);
  SendDlgItemMessage(kToolsAngleSlider, TBM_SETRANGEMAX, TRUE, TargetToolsPanel::kAngleRange);
  // Measured while nothing is scrolled yet, so the client coordinate is the true content height: a
  // lowest control ending at 500 gives 508.
  m_panel.Open(ToolsItemRect(m_hWnd, kToolsLowest).bottom + kToolsScrollMargin);
  return TRUE;
}

LRESULT CTargetToolsPanelForm::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const int height = HIWORD(lParam);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = 0;
  // Windows hides the scroll bar by itself when the page, here the view's height, covers the whole
  // range.
  info.nMax = m_panel.ScrollHeight();
  info.nPage = static_cast<UINT>(std::max(0, height));
  ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
  // The position stays, within the new range.
  ScrollTo(m_panel.Scroll(TargetToolsPanel::kThumb, height, m_panel.ScrollPosition()));
  return 0;
}

void CTargetToolsPanelForm::ScrollTo(int position) {
  // The children are moved by the difference from what is already shown, so m_shownScroll must
  // change only together with a real scroll. Going from 0 to 30 passes -30 and moves the content
  // up; repeating 30 moves nothing.
  if (position != m_shownScroll) {
    ::ScrollWindowEx(m_hWnd, 0, m_shownScroll - position, nullptr, nullptr, nullptr, nullptr,
                     SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    m_shownScroll = position;
  }
  ::SetScrollPos(m_hWnd, SB_VERT, position, TRUE);
}

LRESULT CTargetToolsPanelForm::OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
  RECT client{};
  GetClientRect(&client);
  TargetToolsPanel::ScrollCode code;
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      code = TargetToolsPanel::kLineUp;
      break;
    case SB_LINEDOWN:
      code = TargetToolsPanel::kLineDown;
      break;
    case SB_PAGEUP:
      code = TargetToolsPanel::kPageUp;
      break;
    case SB_PAGEDOWN:
      code = TargetToolsPanel::kPageDown;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      code = TargetToolsPanel::kThumb;
      break;
    case SB_TOP:
      code = TargetToolsPanel::kTop;
      break;
    case SB_BOTTOM:
      code = TargetToolsPanel::kBottom;
      break;
    // Other codes, such as SB_ENDSCROLL after a click or drag, carry no movement and must not
    // reach the panel.
    default:
      return 0;
  }
  // The high word holds a position only for the two thumb codes. The client area starts at 0, so
  // its bottom is the height of the visible page.
  ScrollTo(m_panel.Scroll(code, client.bottom, static_cast<short>(HIWORD(wParam))));
  return 0;
}

LRESULT CTargetToolsPanelForm::OnHScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  const HWND from = reinterpret_cast<HWND>(lParam);
  // For a trackbar, lParam is its window handle; messages from anything else are left to other
  // handlers.
  if (from != GetDlgItem(kToolsStopMotion) && from != GetDlgItem(kToolsAngleSlider)) {
    handled = FALSE;
    return 0;
  }
  // The panel is told only whether the movement has ended, not which slider moved or where to.
  m_panel.OnSliderMoved(LOWORD(wParam) == TB_ENDTRACK);
  return 0;
}

LRESULT CTargetToolsPanelForm::OnNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // A trackbar sends NM_RELEASEDCAPTURE when the mouse lets go of the thumb. Keyboard moves have
  // no capture to release and show up only in OnHScroll.
  if (static_cast<int>(wParam) != kToolsStopMotion || header == nullptr || header->code != NM_RELEASEDCAPTURE) {
    handled = FALSE;
    return 0;
  }
  m_panel.OnSliderReleased();
  return 0;
}

LRESULT CTargetToolsPanelForm::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  switch (id) {
    case kToolsTime:
    case kToolsDistance1:
    case kToolsDistance2:
      // Other codes from a listed control are dropped here but still count as handled; only
      // unknown ids are passed on.
      if (code == EN_UPDATE) m_panel.OnTyped(id);
      break;
    case kToolsAngle:
      if (code == EN_UPDATE) {
        // The caret stays where the user types (at the end of a field that was empty).
        DWORD start = 0, end = 0;
        // Read before OnTyped, since replacing an edit field's text puts its caret back at the
        // start.
        SendDlgItemMessage(kToolsAngle, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        m_panel.OnTyped(id);
        SendDlgItemMessage(kToolsAngle, EM_SETSEL, start, end);
      }
      break;
    case kToolsKeepHold1:
    case kToolsKeepHold2:
    case kToolsDisplayMode:
    case kToolsSecondHead:
    case kToolsEndShotTest:
    case kToolsStore:
      if (code == BN_CLICKED) m_panel.OnCommand(id);
      break;
    default:
      handled = FALSE;
      break;
  }
  return 0;
}

void CTargetToolsPanelForm::FollowStopMotion(int position) {
  if (!m_hWnd) return;
  SendDlgItemMessage(kToolsStopMotion, TBM_SETPOS, TRUE, position);
  // Setting the thumb by message raises no slider event, so the panel is updated by an explicit
  // call.
  m_panel.UpdateStopMotion(0);
}

// ---- the test-plate form ---------------------------------------------------------------------

LRESULT CTestPlateFormView::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;  // the tooltips' own initialisation follows
  m_helper.Attach(m_hWnd);
  m_controls.Attach(m_hWnd);
  SendDlgItemMessage(kPlateSlider, TBM_SETRANGE, TRUE, MAKELPARAM(TestPlateForm::kNearest, TestPlateForm::kFarthest));
  // One barrel is checked and the lists are filled before Open, so the form starts with a barrel
  // and, where the lists offer one, a gun to read.
  CheckDlgButton(kPlateBarrel1, BST_CHECKED);
  for (int i = 0; i < 4; ++i) {
    m_pictures[i] = CInteractivePictureControl::FromHandle(GetDlgItem(kPlatePictureIds[i]));
    if (m_pictures[i] != nullptr) m_pictures[i]->LoadImageFile(m_host.InstallFilePath(kPlatePictureFiles[i]), true);
  }
  if (CInteractivePictureControl* logo = CInteractivePictureControl::FromHandle(GetDlgItem(kPlateLogo)))
    logo->LoadImageFile(m_host.InstallFilePath(L"Images\\vklogo.png"), true);
  FillLists();
  m_form.Open();
  // The tooltip window must exist before the loop below can replace its texts.
  TTInit();
  for (int i = 0; i < 4; ++i) {
    // Kept in a member so that the pointer handed to the tooltip refers to a string owned by this
    // form.
    m_tipTexts[i] = RootMessageSection.GetText(kPlateFirstTip + static_cast<UINT>(i));
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_hWnd;
    // The tool is identified by the picture control's window handle together with the dialog's,
    // not by a control id.
    ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(kPlatePictureIds[i]));
    ti.lpszText = const_cast<LPWSTR>(m_tipTexts[i].GetString());
    m_tip.SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  return TRUE;
}

LRESULT CTestPlateFormView::OnShowWindow(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  handled = FALSE;
  if (wParam != 0) {
    // The flag pairs each take with one give-back, even if the form is told twice that it is
    // shown.
    if (!m_tookEvents) m_host.TakeSimulatorEvents(m_hWnd);
    m_tookEvents = true;
    FillLists();
    m_form.OnShow(true);
  } else {
    // The reverse of showing: the form is told first, while the events still come here, and then
    // they are given back.
    m_form.OnShow(false);
    if (m_tookEvents) m_host.GiveBackSimulatorEvents();
    m_tookEvents = false;
  }
  return 0;
}

LRESULT CTestPlateFormView::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  // Covers a form destroyed while it still holds the events; after a hide the flag is already
  // false and nothing is given back twice.
  if (m_tookEvents) m_host.GiveBackSimulatorEvents();
  m_tookEvents = false;
  return 0;
}

LRESULT CTestPlateFormView::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const int width = LOWORD(lParam);
  const RECT logo = ToolsItemRect(m_hWnd, kPlateLogo);
  const int left = logo.right + kPlateGap;
  // The shooter and gun columns share what the barrel group and the buttons leave.
  const RECT barrel = ToolsItemRect(m_hWnd, kPlateBarrelGroup);
  const RECT close = ToolsItemRect(m_hWnd, kPlateClose);
  // The width from the barrel group to the close button. Both are shifted by the same amount
  // below, so it stays equal from one resize to the next.
  const int fixed = close.right - barrel.left;
  // With a width of 1000, left at 100 and a fixed part of 400, each column gets (1000 - 100 - 400
  // - 18) / 2 = 241.
  const int column = (width - left - fixed - 3 * kPlateGap) / 2;
  // Columns of 72 pixels or less are not laid out; every control then stays where the last resize
  // put it.
  if (column <= 3 * kPlatePictureSize || fixed <= 0) return 0;
  const int gunLeft = m_helper.PlaceControlX(kPlateShooterGroup, left, column) + kPlateGap;
  m_helper.PlaceControlX(kPlateGunGroup, gunLeft, column);
  const int inset = kPlateGap;
  m_helper.PlaceControlX(kPlateUser, left + inset, column - 2 * inset);
  m_helper.PlaceControlX(kPlateGun, gunLeft + inset, column - 2 * inset);
  int x = m_helper.PlaceControl(kPlateAddUser, left + inset, kPlatePictureSize, -1, kPlatePictureSize);
  m_helper.PlaceControl(kPlateEditUser, x, kPlatePictureSize, -1, kPlatePictureSize);
  x = m_helper.PlaceControl(kPlateAddGun, gunLeft + inset, kPlatePictureSize, -1, kPlatePictureSize);
  m_helper.PlaceControl(kPlateEditGun, x, kPlatePictureSize, -1, kPlatePictureSize);
  // Muzzle alignment at the right of the gun column; the barrel group and the buttons after it.
  const RECT muzzle = ToolsItemRect(m_hWnd, kPlateMuzzle);
  const int muzzleWidth = muzzle.right - muzzle.left;
  m_helper.PlaceControlX(kPlateMuzzle, gunLeft + column - inset - muzzleWidth, muzzleWidth);
  // One common shift keeps the spacing inside the barrel group and between the buttons. If the
  // group starts at 500 and should start at 560, everything in the list moves by 60.
  const int shift = gunLeft + column + kPlateGap - barrel.left;
  for (const int id : std::initializer_list<int>{kPlateBarrelGroup, kPlateBarrel1, kPlateBarrel2, kPlateSlider,
                                                 kPlateDistance, kPlateUnit, kPlateLaunch, kPlateRedraw, kPlateSimulate,
                                                 kPlateSimulateAll, kPlateClose}) {
    const RECT item = ToolsItemRect(m_hWnd, id);
    m_helper.PlaceControlX(id, item.left + shift, item.right - item.left);
  }
  Invalidate();
  return 0;
}

LRESULT CTestPlateFormView::OnHScroll(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  if (reinterpret_cast<HWND>(lParam) != GetDlgItem(kPlateSlider)) {
    handled = FALSE;
    return 0;
  }
  m_form.OnSlider();
  return 0;
}

LRESULT CTestPlateFormView::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  if (wParam != TestPlateForm::kTestTargetTimer) {
    handled = FALSE;
    return 0;
  }
  m_form.OnTimer(static_cast<unsigned>(wParam));
  return 0;
}

LRESULT CTestPlateFormView::OnShot(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  std::uint8_t record[460] = {};
  // The record is requested only for code 2; if the copy fails or the code differs, the form gets
  // null in place of a zeroed record.
  const bool evaluated = wParam == 2 && m_host.CopyShotRecord(lParam, record);
  // The record lives on this stack frame, so the pointer is valid only until OnShotEvent returns.
  m_form.OnShotEvent(static_cast<int>(wParam), evaluated ? record : nullptr);
  return 0;
}

LRESULT CTestPlateFormView::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  switch (id) {
    case kPlateUser:
      // The shooter's choice is dealt with in this class, because it may have to refill the gun
      // list; a gun choice goes straight to the form.
      if (code == CBN_SELCHANGE) OnShooterChanged();
      break;
    case kPlateGun:
      if (code == CBN_SELCHANGE) m_form.OnCommand(id);
      break;
    case kPlateDistance:
      if (code == EN_CHANGE) {
        DWORD start = 0, end = 0;
        // The selection is saved around the call, in case the form rewrites the field while the
        // user is typing in it.
        SendDlgItemMessage(kPlateDistance, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        m_form.OnTyped(id);
        SendDlgItemMessage(kPlateDistance, EM_SETSEL, start, end);
      }
      break;
    case kPlateAddUser:
    case kPlateEditUser:
    case kPlateAddGun:
    case kPlateEditGun:
      // The picture controls report a release with their own code rather than BN_CLICKED.
      if (code == kPictureButtonUp) m_form.OnCommand(id);
      break;
    // Escape arrives as IDCANCEL through IsDialogMessageW and is treated like the close button.
    case IDCANCEL:
      m_form.OnCommand(kPlateClose);
      break;
    case kPlateBarrel1:
    case kPlateBarrel2:
    case kPlateLaunch:
    case kPlateSimulate:
    case kPlateSimulateAll:
    case kPlateRedraw:
    case kPlateMuzzle:
    case kPlateClose:
      if (code == BN_CLICKED) m_form.OnCommand(id);
      break;
    default:
      handled = FALSE;
      break;
  }
  return 0;
}

CUserDetails* CTestPlateFormView::ChosenUser() {
  const LPARAM data = m_helper.GetComboSelData(kPlateUser);
  // CB_ERR means that nothing is selected. Otherwise the item data is the pointer stored by
  // FillLists, usable only as long as that shooter exists.
  return data == CB_ERR ? nullptr : reinterpret_cast<CUserDetails*>(data);
}

CGunDetails* CTestPlateFormView::ChosenGun() {
  // Before the window exists there is no list to ask, so the host's current gun stands in.
  if (!m_hWnd) return m_host.CurrentGun();
  const LPARAM data = m_helper.GetComboSelData(kPlateGun);
  return data == CB_ERR ? nullptr : reinterpret_cast<CGunDetails*>(data);
}

// Rebuilds both lists from the host's shooters and selects the host's current shooter and gun, so
// a different choice made in the lists is lost. Does nothing without a window or a shooter array.
void CTestPlateFormView::FillLists() {
  CUserDetailsArray* users = m_host.Users();
  if (!m_hWnd || users == nullptr) return;
  Watch(*users);
  CUserDetails* current = m_host.CurrentUser();
  SendDlgItemMessage(kPlateUser, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < users->GetCount(); ++i) {
    CUserDetails* u = users->Get(i);
    const int index = m_helper.AddComboItem(kPlateUser, u->name, reinterpret_cast<LPARAM>(u));
    // Uses the index the combo returned, since a sorted list need not follow the array's order. If
    // the current shooter is not in the array, no shooter is selected.
    if (u == current) SendDlgItemMessage(kPlateUser, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  FillGunCombo(m_helper, kPlateGun, *users, current, m_host.CurrentGun());
}

// The departing shooter is not looked at; both lists are rebuilt from the array as it stands at
// this moment, because their items hold plain pointers.
void CTestPlateFormView::OnUserLeaving(CUserDetails&) { RefillLists(); }

void CTestPlateFormView::OnGunLeaving(CUserDetails&, CGunDetails&) { RefillLists(); }

void CTestPlateFormView::RefillLists() {
  if (!m_hWnd) return;
  FillLists();
  // Selecting a combo item by message sends no CBN_SELCHANGE, so the texts that depend on the gun
  // are refreshed by hand.
  m_form.ShowGunDistance();
  m_form.ShowBarrelTexts();
}

void CTestPlateFormView::OnShooterChanged() {
  CUserDetails* user = ChosenUser();
  CUserDetailsArray* users = m_host.Users();
  // A shooter without guns leaves the gun list and the chosen gun as they were.
  if (user == nullptr || users == nullptr || user->guns.GetCount() == 0) return;
  // A shooter who does not hold the chosen gun gets his own first gun.
  const CGunDetails* gun = ChosenGun();
  // If the new shooter also holds the chosen gun, it stays chosen and the list is not refilled.
  if (user->HasGun(gun)) return;
  FillGunCombo(m_helper, kPlateGun, *users, user, user->guns.Get(0));
  m_form.ShowGunDistance();
  m_form.ShowBarrelTexts();
}

void CTestPlateFormView::SetSliderTicks(int value) {
  // The old ticks are removed without a redraw. The new ones mark both ends of the range and the
  // given value; a value equal to an end just sets that tick again.
  SendDlgItemMessage(kPlateSlider, TBM_CLEARTICS, FALSE, 0);
  for (const int tick : {TestPlateForm::kNearest, TestPlateForm::kFarthest, value})
    SendDlgItemMessage(kPlateSlider, TBM_SETTIC, 0, tick);
}

BOOL CTestPlateFormView::PreTranslateMessage(MSG* msg) {
  // A hidden form must not take keys meant for another window.
  if (!m_hWnd || !IsWindowVisible()) return FALSE;
  if (msg->hwnd != m_hWnd && !IsChild(msg->hwnd)) return FALSE;
  // Provides Tab, arrow, Enter and Escape handling for the form. TRUE means the message has been
  // dealt with and must not be dispatched again.
  return ::IsDialogMessageW(m_hWnd, msg);
}
