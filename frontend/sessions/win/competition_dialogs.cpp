/*
 * These are the windows for picking a competition, confirming who shoots a round with which gun,
 * and hearing how the round ended. Each dialog loads its message section and attaches its helper
 * in OnInitDialog, before it sets any text. It then asks free functions such as
 * CompetitionIntroButtons what to show and applies the answer. Upload and export are shared: the
 * open and end-of-round dialogs build a short-lived CompetitionScoreButtons over their own frame,
 * store and section. The way back to the list is a command posted to the owner, and choices return
 * through public members read after DoModal.
 */
#include "sessions/win/competition_dialogs.h"

#include <commctrl.h>

#include <vector>

#include "data/gun_details.h"
#include "foundation/text_list.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/file_system.h"
#include "foundation/web_hosts.h"
#include "foundation/win/date_text.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"
#include "sessions/session_frame.h"

namespace {

constexpr wchar_t kCompetitionSection[] = L"Competitions";
constexpr wchar_t kCompetitionsHelp[] = L"Competitions";
constexpr wchar_t kCompetitionStartHelp[] = L"CompetitionStart";
constexpr wchar_t kCompetitionEndHelp[] = L"CompetitionEnd";
// The competitions page of our web services.
constexpr wchar_t kCompetitionsPage[] = L"/competitions";
// Written without a dot, as lpstrDefExt expects: a typed name "scores" becomes "scores.dcs".
constexpr wchar_t kExportExtension[] = L"dcs";
constexpr int kListDateFormat = 2;
constexpr int kNameWidth = 270;
constexpr int kDateWidth = 110;
constexpr int kRoundsWidth = 50;
constexpr int kLargeBoldFont = 1;
constexpr int kFileNameSize = 260;

// The command is posted, not sent, so the owner takes it from its queue later and does not open
// the list from inside the handler that is closing this dialog. Without an owner nothing is
// posted.
void PostOpenCompetition(HWND owner) {
  if (owner != nullptr) ::PostMessageW(owner, WM_COMMAND, kOpenCompetitionCommand, 0);
}

// Gives the system's own wording for an error code, or a plain "Error 1234" when the system has no
// text for 1234.
CString SystemErrorText(int error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in the variable,
  // hence the cast of &text. IGNORE_INSERTS leaves marks such as %1 alone, as no arguments are
  // passed for them.
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  CString result;
  if (n > 0 && text != nullptr) {
    result = text;
    // System messages end in a line break, which would split the larger message this text is put
    // into.
    result.TrimRight(L"\r\n ");
  } else {
    result.Format(L"Error %d", error);
  }
  // The buffer the system allocated belongs to the caller; result already holds its own copy.
  if (text != nullptr) ::LocalFree(text);
  return result;
}

// The frame's current shooter and gun as the upload names them; null when there is none.
struct CompetitionUploadPeople {
  // The values must stay declared above the flags. Members are initialised in declaration order,
  // and the flags' initialisers write into shooter and gun, which have to be constructed by then.
  ShooterValues shooter;
  GunValues gun;
  bool haveShooter = false;
  bool haveGun = false;
  explicit CompetitionUploadPeople(SessionFrame& frame)
      : haveShooter(frame.GetCurrentShooter(shooter)), haveGun(frame.GetCurrentGun(gun)) {}
  // The pointers lead into this object, so it must outlive the store call that receives them.
  const ShooterValues* Shooter() const { return haveShooter ? &shooter : nullptr; }
  const GunValues* Gun() const { return haveGun ? &gun : nullptr; }
};

}  // namespace

CCompetitionStore& StoreOf(const CCompetition& competition) {
  return competition.store != nullptr ? *competition.store : GetCompetitionStore();
}

// ---- upload and export ----------------------------------------------------------------------

