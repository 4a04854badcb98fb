/*
 * Edits one shooter: name, eye height, handicap, guns, password and score subscription.
 * OnInitDialog fills the controls from m_user, and OnOk gathers them into UserEditFields for
 * UserEditCore to check, store and finish. Guns are different: adding, editing and deleting act on
 * m_user at once, without waiting for OK. The gun rows carry pointers to guns that m_user owns, so
 * a row and its gun must be removed together. Password handling takes part only when the caller's
 * access mode is on.
 */
#include "data/win/user_dlg.h"

#include <commctrl.h>

#include "data/win/edit_gun_dlg.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"

namespace {

enum UserDlgMessages : unsigned {
  kGunColumn = 121,
  kEyeUnitMetres = 125,
  kEyeUnitInches = 126,
  kHandicapEntry = 127,
  kDeleteGunQuestion = 130,
};

constexpr int kLastHandicap = 27;
constexpr wchar_t kScorecardsImage[] = L"Images\\ScoreCards.png";

}  // namespace

// Writes the access record under the shooter's UserID, so the id must be assigned before the call.
// An empty password writes no record at all.
void WriteNewShooterRecord(const CAppData& app, const CUserDetails& user, const CString& password, int level) {
  if (password.IsEmpty()) return;
  const AccessShooter shooter{user.UserID, user.name};
  UserAccessFile access(app, &shooter);
  access.WriteUserRecord(&shooter, password, level);
}

LRESULT CUserDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_section.LoadSubSection(RootMessageSection, L"EditUser");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.SetCaption(m_section.GetAltText(user_edit::kCaption));
  m_imperial = !m_helper.UsesMetricUnits(true);

  SetDlgItemText(IDC_USER_NAME, m_user->name);
  m_helper.SetItemDistance(IDC_USER_EYE, m_user->eyeHeight, kUnitInches);
  SetDlgItemText(IDC_USER_EYE_UNIT, m_section.GetText(m_imperial ? kEyeUnitInches : kEyeUnitMetres));
  for (int h = user_edit::kFirstHandicap; h <= kLastHandicap; ++h) {
    m_section.SetIntItem(1, h);
    m_helper.AddComboItem(IDC_USER_HANDICAP, m_section.GetTextWithItems(kHandicapEntry), h);
  }
  // Entries start at the first handicap, so a handicap two above it is entry 2. Anything lower
  // selects entry 0.
  const int entry = m_user->Handicap < user_edit::kFirstHandicap ? 0 : m_user->Handicap - user_edit::kFirstHandicap;
  ::SendDlgItemMessageW(m_hWnd, IDC_USER_HANDICAP, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);

  if (!m_host.HasRifleMode()) {
    for (int id : {IDC_USER_NEW_RIFLE, IDC_USER_NEW_PISTOL}) {
      m_helper.EnableItem(id, false);
      m_helper.ShowItem(id, SW_HIDE);
    }
  }

  if (auto* picture = CInteractivePictureControl::FromHandle(GetDlgItem(IDC_USER_SCORECARDS_PICTURE)))
    picture->LoadImageFile(m_app.installFolder + kScorecardsImage, false);
  m_helper.SetListFullRowStyle(IDC_USER_GUNS);
  RECT list{};
  ::GetClientRect(GetDlgItem(IDC_USER_GUNS), &list);
  m_helper.AddListColumn(IDC_USER_GUNS, m_section.GetText(kGunColumn), list.right - list.left);
  for (int i = 0; i < m_user->guns.GetCount(); ++i) AddGunRow(m_user->guns.Get(i));

  // Filled before the access file is made, which receives the address of m_shooter. That is a
  // member, so it lives beyond this method.
  m_shooter.userId = m_user->UserID;
  m_shooter.name = m_user->name;
  m_accessOn = m_caller.GetAccessMode() != 0;
  if (m_accessOn) {
    m_userAccess = std::make_unique<UserAccessFile>(m_app, &m_shooter);
    // The record is looked up only for a positive UserID. m_hasRecord and m_recordLevel1 keep the
    // state at opening, which OnOk needs to decide what has to be written.
    m_hasRecord = m_user->UserID > 0 && m_userAccess->LoadUserLevel(m_user->UserID);
    m_recordLevel1 = m_hasRecord && m_userAccess->IsLevel1();
    CheckDlgButton(IDC_USER_LEVEL1, m_recordLevel1 ? BST_CHECKED : BST_UNCHECKED);
    m_helper.EnableItem(IDC_USER_LEVEL1, m_caller.IsAdministrator());
    // The name can be changed by an administrator or a level 1 caller, while the level check box
    // above is for administrators only.
    m_helper.SetItemReadOnly(IDC_USER_NAME, !m_caller.IsAdministrator() && !m_caller.IsLevel1());
  } else {
    m_helper.HideGroup(IDC_USER_PASSWORD_GROUP, TRUE);
  }
  // Working copies: OnSubscribe changes these, and the shooter gets them through UserEditCore on
  // OK.
  m_email = m_user->Email;
  m_onlineScores = m_user->OnlineScores;
  // The online score card subscription, where the host offers one.
  m_helper.EnableItem(IDC_USER_SUBSCRIBE, m_host.HasSubscription());
  UpdateButtons();
  CenterWindow(GetParent());
  return TRUE;
}

