/*
 * Connects the online score card to the running program: it answers the card's questions about
 * layout, counters and date from the session frame and the application data, and runs the dialogs
 * on its behalf. Each dialog is a local object: its public members are filled from the request, it
 * runs modally, and the members are read back afterwards.
 */
#include "results/win/online_scorecard_win.h"

#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "foundation/win/show_help.h"
#include "results/scorecard_exchange.h"
#include "results/win/online_scorecard_subscriber_dlg.h"
#include "results/win/online_scorecard_upload_dlg.h"
#include "sessions/session_frame.h"

namespace {

constexpr int kAlreadyUploadedMessage = 133;  // of the root section
constexpr UINT kScorecardsCaption = 1;

}  // namespace

ScorecardLayout FrameScorecardHost::CurrentLayout() {
  const CWorldDefinition* layout = m_frame.Layout();
  // Without a loaded layout the card gets a default-constructed description, not an error.
  return layout != nullptr ? ScorecardLayoutOf(*layout) : ScorecardLayout{};
}

void FrameScorecardHost::GetCounters(int* hitTotal, int* clayTotal) {
  const TargetCycleState& cycle = m_frame.Cycle();
  *hitTotal = cycle.score;
  *clayTotal = cycle.targetsScored;
}

ScorecardDate FrameScorecardHost::Today() {
  ScorecardDate date;
  m_app.Platform().LocalDate(date.day, date.month, date.year);
  return date;
}

void FrameScorecardHost::WarnAlreadyUploaded() {
  CMessageSection section;
  section.LoadSubSection(RootMessageSection, L"OnlineScorecards");
  // The message comes from the root section through the frame, the caption from the score-card
  // section loaded here.
  m_frame.ShowMessageBox(m_frame.RootMessage(kAlreadyUploadedMessage, {}), section.GetText(kScorecardsCaption),
                         msgbox::kOk | msgbox::kIconWarning);
}

ScorecardUploadResult FrameScorecardHost::RunUploadDialog(const ScorecardUploadRequest& request) {
  COnlineScorecardUploadDlg dlg(m_app.OnlineScorecardsHost, m_app.installFolder);
  dlg.m_prompt = request.prompt;
  dlg.m_email = request.email;
  dlg.m_password = request.password;
  dlg.m_json = request.json;
  ScorecardUploadResult result;
  // An automatic run takes the active window as its parent, so m_owner is called only for the
  // ordinary one.
  result.endCode = static_cast<int>(request.automatic ? dlg.RunAutomatic() : dlg.DoModal(m_owner()));
  // Read back whatever the end code is: a cancelled dialog still returns the typed password and
  // the box's state. Whether the card was sent is told by done, not by endCode alone.
  result.done = dlg.m_state.done;
  result.remember = dlg.m_remember;
  result.password = dlg.m_password;
  return result;
}

int FrameScorecardHost::TestLogin(const CString& email, const CString& password) {
  return RunScorecardTestLogin(SystemScorecardPoster(), m_app.OnlineScorecardsHost, email, password);
}

void FrameScorecardHost::OpenWebsite() {
  const CString address = ScorecardWebLink(m_app.OnlineScorecardsHost);
  if (!address.IsEmpty()) ShowHelpPage(nullptr, address);
}

INT_PTR RunScorecardSubscription(HWND owner, const CAppData& app, CString& email, int& mode) {
  COnlineScorecardSubscriberDlg dlg(app.OnlineScorecardsHost, app.installFolder);
  dlg.m_email = email;
  dlg.m_mode = mode;
  const INT_PTR result = dlg.DoModal(owner);
  // Any other result leaves the caller's email and mode as they were.
  if (result == IDOK) {
    email = dlg.m_email;
    mode = dlg.m_mode;
  }
  return result;
}
