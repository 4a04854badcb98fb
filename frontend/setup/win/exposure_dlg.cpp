/*
 * Connects the exposure window to ExposureCore, which holds the gain, the exposure and each head's
 * spot. Trackbar moves and target buttons go into the core; shots, imager reports and timer ticks
 * go in as well and come back as the heads whose boxes need redrawing. A redraw only invalidates a
 * box, and the picture is made later in OnDrawItem from the core's drawing. The core runs between
 * Begin in OnInitDialog and End in OnDestroy, but its values outlive the window, which lets
 * RunExposure read them afterwards.
 */
#include "setup/win/exposure_dlg.h"

#include <commctrl.h>

#include "foundation/app_data.h"
#include "foundation/win/show_help.h"

namespace {

constexpr int kExposureTicksGain = 2;
constexpr int kExposureTicksExposure = 25;
constexpr int kExposureIndicators[2] = {kExposureIndicator1, kExposureIndicator2};
constexpr int kExposureBoxes[2] = {kExposureBox1, kExposureBox2};

}  // namespace

CExposureDlg::CExposureDlg(CAppData& app, GraphView& view, ExposureClock& clock, CUserDetails* user, CGunDetails* gun)
    : m_app(app), m_core(app, view, clock, user, gun) {}

INT_PTR CExposureDlg::DoModal(HWND owner) {
  if (m_hWnd != nullptr) return -1;
  m_bModal = true;
  // The init parameter of the dialog procedure is 0, so the object is handed over by parking it
  // just before the window is made. It is unparked once the modal loop ends.
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r = vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDD_EXPOSURE), owner,
                                           StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

LRESULT CExposureDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_section.LoadSubSection(RootMessageSection, L"AutoExposure");
  m_section.SetDialogTexts(m_hWnd);
  // The range is set before the position, because a trackbar clamps its position to the current
  // range and starts at 0 to 100, which would turn a gain of -2 into 0. With a tick every 2 the
  // marks fall on -2, 0 and 2.
  SendDlgItemMessage(kExposureGainBar, TBM_SETRANGE, FALSE, MAKELPARAM(-2, 2));
  SendDlgItemMessage(kExposureGainBar, TBM_SETTICFREQ, kExposureTicksGain, 0);
  SendDlgItemMessage(kExposureGainBar, TBM_SETPOS, TRUE, m_core.GainPosition());
  SendDlgItemMessage(kExposureExposureBar, TBM_SETRANGE, FALSE, MAKELPARAM(-100, 100));
  SendDlgItemMessage(kExposureExposureBar, TBM_SETTICFREQ, kExposureTicksExposure, 0);
  SendDlgItemMessage(kExposureExposureBar, TBM_SETPOS, TRUE, m_core.ExposurePosition());
  m_core.Begin(m_hWnd);
  ::CheckDlgButton(m_hWnd, kExposureCentreTarget, BST_CHECKED);
  ShowIndicators();
  SetTimer(ExposureCore::kTimer, ExposureCore::kTimerMs);
  m_core.LoadShotSound();
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CExposureDlg::OnTargetButton(WORD, WORD id, HWND, BOOL&) {
  // The buttons are made exclusive by hand, which relies on the target ids being consecutive.
  for (int b = kExposureFirstTarget; b <= kExposureLastTarget; ++b)
    ::CheckDlgButton(m_hWnd, b, b == id ? BST_CHECKED : BST_UNCHECKED);
  m_core.ChooseTarget(id);
  RedrawBox(1);
  RedrawBox(2);
  return 0;
}

LRESULT CExposureDlg::OnScroll(UINT, WPARAM, LPARAM, BOOL&) {
  // Both bars are read whichever one moved, so the scroll message's own parameters are not needed
  // and the core gets a matching pair.
  const int gain = static_cast<int>(SendDlgItemMessage(kExposureGainBar, TBM_GETPOS));
  const int exposure = static_cast<int>(SendDlgItemMessage(kExposureExposureBar, TBM_GETPOS));
  m_core.SetPositions(gain, exposure);
  return 0;
}

bool CExposureDlg::SoundChecked() const { return ::IsDlgButtonChecked(m_hWnd, kExposureSoundCheck) == BST_CHECKED; }