void CompetitionScoreButtons::Upload(HWND dialog, bool reportSent) {
  const CompetitionUploadPeople people(m_frame);
  const int result = m_store.UploadScores(m_frame.GetUnitSerialNumber(), people.Gun(), people.Shooter());
  const CString caption = m_section.GetText(kCompetitionRetiredCaption);
  // Only a result above zero is handled as a failure. Zero or less goes on to the success box,
  // which is left out when reportSent is false.
  if (result > 0) {
    const CString text = m_section.GetText(kCompetitionUploadFailed);
    // Retry posts the button's command and does not loop here. This call returns first, and the
    // next attempt runs through the dialog's own OnUpload with whatever that does afterwards.
    if (vk::ui::ShowMessageBoxW(dialog, text, caption, MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY)
      ::PostMessageW(dialog, WM_COMMAND, IDC_COMPETITION_UPLOAD, 0);
    return;
  }
  if (reportSent) {
    const CString text = m_section.GetText(kCompetitionUploaded);
    vk::ui::ShowMessageBoxW(dialog, text, caption, MB_OK | MB_ICONINFORMATION);
  }
}

void CompetitionScoreButtons::Export(HWND dialog) {
  // The OPENFILENAMEW below holds bare pointers to filter, title and name, so all three must stay
  // alive until the file dialog returns.
  const std::wstring filter = FileDialogFilter(m_section.GetText(kCompetitionExportFilter));
  const CString title = m_section.GetText(kCompetitionExportTitle);
  // The zero fill matters: the file dialog reads this buffer as the suggested name, and a leading
  // null means none. The size counts the terminator too.
  std::vector<wchar_t> name(kFileNameSize, L'\0');
  OPENFILENAMEW file{};
  file.lStructSize = sizeof file;
  file.hwndOwner = dialog;
  file.lpstrFilter = filter.c_str();
  file.lpstrFile = name.data();
  file.nMaxFile = kFileNameSize;
  file.lpstrTitle = title;
  file.lpstrDefExt = kExportExtension;
  // NOCHANGEDIR keeps browsing in the file dialog from moving the process's current directory, on
  // which relative paths depend.
  file.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  // False, as after Cancel, ends the export silently with nothing written.
  if (!vk::ui::RunSaveFileDialog(&file)) return;
  const CString path = name.data();
  const CompetitionUploadPeople people(m_frame);
  const CompetitionExportResult result =
      m_store.Export(path, m_frame.GetUnitSerialNumber(), people.Gun(), people.Shooter());
  const int message = CompetitionExportMessage(result);
  if (message == 0) return;
  const CString caption = m_section.GetText(kCompetitionRetiredCaption);
  // Only the failure text takes items: 1 is the path, 2 the reason. The reason is a message of the
  // section when random bytes could not be had, else the system's text for result.error.
  if (message == kCompetitionExportFailed) {
    m_section.SetStringItem(1, path);
    m_section.SetStringItem(2, result.outcome == CompetitionExportResult::NoRandomBytes
                                   ? CString(m_section.GetText(kCompetitionNoRandomBytes))
                                   : SystemErrorText(result.error));
    vk::ui::ShowMessageBoxW(dialog, m_section.GetTextWithItems(message), caption, MB_OK | MB_ICONWARNING);
  } else {
    vk::ui::ShowMessageBoxW(dialog, m_section.GetText(message), caption, MB_OK | MB_ICONINFORMATION);
  }
}

// ---- the open dialog ------------------------------------------------------------------------

int COpenCompetitionDlg::RetireFinished(HWND owner, CCompetitionStore& store, FileSystem& files) {
  // Retiring comes first and the box only reports it. The section is loaded locally because this
  // static method runs without a dialog object.
  const RetiredCompetitions retired = RetireFinishedCompetitions(store, files);
  if (retired.count == 0) return 0;
  CMessageSection section;
  section.LoadSubSection(RootMessageSection, kCompetitionSection);
  section.SetStringItem(1, retired.names);
  const CString text = section.GetTextWithItems(kCompetitionRetired);
  vk::ui::ShowMessageBoxW(owner, text, section.GetText(kCompetitionRetiredCaption), MB_OK | MB_ICONINFORMATION);
  return retired.count;
}

LRESULT COpenCompetitionDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  // Reset before the list is rebuilt, so that a second run of the same object cannot hand back a
  // pointer from the first.
  m_selected = nullptr;
  m_section.LoadSubSection(RootMessageSection, kCompetitionSection);
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(kCompetitionCaption));
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_section.GetText(kCompetitionCaption));
  m_helper.SetListFullRowStyle(IDC_COMPETITION_LIST);
  m_helper.AddListColumn(IDC_COMPETITION_LIST, m_section.GetText(kCompetitionNameColumn), kNameWidth);
  m_helper.AddListColumn(IDC_COMPETITION_LIST, m_section.GetText(kCompetitionDateColumn), kDateWidth);
  m_helper.AddListColumn(IDC_COMPETITION_LIST, m_section.GetText(kCompetitionRoundsColumn), kRoundsWidth);
  m_list.Clear();
  m_list.LoadCurrent(m_store);
  for (const OpenCompetitionRow& row : OpenCompetitionRows(m_list)) {
    // The row carries its index in m_list as item data. Selected goes by that index and not by the
    // row's position in the control.
    const int item = m_helper.AddListItem(IDC_COMPETITION_LIST, row.name, row.index);
    CDateText date;
    date.InitFromTime(row.lastValidSecond);
    m_helper.SetListSubItemText(IDC_COMPETITION_LIST, item, 1, date.Format(kListDateFormat));
    m_helper.SetListSubItemText(IDC_COMPETITION_LIST, item, 2, row.rounds);
  }
  if (!ShowsUploadGroup(m_store.CountPendingUploads())) {
    for (int id : {IDC_COMPETITION_UPLOAD_GROUP, IDC_COMPETITION_UPLOAD, IDC_COMPETITION_EXPORT}) {
      // Hiding alone is not enough: a hidden button can still be reached by its mnemonic key, so
      // each control is disabled as well.
      m_helper.ShowItem(id, SW_HIDE);
      m_helper.EnableItem(id, false);
    }
  }
  // No row is chosen yet; OnItemChanged enables OK once the selection allows it.
  m_helper.EnableItem(IDOK, false);
  CenterWindow(GetParent());
  return TRUE;
}

