/*
 * Runs the modal dialog that sends one score card and shows how far it has got. StartUpload copies
 * the request into a shared ScorecardUploadJob and starts a detached thread; the thread posts each
 * step back as a window message, OnProgress feeds it to m_state, and m_state decides whether OK is
 * enabled and whether the upload is done. The job's window handle, guarded by its lock, links the
 * worker to the dialog and is cleared when the window goes, so the thread may outlive both window
 * and object.
 */
#include "results/win/online_scorecard_upload_dlg.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/text_list.h"
#include "foundation/win/show_help.h"
#include "foundation/win/web_client.h"
#include "platform/ui_seam.h"

namespace {

// Text numbers in the "OnlineScorecards" section. The status texts are found by adding the step,
// so step 3 shows text 223.
enum UploadDialogMessage : UINT {
  kCaptionMessage = 1,
  kCloseMessage = 10,
  kSaveTitleMessage = 140,
  kSaveFilterMessage = 141,
  kSaveFailedMessage = 142,
  kStatusMessage = 220,  // + the step
};
constexpr int kScorecardPathChars = 260;
constexpr int kFilterChars = 300;
constexpr wchar_t kScorecardsLogo[] = L"Images\\ScoreCards.png";

// Raised before a worker starts and lowered after its last report. Atomic, because the workers
// lower it on their own threads while others read it.
std::atomic<int> g_runningUploads{0};

// The web client's form post, one per request (it keeps nothing between them).
class FormScorecardPoster : public ScorecardPoster {
 public:
  // Sends one form and reduces the client's result to an outcome. A status of 404 counts as
  // completed by the last test, a status of 0 without a location does not, and a 200 needs
  // Succeeded or a location.
  ScorecardPostOutcome Post(const ScorecardEndpoint& at, const wchar_t* path,
                            const ScorecardFormFields& fields) override {
    CHttpFormPost form;
    for (const auto& [name, value] : fields) form.AddField(name, value);
    ScorecardPostOutcome outcome;
    outcome.session = form.Post(at.host, path, at.secure ? kWebPostHttps : 0) >= 0;
    outcome.status = form.GetStatus();
    // A 200 reply read whole, or a redirection that came back: both are replies.
    outcome.completed =
        form.Succeeded() || !form.GetLocation().IsEmpty() || (outcome.status != 0 && outcome.status != 200);
    outcome.body = form.GetResponseText();
    return outcome;
  }
};

}  // namespace

// What one upload's worker owns: its request, and the window it reports to while that window
// still wants the steps.
struct ScorecardUploadJob {
  // Filled by StartUpload before the thread exists and only read by the worker afterwards, so
  // these need no lock.
  CString host, email, password, json;
  std::mutex lock;
  HWND window = nullptr;  // guarded by lock; null once the dialog has gone

  // The message is posted while the lock is held, so Detach cannot return between the null test
  // and the post. Posting does not wait for the dialog's thread, which may itself be waiting for
  // this lock in Detach.
  void Report(int step, int code) {
    const std::lock_guard<std::mutex> hold(lock);
    if (window != nullptr) ::PostMessageW(window, kScorecardProgressMessage, static_cast<WPARAM>(step), code);
  }
  // Once this returns, the job posts nothing more to the window, although its upload goes on.
  void Detach() {
    const std::lock_guard<std::mutex> hold(lock);
    window = nullptr;
  }
};

int RunningScorecardUploads() { return g_runningUploads.load(); }

ScorecardPoster& SystemScorecardPoster() {
  // Built on the first call and shared by concurrent workers, which works because the class has no
  // members: a field added to it would need a lock.
  static FormScorecardPoster poster;
  return poster;
}

COnlineScorecardUploadDlg::COnlineScorecardUploadDlg(const CString& hostSetting, const CString& installFolder)
    : m_host(hostSetting), m_installFolder(installFolder) {}

COnlineScorecardUploadDlg::~COnlineScorecardUploadDlg() {
  if (m_job) m_job->Detach();
}

