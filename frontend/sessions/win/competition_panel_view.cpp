/*
 * Drives the competition side panel: OnInitDialog loads texts, pictures and tooltips, and later
 * window messages become calls on m_core, m_frame or the lamp. Control also runs the other way,
 * because m_core was given this object as its window and calls back through Ask, ShowCombos and
 * HideAndDisable. The shooter and gun combos carry list indexes as item data, so ShowCombos, which
 * writes them, and OnCommand, which reads them, must agree. ShowCombos, HideAndDisable, SetTarget
 * and SetDistance do nothing while m_hWnd is null.
 */
#include "sessions/win/competition_panel_view.h"

#include "data/gun_details.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "platform/ui_seam.h"
#include "sessions/session_frame.h"

namespace {

// The order is shared: index i also selects the image file, the tooltip text and the m_pictures
// entry. For i = 2 that is IDC_PANEL_ADD_GUN, addgun24.png and message 732.
constexpr int kCompetitionPictureIds[4] = {IDC_PANEL_ADD_SHOOTER, IDC_PANEL_EDIT_SHOOTER, IDC_PANEL_ADD_GUN,
                                           IDC_PANEL_EDIT_GUN};
constexpr const wchar_t* kCompetitionPictureFiles[4] = {L"Images\\adduser24.png", L"Images\\edit24.png",
                                                        L"Images\\addgun24.png", L"Images\\edit24.png"};
// Root messages: the pictures' tooltips, a target without a name, the gun entries (own, shared).
constexpr UINT kCompetitionFirstTip = 730;
constexpr UINT kCompetitionNoName = 701;
constexpr UINT kCompetitionOwnGun = 490;
constexpr UINT kCompetitionSharedGun = 491;
constexpr int kCompetitionCountdownFont = 1;  // large bold

// Passing both corners to MapWindowPoints turns the screen rectangle into the panel's client
// coordinates. With the client origin at (100,50), a control at (110,70)-(210,90) becomes
// (10,20)-(110,40).
RECT CompetitionPanelRect(HWND panel, int id) {
  RECT r{};
  ::GetWindowRect(::GetDlgItem(panel, id), &r);
  ::MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// MoveWindow takes a size instead of a second corner, so (10,20)-(110,40) becomes x 10, y 20,
// width 100, height 20.
CompetitionBox CompetitionPanelBox(HWND panel, int id) {
  const RECT r = CompetitionPanelRect(panel, id);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void MoveCompetitionControl(HWND panel, int id, const CompetitionBox& box) {
  ::MoveWindow(::GetDlgItem(panel, id), box.x, box.y, box.width, box.height, TRUE);
}

}  // namespace

// The window goes first, while the members its message handlers use still exist.
CCompetitionPanelView::~CCompetitionPanelView() { Destroy(); }

// A second call keeps the existing window but takes the new frame. The qualified name is needed
// because this override hides the base template's Create.
WindowHandle CCompetitionPanelView::Create(WindowHandle parent, SessionFrame* frame) {
  m_session = frame;
  if (m_hWnd == nullptr) CDialogImpl<CCompetitionPanelView>::Create(static_cast<HWND>(parent));
  return m_hWnd;
}

void CCompetitionPanelView::Destroy() {
  // IsWindow covers a handle whose window is already gone, for instance destroyed together with
  // its parent.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
}

LRESULT CCompetitionPanelView::OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  if (m_tip.IsWindow()) {
    MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
    m_tip.RelayEvent(&msg);
  }
  // The tooltip only watches the mouse; leaving the message unhandled lets its normal processing
  // go on.
  handled = FALSE;
  return 0;
}

LRESULT CCompetitionPanelView::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"Competitions");
  m_section.SetDialogTexts(m_hWnd);
  // The helper needs its window before the font call below and before anything ShowCombos adds
  // through it.
  m_panel.Attach(m_hWnd);
  m_panel.SetItemFont(kPanelCountdown, kCompetitionCountdownFont);
  for (int i = 0; i < 4; ++i) {
    m_pictures[i] = CInteractivePictureControl::FromHandle(GetDlgItem(kCompetitionPictureIds[i]));
    if (m_pictures[i] != nullptr)
      m_pictures[i]->LoadImageFile(m_app.InstallFilePath(kCompetitionPictureFiles[i]), true);
  }
  // TTM_UPDATETIPTEXTW replaces the text of a tool the tooltip already knows by hwnd and uId, so
  // the tooltip is set up before the loop.
  TTInit();
  for (int i = 0; i < 4; ++i) {
    // The text is kept in a member so that lpszText does not point into a temporary string.
    m_tipTexts[i] = RootMessageSection.GetText(kCompetitionFirstTip + static_cast<UINT>(i));
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_hWnd;
    ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(kCompetitionPictureIds[i]));
    ti.lpszText = const_cast<LPWSTR>(m_tipTexts[i].GetString());
    m_tip.SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  m_lamp.SetSecondColour(kLampGreen);
  m_core.RefreshShooter(m_frame.CurrentShooter(), m_frame.CurrentGun());
  return TRUE;
}

