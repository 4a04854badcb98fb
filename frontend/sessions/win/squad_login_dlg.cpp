/*
 * Runs the window in which a squad's members sign in, choose stand, gun and handicap, and are
 * checked before shooting starts. Opening it loads the layout, builds the rows from the squad and,
 * with access control on, reads the members' records for their credits. From then on m_rows holds
 * the state: a handler that changes rows first reads the controls into them, then shows them again
 * and rechecks the limits that enable OK. Credits and chosen guns are kept by squad member number,
 * not by row, so they stay with a member whose row moves. OK goes through Accept, which repeats
 * the checks on freshly read controls.
 */
#include "sessions/win/squad_login_dlg.h"

#include <cstdint>

#include "data/gun_details.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"
#include "sessions/active_squad.h"
#include "sessions/win/squad_credits_dlg.h"

namespace {

enum SquadLoginMessages : UINT {
  kSquadLoginCaption = 1,
  kSquadLoginHandicapEntry = 121,
};
// Root messages: a gun list entry for the member's own gun and for another's shared gun; the
// eye-height warning's caption.
enum SquadLoginRootMessages : UINT {
  kSquadLoginOwnGun = 490,
  kSquadLoginSharedGun = 491,
  kSquadLoginRootCaption = 1,
};

constexpr wchar_t kSquadLoginHelpPage[] = L"SquadLogin";
// Appended directly to the install folder, which therefore has to end in a separator.
constexpr wchar_t kSquadLoginPicture[] = L"Images\\updown.png";

// The row whose control of the given kind has the id; -1 when none has.
int SquadLoginRowOf(int id, int SquadLoginRowIds::*kind) {
  // The pointer to member picks the column to search, so one loop serves buttons, pictures and
  // password fields. Id 1534 with the login column gives row 2.
  for (int r = 0; r < kSquadLoginRows; ++r) {
    if (kSquadLoginRowIds[r].*kind == id) return r;
  }
  return -1;
}

}  // namespace

// The three references are kept, not copied, so their objects must outlive the dialog.
CSquadLoginDlg::CSquadLoginDlg(CAppData& app, SquadLoginLayoutChooser& chooser, ResultsOutputs& outputs)
    : m_app(app), m_chooser(chooser), m_outputs(outputs) {}

// Defined here, where CWorldDefinition is a complete type; the header only declares it, and the
// unique_ptr could not delete it there.
CSquadLoginDlg::~CSquadLoginDlg() = default;

// Only sets the path. The layout itself is read when the dialog opens.
void CSquadLoginDlg::SetLayoutName(const CString& name) {
  m_layoutPath = SquadLayoutPath(m_app.Platform().Files(), m_app.dataFolder, m_app.installFolder, name);
}

// Without a squad no window opens and the result is that of Cancel. The administrator flags are
// cleared so that each run asks for his password afresh.
INT_PTR CSquadLoginDlg::DoModal(HWND owner) {
  if (m_squad == nullptr) return IDCANCEL;
  m_administratorAsked = false;
  m_administratorGiven = false;
  return CDialogImpl<CSquadLoginDlg>::DoModal(owner);
}

// The rows are made when the dialog opens and survive its closing; before the first opening the
// order is empty.
std::vector<int> CSquadLoginDlg::GetRowOrder() const {
  return m_rows != nullptr ? m_rows->Order() : std::vector<int>{};
}

// Goes through the row's member number because rows can be moved: row 0 need not be member 0. The
// result can be null, and callers check for it.
CUserDetails* CSquadLoginDlg::MemberOfRow(int r) const { return m_squad->GetMember(m_rows->At(r).member); }

// Works on a local definition and replaces m_layout only once the file was found, so m_facts, the
// name and the stand list keep describing the same layout after a failure.
bool CSquadLoginDlg::LoadLayout() {
  auto layout = std::make_unique<CWorldDefinition>(m_app);
  if (layout->Load(m_layoutPath, CWorldDefinition::kLoadKeepTilt) == CWorldDefinition::kLoadNoFile) return false;
  m_layout = std::move(layout);
  m_facts = SquadLoginLayoutOf(*m_layout);
  m_layoutName = m_layout->GetDisplayName();
  // The path can be set before the window exists; the label is written only when there is one.
  if (m_hWnd != nullptr) SetDlgItemText(IDC_SQUAD_LOGIN_LAYOUT_NAME, m_layoutName);
  return true;
}

