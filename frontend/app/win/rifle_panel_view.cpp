/*
 * Runs the panel where a shooter and gun are picked, the sight adjustment is typed, and sessions
 * and targets are started. OnCommand routes the controls' notifications, and typed or stepped
 * entries pass through m_table, which keeps the adjustment pairs and the current index.
 * ApplyAdjustment then reads the edit fields and hands the pair to the session or, without one, to
 * the unit's laser spot. The fields are thus the source for storing and applying, so they must be
 * filled before either happens. m_typing marks changes made by the code, so that they are not
 * taken for the user's typing.
 */
#include "app/win/rifle_panel_view.h"

#include <vector>

#include "app/frame_core.h"
#include "app/win/main_form_view.h"
#include "data/user_details.h"
#include "data/win/panel_combos.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/message_section.h"
#include "modes/target_precision.h"
#include "sessions/shooting_session.h"

namespace {

// Parallel to kRiflePictureFiles and the tooltip texts: index i picks the control, its image and
// root message 730 + i, so index 2 is the add-gun picture with text 732. Keep the order the same
// in all three.
constexpr int kRiflePictureIds[4] = {kRifleAddUser, kRifleEditUser, kRifleAddGun, kRifleEditGun};
constexpr const wchar_t* kRiflePictureFiles[4] = {L"Images\\adduser24.png", L"Images\\edit24.png",
                                                  L"Images\\addgun24.png", L"Images\\edit24.png"};
// Root messages: the start/stop texts, the shooter line and the pictures' tooltips.
constexpr UINT kRifleStartText = 111;
constexpr UINT kRifleStopText = 113;
constexpr UINT kRifleShooterLineText = 105;
constexpr UINT kRifleFirstTip = 730;
// Section "RiflePanel".
constexpr UINT kRifleNextTargetText = 1;
constexpr UINT kRifleAdjustGroupText = 2;
constexpr UINT kRifleSingleEntryText = 3;
constexpr int kRiflePrecisionRange = 100;
constexpr int kRifleScaleMin = 10;
constexpr int kRifleScaleMax = 400;
constexpr int kRifleScaleNormal = 100;
constexpr int kRifleSessionType = 2;
// The two columns right of the adjustment group: 8-pixel gaps, the lists 2 % in and 96 % wide,
// the pictures 24 pixels square side by side.
constexpr int kRifleColumnGap = 8;
constexpr int kRiflePictureSize = 24;
constexpr int kRifleListLeft = 2;
constexpr int kRifleListWidth = 96;

CString RiflePanelRoot(UINT n) { return CString(RootMessageSection.GetText(n)); }

// A control's rectangle in the panel's client coordinates.
RECT RiflePanelRect(HWND panel, int id) {
  // GetWindowRect gives screen coordinates; the RECT is then converted as two consecutive points,
  // hence the count of 2.
  RECT r{};
  ::GetWindowRect(::GetDlgItem(panel, id), &r);
  ::MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

LRESULT CRiflePanelView::OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  if (m_tip.IsWindow()) {
    MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
    m_tip.RelayEvent(&msg);
  }
  // The tooltip only gets a copy of the mouse message; leaving it unhandled lets normal processing
  // go on.
  handled = FALSE;
  return 0;
}

LRESULT CRiflePanelView::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  // The helper needs the window before the calls below that place, fill or enable controls through
  // it.
  m_panel.Attach(m_hWnd);
  CMessageSection texts;
  texts.LoadSubSection(RootMessageSection, L"RiflePanel");
  SetDlgItemText(kRifleNextTarget, texts.GetText(kRifleNextTargetText));
  SetDlgItemText(kRifleAdjustGroup, texts.GetText(kRifleAdjustGroupText));
  SetDlgItemText(kRifleSingleEntry, texts.GetText(kRifleSingleEntryText));
  ShowPair({0, 0});
  for (int id : {kRiflePrecisionX, kRiflePrecisionY})
    SendDlgItemMessage(id, UDM_SETRANGE32, static_cast<WPARAM>(-kRiflePrecisionRange), kRiflePrecisionRange);
  for (int i = 0; i < 4; ++i) {
    m_pictures[i] = CInteractivePictureControl::FromHandle(GetDlgItem(kRiflePictureIds[i]));
    if (m_pictures[i] && app) m_pictures[i]->LoadImageFile(app->InstallFilePath(kRiflePictureFiles[i]), true);
  }
  SendDlgItemMessage(kRifleScale, TBM_SETRANGE, TRUE, MAKELPARAM(kRifleScaleMin, kRifleScaleMax));
  SendDlgItemMessage(kRifleScale, TBM_SETPOS, TRUE, kRifleScaleNormal);
  // The shooter and the stands are filled only when the frame and the core exist; the rest of the
  // set-up does not depend on them.
  if (frame != nullptr) ShowShooter(frame->CurrentUser(), frame->CurrentGun());
  if (core != nullptr) ShowStands(core->CurrentLayout());
  TTInit();
  for (int i = 0; i < 4; ++i) {
    m_tipTexts[i] = RiflePanelRoot(kRifleFirstTip + static_cast<UINT>(i));
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_hWnd;
    // The tooltip finds a tool by its owner window and id, the id here being the picture's window
    // handle. TTInit therefore has to run before the texts are updated.
    ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(kRiflePictureIds[i]));
    ti.lpszText = const_cast<LPWSTR>(m_tipTexts[i].GetString());
    m_tip.SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  UpdateNavigation();
  return TRUE;
}

