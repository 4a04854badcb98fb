#include "ui_recorder.h"

#include <mutex>

#include "../ui_seam.h"

namespace {

std::mutex g_lock;
std::vector<vk::testing::RecordedBox> g_boxes;
std::deque<int> g_answers;

int DefaultAnswer(UINT style) {
    switch (style & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
    }
}

}  // namespace

extern "C" __declspec(dllexport) int __cdecl VkUiSeamHook(const VkUiRequest* r) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_boxes.push_back({r->owner, r->text, r->caption, r->style});
    if (!g_answers.empty()) {
        int a = g_answers.front();
        g_answers.pop_front();
        return a;
    }
    return DefaultAnswer(r->style);
}

namespace vk::testing {

UiRecorder::UiRecorder() { Clear(); }
UiRecorder::~UiRecorder() { Clear(); }

void UiRecorder::Answer(int answer) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_answers.push_back(answer);
}

std::vector<RecordedBox> UiRecorder::boxes() const {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_boxes;
}

void UiRecorder::Clear() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_boxes.clear();
    g_answers.clear();
}

std::string Utf8(const std::wstring& w) {
    if (w.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

}  // namespace vk::testing
