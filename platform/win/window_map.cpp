// Binding of windows to their C++ objects: one window property per window, and one parked
// object per thread while CreateWindowEx or CreateDialog runs.
#include <mutex>

#include "platform/win/window_impl.h"

namespace {

const wchar_t kObjectProperty[] = L"VkWindowObject";
thread_local void* t_creating = nullptr;

std::recursive_mutex& ModuleMutex() {
  static std::recursive_mutex m;
  return m;
}

}  // namespace

namespace vk::win {

void ParkCreatingObject(void* object) { t_creating = object; }

void* ClaimCreatingObject(HWND hWnd) {
  void* object = t_creating;
  if (!object) return nullptr;
  t_creating = nullptr;
  BindObject(hWnd, object);
  return object;
}

void* FindObject(HWND hWnd) { return ::GetPropW(hWnd, kObjectProperty); }

void BindObject(HWND hWnd, void* object) { ::SetPropW(hWnd, kObjectProperty, object); }

void UnbindObject(HWND hWnd) { ::RemovePropW(hWnd, kObjectProperty); }

void LockModule() { ModuleMutex().lock(); }

void UnlockModule() { ModuleMutex().unlock(); }

}  // namespace vk::win