LRESULT CRiflePanelView::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const int width = LOWORD(lParam);
  const int adjustRight = m_panel.GetWindowRight(GetDlgItem(kRifleAdjustGroup));
  // The space right of the adjustment group loses three gaps: before, between and after the two
  // columns. With a width of 800 and the group ending at 300, each column gets (800 - 300 - 24) /
  // 2 = 238 pixels.
  const int column = (width - adjustRight - 3 * kRifleColumnGap) / 2;
  // Two pictures side by side need 48 pixels, so at that width or less the controls stay where
  // they are. A minimized window, with width 0, also ends here.
  if (column <= 2 * kRiflePictureSize) return 0;
  const int shooterLeft = adjustRight + kRifleColumnGap;
  const int gunLeft = m_panel.PlaceControlX(kRifleShooterGroup, shooterLeft, column) + kRifleColumnGap;
  m_panel.PlaceControlX(kRifleGunGroup, gunLeft, column);
  for (int id : {kRifleUsers, kRifleShooterLine})
    m_panel.PlaceInColumn(id, kRifleShooterGroup, kRifleListLeft, kRifleListWidth, 0);
  m_panel.PlaceInColumn(kRifleGuns, kRifleGunGroup, kRifleListLeft, kRifleListWidth, 0);
  // Integer arithmetic: a column of 238 pixels gives an inset of 4, in line with the 2 % left edge
  // of the lists.
  const int inset = column * kRifleListLeft / 100;
  int x = m_panel.PlaceControl(kRifleAddUser, shooterLeft + inset, kRiflePictureSize, -1, kRiflePictureSize);
  m_panel.PlaceControl(kRifleEditUser, x, kRiflePictureSize, -1, kRiflePictureSize);
  // The button keeps its present width and is aligned to the column's right edge, less the inset.
  const RECT choose = RiflePanelRect(m_hWnd, kRifleChooseShooter);
  m_panel.PlaceControlX(kRifleChooseShooter, shooterLeft + column - inset - (choose.right - choose.left),
                        choose.right - choose.left);
  x = m_panel.PlaceControl(kRifleAddGun, gunLeft + inset, kRiflePictureSize, -1, kRiflePictureSize);
  m_panel.PlaceControl(kRifleEditGun, x, kRiflePictureSize, -1, kRiflePictureSize);
  // Muzzle alignment takes the right half of the gun column.
  m_panel.PlaceControlX(kRifleAlignMuzzle, gunLeft + column / 2, column / 2 - inset);
  Invalidate();
  return 0;
}

