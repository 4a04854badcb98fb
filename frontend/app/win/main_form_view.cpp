/*
 * Runs the main window's form: it lays out the groups, fills the shooter, gun and target controls
 * and turns what the user does into calls on the frame. Notifications arrive in OnCommand and
 * OnHScroll, and the handlers pass the choice to the frame and bring the controls back in line
 * with the outcome. Normal use, stop motion and replay share the one dialog. m_stopMotionPosition
 * is 0 outside stop motion, and m_replay picks the set of controls shown, so LayoutForm has to run
 * after either m_replay or the form's size changes.
 */
#include "app/win/main_form_view.h"

#include <vector>

#include "data/gun_details.h"
#include "data/target_round.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "data/win/panel_combos.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/panels/win/message_window.h"
#include "foundation/win/message_section.h"

namespace {

// The gun menu's entries take 13300 to 13302, so a choice less this base gives the 0 to 2 that
// OnAddGun receives.
constexpr int kAddGunFirst = 13300;
// Paired by index with kPictureFiles, so both tables must keep the same order.
constexpr int kPictureIds[4] = {kFormAddUser, kFormEditUser, kFormAddGun, kFormEditGun};
constexpr const wchar_t* kPictureFiles[4] = {L"Images\\adduser24.png", L"Images\\edit24.png", L"Images\\addgun24.png",
                                             L"Images\\edit24.png"};
constexpr int kReplayControls[] = {kFormNextShot, kFormPreviousShot, kFormReplayPosition, kFormLeaveReplay,
                                   kFormReplayGroup};
// The group box itself is left out because MoveGroupBy moves it separately; listed here, it would
// shift twice.
constexpr int kReplayGroupMembers[] = {kFormNextShot, kFormPreviousShot, kFormReplayPosition, kFormLeaveReplay};
// SetReplayMode hides these during replay and shows them otherwise, the reverse of
// kReplayControls.
constexpr int kNormalControls[] = {kFormNoteGroup,       kFormNote,       kFormResetScore2,
                                   kFormStopMotionGroup, kFormStopMotion, kFormLeaveStopMotion};

CString Root(UINT n) { return CString(RootMessageSection.GetText(n)); }

}  // namespace

// Two gates stand before the frame's editor: a Yes to the question naming the user, then that
// user's password. A No, or any password answer but 1, returns false with nothing edited.
bool FormQuestions::AddGunForUser(CUserDetails* user) {
  RootMessageSection.SetStringItem(1, user->name);
  if (m_app->Platform().ShowMessageBox(m_form, RootMessageSection.GetTextWithItems(419), Root(1),
                                       msgbox::kYesNo | msgbox::kIconQuestion) != msgbox::kIdYes) {
    return false;
  }
  AccessShooter shooter;
  shooter.userId = user->UserID;
  shooter.name = user->name;
  UserAccessFile access(*m_app, &shooter);
  if (access.AskUserPassword(m_projector) != 1) return false;
  return m_frame->EditUserToAddGun(*user);
}

// Gives the control's rectangle in the form's client coordinates, the ones Move takes; its two
// corners are mapped from the screen as two points.
FormBox CMainFormView::Box(int id) const {
  RECT r{};
  HWND item = GetDlgItem(id);
  ::GetWindowRect(item, &r);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right, r.bottom};
}

void CMainFormView::Move(int id, const FormBox& box) {
  ::MoveWindow(GetDlgItem(id), box.left, box.top, box.right - box.left, box.bottom - box.top, TRUE);
}

// Shifts the box and its members by the same distance, so the members keep their places inside it.
// Only the horizontal position changes.
void CMainFormView::MoveGroupBy(int group, const int* members, int count, int dx) {
  if (dx == 0) return;
  FormBox b = Box(group);
  Move(group, {b.left + dx, b.top, b.right + dx, b.bottom});
  for (int i = 0; i < count; ++i) {
    FormBox m = Box(members[i]);
    Move(members[i], {m.left + dx, m.top, m.right + dx, m.bottom});
  }
}

