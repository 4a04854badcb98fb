/*
 * Runs the page's window as a modal dialog and carries work from other threads onto the dialog's
 * thread. Work enters a locked queue, a posted message wakes the window, and the queue is then
 * drained in order; delayed work takes the same path before it becomes a timer. Control
 * notifications go the other way, to the page. The page must be set before the dialog runs,
 * because initialization starts the trigger unit through it.
 */
#include "main_dlg.h"

#include "resource.h"

#include <string>
#include <utility>

#include "common/utf.h"

INT_PTR CQuillsetDlg::DoModal(HINSTANCE instance) {
  return DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_QUILLSET), nullptr, DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CQuillsetDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the pointer, so messages that arrive earlier find no object
  // and are skipped.
  auto* self = reinterpret_cast<CQuillsetDlg*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
      reinterpret_cast<CQuillsetDlg*>(lParam)->OnInitDialog(hwnd);
      return TRUE;
    case WM_COMMAND:
      if (self) self->OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_RUN_POSTED:
      if (self) self->RunPosted();
      return TRUE;
    case WM_TIMER:
      if (self) self->OnTimer(wParam);
      return TRUE;
    case WM_CLOSE:
      EndDialog(hwnd, IDOK);
      return TRUE;
    case WM_DESTROY:
      if (self) {
        // Unloaded: the unit's device goes; work still queued for the window is dropped.
        {
          // Clearing the target under the queue's lock means a concurrent Post either queues
          // before the clear and is dropped, or sees null and returns.
          std::lock_guard<std::mutex> lock(self->mutex_);
          self->target_ = nullptr;
          self->queue_.clear();
        }
        for (auto& timer : self->timers_) KillTimer(hwnd, timer.first);
        self->timers_.clear();
        if (self->page_) self->page_->ReleaseTriggerUnit();
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void CQuillsetDlg::OnInitDialog(HWND hwnd) {
  hwnd_ = hwnd;
  {
    // The target is set before the page starts, since Post drops work while it is null.
    std::lock_guard<std::mutex> lock(mutex_);
    target_ = hwnd;
  }
  // Loaded: the unit's search and the hub link start.
  if (page_) page_->StartTriggerUnit();
}

HWND CQuillsetDlg::Item(trigger::PageControl control) const {
  // With the first control at 1000, IDC_MODE0 (1005) is the PageControl of value 5.
  return GetDlgItem(hwnd_, IDC_FIRST_CONTROL + static_cast<int>(control));
}

void CQuillsetDlg::SetText(trigger::PageControl control, const std::string& text) {
  SetWindowTextW(Item(control), vk::Wide(text).c_str());
}

void CQuillsetDlg::Show(trigger::PageControl control, bool visible) {
  ShowWindow(Item(control), visible ? SW_SHOW : SW_HIDE);
}

bool CQuillsetDlg::IsShown(trigger::PageControl control) {
  // The style, not IsWindowVisible: the dialog itself may not be visible yet.
  return (GetWindowLongW(Item(control), GWL_STYLE) & WS_VISIBLE) != 0;
}

void CQuillsetDlg::SetChecked(trigger::PageControl control, bool checked) {
  SendMessageW(Item(control), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CQuillsetDlg::Post(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!target_) return;  // the window is gone: nothing runs any more
  const bool wasEmpty = queue_.empty();
  queue_.push_back(std::move(work));
  // One message per batch: the window runs everything queued when it comes.
  if (wasEmpty) PostMessageW(target_, WM_RUN_POSTED, 0, 0);
}

void CQuillsetDlg::PostAfter(uint32_t delayMs, std::function<void()> work) {
  // Going through Post keeps timers_ and nextTimer_ on the dialog's thread, so they need no lock.
  // The delay counts from when this queued step runs, not from the call.
  Post([this, delayMs, work = std::move(work)]() mutable {
    const UINT_PTR id = nextTimer_++;
    timers_[id] = std::move(work);
    SetTimer(hwnd_, id, delayMs, nullptr);
  });
}

void CQuillsetDlg::RunPosted() {
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) return;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs with the lock released, because work may call Post, which takes the same non-recursive
    // mutex. Work queued meanwhile is picked up by this loop, and its extra message then finds the
    // queue empty.
    work();
  }
}

void CQuillsetDlg::OnTimer(UINT_PTR id) {
  // A Win32 timer repeats until killed, so this makes the delay one-shot.
  KillTimer(hwnd_, id);
  auto found = timers_.find(id);
  if (found == timers_.end()) return;
  std::function<void()> work = std::move(found->second);
  timers_.erase(found);
  work();
}

void CQuillsetDlg::OnCommand(WORD id, WORD code) {
  if (!page_) return;
  if (id == IDCANCEL) {
    EndDialog(hwnd_, IDCANCEL);
    return;
  }
  const auto control = static_cast<trigger::PageControl>(id - IDC_FIRST_CONTROL);
  switch (id) {
    case IDC_CONNECT_HUB:
      if (code == BN_CLICKED) page_->OnConnectHubClicked();
      break;
    case IDC_ADVANCED:
      if (code == BN_CLICKED) page_->OnAdvancedClicked();
      break;
    case IDC_USE_UNIT:
      if (code == BN_CLICKED) page_->OnUseUnitClicked();
      break;
    case IDC_MODE0:
    case IDC_MODE2:
    case IDC_MODE4:
      if (code == BN_CLICKED && SendMessageW(Item(control), BM_GETCHECK, 0, 0) == BST_CHECKED) {
        page_->OnModeChecked(id == IDC_MODE0 ? 0 : id == IDC_MODE2 ? 2 : 4);
      }
      break;
    case IDC_CFG1_BOX:
    case IDC_CFG2_BOX:
    case IDC_AM_BOX:
    case IDC_AW0_BOX:
    case IDC_AW1_BOX:
    case IDC_AW2_BOX:
      if (code == EN_CHANGE) {
        // At most 63 characters plus the terminator fit; longer text reaches the page cut off.
        wchar_t text[64] = {};
        GetWindowTextW(Item(control), text, static_cast<int>(std::size(text)));
        page_->OnBoxChanged(control, vk::Utf8(text));
      }
      break;
    default:
      break;
  }
}
