// Driving real windows from tests, as a user would, without blocking.
//
//   ui.Drive([](HWND dlg) {
//       vk::testing::SetText(dlg, 1159, L"Ann");        // the edit sends EN_UPDATE / EN_CHANGE
//       vk::testing::SelectComboIndex(dlg, 1047, 2);     // CB_SETCURSEL + CBN_SELCHANGE
//       vk::testing::Notify(dlg, 1046, EN_UPDATE);       // a notification alone
//       vk::testing::SaveScreenshot(dlg, "gun.png");     // what a person would see
//       return vk::testing::Click(dlg, IDOK);            // BM_CLICK: nothing when disabled
//   });
//
// Screenshots are PNG files of the window's pixels on the screen (Xvfb under Wine), so the
// window must be visible and not covered.
#pragma once
#include <windows.h>

#include <string>

namespace vk::testing {

// Handles the queued messages of this thread (posted messages, timers that are due, paints).
void PumpMessages();

// WM_SETTEXT on the control; returns its text read back.
std::wstring SetText(HWND dialog, int id, const std::wstring& text);
std::wstring GetText(HWND dialog, int id);
// WM_COMMAND (id, code) to the dialog, as the control would send it.
void Notify(HWND dialog, int id, int code);
// WM_NOTIFY with a bare header (id, code) to the dialog; returns the dialog's answer.
LRESULT NotifyHeader(HWND dialog, int id, int code);
// A user's click on a button (BM_CLICK). Returns the id, so a driver can end with it.
int Click(HWND dialog, int id);
// Selects an entry of a combo box or list box and sends the selection-change notification.
void SelectComboIndex(HWND dialog, int id, int index);
void SelectListIndex(HWND dialog, int id, int index);
bool IsEnabled(HWND dialog, int id);
bool IsVisible(HWND dialog, int id);

// Writes the window's on-screen pixels as a PNG file (24-bit). False when nothing was captured.
bool SaveScreenshot(HWND window, const std::string& path);
// Writes rows of 0x00RRGGBB pixels as a PNG file (portable; stored deflate blocks).
bool WritePng(const std::string& path, int width, int height, const unsigned* pixels);

}  // namespace vk::testing