// Hands the message to the tooltip control so that it can time its tips; handled goes back FALSE
// so the mouse message still gets its normal processing.
LRESULT CMainFormView::OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  if (m_tip.IsWindow()) {
    MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
    m_tip.RelayEvent(&msg);
  }
  handled = FALSE;
  return 0;
}

LRESULT CMainFormView::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  // Attached first, because the panel calls further down work on this window.
  m_panel.Attach(m_hWnd);  // step 1
  m_stopMotionPosition = 0;
  m_replay = false;
  SendDlgItemMessage(kFormStopMotion, TBM_SETRANGE, TRUE, MAKELPARAM(0, 1024));  // step 2
  for (int i = 0; i < 4; ++i) {                                                  // step 3
    m_pictures[i] = CInteractivePictureControl::FromHandle(GetDlgItem(kPictureIds[i]));
    // The picture paths come from app, so it must be set before the dialog is created for the
    // buttons to get their images.
    if (m_pictures[i] && app) m_pictures[i]->LoadImageFile(app->InstallFilePath(kPictureFiles[i]), true);
  }
  m_lamp.SetSecondColour(RGB(0, 255, 0));  // step 4
  m_noteFont = CDialogHelper::CreateGuiFont(24, FW_NORMAL);
  m_panel.SetItemFont(kFormNote, m_noteFont);
  TTInit();  // step 5: every child, then the texts of the six with one
  const int tipIds[6] = {kFormAddUser, kFormEditUser, kFormAddGun, kFormEditGun, kFormStopMotion, kFormLamp};
  for (int i = 0; i < 6; ++i) {
    // Texts 730 to 735 follow the order of tipIds, so the lamp, at index 5, gets 735.
    m_tipTexts[i] = Root(730 + i);
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_hWnd;
    // The form and the child's window handle together name the tool to update, so they must match
    // the way TTInit registered it.
    ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(tipIds[i]));
    ti.lpszText = const_cast<LPWSTR>(m_tipTexts[i].GetString());
    m_tip.SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  SetUnitText();  // step 6
  // The title line lies over the groups' captions: it shows only while it has a title.
  SetTitle(L"");
  return TRUE;
}

// The handles are cleared after they are freed, so a second pass frees nothing twice and
// OnAddGunClicked builds a new menu if the form is created again.
LRESULT CMainFormView::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  if (m_noteFont) ::DeleteObject(m_noteFont);
  m_noteFont = nullptr;
  if (m_addGunMenu) ::DestroyMenu(m_addGunMenu);
  m_addGunMenu = nullptr;
  handled = FALSE;
  return 0;
}

LRESULT CMainFormView::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const int width = LOWORD(lParam);
  FormBox title = Box(kFormTitle);
  const int height = m_panel.ItemHeight() > 0 ? m_panel.ItemHeight() : title.bottom - title.top;
  // The title keeps 150 pixels free on each side: a width of 1000 puts it from 150 to 850, and a
  // width of 300 or less leaves it no width instead of a negative one.
  Move(kFormTitle, {150, title.top, 150 + (width - 300 > 0 ? width - 300 : 0), title.top + height});
  LayoutForm();
  return 0;
}

