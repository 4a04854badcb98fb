// CMainDlg: the hub window. Shows the numbers of connections and sensors and pings every client.
// The server and agent threads tell it their counts through IHubWindow, which only posts to the
// window's own thread.
#pragma once
#include "hub_window.h"
#include "platform/core/cstring.h"

#include <windows.h>

#include <atomic>

class CRovAzovezAgent;

class CMainDlg : public IHubWindow {
 public:
  CMainDlg(CRovAzovezAgent* agent, const CString& suffix) : agent_(agent), suffix_(suffix) {}
  // Runs the window modally; 1 for OK, 2 for Cancel or "shutdown".
  INT_PTR DoModal(HWND owner);

  void ShowConnectionCount(int count) override;
  void ShowSensorCount(int count) override;
  void RequestClose() override;

 private:
  enum { WM_SHOW_COUNTS = WM_APP + 1 };
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND hwnd);
  void OnCommand(WORD id);
  void ShowCounts();
  void Post(UINT message, WPARAM wParam);

  CRovAzovezAgent* agent_;
  CString suffix_;
  std::atomic<HWND> hwnd_{nullptr};
  std::atomic<int> connections_{0};
  std::atomic<int> sensors_{0};
  std::atomic<bool> closeRequested_{false};  // "shutdown" may come before the window exists
  bool startHidden_ = false;                 // the starter asked for no window
};
