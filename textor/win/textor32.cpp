// The exports of Textor32.dll. Each checks the caller's memory, takes the process lock and calls
// the core; the retired ones only say so. The process lock is one unnamed mutex (a thread may
// take it again); message boxes are shown without it.
#define TEXTOR32_BUILD
#include "textor/textor32.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "platform/ui_seam.h"
#include "textor/textor_library.h"
#include "translate_window.h"
#include "win_platform.h"

namespace {

enum {
  kMaxPathText = 32768,  // longest path or section text taken from a caller
  // The variable-argument exports cannot know how many arguments the caller passed; they read
  // at most this many slots, however many directives a message holds.
  kMaxVariadicSlots = 64,
};

HANDLE g_lock = nullptr;
textor::win::Win32Platform* g_platform = nullptr;
textor::TextorLibrary* g_library = nullptr;

class ProcessLock {
 public:
  ProcessLock() { WaitForSingleObject(g_lock, INFINITE); }
  ~ProcessLock() { ReleaseMutex(g_lock); }
  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;
};

// The slots of a caller's variable arguments, read as 32-bit values in the order asked for.
class VariadicSlots : public textor::ArgumentSource {
 public:
  explicit VariadicSlots(va_list args) { va_copy(args_, args); }
  ~VariadicSlots() override { va_end(args_); }
  bool Next(textor::Slot* slot) override {
    if (taken_ >= kMaxVariadicSlots) return false;
    ++taken_;
    slot->bits = va_arg(args_, DWORD);
    return true;
  }

 private:
  va_list args_;
  int taken_ = 0;
};

bool CanWrite(const void* buffer, std::size_t size) { return size > 0 && textor::win::CanAccess(buffer, size, true); }

int Retired(const char* caption, int result) {
  vk::ui::ShowMessageBoxA(nullptr, "TEXTOR function no longer supported", caption, MB_ICONERROR);
  return result;
}

}  // namespace

namespace textor::win {

void Attach(HMODULE module) {
  if (_getmaxstdio() < 50) _setmaxstdio(50);
  g_platform = new Win32Platform(module);
  g_library = new TextorLibrary(*g_platform);
  g_lock = CreateMutexA(nullptr, FALSE, nullptr);
}

void Detach(bool processEnding) {
  CloseHandle(g_lock);
  g_lock = nullptr;
  // At process end the system takes everything back; when only the library is unloaded, its
  // files and handles go with it.
  if (!processEnding) {
    delete g_library;
    delete g_platform;
  }
  g_library = nullptr;
  g_platform = nullptr;
}

}  // namespace textor::win