CCompetition* COpenCompetitionDlg::Selected() const {
  if (!OpenCompetitionOkEnabled(m_helper.GetListSelectedCount(IDC_COMPETITION_LIST))) return nullptr;
  const int row = m_helper.GetListSelection(IDC_COMPETITION_LIST);
  if (row < 0) return nullptr;
  const auto index = static_cast<int>(m_helper.GetListItemData(IDC_COMPETITION_LIST, row));
  // The stored index is checked against the list before use. With three competitions, item data 2
  // gives the third, while 3 or -1 gives null.
  return index >= 0 && index < m_list.GetCount() ? m_list.Get(index) : nullptr;
}

// Deselecting a row also arrives here, so OK is switched off again as well as on.
LRESULT COpenCompetitionDlg::OnItemChanged(int, LPNMHDR, BOOL&) {
  m_helper.EnableItem(IDOK, OpenCompetitionOkEnabled(m_helper.GetListSelectedCount(IDC_COMPETITION_LIST)));
  return 0;
}

// A double-click on empty list space is notified too, so the dialog closes only when Selected
// finds a competition.
LRESULT COpenCompetitionDlg::OnDoubleClick(int, LPNMHDR, BOOL&) {
  if (CCompetition* chosen = Selected()) {
    m_selected = chosen;
    EndDialog(IDOK);
  }
  return 0;
}

LRESULT COpenCompetitionDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  // Checked again here, so the dialog cannot end with IDOK while m_selected is null.
  if (CCompetition* chosen = Selected()) {
    m_selected = chosen;
    EndDialog(IDOK);
  }
  return 0;
}