LRESULT CCompetitionPanelView::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
  CompetitionPanelPlaces now;
  now.roundGroup = CompetitionPanelBox(m_hWnd, IDC_PANEL_ROUND_GROUP);
  now.shooterGroup = CompetitionPanelBox(m_hWnd, IDC_PANEL_SHOOTER_GROUP);
  now.gunGroup = CompetitionPanelBox(m_hWnd, IDC_PANEL_GUN_GROUP);
  now.shooterCombo = CompetitionPanelBox(m_hWnd, IDC_PANEL_SHOOTERS);
  now.gunCombo = CompetitionPanelBox(m_hWnd, IDC_PANEL_GUNS);
  now.align = CompetitionPanelBox(m_hWnd, kPanelAlign);
  for (int i = 0; i < 4; ++i) now.pictures[i] = CompetitionPanelBox(m_hWnd, kCompetitionPictureIds[i]);
  // WM_SIZE packs the new client width into the low word of lParam and the height into the high
  // word.
  const CompetitionPanelPlaces p = CompetitionPanelLayout(LOWORD(lParam), HIWORD(lParam), now);
  // The layout starts from where the controls are now. Applying a collapsed result, as for a size
  // of 0 by 0, would make those lost sizes the input of the next WM_SIZE, so nothing is moved.
  if (p.shooterGroup.width <= 0 || p.gunGroup.width <= 0 || p.roundGroup.height <= 0) return 0;
  MoveCompetitionControl(m_hWnd, IDC_PANEL_ROUND_GROUP, p.roundGroup);
  MoveCompetitionControl(m_hWnd, IDC_PANEL_SHOOTER_GROUP, p.shooterGroup);
  MoveCompetitionControl(m_hWnd, IDC_PANEL_GUN_GROUP, p.gunGroup);
  MoveCompetitionControl(m_hWnd, IDC_PANEL_SHOOTERS, p.shooterCombo);
  MoveCompetitionControl(m_hWnd, IDC_PANEL_GUNS, p.gunCombo);
  MoveCompetitionControl(m_hWnd, kPanelAlign, p.align);
  for (int i = 0; i < 4; ++i) MoveCompetitionControl(m_hWnd, kCompetitionPictureIds[i], p.pictures[i]);
  Invalidate();
  return 0;
}

LRESULT CCompetitionPanelView::OnDrawItem(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  // For WM_DRAWITEM wParam is the control's id; other owner-drawn controls are passed on.
  if (wParam != static_cast<WPARAM>(IDC_PANEL_LAMP)) {
    handled = FALSE;
    return 0;
  }
  m_lamp.Draw(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
  return TRUE;
}

// The message map admits WM_USER + 110 to 112, so the default branch is 112, whose wParam m_core's
// Notification decodes. 110 carries the lamp's colour and a number, 111 its total.
LRESULT CCompetitionPanelView::OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
  switch (message - WM_USER) {
    case 110:
      m_panel.SetProgressLamp(&m_lamp, static_cast<COLORREF>(wParam), static_cast<int>(lParam));
      break;
    case 111:
      m_lamp.SetTotal(static_cast<int>(wParam));
      break;
    default:
      switch (CompetitionPanelCore::Notification(wParam)) {
        case CompetitionPanelCore::Notice::kRefreshShooter:
          m_core.RefreshShooter(m_frame.CurrentShooter(), m_frame.CurrentGun());
          break;
        case CompetitionPanelCore::Notice::kCountdown:
          // Only the low word counts, shown unsigned: 0 to 65535.
          SetDlgItemInt(kPanelCountdown, LOWORD(lParam), FALSE);
          break;
        case CompetitionPanelCore::Notice::kNone:
          break;
      }
      break;
  }
  return 0;
}

LRESULT CCompetitionPanelView::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  switch (id) {
    case kPanelStartRound:
      m_core.StartRound(false);
      break;
    case kPanelAbandon:
      m_core.Abandon();
      break;
    case IDC_PANEL_SHOOTERS:
    case IDC_PANEL_GUNS:
      // Either combo reports both choices. Refilling them in ShowCombos does not come back here,
      // since CB_SETCURSEL sends no CBN_SELCHANGE.
      if (code == CBN_SELCHANGE) {
        // The entries' indexes into the core's lists, which it keeps filled with shooters and
        // guns alive; -1 without a choice.
        const auto entry = [this](int combo) {
          // The row is translated to its item data because row and list index differ if the combo
          // sorts its entries.
          const int selected = static_cast<int>(SendDlgItemMessage(combo, CB_GETCURSEL, 0, 0));
          return static_cast<int>(m_panel.GetComboItemData(combo, selected, -1));
        };
        m_core.ShooterChosen(entry(IDC_PANEL_SHOOTERS), entry(IDC_PANEL_GUNS));
      }
      break;
    case kPanelAlign:
      m_frame.OnAlignMuzzle();
      break;
    case IDC_PANEL_LAMP:
      m_frame.OnAutoReleaseSettings();
      break;
    case IDC_PANEL_ADD_SHOOTER:
    case IDC_PANEL_EDIT_SHOOTER:
    case IDC_PANEL_ADD_GUN:
    case IDC_PANEL_EDIT_GUN:
      break;  // the shooter and gun are changed between rounds from the main form's pictures
    default:
      handled = FALSE;
      break;
  }
  return 0;
}