// Measures the groups, has LayoutMainForm work out their new boxes, and moves the groups before
// their contents, since the contents are placed from the boxes of the moved groups.
void CMainFormView::LayoutForm() {
  if (!m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  MainFormGroups g;
  g.shooter = Box(kFormShooterGroup);
  g.gun = Box(kFormGunGroup);
  g.note = Box(kFormNoteGroup);
  g.stopMotion = Box(kFormStopMotionGroup);
  g.replay = Box(kFormReplayGroup);
  const MainFormGroups placed = LayoutMainForm(g, client.right, m_replay);
  // The replay group is only shifted, so its members travel with it by the same distance.
  MoveGroupBy(kFormReplayGroup, kReplayGroupMembers, 4, placed.replay.left - g.replay.left);
  Move(kFormShooterGroup, placed.shooter);
  Move(kFormGunGroup, placed.gun);
  struct Inside {
    int id, group, left, width;
  };
  const Inside inside[] = {
      {kFormNote, kFormNoteGroup, 2, 96},     {kFormResetScore2, kFormNoteGroup, 5, 90},
      {kFormGuns, kFormGunGroup, 2, 96},      {kFormAlignMuzzle, kFormGunGroup, 50, 48},
      {kFormUsers, kFormShooterGroup, 2, 96}, {kFormShooterLine, kFormShooterGroup, 2, 96},
  };
  // Both boxes are read again here rather than taken from g, which still holds the places from
  // before the move.
  for (const Inside& c : inside) Move(c.id, PlaceInGroup(Box(c.group), Box(c.id), c.left, c.width));
  // The picture buttons: 24 x 24, the second 4 pixels right of the first.
  const int pairs[2][3] = {{kFormShooterGroup, kFormAddUser, kFormEditUser},
                           {kFormGunGroup, kFormAddGun, kFormEditGun}};
  for (const auto& p : pairs) {
    FormBox first = PlaceInGroup(Box(p[0]), Box(p[1]), 2, -kPictureButtonSize);
    // PlaceInGroup is given only a width, so the height is set here to make the button square.
    // With a left edge of 10 the first button spans 10 to 34 and the second 38 to 62.
    first.bottom = first.top + kPictureButtonSize;
    Move(p[1], first);
    Move(p[2], {first.right + kPictureButtonGap, first.top, first.right + kPictureButtonGap + kPictureButtonSize,
                first.bottom});
  }
}

// The picture is brought to the new position before the frame hears of it. The position is read
// from the slider itself, so dragging, clicks and keys are treated alike.
LRESULT CMainFormView::OnHScroll(UINT, WPARAM, LPARAM, BOOL&) {
  UpdateStopMotion();
  if (frame) frame->StopMotionMoved(static_cast<int>(SendDlgItemMessage(kFormStopMotion, TBM_GETPOS, 0, 0)));
  return 0;
}

LRESULT CMainFormView::OnMeasureItem(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  if (wParam != static_cast<WPARAM>(kFormTargets)) {
    handled = FALSE;
    return 0;
  }
  m_panel.MeasureComboItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
  return TRUE;
}

LRESULT CMainFormView::OnDrawItem(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (wParam == static_cast<WPARAM>(kFormLamp)) {
    m_lamp.Draw(item);
  } else if (wParam == static_cast<WPARAM>(kFormTargets)) {
    m_panel.DrawComboItem(item);
  } else {
    handled = FALSE;
    return 0;
  }
  return TRUE;
}

// Takes WM_USER + 110 for the lamp's colour and time, + 111 for its total and + 113 for a panel
// message.
LRESULT CMainFormView::OnPanelMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
  switch (message - WM_USER) {
    case 110:
      m_panel.SetProgressLamp(&m_lamp, static_cast<COLORREF>(wParam), static_cast<int>(lParam));
      break;
    case 111:
      m_lamp.SetTotal(static_cast<int>(wParam));
      break;
    case 113:
      // lParam is a pointer into the sender's memory, so the record must stay alive until this
      // call returns.
      if (lParam) m_panel.ShowPanelMessage(m_hWnd, *reinterpret_cast<const PanelMessage*>(lParam));
      break;
    default:
      break;
  }
  return 0;
}