LRESULT COpenCompetitionDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  m_selected = nullptr;
  EndDialog(IDCANCEL);
  return 0;
}

LRESULT COpenCompetitionDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(kCompetitionsHelp);
  return 0;
}

// The page opens only when the host can be resolved, but the dialog closes as cancelled in both
// cases.
LRESULT COpenCompetitionDlg::OnWebPage(WORD, WORD, HWND, BOOL&) {
  CString host;
  if (ResolveWebHost(AppDataWebHosts(m_frame.Settings()), kWebServicesHostKey, &host))
    ShowHelpPage(nullptr, L"https://" + host + kCompetitionsPage);
  // Index -1 addresses all rows at once, clearing the whole selection.
  ListView_SetItemState(GetDlgItem(IDC_COMPETITION_LIST), -1, 0, LVIS_SELECTED);
  m_selected = nullptr;
  EndDialog(IDCANCEL);
  return 0;
}

LRESULT COpenCompetitionDlg::OnUpload(WORD, WORD, HWND, BOOL&) {
  // True asks for the box that confirms the sending, as nothing else in this dialog reports it.
  CompetitionScoreButtons(m_frame, m_store, m_section).Upload(m_hWnd, true);
  return 0;
}

LRESULT COpenCompetitionDlg::OnExport(WORD, WORD, HWND, BOOL&) {
  CompetitionScoreButtons(m_frame, m_store, m_section).Export(m_hWnd);
  return 0;
}

// ---- the intro ------------------------------------------------------------------------------

INT_PTR CCompetitionIntroDlg::DoModal(HWND owner, CCompetition* competition) {
  // The handlers use m_competition without a check, so a null one must be turned away before the
  // window exists.
  if (competition == nullptr) return IDCANCEL;
  m_competition = competition;
  m_owner = owner;
  return CDialogImpl<CCompetitionIntroDlg>::DoModal(owner);
}

LRESULT CCompetitionIntroDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, kCompetitionSection);
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(kCompetitionCaption));
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_section.GetText(kCompetitionCaption));

  CDateText date;
  date.InitFromTime(m_competition->lastValidSecond);
  const CString dateText = date.FormatWithSection(m_section, kCompetitionIntroDate);
  const CompetitionIntroItems round = CompetitionIntroRound(*m_competition);
  // The items must be set before GetTextWithItems builds the title and the rounds text from them.
  // For round 2 of 4, items 3 and 4 are 2 and 4.
  m_section.SetStringItem(1, m_competition->name);
  m_section.SetStringItem(2, dateText);
  m_section.SetIntItem(3, round.round);
  m_section.SetIntItem(4, round.of);
  SetDlgItemText(IDC_COMPETITION_INTRO_TITLE, m_section.GetTextWithItems(kCompetitionIntroTitle));
  m_helper.SetItemFont(IDC_COMPETITION_INTRO_TITLE, kLargeBoldFont);
  SetDlgItemText(IDC_COMPETITION_INTRO_DATE, dateText);
  SetDlgItemText(IDC_COMPETITION_INTRO_ROUNDS, m_section.GetTextWithItems(kCompetitionIntroRounds));
  if (const CWorldDefinition* layout = m_frame.Layout())
    SetDlgItemText(IDC_COMPETITION_LAYOUT_TEXT, layout->GetInfoText() + L"\r\n\r\n" + layout->GetSecondInfoText());

  CUserDetailsArray& users = Users(m_frame.Settings());
  // A preset shooter wins, and the gun preset with it. Only without one is the frame asked, and
  // its gun is looked up only once a shooter is known.
  if (m_shooter == nullptr) {
    ShooterValues current;
    GunValues gun;
    if (m_frame.GetCurrentShooter(current)) m_shooter = current.user;
    if (m_shooter != nullptr && m_frame.GetCurrentGun(gun)) {
      // The frame gives values, but the combo needs the stored gun object, so it is searched by
      // id: the shooter's own guns first, then the shared ones. If neither has it, FillGuns gets
      // no preset.
      m_gun = m_shooter->FindGunById(gun.id);
      if (m_gun == nullptr) m_gun = users.FindSharedGunById(gun.id);
    }
  }
  const CompetitionShooterChoice shooters = ChooseCompetitionShooters(users, m_shooter);
  // The combo holds bare pointers that FillGuns and TakeChoice cast back, so the user objects must
  // stay in place while the dialog runs.
  for (CUserDetails* u : shooters.users)
    m_helper.AddComboItem(IDC_COMPETITION_SHOOTERS, u->name, reinterpret_cast<LPARAM>(u));
  SendDlgItemMessage(IDC_COMPETITION_SHOOTERS, CB_SETCURSEL, static_cast<WPARAM>(shooters.selected), 0);
  // The order counts: FillGuns reads the shooter just selected, and UpdateButtons reads both
  // selections.
  FillGuns(m_gun);
  UpdateButtons();
  CenterWindow(GetParent());
  return TRUE;
}

