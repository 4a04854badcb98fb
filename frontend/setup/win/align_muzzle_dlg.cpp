/*
 * Gives the muzzle alignment logic its window: messages, timers and buttons go to m_core, and the
 * core acts on the dialog through the AlignMuzzleWindow overrides at the end. DoModal creates the
 * dialog, OnInitDialog prepares texts and controls and then starts the core, and OnDestroy ends
 * it. The handlers take no decisions of their own, and the dialog is ended only through Close.
 */
#include "setup/win/align_muzzle_dlg.h"

#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/show_help.h"
#include "modes/win/target_control.h"

namespace {

constexpr wchar_t kAlignMuzzlePictureFile[] = L"Images\\barrel.png";
constexpr int kAlignMuzzleCaption = 1;

}  // namespace

CAlignMuzzleDlg::CAlignMuzzleDlg(CAppData& app, GraphView& view, AlignMuzzleFrame& frame,
                                 AlignMuzzleProjector* projector, const CString& userName, const CString& gunName)
    : m_app(app), m_core(app, view, *this, frame, projector), m_userName(userName), m_gunName(gunName) {}

INT_PTR CAlignMuzzleDlg::DoModal(HWND owner) {
  if (m_hWnd != nullptr) return -1;
  // Both control classes must be registered before the template is created, because Windows
  // refuses to create a dialog that holds a control of an unknown class.
  CInteractivePictureControl::RegisterControlClass();
  CTargetControl::RegisterControlClass();
  m_bModal = true;
  // The init parameter below is 0, so the parked pointer is what ties the new window to this
  // object; it is cleared once the modal loop is over.
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r = vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDD_ALIGN_MUZZLE), owner,
                                           StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  // Without this the check at the top would refuse to open the same object again.
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

LRESULT CAlignMuzzleDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_section.LoadSubSection(RootMessageSection, L"AlignMuzzle");
  m_section.SetDialogTexts(m_hWnd);
  // The names must be in place before GetTextWithItems builds the caption from them.
  m_section.SetStringItem(1, m_userName);
  m_section.SetStringItem(2, m_gunName);
  SetWindowText(m_section.GetTextWithItems(kAlignMuzzleCaption));
  if (auto* picture = CInteractivePictureControl::FromHandle(GetDlgItem(kAlignMuzzlePicture)))
    picture->LoadImageFile(m_app.installFolder + kAlignMuzzlePictureFile, false);
  ShowPhase(0);
  // Started last, as the core may use the overrides, which need the helper and the section loaded.
  m_core.Begin(m_hWnd);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CAlignMuzzleDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  if (wParam != AlignMuzzleCore::kAimTimer && wParam != AlignMuzzleCore::kAutoTimer) {
    handled = FALSE;
    return 0;
  }
  m_core.OnTimer(static_cast<unsigned>(wParam));
  return 0;
}

LRESULT CAlignMuzzleDlg::OnShot(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  m_core.OnShotMessage(wParam, lParam);
  return 0;
}

LRESULT CAlignMuzzleDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  // handled is set to FALSE below so that the default processing of WM_DESTROY still runs.
  KillTimer(AlignMuzzleCore::kAutoTimer);
  m_core.End();
  handled = FALSE;
  return 0;
}

LRESULT CAlignMuzzleDlg::OnCheckPhase(WORD, WORD, HWND, BOOL&) {
  m_core.CheckPhase();
  return 0;
}

LRESULT CAlignMuzzleDlg::OnAlignPhase(WORD, WORD, HWND, BOOL&) {
  m_core.AlignPhase();
  return 0;
}

LRESULT CAlignMuzzleDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  m_core.Ok();
  return 0;
}

LRESULT CAlignMuzzleDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  m_core.Cancel();
  return 0;
}

LRESULT CAlignMuzzleDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"AlignMuzzle");
  return 0;
}

void CAlignMuzzleDlg::StartTimer(unsigned id, unsigned milliseconds) { SetTimer(id, milliseconds); }

void CAlignMuzzleDlg::StopTimer(unsigned id) { KillTimer(id); }

CString CAlignMuzzleDlg::Text(int n) { return CString(m_section.GetText(static_cast<UINT>(n))); }

CString CAlignMuzzleDlg::RootText(int n) { return CString(RootMessageSection.GetText(static_cast<UINT>(n))); }

void CAlignMuzzleDlg::SetItemText(int id, const CString& text) { SetDlgItemText(id, text); }

void CAlignMuzzleDlg::EnableItem(int id, bool enabled) { m_helper.EnableItem(id, enabled); }

// Phase 0 shows the picture and phase 1 the ring target; another value hides both.
void CAlignMuzzleDlg::ShowPhase(int phase) {
  m_helper.ShowItem(kAlignMuzzlePicture, phase == 0 ? SW_SHOW : SW_HIDE);
  m_helper.ShowItem(kAlignMuzzleTarget, phase == 1 ? SW_SHOW : SW_HIDE);
}

void CAlignMuzzleDlg::AddHit(int x, int y) {
  if (CTargetControl* target = CTargetControl::FromWindow(GetDlgItem(kAlignMuzzleTarget))) target->AddHit(x, y, true);
}

void CAlignMuzzleDlg::ClearHits() {
  if (CTargetControl* target = CTargetControl::FromWindow(GetDlgItem(kAlignMuzzleTarget))) target->ClearHits(true);
}

// Posted rather than sent, so the command runs after the current handler has returned.
void CAlignMuzzleDlg::PostCommand(int id) { PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

void CAlignMuzzleDlg::Close(int result) { EndDialog(result); }
