/*
 * Carries out the installer's file operations and starts its programs through the Windows API.
 * Start hands out a program object that owns the process handle, and WaitFor takes that handle
 * back to wait while window messages are still dispatched. Paths and texts are UTF-8 outside and
 * are converted at each call. Copying, deleting and creating folders report no failure, so a
 * caller that depends on the result has to check it.
 */
#include "win_commands.h"

#include <setupapi.h>
#include <shellapi.h>

#include "platform/ui_seam.h"
#include "win_profile.h"

namespace q7 {

namespace {

// Owns the process handle, which may be null. Copying is barred because two owners would close the
// same handle twice.
class CWinProgram : public IStartedProgram {
 public:
  explicit CWinProgram(HANDLE process) : process_(process) {}
  ~CWinProgram() override {
    if (process_) CloseHandle(process_);
  }
  CWinProgram(const CWinProgram&) = delete;
  CWinProgram& operator=(const CWinProgram&) = delete;
  HANDLE process() const { return process_; }

 private:
  HANDLE process_;
};

}  // namespace

std::string CWinInstallFiles::TemporaryFolder() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  // A result above MAX_PATH is the size needed, not a length, and gives an empty string. The
  // folder ends with a backslash, unlike most results of CurrentFolder.
  return n > 0 && n <= MAX_PATH ? Utf8(std::wstring(folder, n)) : std::string();
}

std::string CWinInstallFiles::CurrentFolder() {
  wchar_t folder[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
  return n > 0 && n < MAX_PATH ? Utf8(std::wstring(folder, n)) : std::string();
}

void CWinInstallFiles::SetCurrentFolder(const std::string& folder) { SetCurrentDirectoryW(Wide(folder).c_str()); }

void CWinInstallFiles::CreateFolder(const std::string& folder) { CreateDirectoryW(Wide(folder).c_str(), nullptr); }

// Entries are bare names of this one level; subfolders are marked but not entered.
std::vector<IInstallFiles::Entry> CWinInstallFiles::List(const std::string& folder) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back({Utf8(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

void CWinInstallFiles::CopyOneFile(const std::string& from, const std::string& to) {
  const std::wstring target = Wide(to);
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);  // a read-only copy of the medium is replaced too
  CopyFileW(Wide(from).c_str(), target.c_str(), FALSE);
}

void CWinInstallFiles::DeleteOneFile(const std::string& path) {
  const std::wstring file = Wide(path);
  // Windows refuses to delete a read-only file, so the attribute is cleared first.
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(file.c_str());
}

bool CWinInstallFiles::RegisterInf(const std::string& inf, const std::string& folder) {
  return SetupCopyOEMInfW(Wide(inf).c_str(), Wide(folder).c_str(), SPOST_PATH, SP_COPY_NEWER_OR_SAME, nullptr, 0,
                          nullptr, nullptr) != FALSE;
}

std::unique_ptr<IStartedProgram> CWinCommandHost::Start(uintptr_t owner, const std::string& file,
                                                        const std::string& parameters, uint32_t* error) {
  const std::wstring path = Wide(file), arguments = Wide(parameters);
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  // The shell shows no error box of its own; the caller gets the code and decides what to show.
  // error is written only on failure and must not be null.
  execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  execute.hwnd = reinterpret_cast<HWND>(owner);
  execute.lpFile = path.c_str();
  execute.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
  execute.lpDirectory = L".";
  execute.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&execute)) {
    *error = GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
    return nullptr;
  }
  return std::make_unique<CWinProgram>(execute.hProcess);
}

// The cast is unchecked, so the program must be one that CWinCommandHost::Start returned.
HANDLE ProcessOf(IStartedProgram& program) { return static_cast<CWinProgram&>(program).process(); }

// Waits on the handle while the thread's windows stay alive, so anything a message handler can do
// may happen during the call.
void WaitDispatching(HANDLE handle, DWORD timeoutMs) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    DWORD left = INFINITE;
    if (timeoutMs != INFINITE) {
      const ULONGLONG spent = GetTickCount64() - start;
      if (spent >= timeoutMs) return;
      // Recomputed on every round, so a stream of messages cannot stretch the wait: of 5000 ms
      // with 1200 spent, 3800 are left.
      left = static_cast<DWORD>(timeoutMs - spent);
    }
    const DWORD woke = MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_ALLINPUT);
    if (woke != WAIT_OBJECT_0 + 1) return;  // ended, timed out, or the handle is no good
    MSG msg;
    // The queue is emptied completely, because the wait wakes only for messages that arrived since
    // the last look.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The quit message is meant for the outer message loop, so it is posted again and the wait
        // is given up.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

void CWinCommandHost::WaitFor(IStartedProgram& program) {
  if (HANDLE process = ProcessOf(program)) WaitDispatching(process);
}

std::string CWinCommandHost::ErrorText(uint32_t error) {
  wchar_t* text = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, LANG_USER_DEFAULT, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // A code the system has no text for, say 99999, reads "Error 99999". The system allocated the
  // text, so it is copied before being freed.
  std::wstring message = n > 0 && text ? std::wstring(text, n) : L"Error " + std::to_wstring(error);
  if (text) LocalFree(text);
  return Utf8(message);
}

void CWinCommandHost::ShowWarning(uintptr_t owner, const std::string& text) {
  vk::ui::ShowMessageBoxW(reinterpret_cast<HWND>(owner), Wide(text).c_str(), L"", MB_OK | MB_ICONWARNING);
}

// Calls come in pairs: on saves the cursor that off puts back.
void CWinCommandHost::SetWaitCursor(bool on) {
  if (on)
    previous_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  else
    SetCursor(previous_);
}

}  // namespace q7