void CCompetitionIntroDlg::FillGuns(const CGunDetails* preset) {
  // Emptied first, or the guns of the previous shooter would stay in the list.
  SendDlgItemMessage(IDC_COMPETITION_GUNS, CB_RESETCONTENT, 0, 0);
  auto* shooter = reinterpret_cast<CUserDetails*>(m_helper.GetComboSelData(IDC_COMPETITION_SHOOTERS));
  const CompetitionGunChoice guns = ChooseShooterGuns(shooter, preset);
  for (CGunDetails* g : guns.guns) m_helper.AddComboItem(IDC_COMPETITION_GUNS, g->name, reinterpret_cast<LPARAM>(g));
  SendDlgItemMessage(IDC_COMPETITION_GUNS, CB_SETCURSEL, static_cast<WPARAM>(guns.selected), 0);
}

void CCompetitionIntroDlg::UpdateButtons() {
  // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected; row 0 is a valid choice.
  const bool shooter = SendDlgItemMessage(IDC_COMPETITION_SHOOTERS, CB_GETCURSEL, 0, 0) >= 0;
  const bool gun = SendDlgItemMessage(IDC_COMPETITION_GUNS, CB_GETCURSEL, 0, 0) >= 0;
  const CompetitionIntroState b = CompetitionIntroButtons(m_competition->started, shooter, gun);
  m_helper.ShowItem(IDC_COMPETITION_START, b.startShown ? SW_SHOW : SW_HIDE);
  m_helper.EnableItem(IDC_COMPETITION_START, b.startEnabled);
  m_helper.ShowItem(IDOK, b.okShown ? SW_SHOW : SW_HIDE);
  m_helper.EnableItem(IDOK, b.okEnabled);
  if (!b.startGroupShown) m_helper.HideGroup(IDC_COMPETITION_START_GROUP, 0);
}

// Copies the selections into the public members while the combos still exist. Both closing
// handlers call it before EndDialog, since the caller reads the members after the window is gone.
void CCompetitionIntroDlg::TakeChoice() {
  m_shooter = reinterpret_cast<CUserDetails*>(m_helper.GetComboSelData(IDC_COMPETITION_SHOOTERS));
  m_gun = reinterpret_cast<CGunDetails*>(m_helper.GetComboSelData(IDC_COMPETITION_GUNS));
}

LRESULT CCompetitionIntroDlg::OnShooterChanged(WORD, WORD, HWND, BOOL&) {
  // No preset, because the gun chosen so far may belong to the former shooter. Selecting by
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the buttons must be updated explicitly afterwards.
  FillGuns(nullptr);
  UpdateButtons();
  return 0;
}

LRESULT CCompetitionIntroDlg::OnGunChanged(WORD, WORD, HWND, BOOL&) {
  UpdateButtons();
  return 0;
}