INT_PTR COnlineScorecardUploadDlg::DoModal(HWND parent) {
  // An object whose window is still open refuses a second run with -1. Clearing m_hWnd after the
  // modal loop is what allows the same object to run again.
  if (m_hWnd != nullptr) return -1;
  m_bModal = true;
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r = vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDD_SCORECARD_UPLOAD),
                                           parent, StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

INT_PTR COnlineScorecardUploadDlg::RunAutomatic() {
  // Both flags must be set before the window exists, because OnInitDialog starts the upload only
  // when it finds them. Without a password this is the ordinary dialog, waiting for the user.
  if (!m_password.IsEmpty()) {
    m_state.automatic = true;
    m_state.busy = true;
  }
  return DoModal(::GetActiveWindow());
}

CString COnlineScorecardUploadDlg::ReadPassword() const { return GetDlgItemText(IDC_SCORECARD_PASSWORD); }

void COnlineScorecardUploadDlg::UpdateOk() { m_helper.EnableItem(IDOK, m_state.OkEnabled(!ReadPassword().IsEmpty())); }

void COnlineScorecardUploadDlg::StartUpload() {
  // A worker from an earlier attempt keeps its own job alive but no longer reports here, so its
  // steps cannot mix with the new ones.
  if (m_job) m_job->Detach();
  m_job = std::make_shared<ScorecardUploadJob>();
  m_job->host = m_host;
  m_job->email = m_email;
  m_job->password = m_password;
  m_job->json = m_json;
  m_job->window = m_hWnd;
  // Counted before the thread is created, so RunningScorecardUploads never misses an upload that
  // has started but not yet run.
  ++g_runningUploads;
  // The thread captures the shared job and not the dialog, which may be gone before the post ends.
  // Intermediate steps carry code 0; the last report carries the answer's own code.
  std::thread([job = m_job] {
    const ScorecardAnswer answer = RunScorecardUpload(SystemScorecardPoster(), job->host, job->email, job->password,
                                                      job->json, [&job](int step) { job->Report(step, 0); });
    job->Report(answer.step, answer.code);
    --g_runningUploads;
  }).detach();
  UpdateOk();
}

LRESULT COnlineScorecardUploadDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"OnlineScorecards");
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(kCaptionMessage));
  // Must come before the password is filled in: setting an edit control's text raises EN_CHANGE,
  // and OnPasswordChange then reaches UpdateOk, which uses this helper.
  m_helper.Attach(m_hWnd);
  SetDlgItemText(IDC_SCORECARD_PROMPT, m_section.GetText(static_cast<UINT>(m_prompt)));
  SetDlgItemText(IDC_SCORECARD_STATUS, L"");
  SetDlgItemText(IDC_SCORECARD_PASSWORD, m_password);
  CheckDlgButton(IDC_SCORECARD_REMEMBER, m_remember ? BST_CHECKED : BST_UNCHECKED);
  if (auto* logo = CInteractivePictureControl::FromHandle(GetDlgItem(IDC_SCORECARD_LOGO)))
    logo->LoadImageFile(m_installFolder + kScorecardsLogo, false);
  CenterWindow(GetParent());
  if (m_state.automatic && m_state.busy) {
    StartUpload();
  } else {
    UpdateOk();
  }
  return TRUE;
}

LRESULT COnlineScorecardUploadDlg::OnProgress(UINT, WPARAM wParam, LPARAM, BOOL&) {
  const int step = static_cast<int>(wParam);
  m_state.OnStep(step);
  SetDlgItemText(IDC_SCORECARD_STATUS, m_section.GetText(static_cast<UINT>(kStatusMessage + step)));
  if (m_state.done) {
    if (m_state.automatic) {
      // Posted rather than called, so OnOK closes the dialog only after this handler has finished
      // with the controls.
      PostMessage(WM_COMMAND, IDOK, 0);
    } else {
      SetDlgItemText(IDOK, m_section.GetText(kCloseMessage));
    }
  }
  UpdateOk();
  return 0;
}

LRESULT COnlineScorecardUploadDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  // A worker still running reports to nobody from now on.
  if (m_job) m_job->Detach();
  // Leaves the message to the default processing as well.
  handled = FALSE;
  return 0;
}