bool CCompetitionPanelView::Ask(int message, int caption, bool noDefault) {
  const CString text = m_section.GetText(static_cast<UINT>(message));
  const CString title = m_section.GetText(static_cast<UINT>(caption));
  // With noDefault the second button, No, has the focus, so pressing Enter declines. Anything but
  // IDYES counts as no.
  const UINT style = MB_YESNO | MB_ICONQUESTION | (noDefault ? MB_DEFBUTTON2 : 0);
  return vk::ui::ShowMessageBoxW(m_hWnd, text, title, style) == IDYES;
}

void CCompetitionPanelView::HideAndDisable() {
  if (m_hWnd == nullptr) return;
  ShowWindow(SW_HIDE);
  EnableWindow(FALSE);
}

// Rebuilds both combos from the core's lists. Each selection is set after its filling because
// CB_RESETCONTENT clears it; an index of -1 leaves nothing selected.
void CCompetitionPanelView::ShowCombos(const Combos& combos) {
  if (m_hWnd == nullptr) return;
  SendDlgItemMessage(IDC_PANEL_SHOOTERS, CB_RESETCONTENT, 0, 0);
  for (std::size_t i = 0; i < combos.shooters.size(); ++i)
    m_panel.AddComboItem(IDC_PANEL_SHOOTERS, combos.shooters[i]->name, static_cast<LPARAM>(i));
  SendDlgItemMessage(IDC_PANEL_SHOOTERS, CB_SETCURSEL, static_cast<WPARAM>(combos.shooter), 0);
  SendDlgItemMessage(IDC_PANEL_GUNS, CB_RESETCONTENT, 0, 0);
  const CUserDetails* owner = combos.shooter >= 0 ? combos.shooters[static_cast<std::size_t>(combos.shooter)] : nullptr;
  for (std::size_t i = 0; i < combos.guns.size(); ++i) {
    const CGunDetails* g = combos.guns[i];
    // GetTextWithItems inserts this name, so it has to be set anew for each gun before the text is
    // fetched.
    RootMessageSection.SetStringItem(1, g->name);
    // With no shooter selected a gun gets the own-gun text, 490; 491 is used only when a selected
    // shooter does not have it.
    const UINT message = owner == nullptr || owner->HasGun(g) ? kCompetitionOwnGun : kCompetitionSharedGun;
    m_panel.AddComboItem(IDC_PANEL_GUNS, RootMessageSection.GetTextWithItems(message), static_cast<LPARAM>(i));
  }
  SendDlgItemMessage(IDC_PANEL_GUNS, CB_SETCURSEL, static_cast<WPARAM>(combos.gun), 0);
  m_panel.EnableItem(IDC_PANEL_SHOOTERS, !combos.running);
  m_panel.EnableItem(IDC_PANEL_GUNS, !combos.running);
  m_panel.EnableItem(kPanelAlign, combos.alignEnabled);
}

void CCompetitionPanelView::SetTarget(int target) {
  if (m_hWnd == nullptr) return;
  SendDlgItemMessage(IDC_PANEL_TARGETS, CB_RESETCONTENT, 0, 0);
  // This text stays when target is 0, there is no session or the record cannot be read. The combo
  // then still gets its single entry, with the target number as item data.
  CString name = RootMessageSection.GetText(kCompetitionNoName);
  TargetRecordValues values;
  if (target != 0 && m_session != nullptr && m_session->ReadTargetRecord(m_session->LayoutTargetRecord(target), values))
    name = values.name;
  m_panel.AddComboItem(IDC_PANEL_TARGETS, name, target);
  SendDlgItemMessage(IDC_PANEL_TARGETS, CB_SETCURSEL, 0, 0);
}

void CCompetitionPanelView::SetDistance(double first, double second) {
  if (m_hWnd == nullptr) return;
  // A second distance of zero or less means there is just one: (25, 50) shows a pair, (25, 0)
  // shows 25 alone.
  if (second > 0)
    m_panel.SetItemValuePair(IDC_PANEL_DISTANCE, first, second);
  else
    m_panel.SetItemValue(IDC_PANEL_DISTANCE, first);
}