LRESULT CCompetitionIntroDlg::OnStart(WORD, WORD, HWND, BOOL&) {
  TakeChoice();
  // Without both choices the dialog stays open and the competition is not marked as started.
  if (m_shooter == nullptr || m_gun == nullptr) return 0;
  m_competition->MarkStarted();
  // GetKeyState is negative while the key is down, so holding Shift during the click selects the
  // other way of starting.
  EndDialog(CompetitionIntroStartResult(::GetKeyState(VK_SHIFT) < 0));
  return 0;
}

// Serves OK and Cancel. OK needs a shooter and a gun; Cancel needs neither and sends the owner
// back to the list. Unlike OnStart, it does not mark the competition as started.
LRESULT CCompetitionIntroDlg::OnClose(WORD, WORD id, HWND, BOOL&) {
  TakeChoice();
  if (id == IDOK && (m_shooter == nullptr || m_gun == nullptr)) return 0;
  if (id == IDCANCEL) PostOpenCompetition(m_owner);
  EndDialog(id);
  return 0;
}

LRESULT CCompetitionIntroDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(kCompetitionStartHelp);
  return 0;
}

// ---- the end of a round ---------------------------------------------------------------------

INT_PTR CCompetitionEndRoundDlg::ShowAbandoned(HWND owner, CCompetition& competition) {
  m_textMessage = kCompetitionAbandoned;
  // Emptied so that a title left by an earlier ShowText on the same object is not shown again.
  m_title.Empty();
  return Run(owner, competition);
}

INT_PTR CCompetitionEndRoundDlg::ShowResult(HWND owner, CCompetition& competition) {
  m_textMessage = kCompetitionResult;
  m_title.Empty();
  return Run(owner, competition);
}

INT_PTR CCompetitionEndRoundDlg::ShowText(HWND owner, CCompetition& competition, const CString& text,
                                          const CString& title) {
  // Zero tells OnInitDialog to show m_text as given instead of building it from a message.
  m_textMessage = 0;
  m_text = text;
  m_title = title;
  return Run(owner, competition);
}

// Keeps a pointer, not a copy, which holds because DoModal returns only after the dialog has
// closed.
INT_PTR CCompetitionEndRoundDlg::Run(HWND owner, CCompetition& competition) {
  m_competition = &competition;
  m_owner = owner;
  return DoModal(owner);
}

LRESULT CCompetitionEndRoundDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, kCompetitionSection);
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(kCompetitionCaption));
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_section.GetText(kCompetitionCaption));
  if (m_textMessage != 0) {
    // The score is item 1 of the message, so it must be set before the text is built: a score of
    // 18 replaces that item. This overwrites m_text.
    m_section.SetIntItem(1, m_competition->GetScore());
    m_text = m_section.GetTextWithItems(static_cast<UINT>(m_textMessage));
  }
  SetDlgItemText(IDC_COMPETITION_END_TEXT, m_text);
  m_helper.SetItemFont(IDC_COMPETITION_END_TEXT, kLargeBoldFont);
  // Comes after the general caption, which therefore remains when there is no title.
  if (!m_title.IsEmpty()) SetWindowText(m_title);
  m_helper.ShowItem(IDC_COMPETITION_END_LIST_GROUP, SW_HIDE);
  m_helper.ShowItem(IDC_COMPETITION_UPLOAD_GROUP, SW_HIDE);  // the list inside the hidden group
  const CompetitionEndState state = CompetitionEndRoundState(m_store.CountPendingUploads(), m_competition->CanShoot());
  SetDlgItemText(IDC_COMPETITION_END_UPLOAD_TEXT, m_section.GetText(static_cast<UINT>(state.uploadText)));
  m_helper.EnableItem(IDC_COMPETITION_UPLOAD, state.uploadEnabled);
  m_helper.EnableItem(IDC_COMPETITION_EXPORT, state.uploadEnabled);
  m_helper.ShowItem(IDC_COMPETITION_NO_ROUND_LEFT, state.noRoundLeft ? SW_SHOW : SW_HIDE);
  CenterWindow(GetParent());
  return TRUE;
}