void CUserDlg::AddGunRow(CGunDetails* gun) {
  // The list is sorted by name (LVS_SORTASCENDING): rows are found by their data.
  m_helper.AddListItem(IDC_USER_GUNS, gun->name, reinterpret_cast<LPARAM>(gun));
}

int CUserDlg::FirstSelectedRow() const { return m_helper.GetListSelection(IDC_USER_GUNS); }

// Depends on the name field and the gun selection, so it runs after either changes. Editing needs
// exactly one gun, deleting at least one.
void CUserDlg::UpdateButtons() {
  const int selected = m_helper.GetListSelectedCount(IDC_USER_GUNS);
  m_helper.EnableItem(IDC_USER_DELETE_GUN, selected >= 1);
  m_helper.EnableItem(IDC_USER_EDIT_GUN, selected == 1);
  m_helper.EnableItem(IDOK, m_helper.GetItemTextLength(IDC_USER_NAME) > 0);
}

int CUserDlg::Warn(unsigned message, UINT style) {
  return m_section.ShowMessageBox(m_hWnd, message, user_edit::kCaption, static_cast<WORD>(style));
}

// Shotguns open in the local editor and other types go to the host. Callers compare the result
// with IDOK, so returning IDCANCEL when there is no calculator makes them drop or leave the gun.
int CUserDlg::RunGunEditor(CGunDetails& gun, bool isNew) {
  if (gun.GunType != gun::kShotgun) return m_host.RunRifleDialog(gun, isNew);
  PoiCalculator* poi = m_host.Poi();
  if (poi == nullptr) return IDCANCEL;  // the gun editor's preview needs the 3D view
  CEditGunDlg dlg(*poi);
  dlg.m_shooter = m_user;
  dlg.m_gun = &gun;
  return static_cast<int>(dlg.DoModal(m_hWnd));
}

LRESULT CUserDlg::OnNameChange(WORD, WORD, HWND, BOOL&) {
  UpdateButtons();
  return 0;
}

LRESULT CUserDlg::OnNewGun(WORD, WORD id, HWND, BOOL&) {
  const int type = id == IDC_USER_NEW_RIFLE ? 1 : id == IDC_USER_NEW_PISTOL ? 2 : gun::kShotgun;
  auto gun = std::make_unique<CGunDetails>(m_app, type);
  if (RunGunEditor(*gun, true) != IDOK) return 0;  // the new gun is dropped
  // The gun joins the shooter only after the editor's OK. Add takes ownership and returns the
  // plain pointer that the row keeps as its data.
  AddGunRow(m_user->guns.Add(std::move(gun)));
  UpdateButtons();
  return 0;
}

LRESULT CUserDlg::OnEditGun(WORD, WORD, HWND, BOOL&) {
  const int row = FirstSelectedRow();
  if (row < 0) return 0;
  auto* gun = reinterpret_cast<CGunDetails*>(m_helper.GetListItemData(IDC_USER_GUNS, row));
  // The row's pointer is used only if the shooter still has that gun.
  if (gun == nullptr || !m_user->HasGun(gun)) return 0;
  if (RunGunEditor(*gun, false) == IDOK) m_helper.SetListItemText(IDC_USER_GUNS, row, gun->name);
  return 0;
}

