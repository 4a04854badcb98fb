/*
 * Runs the modal dialog in which a shooter's score-card account is edited and its login tried out.
 * The caller fills m_email and m_mode, calls DoModal, and reads them back on IDOK; OnOK is the one
 * place here that writes them. OnInitDialog loads the texts and fills the controls, and
 * UpdateButtons then follows the e-mail box. The login test and the web link both work from the
 * host setting given at construction.
 */
#include "results/win/online_scorecard_subscriber_dlg.h"

#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"
#include "results/online_scorecard.h"
#include "results/scorecard_exchange.h"
#include "results/win/online_scorecard_upload_dlg.h"

namespace {

enum SubscriberMessage : UINT {
  kSubscriberCaption = 1,
  kLoginNotTested = 130,
  kLoginAccepted = 131,
  kLoginRefused = 132,
};
constexpr wchar_t kSubscriberLogo[] = L"Images\\ScoreCards.png";

// The modes offered, with their texts.
struct SubscriberMode {
  int mode;
  UINT text;
};
// The combo box keeps the mode number as each entry's data, so the order here affects only the
// display.
constexpr SubscriberMode kSubscriberModes[] = {
    {kScorecardModeAsk, 120}, {kScorecardModeAutomatic, 121}, {kScorecardModePrompt, 123}};

}  // namespace

INT_PTR COnlineScorecardSubscriberDlg::DoModal(HWND owner) {
  // A dialog that is already open can't be run a second time.
  if (m_hWnd != nullptr) return -1;
  m_bModal = true;
  // The creation parameter below is 0, so the object is parked beforehand instead of being passed
  // through it.
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r = vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDD_SCORECARD_SUBSCRIBER),
                                           owner, StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  // Reset whatever the result, so that the check at the top lets the dialog be run again.
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

void COnlineScorecardSubscriberDlg::UpdateButtons() {
  const bool email = m_helper.GetItemTextLength(IDC_SUBSCRIBER_EMAIL) > 0;
  m_helper.EnableItem(IDOK, email);
  m_helper.EnableItem(IDC_SUBSCRIBER_TEST, email);
}

LRESULT COnlineScorecardSubscriberDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"OnlineScorecards");
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(kSubscriberCaption));
  // Attach before the e-mail text is set: setting it can raise EN_CHANGE, whose handler already
  // uses the helper through UpdateButtons.
  m_helper.Attach(m_hWnd);
  SetDlgItemText(IDC_SUBSCRIBER_EMAIL, m_email);
  for (const SubscriberMode& m : kSubscriberModes)
    m_helper.AddComboItem(IDC_SUBSCRIBER_MODE, m_section.GetText(m.text), m.mode);
  // A mode the list does not offer shows as the default.
  if (m_helper.SelectComboByData(IDC_SUBSCRIBER_MODE, m_mode) < 0)
    m_helper.SelectComboByData(IDC_SUBSCRIBER_MODE, kScorecardModeAutomatic);
  // Without the picture control the dialog still opens, only without its logo.
  if (auto* logo = CInteractivePictureControl::FromHandle(GetDlgItem(IDC_SUBSCRIBER_LOGO)))
    logo->LoadImageFile(m_installFolder + kSubscriberLogo, false);
  UpdateButtons();
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT COnlineScorecardSubscriberDlg::OnEmailChange(WORD, WORD, HWND, BOOL&) {
  UpdateButtons();
  return 0;
}

LRESULT COnlineScorecardSubscriberDlg::OnTest(WORD, WORD, HWND, BOOL&) {
  if (m_helper.GetItemTextLength(IDC_SUBSCRIBER_EMAIL) == 0) return 0;
  const int answer = RunScorecardTestLogin(SystemScorecardPoster(), m_host, GetDlgItemText(IDC_SUBSCRIBER_EMAIL),
                                           GetDlgItemText(IDC_SUBSCRIBER_PASSWORD));
  // Negative answers carry a reason, shown as a positive number: -2 becomes 2 in the text. Zero
  // means accepted, and a positive answer means refused.
  m_section.SetIntItem(1, -answer);
  const UINT text = answer < 0 ? kLoginNotTested : answer == 0 ? kLoginAccepted : kLoginRefused;
  // The section's texts share one buffer: each is copied before the next is read.
  const CString caption = m_section.GetText(kSubscriberCaption);
  const CString message = m_section.GetTextWithItems(text);
  vk::ui::ShowMessageBoxW(m_hWnd, message, caption, MB_OK | (answer == 0 ? MB_ICONINFORMATION : MB_ICONWARNING));
  if (answer != 0) GotoDlgCtrl(GetDlgItem(IDC_SUBSCRIBER_EMAIL));
  return 0;
}

LRESULT COnlineScorecardSubscriberDlg::OnWebsite(WORD, WORD, HWND, BOOL&) {
  const CString address = ScorecardWebLink(m_host);
  // A host setting that is rejected gives an empty link, and then no page is opened.
  if (!address.IsEmpty()) ShowHelpPage(nullptr, address);
  return 0;
}

LRESULT COnlineScorecardSubscriberDlg::OnLogo(WORD code, WORD id, HWND window, BOOL& handled) {
  // The message map passes on every notification of the control, so the code is checked to open
  // the page on the button's release only.
  if (code == kPictureButtonUp) OnWebsite(code, id, window, handled);
  return 0;
}

LRESULT COnlineScorecardSubscriberDlg::OnOK(WORD, WORD, HWND, BOOL&) {
  // Repeats the button's rule, so the command does nothing on an empty box however it arrives.
  if (m_helper.GetItemTextLength(IDC_SUBSCRIBER_EMAIL) == 0) return 0;
  m_email = GetDlgItemText(IDC_SUBSCRIBER_EMAIL);
  m_email.Trim();
  // The data of the chosen entry, not its position. If an unlisted mode was shown as the default,
  // OK stores that default in its place.
  m_mode = static_cast<int>(m_helper.GetComboSelData(IDC_SUBSCRIBER_MODE));
  EndDialog(IDOK);
  return 0;
}

LRESULT COnlineScorecardSubscriberDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  // m_email and m_mode are left as the caller set them.
  EndDialog(IDCANCEL);
  return 0;
}

LRESULT COnlineScorecardSubscriberDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"OnlineScorecards");
  return 0;
}
