/*
 * Shows the calibration dialog and carries messages between Windows and its core. The three static
 * entry points differ in the start they pass and in whether a room check comes along; each builds
 * a dialog on the stack and calls Run. Timers, spin steps, shots, edits and clicks go to the core,
 * which acts on the window through the overridden interface methods. After the modal loop the
 * core's Finish gets the start and the result, cancelled or not.
 */
#include "projector/win/projection_calibration_dlg.h"

#include <commctrl.h>

#include <utility>

#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/show_help.h"

namespace {

constexpr int kCalibrationCaption = 2;
constexpr int kCalibrationRoomQuestion = 210;
constexpr wchar_t kCalibrationPictureFile[] = L"Images\\calibration.png";

}  // namespace

// The core receives *this while m_section and m_helper are not yet constructed, so its constructor
// must not call back into the window.
CProjectionCalibrationDlg::CProjectionCalibrationDlg(CAppData& app, ProjectionDialogOwner& owner, int start,
                                                     RoomCheck room)
    : m_app(app), m_owner(owner), m_start(start), m_room(std::move(room)), m_core(app, owner, *this) {}

int CProjectionCalibrationDlg::CalibrateByPoints(CAppData& app, ProjectionDialogOwner& owner) {
  CProjectionCalibrationDlg dialog(app, owner, ProjectionCalibrationCore::kByPoints);
  return static_cast<int>(dialog.Run());
}

int CProjectionCalibrationDlg::CalibrateFull(CAppData& app, ProjectionDialogOwner& owner, RoomCheck room) {
  CProjectionCalibrationDlg dialog(app, owner, ProjectionCalibrationCore::kFull, std::move(room));
  return static_cast<int>(dialog.Run());
}

int CProjectionCalibrationDlg::CalibrateByCross(CAppData& app, ProjectionDialogOwner& owner) {
  CProjectionCalibrationDlg dialog(app, owner, ProjectionCalibrationCore::kByCross);
  return static_cast<int>(dialog.Run());
}

INT_PTR CProjectionCalibrationDlg::Run() {
  // The picture control's window class has to exist before the dialog is created, since a template
  // naming an unregistered class normally fails.
  CInteractivePictureControl::RegisterControlClass();
  const INT_PTR result = DoModal(static_cast<HWND>(m_owner.Window()));
  m_core.Finish(m_start, static_cast<int>(result));
  return result;
}

LRESULT CProjectionCalibrationDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_section.LoadSubSection(RootMessageSection, L"ProjectorCalibration");
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(kCalibrationCaption));
  m_helper.ShowItem(kCalibrationDisplay, SW_HIDE);
  // Comes after the helper is attached and the section loaded, because the core's calls to Text,
  // EnableItem and ShowItem depend on them.
  m_core.Begin(m_hWnd, m_start);
  if (auto* picture = CInteractivePictureControl::FromHandle(GetDlgItem(kCalibrationPicture)))
    picture->LoadImageFile(m_app.installFolder + kCalibrationPictureFile, true);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CProjectionCalibrationDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&) {
  m_core.OnTimer(static_cast<unsigned>(wParam));
  return 0;
}

LRESULT CProjectionCalibrationDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  m_core.End();
  handled = FALSE;
  return 0;
}

LRESULT CProjectionCalibrationDlg::OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header == nullptr || header->code != UDN_DELTAPOS) {
    handled = FALSE;
    return 0;
  }
  // NMUPDOWN begins with the NMHDR tested above, so the same pointer may be read as the larger
  // structure once the code is UDN_DELTAPOS. The result 0 lets the control make its change.
  const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
  m_core.OnSpin(static_cast<int>(header->idFrom), change->iDelta);
  return 0;
}

LRESULT CProjectionCalibrationDlg::OnShot(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  m_core.OnShotMessage(wParam, lParam);
  return 0;
}

LRESULT CProjectionCalibrationDlg::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // EN_UPDATE comes when the edit's text has changed but is not yet drawn, so ItemText already
  // returns the new value.
  if (code == EN_UPDATE) {
    m_core.OnEdit(id);
    return 0;
  }
  if (code != BN_CLICKED) {
    handled = FALSE;
    return 0;
  }
  m_core.OnCommand(id);
  return 0;
}

// An item of 0 means no item: Text(5, 0) gives message 5 as it stands, Text(5, 3) gives it with
// item 1 set to 3. A literal 0 therefore cannot be inserted this way.
CString CProjectionCalibrationDlg::Text(int n, int item) {
  if (item == 0) return CString(m_section.GetText(static_cast<UINT>(n)));
  m_section.SetIntItem(1, item);
  return m_section.GetTextWithItems(static_cast<UINT>(n));
}

void CProjectionCalibrationDlg::RefreshRoom() {
  if (m_room.refresh) m_room.refresh();
}

bool CProjectionCalibrationDlg::AskRoomIsRight() {
  return m_section.ShowMessageBox(m_hWnd, kCalibrationRoomQuestion, 1, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CProjectionCalibrationDlg::OpenConfiguration() {
  if (m_room.configure) m_room.configure();
}

void CProjectionCalibrationDlg::ShowHelp(const CString& page) { ShowHelpPage(page); }
