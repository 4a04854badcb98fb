#include "ui_recorder.h"

#include <mutex>

#include "../ui_seam.h"

namespace {

std::mutex g_lock;
std::vector<vk::testing::RecordedBox> g_boxes;
std::vector<vk::testing::RecordedModal> g_modals;
std::deque<int> g_answers;
std::deque<vk::testing::ModalDriver> g_drivers;

int DefaultAnswer(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return IDYES;
    case MB_RETRYCANCEL:
      return IDCANCEL;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    default:
      return IDOK;
  }
}

int AnswerModal(const VkUiRequest* r) {
  vk::testing::ModalDriver driver;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_modals.push_back({r->kind, r->owner, r->caption, r->resource});
    if (!g_drivers.empty()) {
      driver = std::move(g_drivers.front());
      g_drivers.pop_front();
    }
  }
  return driver ? driver(r->window) : IDCANCEL;
}

}  // namespace

extern "C" __declspec(dllexport) int __cdecl VkUiSeamHook(const VkUiRequest* r) {
  if (r->kind == VkUiModalDialog || r->kind == VkUiModalPropertySheet) return AnswerModal(r);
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

void UiRecorder::Drive(ModalDriver driver) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_drivers.push_back(std::move(driver));
}

std::vector<RecordedBox> UiRecorder::boxes() const {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_boxes;
}

std::vector<RecordedModal> UiRecorder::modals() const {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_modals;
}

void UiRecorder::Clear() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_boxes.clear();
  g_modals.clear();
  g_answers.clear();
  g_drivers.clear();
}

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}

}  // namespace vk::testing