LRESULT CRiflePanelView::OnHScroll(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  if (reinterpret_cast<HWND>(lParam) != GetDlgItem(kRifleScale) || core == nullptr) {
    handled = FALSE;
    return 0;
  }
  const auto position = static_cast<int>(SendDlgItemMessage(kRifleScale, TBM_GETPOS, 0, 0));
  // The slider counts in percent, so position 150 becomes a factor of 1.5 and the range 10 to 400
  // becomes 0.1 to 4.0. Without the cast the integer division would drop the fraction. The scale
  // is set before the projector launch is told to refresh.
  core->WindowOps().SetStandScale(static_cast<double>(position) / kRifleScaleNormal);
  core->ProjectorLaunch().RefreshAfterStandScale();
  return 0;
}

LRESULT CRiflePanelView::OnMeasureItem(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  // For control notifications of this kind wParam is the control id; only the stand list is
  // measured and drawn here, and other ids are passed on.
  if (wParam != static_cast<WPARAM>(kRifleStands)) {
    handled = FALSE;
    return 0;
  }
  m_panel.MeasureComboItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
  return TRUE;
}

LRESULT CRiflePanelView::OnDrawItem(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  if (wParam != static_cast<WPARAM>(kRifleStands)) {
    handled = FALSE;
    return 0;
  }
  m_panel.DrawComboItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
  return TRUE;
}

void CRiflePanelView::ShowStands(const CWorldDefinition& layout) {
  if (!m_hWnd) return;
  std::vector<CString> stands;
  // Stands are numbered from 1 in the layout, while the views below are only counted: each
  // contributes an empty name, so the list receives their number but no text.
  for (int i = 1; i <= layout.GetStandCount(); ++i) stands.emplace_back(layout.GetStand(i)->name);
  std::vector<CString> views;
  for (int i = 0; i < layout.GetViewCount(); ++i) views.emplace_back();
  m_panel.FillStandCombo(stands, views);
}

void CRiflePanelView::SetContext(int x, int y) { m_table.SetContext(x, y); }

void CRiflePanelView::ShowShooter(CUserDetails* user, CGunDetails* gun) {
  if (!m_hWnd || !app) return;
  // Items 1 and 2 belong to the shared root section and are filled into the shooter line when
  // GetTextWithItems runs, so both must be set first. A missing user or gun sets an empty text,
  // which also clears the name left from an earlier call.
  RootMessageSection.SetStringItem(1, user ? user->name.GetString() : L"");
  RootMessageSection.SetStringItem(2, gun ? gun->name.GetString() : L"");
  SetDlgItemText(kRifleShooterLine, RootMessageSection.GetTextWithItems(kRifleShooterLineText));
  CUserDetailsArray& users = Users(*app);
  FillShooterCombo(m_panel, kRifleUsers, users, user, 0);
  FillGunCombo(m_panel, kRifleGuns, users, user, gun);
  // Muzzle alignment is offered only while a gun is chosen.
  m_panel.EnableItem(kRifleAlignMuzzle, gun != nullptr);
}

void CRiflePanelView::SetTargets(int count) {
  m_table.SetTargets(count);
  UpdateNavigation();
}

void CRiflePanelView::ResetToDefault() {
  m_table.ResetToDefault();
  UpdateNavigation();
  // Only the fields change here: ShowPair suppresses the typing handler, so nothing is stored or
  // applied by this call.
  ShowPair(m_table.DefaultPair());
}

void CRiflePanelView::UpdateNavigation() {
  if (!m_hWnd) return;
  // The step buttons and the single-entry text exclude each other, so this has to run again
  // whenever the table's targets change.
  const bool steps = m_table.ShowsSteps();
  for (int id : {kRiflePreviousEntry, kRifleNextEntry}) {
    m_panel.EnableItem(id, steps);
    m_panel.ShowItem(id, steps ? SW_SHOW : SW_HIDE);
  }
  m_panel.ShowItem(kRifleSingleEntry, steps ? SW_HIDE : SW_SHOW);
}

void CRiflePanelView::SelectEntry(int index, bool show) {
  const AdjustmentPair pair = m_table.Select(index);
  if (show && m_table.PerTarget() && core != nullptr) {
    // The round's targets marked: the chosen one standing, the others disabled.
    if (CTargetRound* round = core->GetLayout()->GetSquadOrder(core->CycleState().currentRound))
      RifleAdjustmentTable::MarkTargetStates(round->GetTargetStates(core->CurrentLayout()), m_table.Index());
  }
  // ApplyAdjustment takes its values from the edit fields, so the pair has to be shown first;
  // otherwise the previous entry's values would be applied.
  ShowPair(pair);
  ApplyAdjustment();
}

