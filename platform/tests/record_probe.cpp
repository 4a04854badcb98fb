// A program without a test's hook: it shows one message box through the seam and ends with the
// box's answer. The seam's record mode is tried on it (ui_seam_test.cpp).
#include <windows.h>

#include "platform/ui_seam.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  return vk::ui::ShowMessageBoxW(nullptr, L"Seen and recorded", L"Record probe", MB_OKCANCEL | MB_ICONWARNING);
}
