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

#include <functional>
#include <string>
#include <vector>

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
// A combo box's entries (UTF-8), each followed by "|", the selected one marked with a "*" before.
std::string ComboEntries(HWND dialog, int id);
void SelectListIndex(HWND dialog, int id, int index);
bool IsEnabled(HWND dialog, int id);
bool IsVisible(HWND dialog, int id);

// Writes the window's on-screen pixels as a PNG file (24-bit). False when nothing was captured.
bool SaveScreenshot(HWND window, const std::string& path);
// The window's client area and its visible children painted into memory (WM_PRINTCLIENT to each, the
// children over it in their order), not read from the screen, where other programs' windows may
// lie: a PNG file and, when asked, the pixels (0x00RRGGBB, rows top first). A child that does not
// paint for WM_PRINTCLIENT (an OpenGL view) stays as its parent left it.
bool SavePrintedScreenshot(HWND window, const std::string& path, std::vector<unsigned>* pixels = nullptr,
                           int* width = nullptr);
// Pixels (0x00RRGGBB, rows top first) of a width x height picture that `paint` draws into a memory
// device (white before it); false when the memory picture could not be made.
bool PaintedPixels(int width, int height, const std::function<void(HDC)>& paint, std::vector<unsigned>* pixels);
// The colour at (x, y) of the window's client area as 0xRRGGBB.
unsigned PixelRgb(HWND window, int x, int y);
// The visible windows of a class among the window's descendants, with their client areas on the
// screen.
struct ChildArea {
  HWND window;
  RECT client;
};
std::vector<ChildArea> VisibleChildrenOfClass(HWND window, const wchar_t* className);
// SaveScreenshot of a window with child windows that OpenGL draws into (3D views, of the class
// given). Wine keeps their pictures in X windows of their own, which the copy of the screen does
// not contain, so the X side puts them in: scripts/compose-views.py runs the program, reads the
// request beside the picture (PATH.views: "x y width height" a line, where each view's picture
// goes, after a line "composer ID" naming the composer from VK_COMPOSER, which it sets for the
// program) and answers in PATH.composed ("ok", "blank" when a view's picture is black, or what
// failed). A blank view (one that has not drawn since it was made or resized), or one whose X
// window is not made or sized yet ("pending"), is asked to draw again and the screenshot taken
// again. False, with what failed in `problem`, when the screenshot could not be taken or no
// answer "ok" came within `timeoutMs`.
bool SaveScreenshotWithViews(HWND window, const wchar_t* viewClass, const std::string& path, std::string* problem,
                             DWORD timeoutMs = 120000);
// Writes rows of 0x00RRGGBB pixels as a PNG file (portable; stored deflate blocks).
bool WritePng(const std::string& path, int width, int height, const unsigned* pixels);
// A file's bytes, read while others may write it; empty when it cannot be opened.
std::string ReadFileBytes(const std::wstring& path);

}  // namespace vk::testing
