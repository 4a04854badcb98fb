// CQuillsetDlg: the page's window. A resource dialog shows the page's controls; the page's posted
// work arrives as WM_APP messages and its delays as timers, all on the dialog's thread.
#pragma once

#include "main_page.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>

class CQuillsetDlg : public trigger::MainPageView, public trigger::PageDispatcher {
 public:
  static constexpr const wchar_t* kTitle = L"Quillset - emulated trigger unit";

  void SetPage(trigger::CMainPage* page) { page_ = page; }
  // Runs the dialog until it is closed.
  INT_PTR DoModal(HINSTANCE instance);

  // trigger::MainPageView
  void SetText(trigger::PageControl control, const std::string& text) override;
  void Show(trigger::PageControl control, bool visible) override;
  bool IsShown(trigger::PageControl control) override;
  void SetChecked(trigger::PageControl control, bool checked) override;
  // trigger::PageDispatcher (any thread)
  void Post(std::function<void()> work) override;
  void PostAfter(uint32_t delayMs, std::function<void()> work) override;

 private:
  enum { WM_RUN_POSTED = WM_APP + 1 };
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND hwnd);
  void OnCommand(WORD id, WORD code);
  void RunPosted();
  void OnTimer(UINT_PTR id);
  HWND Item(trigger::PageControl control) const;

  trigger::CMainPage* page_ = nullptr;
  HWND hwnd_ = nullptr;  // the dialog's thread's

  std::mutex mutex_;  // the queue and whether the window takes work
  std::deque<std::function<void()>> queue_;
  HWND target_ = nullptr;  // null before the window exists and after it is gone

  std::map<UINT_PTR, std::function<void()>> timers_;  // the dialog's thread's
  UINT_PTR nextTimer_ = 1;
};
