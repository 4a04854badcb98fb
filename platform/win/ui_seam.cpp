#include "../ui_seam.h"

#include <string>

namespace {

VkUiSeamHookFn Hook() {
    // Looked up in the main executable, so every library of the process finds the same one.
    static VkUiSeamHookFn hook =
        reinterpret_cast<VkUiSeamHookFn>(GetProcAddress(GetModuleHandleW(nullptr), "VkUiSeamHook"));
    return hook;
}

std::wstring Widen(const char* s) {
    if (!s) return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, s, -1, &w[0], n);
    w.resize(static_cast<size_t>(n - 1));
    return w;
}

}  // namespace

namespace vk::ui {

bool IsAnswered() { return Hook() != nullptr; }

int ShowMessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
    if (VkUiSeamHookFn hook = Hook()) {
        VkUiRequest r{VkUiMessageBox, owner, text ? text : L"", caption ? caption : L"", style};
        return hook(&r);
    }
    return MessageBoxW(owner, text, caption, style);
}

int ShowMessageBoxA(HWND owner, const char* text, const char* caption, UINT style) {
    if (VkUiSeamHookFn hook = Hook()) {
        std::wstring t = Widen(text), c = Widen(caption);
        VkUiRequest r{VkUiMessageBox, owner, t.c_str(), c.c_str(), style};
        return hook(&r);
    }
    return MessageBoxA(owner, text, caption, style);
}

}  // namespace vk::ui
