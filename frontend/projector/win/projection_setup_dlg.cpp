/*
 * Gives the set-up wizard its window, while the core decides the steps. Run lets the core prepare,
 * shows the dialog modally and hands the result to Finish, also after a cancel or a failed
 * creation. Timer, spin, shot, edit and button messages are passed to the core, which reads and
 * changes the controls through the overridden window methods. The handlers never end the dialog
 * themselves; that happens when the core calls Close.
 */
#include "projector/win/projection_setup_dlg.h"

#include <commctrl.h>

#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/show_help.h"

namespace {

constexpr int kProjectionSetupCaption = 1;

}  // namespace

CProjectionSetupDlg::CProjectionSetupDlg(CAppData& app, ProjectionDialogOwner& owner)
    : m_app(app), m_owner(owner), m_core(app, owner, *this) {}

INT_PTR CProjectionSetupDlg::Run() {
  CInteractivePictureControl::RegisterControlClass();
  m_core.Prepare();
  const INT_PTR result = DoModal(static_cast<HWND>(m_owner.Window()));
  m_core.Finish(static_cast<int>(result));
  return result;
}

LRESULT CProjectionSetupDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_section.LoadSubSection(RootMessageSection, L"ProjectorCalibration");
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(kProjectionSetupCaption));
  m_helper.ShowItem(kSetupTest, SW_HIDE);  // the wizard has no test of its own
  // Must follow the section's loading and the helper's attaching, as the core's calls for texts
  // and item states go through both.
  m_core.Begin(m_hWnd);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CProjectionSetupDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  // Other timers are left unhandled, so a new timer in the core needs its id let through here.
  if (wParam != ProjectionSetupCore::kWalkTimer) {
    handled = FALSE;
    return 0;
  }
  m_core.OnTimer(static_cast<unsigned>(wParam));
  return 0;
}

LRESULT CProjectionSetupDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  m_core.End();
  // The core ends its work while the window still exists; the message is then passed on for the
  // default handling.
  handled = FALSE;
  return 0;
}

LRESULT CProjectionSetupDlg::OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header == nullptr || header->code != UDN_DELTAPOS) {
    handled = FALSE;
    return 0;
  }
  // idFrom tells which spin control was pressed and iDelta is the signed step it proposes.
  const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
  m_core.OnSpin(static_cast<int>(header->idFrom), change->iDelta);
  return 0;
}

LRESULT CProjectionSetupDlg::OnShot(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  m_core.OnShotMessage(wParam, lParam);
  return 0;
}

// Reached for EN_CHANGE from any edit in the dialog. Text the core writes into a single-line edit
// with SetItemText arrives here too, so OnEdit can run inside the core's own call.
LRESULT CProjectionSetupDlg::OnEditChange(WORD, WORD id, HWND, BOOL&) {
  m_core.OnEdit(id);
  return 0;
}

LRESULT CProjectionSetupDlg::OnBack(WORD, WORD, HWND, BOOL&) {
  m_core.Back();
  return 0;
}

LRESULT CProjectionSetupDlg::OnNext(WORD, WORD, HWND, BOOL&) {
  m_core.Next();
  return 0;
}

LRESULT CProjectionSetupDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  m_core.Ok();
  return 0;
}

LRESULT CProjectionSetupDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  m_core.Cancel();
  return 0;
}

LRESULT CProjectionSetupDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  m_core.Help();
  return 0;
}

void CProjectionSetupDlg::StartTimer(unsigned id, unsigned milliseconds) { SetTimer(id, milliseconds); }

void CProjectionSetupDlg::StopTimer(unsigned id) { KillTimer(id); }

CString CProjectionSetupDlg::Text(int n) { return CString(m_section.GetText(static_cast<UINT>(n))); }

void CProjectionSetupDlg::SetItemText(int id, const CString& text) { SetDlgItemText(id, text); }

CString CProjectionSetupDlg::ItemText(int id) { return GetDlgItemText(id); }

void CProjectionSetupDlg::EnableItem(int id, bool enabled) { m_helper.EnableItem(id, enabled); }

void CProjectionSetupDlg::ShowItem(int id, bool shown) { m_helper.ShowItem(id, shown ? SW_SHOW : SW_HIDE); }

// The path is relative to the installation folder, which is put in front of it. Without a picture
// control the call does nothing.
void CProjectionSetupDlg::ShowPicture(const CString& path) {
  if (auto* picture = CInteractivePictureControl::FromHandle(GetDlgItem(kSetupPicture)))
    picture->LoadImageFile(m_app.installFolder + path, true);
}

// Blocks the dialog's thread: no timer, shot or paint message is handled until the time has
// passed.
void CProjectionSetupDlg::Pause(unsigned milliseconds) { ::Sleep(milliseconds); }

// The time comes from the owner, not from the system directly, so the core measures by the owner's
// clock.
std::uint32_t CProjectionSetupDlg::TickCount() { return m_owner.TickCount(); }

// EndDialog only marks the dialog as ended; the window is destroyed after the current handler
// returns, so code following a Close still runs.
void CProjectionSetupDlg::Close(int result) { EndDialog(result); }

void CProjectionSetupDlg::ShowHelp(const CString& page) { ShowHelpPage(page); }
