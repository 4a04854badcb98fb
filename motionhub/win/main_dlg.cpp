// The hub window.
#include "main_dlg.h"

#include "hub_agent.h"
#include "hub_command_line.h"
#include "resource.h"

INT_PTR CMainDlg::DoModal(HWND owner) {
  // Started hidden (VK2 starts the hub so), the window never shows: the modal dialog would show
  // itself whatever the starter asked for.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  // wShowWindow means something only when STARTF_USESHOWWINDOW is set.
  startHidden_ = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 && startup.wShowWindow == SW_HIDE;
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAINDLG), owner, &CMainDlg::DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CMainDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer. Windows sends some messages before that one,
  // hence the tests of self below.
  CMainDlg* self = reinterpret_cast<CMainDlg*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      self = reinterpret_cast<CMainDlg*>(lParam);
      SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
      self->OnInitDialog(hwnd);
      return TRUE;
    case WM_COMMAND:
      if (self) self->OnCommand(LOWORD(wParam));
      return TRUE;
    case WM_SHOW_COUNTS:
      if (self) self->ShowCounts();
      return TRUE;
    case WM_WINDOWPOSCHANGING:
      // Showing a window passes through this message, so clearing the flag each time keeps it
      // hidden against any attempt to show it.
      if (self && self->startHidden_) reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
      return FALSE;
    case WM_DESTROY:
      // From here on Post finds no window and drops what the other threads report.
      if (self) self->hwnd_.store(nullptr);
      return FALSE;
    default:
      return FALSE;
  }
}

// The handle is stored first and closeRequested_ read last, while RequestClose sets the flag
// before it looks for the handle. Whichever thread comes first, a close request is not lost.
void CMainDlg::OnInitDialog(HWND hwnd) {
  hwnd_.store(hwnd);
  if (!suffix_.IsEmpty()) SetWindowTextW(hwnd, HubWindowTitle(suffix_));
  // Centred on the owner, or on the screen without one.
  RECT r, area;
  GetWindowRect(hwnd, &r);
  HWND owner = GetWindow(hwnd, GW_OWNER);
  if (owner)
    GetWindowRect(owner, &area);
  else
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  // Half of the spare room goes on each side: a window 400 wide in an area from 0 to 1920 starts
  // at 760.
  SetWindowPos(hwnd, nullptr, area.left + ((area.right - area.left) - (r.right - r.left)) / 2,
               area.top + ((area.bottom - area.top) - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  SendMessageW(hwnd, WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0)));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));
  // 0 stands for the largest text the control can hold.
  SendDlgItemMessageW(hwnd, IDC_LOG, EM_LIMITTEXT, 0, 0);
  // Counts may have arrived before the window existed; their messages were dropped, but the stored
  // values show now.
  ShowCounts();
  if (closeRequested_.load()) PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
}

static INT_PTR CALLBACK AboutProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    RECT r, owner;
    GetWindowRect(hwnd, &r);
    // For an owned dialog GetParent gives the owner; the desktop stands in when there is none.
    GetWindowRect(GetParent(hwnd) ? GetParent(hwnd) : GetDesktopWindow(), &owner);
    SetWindowPos(hwnd, nullptr, owner.left + ((owner.right - owner.left) - (r.right - r.left)) / 2,
                 owner.top + ((owner.bottom - owner.top) - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
  }
  // Esc and the close box arrive as IDCANCEL too.
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(hwnd, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

void CMainDlg::OnCommand(WORD id) {
  HWND hwnd = hwnd_.load();
  switch (id) {
    case IDOK:
      EndDialog(hwnd, IDOK);
      break;
    case IDCANCEL:
      EndDialog(hwnd, IDCANCEL);
      break;
    case IDC_PING:
      if (agent_) agent_->BroadcastPing();
      break;
    case ID_APP_ABOUT:
      DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUTBOX), GetActiveWindow(), AboutProc, 0);
      break;
    default:
      break;  // "Sensor details ..." has no action
  }
}

void CMainDlg::ShowCounts() {
  HWND hwnd = hwnd_.load();
  if (!hwnd) return;
  SetDlgItemInt(hwnd, IDC_CONNECTIONS, static_cast<UINT>(connections_.load()), FALSE);
  SetDlgItemInt(hwnd, IDC_SENSORS, static_cast<UINT>(sensors_.load()), FALSE);
}

// Posts and does not send, so a server or agent thread never waits for the window's thread.
// Without a window nothing happens.
void CMainDlg::Post(UINT message, WPARAM wParam) {
  if (HWND hwnd = hwnd_.load()) PostMessageW(hwnd, message, wParam, 0);
}

void CMainDlg::ShowConnectionCount(int count) {
  // Stored before posting: the message carries no number, and ShowCounts reads the newest value
  // even if several messages are queued.
  connections_.store(count);
  Post(WM_SHOW_COUNTS, 0);
}

void CMainDlg::ShowSensorCount(int count) {
  sensors_.store(count);
  Post(WM_SHOW_COUNTS, 0);
}

void CMainDlg::RequestClose() {
  // The flag must be set before Post, which does nothing while there is no window; OnInitDialog
  // then picks the request up.
  closeRequested_.store(true);
  Post(WM_COMMAND, IDCANCEL);
}