LRESULT COnlineScorecardUploadDlg::OnPasswordChange(WORD, WORD, HWND, BOOL&) {
  UpdateOk();
  return 0;
}

LRESULT COnlineScorecardUploadDlg::OnOK(WORD, WORD, HWND, BOOL&) {
  // OK has two meanings: it starts an upload, or closes the dialog once one is done. The state is
  // tested here too because a posted WM_COMMAND arrives whether or not the button is enabled. A
  // refused OK returns before the password or the box is stored.
  if (!m_state.done && !m_state.OkEnabled(!ReadPassword().IsEmpty())) return 0;
  m_password = ReadPassword();
  m_remember = IsDlgButtonChecked(IDC_SCORECARD_REMEMBER) == BST_CHECKED;
  if (m_state.done) {
    EndDialog(IDOK);
    return 0;
  }
  // Must precede StartUpload, which ends in UpdateOk and so reads the new state.
  m_state.Start();
  StartUpload();
  return 0;
}

LRESULT COnlineScorecardUploadDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  // The fields are stored on Cancel too, so the caller gets the password as typed and the box's
  // state in either case.
  m_password = ReadPassword();
  m_remember = IsDlgButtonChecked(IDC_SCORECARD_REMEMBER) == BST_CHECKED;
  EndDialog(IDCANCEL);
  return 0;
}

LRESULT COnlineScorecardUploadDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"UploadScorecard");
  return 0;
}

LRESULT COnlineScorecardUploadDlg::OnLogo(WORD code, WORD, HWND, BOOL&) {
  // Only the release of the button opens the site; the picture's other notifications are ignored.
  if (code != kPictureButtonUp) return 0;
  const CString address = ScorecardWebLink(m_host);
  if (!address.IsEmpty()) ShowHelpPage(nullptr, address);
  return 0;
}

LRESULT COnlineScorecardUploadDlg::OnSaveToFile(WORD, WORD, HWND, BOOL&) {
  CString filter = m_section.GetText(kSaveFilterMessage);
  if (filter.GetLength() > kFilterChars) filter = filter.Left(kFilterChars);
  // Kept in a local because ofn holds bare pointers into this string and into title until the file
  // dialog returns.
  const std::wstring filterParts = FileDialogFilter(filter);
  const CString title = m_section.GetText(kSaveTitleMessage);
  // One element longer than nMaxFile and zeroed, so the text ends in a null even if all 260
  // characters are used.
  wchar_t file[kScorecardPathChars + 1] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFilter = filterParts.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = kScorecardPathChars;
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = L"dsf";
  // Opening with "w" empties an existing file, so the overwrite prompt is where the user can still
  // keep it. OFN_NOCHANGEDIR preserves the process's current directory.
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!vk::ui::RunSaveFileDialog(&ofn)) return 0;

  CString path = file;
  // A nonzero result skips the writing and goes straight to the message box.
  int error = ScorecardFilePath(path, kScorecardPathChars - 1);
  if (error == 0) {
    const std::string text = m_json.ToUtf8();
    // Text mode writes each line feed as CR LF; fwrite still counts the bytes it was handed, so
    // the comparison with text.size() holds.
    FILE* out = _wfopen(path, L"w");
    if (out == nullptr) {
      error = errno != 0 ? errno : EIO;
    } else {
      const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
      // The data is buffered, so a full disk may show only when fclose flushes it; its result
      // counts as much as that of fwrite.
      const bool closed = std::fclose(out) == 0;
      if (!written || !closed) {
        error = errno != 0 ? errno : EIO;
        // Half a card is no card: nothing of it stays.
        _wremove(path);
      }
    }
  }
  if (error != 0) {
    m_section.SetIntItem(1, error);
    m_section.SetStringItem(2, path);
    // The section's texts share one buffer: each is copied before the next is read.
    const CString caption = m_section.GetText(kCaptionMessage);
    const CString text = m_section.GetTextWithItems(kSaveFailedMessage);
    vk::ui::ShowMessageBoxW(m_hWnd, text, caption, MB_OK | MB_ICONWARNING);
  }
  return 0;
}
