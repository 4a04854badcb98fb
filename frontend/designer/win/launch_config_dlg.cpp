/*
 * Keeps the pane's controls and one trap in step. Refresh copies the trap into the controls, while
 * the scroll and click handlers write the controls into the trap and have its flight or drawing
 * path rebuilt. A flight-changed notice leads back to Refresh, except where m_refresh holds it off
 * during a range drag. The previews are owner-drawn and read the trap and the sliders when they
 * are painted, so a change only has to invalidate them. The trap and the world are held by
 * reference and must outlive the pane.
 */
#include "designer/win/launch_config_dlg.h"

#include "designer/trap.h"
#include "designer/win/trajectory_side_view.h"
#include "designer/world.h"

namespace designer {

namespace {

// Pixels by which the bank controls move up when there is no target.
constexpr int kLaunchPaneLift = 30;

}  // namespace

LaunchConfigDlg::LaunchConfigDlg(Trap& trap, World& world) : m_trap(trap), m_world(world) {}

LaunchConfigDlg::~LaunchConfigDlg() {
  if (m_tip != nullptr) ::DestroyWindow(m_tip);
  if (m_hWnd != nullptr) DestroyWindow();
}

HWND LaunchConfigDlg::CreateIn(HWND parent) { return Create(parent, reinterpret_cast<LPARAM>(&m_trap)); }

// Looked up again at each use, because the selection can change while the pane is open. Callers
// must expect none.
LayoutTarget* LaunchConfigDlg::TrapTarget() const {
  LayoutTarget* target = m_world.GetSelection().GetCurrentTarget();
  return target != nullptr && target->References(&m_trap) ? target : nullptr;
}

int LaunchConfigDlg::Position(int id) const {
  return static_cast<int>(::SendDlgItemMessageW(m_hWnd, id, TBM_GETPOS, 0, 0));
}

void LaunchConfigDlg::Redraw(int id) { ::InvalidateRect(GetDlgItem(id), nullptr, TRUE); }

// A missing text becomes an empty string, so the previews get a usable string either way.
CString LaunchConfigDlg::Message(unsigned n) {
  const wchar_t* text = m_texts.GetText(n);
  return CString(text != nullptr ? text : L"");
}

void LaunchConfigDlg::ToolInfo(TOOLINFOW& info, HWND tool) const {
  info = TOOLINFOW{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;  // 48 bytes, as the common controls of every version read it
  info.uFlags = TTF_IDISHWND | TTF_TRACK;
  info.hwnd = m_hWnd;
  info.uId = reinterpret_cast<UINT_PTR>(tool);
}

LRESULT LaunchConfigDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"LaunchConfigDialog");
  m_texts.SetDialogTexts(m_hWnd);
  // The target's controls are set up and shown only if the trap belongs to the selected target at
  // this moment.
  if (const LayoutTarget* target = TrapTarget()) {
    ::SendDlgItemMessageW(m_hWnd, kTarget, TBM_SETRANGE, TRUE, MAKELPARAM(0, 360));
    ::SendDlgItemMessageW(m_hWnd, kTarget, TBM_SETPOS, TRUE, SliderFromTarget(target->GetDirection()));
    for (int id : {kTargetLabel, kTarget, kShowTarget}) ::ShowWindow(GetDlgItem(id), SW_SHOWNA);
  } else {
    // Without a target the bank takes the target slider's place.
    for (int id : {kBank, kBankLabel}) {
      // The rectangle comes in screen coordinates and is mapped to the dialog's before the move: a
      // control whose top is at 120 ends up at 90.
      HWND control = GetDlgItem(id);
      RECT r{};
      ::GetWindowRect(control, &r);
      ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
      ::SetWindowPos(control, nullptr, r.left, r.top - kLaunchPaneLift, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  ::SendDlgItemMessageW(m_hWnd, kBank, TBM_SETRANGE, FALSE, MAKELPARAM(0, 360));
  // The static control's type is a number within the style bits, not a set of flags, so the old
  // type is cleared before owner drawing is put in. From then on the images are painted through
  // OnDrawItem.
  for (int id : {kBankImage, kSwayImage}) {
    HWND image = GetDlgItem(id);
    ::SetWindowLongW(image, GWL_STYLE, (::GetWindowLongW(image, GWL_STYLE) & ~SS_TYPEMASK) | SS_OWNERDRAW);
  }
  ::SendDlgItemMessageW(m_hWnd, kSway, TBM_SETRANGE, TRUE, MAKELPARAM(0, 180));
  m_tip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            m_hWnd, nullptr, nullptr, nullptr);
  // The tip control finds a tool by the dialog and the slider's handle, so OnHScroll has to fill
  // its structure with the same ToolInfo.
  for (int id : {kBank, kSway, kRange}) {
    TOOLINFOW info;
    ToolInfo(info, GetDlgItem(id));
    ::SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
  // Comes after the ranges are set, since a trackbar limits a new position to its current range.
  Refresh();
  return TRUE;
}

// Does nothing before the window exists. The vertical range's maximum depends on the trap's launch
// angle and height, so it is set anew each time, and before the position, which would otherwise be
// limited by the old maximum.
void LaunchConfigDlg::Refresh() {
  if (m_hWnd == nullptr) return;
  ::SendDlgItemMessageW(m_hWnd, kRange, TBM_SETRANGE, TRUE,
                        MAKELPARAM(0, VerticalRangeMaximum(m_trap.GetLaunchAngle(), m_trap.GetZ())));
  ::SendDlgItemMessageW(m_hWnd, kBank, TBM_SETPOS, TRUE, SliderFromBank(m_trap.GetBankAngle()));
  ::SendDlgItemMessageW(m_hWnd, kSway, TBM_SETPOS, TRUE, static_cast<int>(m_trap.GetOscillation()));
  ::SendDlgItemMessageW(m_hWnd, kRange, TBM_SETPOS, TRUE,
                        static_cast<int>(m_trap.GetHighestAngle() - m_trap.GetLowestAngle()));
  const bool rabbit = m_trap.GetFlightMode() == Trap::kModeRabbit;
  ::CheckDlgButton(m_hWnd, kRabbit, rabbit ? BST_CHECKED : BST_UNCHECKED);
  // In rabbit mode bank, sway and range cannot be changed; the target slider is not affected.
  for (int id : {kBank, kSway, kRange}) ::EnableWindow(GetDlgItem(id), rabbit ? FALSE : TRUE);
  Redraw(kBankImage);
  Redraw(kSwayImage);
}

LRESULT LaunchConfigDlg::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  // Other controls' requests are passed on as not handled.
  if (item == nullptr || (item->CtlID != kBankImage && item->CtlID != kSwayImage)) {
    handled = FALSE;
    return 0;
  }
  const int width = item->rcItem.right - item->rcItem.left;
  const int height = item->rcItem.bottom - item->rcItem.top;
  // The preview takes the bank from the trap and, separately, the value to show from the slider's
  // position.
  if (item->CtlID == kBankImage) {
    DrawPanelList(item->hDC,
                  BankPreview(m_trap.GetBankAngle(), BankShown(Position(kBank)), width, height, Message(107)), true);
  } else {
    // The text height is measured on the context that is about to be drawn on, so the preview's
    // layout fits its font.
    const float line = MeasurePanelText(item->hDC, Message(108), kPanelTextPoints).height;
    DrawPanelList(item->hDC,
                  OscillationPreview(m_trap.GetOscillation(), Position(kRange),
                                     m_trap.GetHighestAngle() - m_trap.GetLowestAngle(), width, height, Message(108),
                                     Message(109), line),
                  true);
  }
  return TRUE;
}

LRESULT LaunchConfigDlg::OnShowTarget(WORD, WORD, HWND, BOOL&) {
  if (LayoutTarget* target = TrapTarget()) m_world.GetSideBar().LaunchTarget(*target);
  return 0;
}

LRESULT LaunchConfigDlg::OnRabbit(WORD, WORD, HWND, BOOL&) {
  const bool checked = ::IsDlgButtonChecked(m_hWnd, kRabbit) == BST_CHECKED;
  // The aim is read before the mode changes, while the handle still belongs to the old flight, and
  // is completed with the trap's own height.
  const PlanPoint handle = m_trap.GetAimHandle();
  const TrapPoint aim{handle.x, handle.y, m_trap.GetZ()};
  m_trap.SetFlightMode(checked ? Trap::kModeRabbit : Trap::kModeSpeedAngle, &aim);
  m_trap.RecomputeFlight();
  m_trap.PushSideViewUndo();
  // Refreshes at once, so the sliders are enabled or disabled to match the new mode.
  Refresh();
  return 0;
}

LRESULT LaunchConfigDlg::OnHScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  HWND bar = reinterpret_cast<HWND>(lParam);
  // Only a scroll bar control passes its handle; a window's own scroll bar sends null.
  if (bar == nullptr) return 0;
  const int control = ::GetDlgCtrlID(bar);
  const int code = LOWORD(wParam);
  const int p = static_cast<int>(::SendMessageW(bar, TBM_GETPOS, 0, 0));
  // The number for the tip: the plain slider position, except for the bank, which has its own
  // scale.
  int shown = p;
  switch (control) {
    case kTarget:
      // This slider turns the layout target, not the trap, so no flight is computed here.
      if (LayoutTarget* target = TrapTarget()) {
        target->SetDirection(TargetFromSlider(p));
        m_world.GetView().InvalidateView();
        m_world.GetSideBar().PreviewTarget(*target);
      }
      break;
    case kBank:
      shown = BankShown(p);
      // These two codes end a movement whose position was already applied by the messages before
      // them, so the flight is not computed again.
      if (code != TB_THUMBPOSITION && code != TB_ENDTRACK) {
        m_trap.SetBankAngle(BankFromSlider(p));
        m_trap.RecomputeFlight();
        Redraw(kBankImage);
      }
      break;
    case kSway:
      // Sway needs only the drawing path rebuilt. The side view is called with false during the
      // drag and with true once it ends.
      m_trap.SetOscillation(static_cast<float>(p), false);
      m_trap.BuildDrawingPath();
      m_trap.ShowSideView(false);
      m_world.GetView().InvalidateView();
      Redraw(kSwayImage);
      break;
    case kRange: {
      if (m_trap.GetFlightMode() != Trap::kModeSpeedAngle) m_trap.SetFlightMode(Trap::kModeSpeedAngle);
      const float a = m_trap.GetLaunchAngle();
      // Half the range goes to each side of the launch angle, in whole degrees. Position 25 gives
      // 12, so a launch angle of 20 spans 8 to 32. That is a range of 24, and a Refresh during the
      // drag would pull the slider back from 25 to 24.
      const auto h = static_cast<float>(p / 2);
      m_trap.SetLaunchAngles(a, a - h, a + h);
      Redraw(kSwayImage);
      // The notice this recomputation sends leaves the slider under the cursor alone.
      m_refresh.RangeChanged();
      m_trap.RecomputeFlight();
      break;
    }
    default:
      return 0;
  }
  TOOLINFOW info;
  ToolInfo(info, bar);
  // The end of tracking hides the tip and records one undo step for the whole movement, whichever
  // slider it was.
  if (code == TB_ENDTRACK) {
    ::SendMessageW(m_tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
    if (control == kSway) m_trap.ShowSideView(true);
    m_trap.PushSideViewUndo();
  } else if (code == TB_THUMBTRACK) {
    // Only dragging the thumb shows the tip; keys and clicks on the channel change the value
    // without it. The string must live until the tip control has been sent its address.
    CString text;
    text.Format(L"%d\u00b0", shown);
    info.lpszText = const_cast<wchar_t*>(text.GetString());
    ::SendMessageW(m_tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RECT r{};
    ::GetWindowRect(bar, &r);
    ::SendMessageW(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(cursor.x + 10, r.top - 10));
    ::SendMessageW(m_tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
  }
  return 0;
}

// Takes over a sway that was changed elsewhere: only the slider and its preview follow, and the
// trap is not written. Setting the position sends no scroll message, so OnHScroll does not run.
LRESULT LaunchConfigDlg::OnChangingValue(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  if (static_cast<int>(wParam) != kSway) return 0;
  ::SendDlgItemMessageW(m_hWnd, kSway, TBM_SETPOS, TRUE, lParam);
  Redraw(kSwayImage);
  return 0;
}

LRESULT LaunchConfigDlg::OnFlightChanged(UINT, WPARAM, LPARAM lParam, BOOL&) {
  if (!m_refresh.Notice()) return 0;
  // The sender's pointer is read as a WorldObject, so the trap's address is converted to that base
  // before comparing; the two addresses can differ. Notices about other traps are ignored.
  if (reinterpret_cast<WorldObject*>(lParam) == static_cast<WorldObject*>(&m_trap)) Refresh();
  return 0;
}

}  // namespace designer