LRESULT CSquadLoginDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"SquadLogin");
  m_section.SetDialogTexts(m_hWnd);
  const CString caption = m_section.GetText(kSquadLoginCaption);
  SetWindowText(caption);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(caption);
  const CString picture = m_app.installFolder + kSquadLoginPicture;
  for (const SquadLoginRowIds& ids : kSquadLoginRowIds) {
    if (CInteractivePictureControl* control = CInteractivePictureControl::FromHandle(GetDlgItem(ids.picture)))
      control->LoadImageFile(picture, false);
  }
  // A layout that cannot be read leaves the lists empty; the frame will not start on it.
  LoadLayout();

  const int members = m_squad->GetMemberCount();
  m_rows = std::make_unique<SquadLoginRows>(members);
  // Both vectors are indexed by squad member number. Credit 0 stands until a record is read, and a
  // null gun means none was chosen here yet.
  m_credits.assign(static_cast<std::size_t>(members), 0);
  m_guns.assign(static_cast<std::size_t>(members), nullptr);
  for (int r = 0; r < m_rows->Count(); ++r) {
    CUserDetails* member = MemberOfRow(r);
    // A handicap of 0 is not in the list of 16 to 27, so the member gets the lowest distance and
    // his row has an entry to select.
    if (member != nullptr && member->Handicap == 0) member->Handicap = kSquadLoginMinHandicap;
    m_rows->At(r).handicap = member != nullptr ? member->Handicap : kSquadLoginMinHandicap;
  }
  // Rows without a member are hidden from the last one upwards: with four members, rows 5 and 4.
  for (int r = kSquadLoginRows - 1; r >= m_rows->Count(); --r)
    m_helper.ShowGroup(kSquadLoginRowIds[r].group, SW_HIDE, FALSE, 1);

  const bool accessOn = UserAccessFile(m_app, nullptr).GetAccessMode() != 0;
  // A squad starting again is taken as present, and so is everyone when there are no access
  // records to decide it.
  if (m_repeat || !accessOn) {
    for (int r = 0; r < m_rows->Count(); ++r) m_rows->At(r).present = true;
  }
  if (accessOn) {
    ReadAccessRecords();
  } else {
    // Without access control nobody has to sign in: each row is activated at once, with its
    // member's next stand as the wish.
    const std::vector<int> next = NextStands();
    for (int r = 0; r < m_rows->Count(); ++r) m_rows->Activate(r, m_facts, next[static_cast<std::size_t>(r)]);
  }
  ShowRows();
  UpdateOkButton();
  ::SetFocus(GetDlgItem(kSquadLoginRowIds[0].password));
  CenterWindow(GetParent());
  // FALSE because the focus was set by hand; TRUE would let the dialog manager move it to its
  // default control.
  return FALSE;
}

// Members with a record start present. One without is given a record only when the
// administrator allows it (his password asked once per run): whoever runs the dialog must not
// choose another shooter's first password. He then signs in like the others, from an unchecked
// box. A repeated start only reads the credits.
void CSquadLoginDlg::ReadAccessRecords() {
  for (int r = 0; r < m_rows->Count(); ++r) {
    CUserDetails* member = MemberOfRow(r);
    if (member == nullptr) continue;
    AccessShooter shooter{member->UserID, member->name};
    UserAccessFile access(m_app, &shooter);
    // The record has to be loaded before GetCredits below can report its counter.
    bool hasRecord = access.LoadCurrentUserLevel();
    if (!m_repeat) m_rows->At(r).present = hasRecord;
    if (!hasRecord && !m_repeat) {
      if (!m_administratorAsked) {
        // Set before the question, so a refusal also counts as the answer for the remaining
        // members and the password is not asked again.
        m_administratorAsked = true;
        m_administratorGiven = UserAccessFile(m_app, nullptr).AskAdministratorPassword(nullptr) == 1;
      }
      PasswordQuestions* questions = GetPasswordQuestions();
      CString password;
      // The conditions run in order: no new password is asked without the administrator's consent,
      // and nothing is written unless one was given. The new record is then loaded like an
      // existing one, so its credits are read below.
      if (m_administratorGiven && questions != nullptr && questions->AskNewPassword(&shooter, password) &&
          access.WriteUserRecord(&shooter, password, kLevelUser) == 1)
        hasRecord = access.LoadCurrentUserLevel();
      password.Empty();
    }
    if (hasRecord) m_credits[static_cast<std::size_t>(m_rows->At(r).member)] = access.GetCredits();
  }
}