// The picture buttons report kPictureButtonUp where ordinary buttons report BN_CLICKED, so each
// case tests the code its control sends. Without a frame nothing is handled, which lets the
// handlers called from here use frame unchecked.
LRESULT CMainFormView::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (!frame) {
    handled = FALSE;
    return 0;
  }
  const bool clicked = code == BN_CLICKED;
  const bool pictureClicked = code == kPictureButtonUp;
  switch (id) {
    case kFormUsers:
    case kFormGuns:
      if (code == CBN_SELCHANGE) OnShooterOrGunChanged();
      break;
    case kFormTargets:
      if (code == CBN_SELCHANGE) OnTargetChosen();
      break;
    case kFormAddUser:
      if (pictureClicked) frame->OnAddUser();
      break;
    case kFormEditUser:
      if (pictureClicked) frame->OnManageUsers(1);
      break;
    case kFormAddGun:
      if (pictureClicked) OnAddGunClicked();
      break;
    case kFormEditGun:
      if (pictureClicked) frame->OnEditGun();
      break;
    case kFormStartStop:
      if (clicked) frame->PostCommand(32775);
      break;
    case kFormResetScore:
    case kFormResetScore2:
      if (clicked) frame->ResetScore();
      break;
    case kFormAlignMuzzle:
      if (clicked) frame->OnAlignMuzzle();
      break;
    case kFormLeaveReplay:
      if (clicked) {
        frame->ResetAfterSession();
        LayoutForm();
      }
      break;
    case kFormNextShot:
      if (clicked) frame->ReplayNextShot(1);
      break;
    case kFormPreviousShot:
      if (clicked) frame->ReplayNextShot(-1);
      break;
    case kFormLeaveStopMotion:
      if (clicked) {
        frame->LeaveStopMotion(1);
        ResetStopMotion();
      }
      break;
    case kFormProjectedTargets:
      if (clicked) frame->OnProjectedTargetPositions();
      break;
    case kFormLamp:
      if (clicked) frame->OnAutoReleaseSettings();
      break;
    default:
      handled = FALSE;
      break;
  }
  return 0;
}

// The combos' item data are the user and gun pointers. DecideShooterChoice may put questions to
// the user through FormQuestions, and its answer says whether to refill the guns and whether to
// apply the choice.
void CMainFormView::OnShooterOrGunChanged() {
  auto* user = reinterpret_cast<CUserDetails*>(m_panel.GetComboSelData(kFormUsers));
  auto* gun = reinterpret_cast<CGunDetails*>(m_panel.GetComboSelData(kFormGuns));
  // A combo with no selection answers CB_ERR, which is -1 and not null, so it has to be turned
  // into null before the pointer is tested or used.
  if (reinterpret_cast<LPARAM>(user) == CB_ERR) user = nullptr;
  if (reinterpret_cast<LPARAM>(gun) == CB_ERR) gun = nullptr;
  if (!app || !frame || !user) return;
  FormQuestions questions(m_hWnd, *app, *frame, projectorMessage ? projectorMessage() : nullptr);
  const ShooterChoice choice = DecideShooterChoice(Users(*app), user, gun, questions);
  if (choice.refillGuns) FillGunCombo(m_panel, kFormGuns, Users(*app), user, choice.gun);
  if (!choice.apply) {
    // The combos go back to the frame's shooter and gun; nothing else changes.
    ShowShooter(frame->CurrentUser(), frame->CurrentGun(), nullptr);
    return;
  }
  // Stop motion is left before the shooter changes, and the controls are filled last, from the gun
  // that was decided on, which may differ from the one picked.
  frame->LeaveStopMotion(0);
  frame->SetShooter(user, choice.gun, 5);
  ShowShooter(user, choice.gun, nullptr);
}