extern "C" {

WORD WINAPI LoadMessageSection(const SectionLoadRequest* request) {
  if (!textor::win::CanAccess(request, sizeof *request, false)) return 0;
  const char* path = textor::win::ReadableText(request->path, kMaxPathText);
  const char* section = textor::win::ReadableText(request->section, kMaxPathText);
  ProcessLock lock;
  return g_library->LoadMessageSection(path, section, request->flags);
}

WORD WINAPI FreeMessageSection(WORD handle) {
  ProcessLock lock;
  return g_library->FreeMessageSection(handle);
}

int WINAPI GetMessageText(WORD handle, WORD n, char* buffer, WORD size) {
  if (!CanWrite(buffer, size)) return 0;
  ProcessLock lock;
  return g_library->GetMessageText(handle, n, buffer, size);
}

int WINAPI GetTextMessageLength(WORD handle, WORD n) {
  ProcessLock lock;
  return g_library->GetTextMessageLength(handle, n);
}

BOOL WINAPI SetDialogTextMessages(WORD handle, HWND dialog) {
  ProcessLock lock;
  textor::CSectionHandle* section = g_library->FindSectionHandle(handle);
  if (!section || !IsWindow(dialog)) return FALSE;
  textor::win::TranslateDialog(*section, dialog);
  return TRUE;
}

BOOL WINAPI SetMenuTextMessages(WORD handle, HMENU menu) {
  ProcessLock lock;
  textor::CSectionHandle* section = g_library->FindSectionHandle(handle);
  if (!section || !IsMenu(menu)) return FALSE;
  textor::win::SetMenuTexts(*section, menu);
  return TRUE;
}

int WINAPI GetTextMessageRange(DWORD, DWORD, DWORD) { return Retired("GetTextMessageRange()", 0); }
int WINAPI GetMessageManagerVersion(void) { return TEXTOR_INTERFACE_VERSION; }
int WINAPI GetErrorMessageText(DWORD, DWORD, DWORD) { return Retired("GetErrorMessageText()", 0); }
int WINAPI CMFMEnumDlgChildren(DWORD, DWORD) { return Retired("CMFMEnumDlgChildren()", 0); }
int WINAPI CheckMessageFile(DWORD, DWORD) { return Retired("CheckMessageFile()", 1); }
int WINAPI GetMessageSections(DWORD, DWORD, DWORD) { return Retired("GetMessageSections()", 0); }
int WINAPI GetMessageFileLine(DWORD, DWORD, DWORD, DWORD) { return Retired("GetMessageFileLine()", 0); }

int WINAPI GetMessagePrintfV(WORD handle, char* buffer, WORD size, WORD n, va_list args) {
  if (!CanWrite(buffer, size)) return 0;
  VariadicSlots slots(args);
  ProcessLock lock;
  return g_library->GetMessagePrintf(handle, buffer, size, n, slots);
}

int __cdecl GetMessagePrintf(WORD handle, char* buffer, WORD size, WORD n, ...) {
  va_list args;
  va_start(args, n);
  int length = GetMessagePrintfV(handle, buffer, size, n, args);
  va_end(args);
  return length;
}

int WINAPI TextorMsgBoxV(WORD handle, HWND owner, WORD textMessage, WORD captionMessage, UINT style, va_list args) {
  std::string text, caption;
  {
    // The texts are built under the lock (the handle must not be freed meanwhile); the box
    // is shown after it is released, so an open box never blocks the other exports.
    ProcessLock lock;
    textor::CSectionHandle* section = g_library->FindSectionHandle(handle);
    VariadicSlots slots(args);
    if (!section || !section->BuildMessageBox(textMessage, captionMessage, slots, &text, &caption)) return 0;
  }
  return vk::ui::ShowMessageBoxA(owner, text.c_str(), caption.c_str(), style & 0xFFFF);
}

int __cdecl TextorMsgBox(WORD handle, HWND owner, WORD textMessage, WORD captionMessage, UINT style, ...) {
  va_list args;
  va_start(args, style);
  int answer = TextorMsgBoxV(handle, owner, textMessage, captionMessage, style, args);
  va_end(args);
  return answer;
}

int WINAPI GetMessageItemList(WORD handle, WORD n, char* buffer, WORD size, const TextorItem* items, WORD count) {
  if (!CanWrite(buffer, size)) return 0;
  if (count > 0 && !textor::win::CanAccess(items, count * sizeof(TextorItem), false)) return 0;
  std::vector<textor::TextItem> typed(count);
  for (WORD i = 0; i < count; ++i) typed[i] = textor::TextItem{items[i].type, items[i].value};
  ProcessLock lock;
  return g_library->GetMessageItemList(handle, n, buffer, size, typed.data(), typed.size());
}

BOOL WINAPI GetSystemPIDetails(WORD handle, SystemPIDetails* record) {
  if (!textor::win::CanAccess(record, sizeof *record, true)) return FALSE;
  ProcessLock lock;
  return g_library->GetSystemPIDetails(handle, record) ? TRUE : FALSE;
}

WORD WINAPI LoadSubSection(WORD handle, const char* path) {
  const char* readable = textor::win::ReadableText(path, kMaxPathText);
  if (!readable) return 0;
  ProcessLock lock;
  return g_library->LoadSubSection(handle, readable);
}

int WINAPI SetDlgItemMessage(WORD handle, HWND dialog, int item, WORD n) {
  ProcessLock lock;
  textor::CSectionHandle* section = g_library->FindSectionHandle(handle);
  HWND control = section ? GetDlgItem(dialog, item) : nullptr;
  if (!control) return 0;
  char placeholder[16];
  snprintf(placeholder, sizeof placeholder, "!%hu", n);
  SetWindowTextA(control, placeholder);
  textor::win::TranslateWindow(*section, control);
  return 1;
}

}  // extern "C"