LRESULT CUserDlg::OnDeleteGun(WORD, WORD, HWND, BOOL&) {
  const int row = FirstSelectedRow();
  if (row < 0) return 0;
  auto* gun = reinterpret_cast<CGunDetails*>(m_helper.GetListItemData(IDC_USER_GUNS, row));
  if (gun == nullptr || !m_user->HasGun(gun)) return 0;
  // The name is read for the question while the gun still exists; RemoveGun comes after the
  // answer.
  m_section.SetStringItem(1, gun->name);
  const CString question = m_section.GetTextWithItems(kDeleteGunQuestion);
  if (vk::ui::ShowMessageBoxW(m_hWnd, question, m_section.GetAltText(user_edit::kCaption),
                              MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  m_user->RemoveGun(gun);
  m_helper.DeleteListItem(IDC_USER_GUNS, row);
  UpdateButtons();
  return 0;
}

LRESULT CUserDlg::OnSubscribe(WORD, WORD, HWND, BOOL&) {
  // The subscription dialog works on local copies, so leaving it without OK keeps the earlier
  // address and setting.
  CString email = m_email;
  int scores = m_onlineScores;
  if (m_host.HasSubscription() && m_host.RunSubscription(email, scores) == IDOK) {
    m_email = email;
    m_onlineScores = scores;
  }
  return 0;
}

LRESULT CUserDlg::OnPicture(WORD code, WORD, HWND, BOOL&) {
  if (code == kPictureButtonUp) m_host.OpenScorecardsPage();
  return 0;
}

LRESULT CUserDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  // UpdateButtons disables OK while the name is empty, and a command that arrives all the same is
  // dropped here.
  if (!::IsWindowEnabled(GetDlgItem(IDOK))) return 0;
  UserEditFields fields;
  fields.name = GetDlgItemText(IDC_USER_NAME);
  fields.eyeHeight = GetDlgItemText(IDC_USER_EYE);
  fields.handicap = static_cast<int>(m_helper.GetComboSelData(IDC_USER_HANDICAP));
  if (fields.handicap < user_edit::kFirstHandicap) fields.handicap = user_edit::kFirstHandicap;
  // With access off the password fields are hidden and both strings stay empty, so no password is
  // taken from them.
  if (m_accessOn) {
    fields.password = GetDlgItemText(IDC_USER_PASSWORD);
    fields.confirmation = GetDlgItemText(IDC_USER_CONFIRM);
  }
  fields.email = m_email;
  fields.onlineScores = m_onlineScores;
  UserEditCore core(*m_user, m_users, m_imperial, m_accessOn, m_mustHaveGun);
  // Check comes before Store so that a refusal leaves the shooter unchanged and the dialog open.
  // Message 0 means accepted; the other values are message numbers, some with their own text items
  // or focus.
  const UserEditRefusal refusal = core.Check(fields);
  switch (refusal.message) {
    case 0:
      break;
    case user_edit::kNameTaken:
      m_section.SetStringItem(1, refusal.item);
      m_section.ShowMessageBox(m_hWnd, user_edit::kNameTaken, user_edit::kCaption, MB_ICONEXCLAMATION);
      ::SendDlgItemMessageW(m_hWnd, IDC_USER_NAME, EM_SETSEL, 0, -1);
      ::SetFocus(GetDlgItem(IDC_USER_NAME));
      return 0;
    // Here the label's message number doubles as the refusal code, and the refusal brings the
    // allowed range with it.
    case user_edit::kEyeHeightLabel:
      m_helper.ShowRangeWarning(IDC_USER_EYE, MakeFieldLabel(m_section.GetText(user_edit::kEyeHeightLabel)),
                                refusal.min, refusal.max, false);
      return 0;
    case user_edit::kPasswordsDiffer:
      Warn(refusal.message, MB_ICONEXCLAMATION);
      ::SetFocus(GetDlgItem(IDC_USER_PASSWORD));
      return 0;
    default:
      Warn(refusal.message, MB_ICONEXCLAMATION);
      ::SetFocus(GetDlgItem(IDC_USER_NAME));
      return 0;
  }
  const UserEditChanges changes = core.Store(fields);
  const bool level1 = IsDlgButtonChecked(IDC_USER_LEVEL1) == BST_CHECKED;
  // The level goes with a typed password; without one m_level keeps its earlier value.
  if (!fields.password.IsEmpty()) m_level = level1 ? kLevelOne : kLevelUser;
  // The first two choices use m_userAccess, which exists only with access on. They write to the
  // access file directly, whereas kOutputs leaves the password in m_password for the caller to
  // read after the dialog.
  switch (ChoosePasswordStore(m_accessOn, m_hasRecord, m_recordLevel1, fields.password, level1)) {
    case PasswordStore::kSetPassword:
      m_userAccess->SetPassword(&fields.password, m_level);
      break;
    case PasswordStore::kSetLevel:
      m_userAccess->SetLevel(level1 ? kLevelOne : kLevelUser);
      break;
    case PasswordStore::kOutputs:
      m_password = fields.password;
      break;
    case PasswordStore::kNothing:
      break;
  }
  core.Finish(changes, m_squads, m_host.Poi());
  EndDialog(1);
  return 0;
}

LRESULT CUserDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CUserDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"Shooter");
  return 0;
}

LRESULT CUserDlg::OnGunSelection(int, LPNMHDR, BOOL&) {
  UpdateButtons();
  return 0;
}

// The arguments can be zero because OnEditGun uses the selected row instead. A double click with
// no row selected does nothing.
LRESULT CUserDlg::OnGunDoubleClick(int, LPNMHDR, BOOL& handled) { return OnEditGun(0, 0, nullptr, handled); }