void CRiflePanelView::StoreEntry() {
  // A negative index means that no entry is current, and then the typed values are not stored.
  if (m_table.Index() >= 0) m_table.Store(TypedPair());
}

AdjustmentPair CRiflePanelView::TypedPair() {
  AdjustmentPair pair;
  // Read as signed numbers. Text that is not a number, such as an empty field or a lone minus
  // sign, counts as 0.
  pair.x = static_cast<int>(GetDlgItemInt(kRifleAdjustX, nullptr, TRUE));
  pair.y = static_cast<int>(GetDlgItemInt(kRifleAdjustY, nullptr, TRUE));
  return pair;
}

void CRiflePanelView::ShowPair(const AdjustmentPair& pair) {
  if (!m_hWnd) return;
  // Setting a field raises EN_CHANGE at once. Going from (5, 7) to (12, -3) without the flag would
  // store (12, 7) after the first call. The former value is restored rather than cleared, so a
  // caller that already set the flag keeps it.
  const bool wasTyping = m_typing;
  m_typing = true;
  SetDlgItemInt(kRifleAdjustX, static_cast<UINT>(pair.x), TRUE);
  SetDlgItemInt(kRifleAdjustY, static_cast<UINT>(pair.y), TRUE);
  m_typing = wasTyping;
}

void CRiflePanelView::ApplyAdjustment() {
  const AdjustmentPair pair = TypedPair();
  m_appliedX = RifleAdjustmentTable::Metres(pair.x);
  m_appliedY = RifleAdjustmentTable::Metres(pair.y);
  if (core != nullptr && core->GetSession() != nullptr) {
    // The session gets the new values before it is notified of the changed settings.
    core->GetSession()->SetSightAdjustment(m_appliedX, m_appliedY);
    core->GetSession()->OnFrameEvent(kFrameEventRifleSettings, nullptr);
  } else if (core != nullptr && precision != nullptr && m_table.Index() >= 0) {
    // Without a session the unit's laser spot sits on the chosen target, moved by the pair.
    CTargetPrecisionController controller(core->CurrentLayout(), *precision);
    // Table entries count from 0 and the controller's targets from 1, so entry 0 selects target 1.
    // The spot is moved only if the selection returns 0.
    if (controller.SelectTarget(m_table.Index() + 1) == 0) controller.MoveSpot(m_appliedX, m_appliedY);
  }
}