void CMainFormView::OnTargetChosen() {
  const int index = static_cast<int>(SendDlgItemMessage(kFormTargets, CB_GETCURSEL, 0, 0));
  if (index < 0) return;
  const auto data = static_cast<unsigned long long>(SendDlgItemMessage(kFormTargets, CB_GETITEMDATA, index, 0));
  // The entry picked may stand for another one, which is then selected in its place. CB_SETCURSEL
  // sends no CBN_SELCHANGE, so this does not call the handler again.
  const int entry = ChosenTargetEntry(index, data);
  if (entry != index) SendDlgItemMessage(kFormTargets, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  frame->OnTargetSelected(entry);
}

// Without bound ballistics there is nothing to choose and kind 0 is added at once. Otherwise a
// menu opens under the button; it is built on first use and kept until OnDestroy.
void CMainFormView::OnAddGunClicked() {
  if (!frame->BallisticsBound()) {
    frame->OnAddGun(0);
    return;
  }
  if (!m_addGunMenu) {
    m_addGunMenu = ::CreatePopupMenu();
    for (int i = 0; i < 3; ++i) ::AppendMenuW(m_addGunMenu, MF_STRING, kAddGunFirst + i, Root(300 + i));
  }
  const FormBox picture = Box(kFormAddGun);
  POINT below{picture.left, picture.bottom};
  ::ClientToScreen(m_hWnd, &below);
  const int choice = ::TrackPopupMenu(m_addGunMenu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, below.x, below.y, 0,
                                      m_hWnd, nullptr);
  // A dismissed menu returns 0, which the range test drops; 13301 becomes OnAddGun(1).
  if (choice >= kAddGunFirst && choice < kAddGunFirst + 3) frame->OnAddGun(choice - kAddGunFirst);
}

// A null user or gun shows as empty text, and a null note leaves the note as it is. The items must
// be set before text 105 is built from them.
void CMainFormView::ShowShooter(CUserDetails* user, CGunDetails* gun, const wchar_t* note) {
  if (!m_hWnd || !app) return;
  RootMessageSection.SetStringItem(1, user ? user->name.GetString() : L"");
  RootMessageSection.SetStringItem(2, gun ? gun->name.GetString() : L"");
  SetDlgItemText(kFormShooterLine, RootMessageSection.GetTextWithItems(105));
  CUserDetailsArray& users = Users(*app);
  FillShooterCombo(m_panel, kFormUsers, users, user, 0);
  FillGunCombo(m_panel, kFormGuns, users, user, gun);
  if (note) SetDlgItemText(kFormNote, note);
  m_panel.EnableItem(kFormAlignMuzzle, gun != nullptr);
}

// TBM_SETPOS sends no scroll message, so the slider goes back to 0 without passing through
// OnHScroll.
void CMainFormView::ResetStopMotion() {
  SendDlgItemMessage(kFormStopMotion, TBM_SETPOS, TRUE, 0);
  m_panel.EnableItem(kFormLeaveStopMotion, false);
  m_stopMotionPosition = 0;
}

// Sets the slider without asking the frame. A position other than 0 counts as stop motion already
// entered, so the next UpdateStopMotion skips EnterStopMotion.
void CMainFormView::ShowStopMotionPosition(int position) {
  SendDlgItemMessage(kFormStopMotion, TBM_SETPOS, TRUE, position);
  m_panel.EnableItem(kFormLeaveStopMotion, position != 0);
  m_stopMotionPosition = position;
}

// Moving from 0 to 300 first enters stop motion, then shows 300 and enables the leave button.
// Moving back to 0 shows 0 and disables it, so the next move enters again. If the frame refuses
// either step, the remembered position stays unchanged.
void CMainFormView::UpdateStopMotion() {
  const int p = static_cast<int>(SendDlgItemMessage(kFormStopMotion, TBM_GETPOS, 0, 0));
  if (p == 0 && m_stopMotionPosition == 0) return;
  if (!frame) return;
  if (m_stopMotionPosition == 0 && !frame->EnterStopMotion()) return;
  if (frame->ShowStopMotion(p)) {
    m_stopMotionPosition = p;
    m_panel.EnableItem(kFormLeaveStopMotion, p != 0);
  }
}

// Leaving replay fills the combos again from the frame's shooter and gun, because
// ShowReplayShooter had emptied them. m_replay is set first since LayoutForm reads it at the end.
void CMainFormView::SetReplayMode(bool replay) {
  m_replay = replay;
  if (!replay) {
    m_panel.EnableItem(kFormNextShot, false);
    m_panel.EnableItem(kFormPreviousShot, false);
    if (frame) ShowShooter(frame->CurrentUser(), frame->CurrentGun(), nullptr);
  }
  for (int id : kReplayControls) m_panel.ShowItem(id, replay ? SW_SHOW : SW_HIDE);
  for (int id : kNormalControls) m_panel.ShowItem(id, replay ? SW_HIDE : SW_SHOW);
  LayoutForm();
}

void CMainFormView::ShowReplayPosition(int shot, int count) {
  RootMessageSection.SetIntItem(1, shot);
  RootMessageSection.SetIntItem(2, count);
  SetDlgItemText(kFormReplayPosition, RootMessageSection.GetTextWithItems(456));
  const ReplayButtons b = ReplayButtonStates(shot, count);
  m_panel.EnableItem(kFormNextShot, b.next);
  m_panel.EnableItem(kFormPreviousShot, b.previous);
}

// Each combo is cut down to the one replayed entry, or left empty for null. The entries hold the
// bare pointers, so the user and gun must outlive them.
void CMainFormView::ShowReplayShooter(CUserDetails* user, CGunDetails* gun) {
  SendDlgItemMessage(kFormUsers, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(kFormGuns, CB_RESETCONTENT, 0, 0);
  if (user) {
    m_panel.AddComboItem(kFormUsers, user->name, reinterpret_cast<LPARAM>(user));
    SendDlgItemMessage(kFormUsers, CB_SETCURSEL, 0, 0);
  }
  if (gun) {
    m_panel.AddComboItem(kFormGuns, gun->name, reinterpret_cast<LPARAM>(gun));
    SendDlgItemMessage(kFormGuns, CB_SETCURSEL, 0, 0);
  }
}

void CMainFormView::SelectTarget(CWorldDefinition& layout, int round, int target) {
  int first = 0;
  // With no target given, the round's squad order supplies its first target; a missing or empty
  // order leaves 0.
  if (target <= 0) {
    const CTargetRound* order = layout.GetSquadOrder(round);
    if (order && order->GetTargetCount() > 0) first = order->GetTarget(0);
  }
  const int entry = TargetListEntry(layout.GetRoundCount(), target, first);
  SendDlgItemMessage(kFormTargets, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
}

void CMainFormView::SetNote(const wchar_t* text) { SetDlgItemText(kFormNote, text ? text : L""); }
void CMainFormView::ShowTargetDistance(double value) { m_panel.SetItemValue(kFormDistance, value); }
void CMainFormView::ShowTargetDistance(double first, double second) {
  m_panel.SetItemValuePair(kFormDistance, first, second);
}

void CMainFormView::ShowScoreItems(int show) {
  m_panel.ShowItem(kFormScoreItems, show);
  m_panel.ShowItem(kFormResetScore, show);
}

// Mode 1 shows the leave button, mode 2 the projected targets button, and any other mode neither.
// The latter can be pressed only while firstGameTargetStill holds.
void CMainFormView::SetModeButtons(int mode, bool firstGameTargetStill) {
  m_panel.ShowItem(kFormLeaveStopMotion, mode == 1 ? SW_SHOW : SW_HIDE);
  m_panel.ShowItem(kFormProjectedTargets, mode == 2 ? SW_SHOW : SW_HIDE);
  m_panel.EnableItem(kFormProjectedTargets, mode == 2 && firstGameTargetStill);
}

void CMainFormView::ShowClock(int first, int second) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  const std::string text = MainFormClockText(now.wHour, now.wMinute, first, second);
  ::SetDlgItemTextA(m_hWnd, kFormClock, text.c_str());
}

// Text 12 is for imperial measures and 11 for the rest, also when app is not set. The label does
// not follow the setting by itself, so this must be called again after a change.
void CMainFormView::SetUnitText() { SetDlgItemText(kFormDistanceUnit, Root(app && app->ImperialMeasures ? 12 : 11)); }

// A null or empty text hides the line; SW_SHOWNA shows it without activating it.
void CMainFormView::SetTitle(const wchar_t* text) {
  m_panel.SetTitle(text);
  ::ShowWindow(GetDlgItem(kFormTitle), text != nullptr && *text != 0 ? SW_SHOWNA : SW_HIDE);
}
void CMainFormView::SetProgressLamp(COLORREF colour, int time) { m_panel.SetProgressLamp(&m_lamp, colour, time); }

// IsDialogMessage gives the form its Tab and arrow key handling. TRUE means the message has
// already been processed and must not be dispatched again.
BOOL CMainFormView::PreTranslateMessage(MSG* msg) { return m_hWnd && ::IsDialogMessageW(m_hWnd, msg); }