void CExposureDlg::ShowSpot(int head) {
  // Head 0 means the message gave no spot to show.
  if (head == 0) return;
  RedrawBox(head);
  ShowIndicators();
}

LRESULT CExposureDlg::OnShot(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  SimShotSlot record{};
  // The core is told of the shot even when no record could be copied; it then gets null.
  const bool copied = lParam != 0 && SimEventState::Instance().CopyPosted(lParam, record);
  ShowSpot(m_core.OnShotMessage(wParam, copied ? &record : nullptr, SoundChecked()));
  return 0;
}

LRESULT CExposureDlg::OnImagerReport(UINT, WPARAM, LPARAM lParam, BOOL&) {
  SimShotSlot record{};
  // The posted record is tried first, then the imager report the event state holds. If neither can
  // be copied, nothing changes.
  if (SimEventState::Instance().CopyPosted(lParam, record) || SimEventState::Instance().CopyImagerReport(record))
    ShowSpot(m_core.OnSpot(record, true, SoundChecked()));
  return 0;
}

LRESULT CExposureDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  if (wParam != ExposureCore::kTimer) {
    handled = FALSE;
    return 0;
  }
  // Bit 0 stands for head 1 and bit 1 for head 2, so 2 redraws only the second box and 3 redraws
  // both.
  const unsigned redraw = m_core.OnTimer();
  for (int head = 1; head <= 2; ++head)
    if (redraw & (1u << (head - 1))) RedrawBox(head);
  ShowIndicators();
  return 0;
}

LRESULT CExposureDlg::OnDrawItem(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  const int head = wParam == kExposureBox1 ? 1 : wParam == kExposureBox2 ? 2 : 0;
  if (head == 0 || item == nullptr) {
    handled = FALSE;
    return 0;
  }
  const RECT& r = item->rcItem;
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC dc = item->hDC;
  ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  // The core draws in coordinates that start at the box's own corner, so r.left and r.top are
  // added to each edge below.
  const ExposureBoxDrawing d = m_core.Draw(head, width, height);
  if (d.spot) {
    HBRUSH fill = ::CreateSolidBrush(d.colour);
    // The pen has the fill's colour, so the ellipse gets no outline of another colour.
    HPEN pen = ::CreatePen(PS_SOLID, 1, d.colour);
    HGDIOBJ oldBrush = ::SelectObject(dc, fill);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    ::Ellipse(dc, r.left + d.ellipse.left, r.top + d.ellipse.top, r.left + d.ellipse.right, r.top + d.ellipse.bottom);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(pen);
    // The dot keeps even a spot smaller than a pixel visible.
    const RECT dot{r.left + d.dot.left, r.top + d.dot.top, r.left + d.dot.right, r.top + d.dot.bottom};
    ::FillRect(dc, &dot, fill);
    ::DeleteObject(fill);
  }
  return TRUE;
}

LRESULT CExposureDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  KillTimer(ExposureCore::kTimer);
  m_core.End();
  // Left unhandled so that the default processing of WM_DESTROY still runs.
  handled = FALSE;
  return 0;
}

LRESULT CExposureDlg::OnCloseButton(WORD, WORD id, HWND, BOOL&) {
  EndDialog(id);
  return 0;
}

LRESULT CExposureDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"Exposure");
  return 0;
}

void CExposureDlg::RedrawBox(int head) {
  // No erase is asked for, since OnDrawItem fills the whole box with black itself.
  if (HWND box = GetDlgItem(kExposureBoxes[head == 2 ? 1 : 0])) ::InvalidateRect(box, nullptr, FALSE);
}

void CExposureDlg::ShowIndicators() {
  for (int head = 1; head <= 2; ++head)
    m_helper.ShowItem(kExposureIndicators[head - 1], m_core.Spot(head).indicator ? SW_SHOW : SW_HIDE);
}

ExposureResult RunExposure(HWND owner, CAppData& app, GraphView& view, CUserDetails* user, CGunDetails* gun) {
  // Declared before the dialog, which takes it by reference, so that it is destroyed after it.
  SystemExposureClock clock;
  CExposureDlg dialog(app, view, clock, user, gun);
  ExposureResult r;
  r.result = dialog.DoModal(owner);
  // Gain and exposure are filled in whatever the answer was, so callers must check the result
  // before using them.
  r.gain = dialog.Gain();
  r.exposure = dialog.Exposure();
  return r;
}