void CRiflePanelView::OnAdjustmentTyped(int id) {
  if (m_typing) return;
  m_typing = true;
  if (m_table.Index() < 0) {
    // Entry 0 made current without losing what was typed.
    const CString x = GetDlgItemText(kRifleAdjustX);
    const CString y = GetDlgItemText(kRifleAdjustY);
    DWORD start = 0, end = 0;
    // Replacing an edit's text resets its caret, so the selection is read beforehand and put back
    // afterwards; the user can go on typing at the same place.
    SendDlgItemMessage(id, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    m_table.Select(0);
    SetDlgItemText(kRifleAdjustX, x);
    SetDlgItemText(kRifleAdjustY, y);
    SendDlgItemMessage(id, EM_SETSEL, start, end);
  }
  StoreEntry();
  ApplyAdjustment();
  // While the projector shows the shots, the typed pair is the default from now on.
  if (core != nullptr && app != nullptr && core->HasProjectorWindow() && core->ProjectorWindow().IsVisible()) {
    const AdjustmentPair typed = TypedPair();
    app->TargetAdjustX = typed.x;
    app->TargetAdjustY = typed.y;
  }
  m_typing = false;
}

void CRiflePanelView::ShowSessionState(bool running) {
  // The caption names the action the button offers next: the stop text while running, the start
  // text otherwise.
  if (m_hWnd) SetDlgItemText(kRifleStartStop, RiflePanelRoot(running ? kRifleStopText : kRifleStartText));
}

void CRiflePanelView::EnableNextTarget(bool enabled) {
  if (m_hWnd) m_panel.EnableItem(kRifleNextTarget, enabled);
}

void CRiflePanelView::ShowNextTarget() {
  if (m_hWnd) m_panel.ShowItem(kRifleNextTarget, SW_SHOW);
}

void CRiflePanelView::ShowOnlyGun(CGunDetails* gun) {
  if (!m_hWnd) return;
  SendDlgItemMessage(kRifleGuns, CB_RESETCONTENT, 0, 0);
  if (gun == nullptr) return;
  // The item carries the gun's pointer, which OnShooterOrGunChanged reads back, so the gun must
  // outlive its list entry.
  const int index = m_panel.AddComboItem(kRifleGuns, gun->name, reinterpret_cast<LPARAM>(gun));
  SendDlgItemMessage(kRifleGuns, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void CRiflePanelView::OnShooterOrGunChanged() {
  auto* user = reinterpret_cast<CUserDetails*>(m_panel.GetComboSelData(kRifleUsers));
  auto* gun = reinterpret_cast<CGunDetails*>(m_panel.GetComboSelData(kRifleGuns));
  // With nothing selected the item data is CB_ERR, that is -1, which would pass a null test as a
  // pointer. It is turned into null before use; a missing user ends the handler, a missing gun
  // does not.
  if (reinterpret_cast<LPARAM>(user) == CB_ERR) user = nullptr;
  if (reinterpret_cast<LPARAM>(gun) == CB_ERR) gun = nullptr;
  if (!app || !frame || !user) return;
  FormQuestions questions(m_hWnd, *app, *frame, projectorMessage ? projectorMessage() : nullptr);
  const ShooterChoice choice = DecideShooterChoice(Users(*app), user, gun, questions);
  if (choice.refillGuns) FillGunCombo(m_panel, kRifleGuns, Users(*app), user, choice.gun);
  if (!choice.apply) {
    // A choice that is not applied puts the lists back to the frame's current shooter and gun.
    ShowShooter(frame->CurrentUser(), frame->CurrentGun());
    return;
  }
  frame->LeaveStopMotion(0);
  frame->SetShooter(user, choice.gun, 5);
  ShowShooter(user, choice.gun);
}

LRESULT CRiflePanelView::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (frame == nullptr || core == nullptr) {
    handled = FALSE;
    return 0;
  }
  const bool clicked = code == BN_CLICKED;
  // The pictures report a click with their own notification code, not BN_CLICKED, so the two kinds
  // are tested separately.
  const bool pictureClicked = code == kPictureButtonUp;
  switch (id) {
    case kRifleUsers:
    case kRifleGuns:
      // Windows sends CBN_SELCHANGE for the user's choice, not for CB_SETCURSEL, so selecting an
      // item from code does not lead back here.
      if (code == CBN_SELCHANGE) OnShooterOrGunChanged();
      break;
    case kRifleAdjustX:
    case kRifleAdjustY:
      if (code == EN_CHANGE) OnAdjustmentTyped(id);
      break;
    case kRiflePreviousEntry:
    case kRifleNextEntry:
      if (clicked) {
        // The typed pair is saved under the current index before SelectEntry changes that index
        // and overwrites the fields.
        StoreEntry();
        SelectEntry(id == kRifleNextEntry ? m_table.NextIndex() : m_table.PreviousIndex(), true);
      }
      break;
    case kRifleStartStop:
      // The caption follows the state returned by StartSession, not the mere fact of the click.
      if (clicked) ShowSessionState(core->SessionControl().StartSession(kRifleSessionType, 0));
      break;
    case kRifleNextTarget:
      if (clicked) core->RunTarget(0);
      break;
    case kRifleChooseShooter:
      if (clicked) core->ShooterCommands().OnSelectUser();
      break;
    case kRifleAlignMuzzle:
      if (clicked) frame->OnAlignMuzzle();
      break;
    case kRifleAddUser:
      if (pictureClicked) frame->OnAddUser();
      break;
    case kRifleEditUser:
      if (pictureClicked) frame->OnManageUsers(1);
      break;
    case kRifleEditGun:
      if (pictureClicked) frame->OnEditGun();
      break;
    default:
      // The add-gun picture (1358) has no action of its own here.
      handled = FALSE;
      break;
  }
  return 0;
}
