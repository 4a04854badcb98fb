// The one place every modal box of the system passes through.
//
// A program shows real boxes. A test executable answers them instead: it links
// platform_testing (VkUiSeamHook is exported from the test's own .exe), and every box shown
// by any module of the process, the libraries included, is recorded and answered from a queue.
// Nothing here blocks in a test.
#pragma once
#include <windows.h>

extern "C" {
// What a box would have shown; texts are wide whatever the caller used.
struct VkUiRequest {
    int kind;               // VkUiKind
    HWND owner;
    const wchar_t* text;
    const wchar_t* caption;
    UINT style;             // MB_* flags for message boxes
};
enum VkUiKind { VkUiMessageBox = 1 };
// Exported by a test executable; answers the request (IDOK, IDYES, ...).
typedef int(__cdecl* VkUiSeamHookFn)(const VkUiRequest* request);
}

namespace vk::ui {

int ShowMessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style);
// Byte texts in the system's ANSI code page, shown as such.
int ShowMessageBoxA(HWND owner, const char* text, const char* caption, UINT style);

// True when a test answers the boxes of this process.
bool IsAnswered();

}  // namespace vk::ui