std::vector<int> CSquadLoginDlg::NextStands() const {
  std::vector<int> next;
  for (int r = 0; r < m_rows->Count(); ++r) {
    const CUserDetails* member = MemberOfRow(r);
    // Targets count from 1 and stand values from 0: next target 3 gives 2, while 0 or a missing
    // member gives -1. The result has one entry per row, in the present row order.
    next.push_back(member != nullptr && member->NextTarget > 0 ? member->NextTarget - 1 : -1);
  }
  return next;
}

int CSquadLoginDlg::SelectedValue(int id) const {
  const HWND list = GetDlgItem(id);
  const auto index = static_cast<int>(::SendMessageW(list, CB_GETCURSEL, 0, 0));
  // Returns the value stored with the entry, not its position. CB_GETCURSEL gives a negative index
  // when nothing is selected, which becomes -1.
  return index < 0 ? -1 : static_cast<int>(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

void CSquadLoginDlg::ReadRows() {
  for (int r = 0; r < m_rows->Count(); ++r) {
    const SquadLoginRowIds& ids = kSquadLoginRowIds[r];
    SquadLoginRows::Row& row = m_rows->At(r);
    row.present = IsDlgButtonChecked(ids.present) == BST_CHECKED;
    // A row not yet signed in shows only its password field; its stand, handicap and gun are left
    // as they were.
    if (!row.ready) {
      row.password = m_helper.GetItemText(ids.password);
      continue;
    }
    row.stand = SelectedValue(ids.stand);
    // On other layouts the handicap list is empty and would read as -1, so the row keeps its
    // distance for a later handicap layout.
    if (m_facts.IsHandicap()) row.handicap = SelectedValue(ids.handicap);
    const HWND guns = GetDlgItem(ids.gun);
    const auto index = static_cast<int>(::SendMessageW(guns, CB_GETCURSEL, 0, 0));
    // No selection keeps the gun chosen earlier. The pointer comes from the entry's data and is
    // not owned here.
    if (index >= 0) {
      m_guns[static_cast<std::size_t>(row.member)] =
          reinterpret_cast<CGunDetails*>(::SendMessageW(guns, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    }
  }
}

void CSquadLoginDlg::ShowRows() {
  for (int r = 0; r < m_rows->Count(); ++r) ShowRow(r);
}

void CSquadLoginDlg::ShowRow(int r) {
  const SquadLoginRowIds& ids = kSquadLoginRowIds[r];
  const SquadLoginRows::Row& row = m_rows->At(r);
  const CUserDetails* member = MemberOfRow(r);
  SetDlgItemText(ids.name, member != nullptr ? member->name.GetString() : L"");
  CheckDlgButton(ids.present, row.present ? BST_CHECKED : BST_UNCHECKED);
  // Written only when different, because setting an edit field's text also resets its caret and
  // selection.
  if (m_helper.GetItemText(ids.password) != row.password) SetDlgItemText(ids.password, row.password);
  m_helper.ShowItem(ids.password, row.ready ? SW_HIDE : SW_SHOW);
  m_helper.EnableItem(ids.password, !row.ready);
  m_helper.ShowItem(ids.login, row.ready ? SW_HIDE : SW_SHOW);
  m_helper.EnableItem(ids.login, !row.ready);
  FillStandList(r);
  FillGunList(r);
  FillHandicapList(r);
  const int lists = row.ready ? SW_SHOW : SW_HIDE;
  for (const int id : {ids.stand, ids.gun, ids.handicap}) m_helper.ShowItem(id, lists);
  // A member who has signed in but is not present keeps his lists in view, disabled. The handicap
  // list also needs a handicap layout.
  m_helper.EnableItem(ids.stand, row.ready && row.present);
  m_helper.EnableItem(ids.gun, row.ready && row.present);
  m_helper.EnableItem(ids.handicap, row.ready && row.present && m_facts.IsHandicap());
}

// The stands with a target, by name, each with its value (from 0).
void CSquadLoginDlg::FillStandList(int r) {
  const int id = kSquadLoginRowIds[r].stand;
  SendDlgItemMessage(id, CB_RESETCONTENT, 0, 0);
  for (const int value : m_facts.Stands()) {
    // GetStand counts from 1 and the values from 0, so value 0 takes its name from stand 1.
    const LayoutStand* stand = m_layout != nullptr ? m_layout->GetStand(value + 1) : nullptr;
    m_helper.AddComboItem(id, stand != nullptr ? stand->name : L"", value);
  }
  // A row without a listed stand leaves the list unselected, which ReadRows turns back into -1.
  if (m_helper.SelectComboByData(id, m_rows->At(r).stand) < 0)
    SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// His own guns, then the guns others share; the one chosen before, else his current gun, else
// the first.
void CSquadLoginDlg::FillGunList(int r) {
  const int id = kSquadLoginRowIds[r].gun;
  SendDlgItemMessage(id, CB_RESETCONTENT, 0, 0);
  const CUserDetails* member = MemberOfRow(r);
  if (member == nullptr) return;
  std::vector<CGunDetails*> guns;
  Users(m_app).GetAvailableGuns(guns, member);
  // Looked up by member number, so the choice survives the refilling of the list and a move of the
  // row.
  const CGunDetails* chosen = m_guns[static_cast<std::size_t>(m_rows->At(r).member)];
  int selected = 0;
  bool found = false;
  for (std::size_t i = 0; i < guns.size(); ++i) {
    const CGunDetails* gun = guns[i];
    RootMessageSection.SetStringItem(1, gun->name);
    const CString text =
        RootMessageSection.GetTextWithItems(member->HasGun(gun) ? kSquadLoginOwnGun : kSquadLoginSharedGun);
    const int index = m_helper.AddComboItem(id, text, reinterpret_cast<LPARAM>(gun));
    // An earlier choice is matched by pointer; only without one does the member's current gun id
    // count. A chosen gun that is no longer offered therefore falls back to the first entry.
    const bool match = chosen != nullptr ? gun == chosen : gun->GunID == member->GunIndex;
    if (!found && match) {
      selected = index;
      found = true;
    }
  }
  if (!guns.empty()) SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// Distances 16 to 27 on a handicap layout; empty on any other.
void CSquadLoginDlg::FillHandicapList(int r) {
  const int id = kSquadLoginRowIds[r].handicap;
  SendDlgItemMessage(id, CB_RESETCONTENT, 0, 0);
  if (!m_facts.IsHandicap()) return;
  for (int distance = kSquadLoginMinHandicap; distance <= kSquadLoginMaxHandicap; ++distance) {
    CString number;
    number.Format(L"%d", distance);
    m_section.SetStringItem(1, number);
    // The distance itself is the entry's data, so SelectedValue returns 16 for the first entry and
    // not 0.
    m_helper.AddComboItem(id, m_section.GetTextWithItems(kSquadLoginHandicapEntry), distance);
  }
  m_helper.SelectComboByData(id, m_rows->At(r).handicap);
}

// Checks the rows and also shows the outcome: the notice line and the credits button follow the
// same result that decides whether OK is enabled.
SquadLoginLimit CSquadLoginDlg::CheckLimits() {
  UserAccessFile access(m_app, nullptr);
  const std::uint32_t options = access.GetPaymentOptions();
  SquadLoginBilling billing;
  // Missing credit can hold up the squad only when both the access file's second flag and the
  // refusing option are set.
  billing.on = access.IsSecondFlagOn() && (options & kPayRefuseUncovered) != 0;
  billing.perShot = (options & kPayPerClay) != 0;
  std::vector<int> credits;
  std::vector<CString> names;
  for (int r = 0; r < m_rows->Count(); ++r) {
    const CUserDetails* member = MemberOfRow(r);
    // Credits are stored by member and handed over by row, so this list and the names line up with
    // the rows.
    credits.push_back(m_credits[static_cast<std::size_t>(m_rows->At(r).member)]);
    names.push_back(member != nullptr ? member->name : CString());
  }
  const SquadLoginLimit limit = CheckSquadLoginLimits(*m_rows, m_facts, billing, credits, names);
  const HWND notice = GetDlgItem(IDC_SQUAD_LOGIN_NOTICE);
  if (limit.message != 0) {
    m_section.SetStringItem(1, limit.item);
    SetDlgItemText(IDC_SQUAD_LOGIN_NOTICE, m_section.GetTextWithItems(static_cast<UINT>(limit.message)));
  }
  ::ShowWindow(notice, limit.message != 0 ? SW_SHOW : SW_HIDE);
  // The line is drawn on the dialog's background: what it showed before is erased there.
  RECT area{};
  ::GetWindowRect(notice, &area);
  ::MapWindowPoints(HWND_DESKTOP, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
  InvalidateRect(&area, TRUE);
  // Disabled as well as hidden, so the button cannot be reached from the keyboard while it is out
  // of view.
  m_helper.ShowItem(IDC_SQUAD_LOGIN_CREDITS, limit.creditsButton ? SW_SHOW : SW_HIDE);
  m_helper.EnableItem(IDC_SQUAD_LOGIN_CREDITS, limit.creditsButton);
  return limit;
}

void CSquadLoginDlg::UpdateOkButton() { m_helper.EnableItem(IDOK, m_rows->OkEnabled(CheckLimits().result)); }

LRESULT CSquadLoginDlg::OnCtlColorStatic(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  if (::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) != IDC_SQUAD_LOGIN_NOTICE) {
    // Leaves every other static control to the default colouring.
    handled = FALSE;
    return 0;
  }
  const auto dc = reinterpret_cast<HDC>(wParam);
  ::SetTextColor(dc, kNoticeColour);
  ::SetBkMode(dc, TRANSPARENT);
  // The empty brush lets the dialog's background show through. Being a stock object, it needs no
  // deleting.
  return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
}

bool CSquadLoginDlg::Accept() {
  // The lists have no handler for a changed selection, so the rows may lag behind the controls
  // until they are read here.
  ReadRows();
  // Enter reaches here with OK disabled.
  if (!m_rows->OkEnabled(CheckLimits().result)) return false;
  // Collected while the rows' member numbers still match the squad as it was at opening; accepting
  // replaces it with the present members in row order. A list without a selection gives a null
  // gun.
  std::vector<SquadLoginChoice> choices;
  for (int r = 0; r < m_rows->Count(); ++r) {
    const int index = static_cast<int>(SendDlgItemMessage(kSquadLoginRowIds[r].gun, CB_GETCURSEL, 0, 0));
    const auto* gun = index < 0 ? nullptr
                                : reinterpret_cast<const CGunDetails*>(SendDlgItemMessage(
                                      kSquadLoginRowIds[r].gun, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    choices.push_back({MemberOfRow(r), gun});
  }
  const SquadLoginVerdict verdict =
      AcceptSquadLogin(*m_rows, choices, m_facts, static_cast<double>(m_app.CeilingHeight), *m_squad);
  // This message lives in the root section and names the member, so his name has to be set as item
  // 1 before the text is fetched. The other messages come from the dialog's own section.
  if (verdict.message == kSquadLoginEyeHeightMessage) {
    RootMessageSection.SetStringItem(1, verdict.name);
    const CString text = RootMessageSection.GetTextWithItems(kSquadLoginEyeHeightMessage);
    const CString caption = RootMessageSection.GetText(kSquadLoginRootCaption);
    vk::ui::ShowMessageBoxW(m_hWnd, text, caption, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (verdict.message != 0) {
    const CString text = m_section.GetText(static_cast<UINT>(verdict.message));
    const CString caption = m_section.GetText(kSquadLoginCaption);
    vk::ui::ShowMessageBoxW(m_hWnd, text, caption, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  m_squadOrder = 0;
  return true;
}

LRESULT CSquadLoginDlg::OnCloseButton(WORD, WORD id, HWND, BOOL&) {
  if (id == IDOK) {
    // Enter in a password field signs that row in.
    const int r = SquadLoginRowOf(::GetDlgCtrlID(::GetFocus()), &SquadLoginRowIds::password);
    // A click on OK takes the focus to the button first, so this path belongs to the Enter key.
    // The dialog stays open after it.
    if (r >= 0 && r < m_rows->Count()) {
      BOOL handled = TRUE;
      return OnLogin(0, static_cast<WORD>(kSquadLoginRowIds[r].login), nullptr, handled);
    }
    // A refusal keeps the dialog open with its choices. Cancel skips the check and closes at once.
    if (!Accept()) return 0;
  }
  EndDialog(id);
  return 0;
}

LRESULT CSquadLoginDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(kSquadLoginHelpPage);
  return 0;
}

LRESULT CSquadLoginDlg::OnLogin(WORD, WORD id, HWND, BOOL&) {
  const int r = SquadLoginRowOf(id, &SquadLoginRowIds::login);
  if (r < 0 || r >= m_rows->Count()) return 0;
  // Fetches the typed password and also the other rows' open choices, which ShowRows below would
  // otherwise overwrite with old values.
  ReadRows();
  CUserDetails* member = MemberOfRow(r);
  // Stays negative when the row has no member, which is treated like a refused password.
  int level = -1;
  if (member != nullptr) {
    AccessShooter shooter{member->UserID, member->name};
    UserAccessFile access(m_app, &shooter);
    level = access.CheckPassword(m_rows->At(r).password);
  }
  // A signed-in row keeps no password.
  for (const int signedIn : m_rows->Login(r, level, m_facts, NextStands())) m_rows->At(signedIn).password.Empty();
  ShowRows();
  UpdateOkButton();
  // After a refusal the text is selected, so typing replaces it.
  if (level < 0) {
    const HWND field = GetDlgItem(kSquadLoginRowIds[r].password);
    ::SetFocus(field);
    ::SendMessageW(field, EM_SETSEL, 0, -1);
  }
  return 0;
}

// The box decides whether a signed-in row's lists are enabled and can change the limits, so both
// are brought up to date. Clearing it does not sign the member out.
LRESULT CSquadLoginDlg::OnPresentClicked(WORD, WORD, HWND, BOOL&) {
  ReadRows();
  ShowRows();
  UpdateOkButton();
  return 0;
}

// The left half of the picture moves the member down, the right half up.
LRESULT CSquadLoginDlg::OnMoveRow(WORD, WORD id, HWND control, BOOL&) {
  const int r = SquadLoginRowOf(id, &SquadLoginRowIds::picture);
  const CInteractivePictureControl* picture = CInteractivePictureControl::FromHandle(control);
  if (r < 0 || r >= m_rows->Count() || picture == nullptr) return 0;
  RECT client{};
  ::GetClientRect(control, &client);
  const POINT at = picture->ClientToImage(client.right, client.bottom);
  // Read before the move, so that passwords and choices travel with their row.
  ReadRows();
  // Without a move the controls still match the rows and need no refresh.
  if (!m_rows->Move(r, at.x < client.right / 2, m_facts.IsHandicap())) return 0;
  ShowRows();
  UpdateOkButton();
  return 0;
}

// Another layout: the signed-in rows choose their stands on it afresh. One that cannot be read
// changes nothing.
LRESULT CSquadLoginDlg::OnChangeLayout(WORD, WORD, HWND, BOOL&) {
  CString chosen;
  // Cancelling, or choosing the layout already loaded, keeps the stands as they are.
  if (!m_chooser.Choose(m_hWnd, m_layoutPath, chosen) || chosen == m_layoutPath) return 0;
  // Has to come before LoadLayout, while m_facts still describes the layout the lists were filled
  // for. With the facts of a new handicap layout, ReadRows would take -1 from the still empty
  // handicap list.
  ReadRows();
  // LoadLayout reads m_layoutPath, so the new path is set first and the old one put back on
  // failure.
  const CString previous = m_layoutPath;
  m_layoutPath = chosen;
  if (!LoadLayout()) {
    m_layoutPath = previous;
    return 0;
  }
  // Two passes: all signed-in rows are cleared before the first is activated, so none still holds
  // a stand of the old layout by then.
  std::vector<int> ready;
  for (int r = 0; r < m_rows->Count(); ++r) {
    SquadLoginRows::Row& row = m_rows->At(r);
    if (!row.ready) continue;
    ready.push_back(r);
    row.ready = false;
    row.stand = -1;
  }
  const std::vector<int> next = NextStands();
  for (const int r : ready) m_rows->Activate(r, m_facts, next[static_cast<std::size_t>(r)]);
  ShowRows();
  UpdateOkButton();
  return 0;
}

// Credits added in the credits dialog count at once.
LRESULT CSquadLoginDlg::OnCredits(WORD, WORD, HWND, BOOL&) {
  // Asked at each press; a consent given while the records were read at opening does not count
  // here.
  if (UserAccessFile(m_app, nullptr).AskAdministratorPassword(nullptr) != 1) return 0;
  const UserPointers members = m_squad->GetMembers();
  CSquadCreditsDlg credits(m_app, m_outputs);
  if (credits.DoModal(m_hWnd, &members) != IDOK) return 0;
  // The counters are read again from the records the credits dialog wrote. A member without a
  // record keeps his previous figure.
  for (int r = 0; r < m_rows->Count(); ++r) {
    const CUserDetails* member = MemberOfRow(r);
    if (member == nullptr) continue;
    AccessShooter shooter{member->UserID, member->name};
    UserAccessFile access(m_app, &shooter);
    if (access.LoadCurrentUserLevel()) m_credits[static_cast<std::size_t>(m_rows->At(r).member)] = access.GetCredits();
  }
  // Only the credits changed, so the limits are checked again without refilling the rows.
  UpdateOkButton();
  return 0;
}