// OK and Cancel both lead back to the list, whereas in the intro only Cancel does.
LRESULT CCompetitionEndRoundDlg::OnClose(WORD, WORD id, HWND, BOOL&) {
  PostOpenCompetition(m_owner);
  EndDialog(id);
  return 0;
}

LRESULT CCompetitionEndRoundDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(kCompetitionEndHelp);
  return 0;
}

LRESULT CCompetitionEndRoundDlg::OnUpload(WORD, WORD, HWND, BOOL&) {
  // No confirming box is asked for, as the refreshed text and buttons below show the outcome. A
  // Retry posts the command, so this handler runs and refreshes again.
  CompetitionScoreButtons(m_frame, m_store, m_section).Upload(m_hWnd, false);
  // The text follows what is still waiting.
  const CompetitionEndState state = CompetitionEndRoundState(m_store.CountPendingUploads(), m_competition->CanShoot());
  SetDlgItemText(IDC_COMPETITION_END_UPLOAD_TEXT, m_section.GetText(static_cast<UINT>(state.uploadText)));
  m_helper.EnableItem(IDC_COMPETITION_UPLOAD, state.uploadEnabled);
  m_helper.EnableItem(IDC_COMPETITION_EXPORT, state.uploadEnabled);
  return 0;
}

LRESULT CCompetitionEndRoundDlg::OnExport(WORD, WORD, HWND, BOOL&) {
  CompetitionScoreButtons(m_frame, m_store, m_section).Export(m_hWnd);
  return 0;
}

// ---- as the session runs them ---------------------------------------------------------------

int WinCompetitionDialogs::RunIntro(SessionFrame& frame, CCompetition& competition, int& shooterId, int& gunId) {
  CCompetitionIntroDlg dlg(frame);
  CUserDetailsArray& users = Users(frame.Settings());
  dlg.m_shooter = users.FindUserById(shooterId);
  if (dlg.m_shooter != nullptr) {
    // The shooter's own gun is preferred when a shared one has the same id.
    dlg.m_gun = dlg.m_shooter->FindGunById(gunId);
    if (dlg.m_gun == nullptr) dlg.m_gun = users.FindSharedGunById(gunId);
  }
  const auto result = static_cast<int>(dlg.DoModal(m_owner, &competition));
  // Written back after Cancel too, since the dialog takes its choice on each way out. A null
  // choice leaves the caller's id as it was.
  if (dlg.m_shooter != nullptr) shooterId = dlg.m_shooter->UserID;
  if (dlg.m_gun != nullptr) gunId = dlg.m_gun->GunID;
  // 1001 and IDOK pass through unchanged; any other value, such as 2, becomes kCancel.
  return result == IDC_COMPETITION_START || result == IDOK ? result : static_cast<int>(kCancel);
}

void WinCompetitionDialogs::ShowAbandoned(SessionFrame& frame, CCompetition& competition) {
  // The unnamed dialog object lives to the end of this statement, and so through the whole modal
  // run.
  CCompetitionEndRoundDlg(frame, StoreOf(competition)).ShowAbandoned(m_owner, competition);
}

void WinCompetitionDialogs::ShowResult(SessionFrame& frame, CCompetition& competition) {
  CCompetitionEndRoundDlg(frame, StoreOf(competition)).ShowResult(m_owner, competition);
}

void WinCompetitionDialogs::ShowText(SessionFrame& frame, CCompetition& competition, const CString& text) {
  // The competition's name becomes the window title; an empty name leaves the general caption.
  CCompetitionEndRoundDlg(frame, StoreOf(competition)).ShowText(m_owner, competition, text, competition.name);
}
