/*
 * Runs a small Windows tool from start to finish on top of an engine library that it loads at run
 * time. RunToolMain records the tool, binds the engine's functions, checks the version and shows
 * the introduction dialog, whose OK button runs the tool's operation. Engine calls go through
 * VKGraphBinding, which looks up bound pointers and hands SimProgressProc to the long ones. That
 * callback redraws the progress window, pumps messages and returns the cancel flag to the engine.
 * Process(), Bound() and the current session are shared by all of this, so the tool must be
 * recorded before anything else runs.
 */
#include "tools/win/tool_skeleton.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui_seam.h"
#include "vkgraph_backup.h"

namespace vk::tools::win {

namespace {

// Keys are export names, or "#" and the number for ordinals. The pointers are valid only while the
// library is loaded, so the map is emptied before each FreeLibrary.
std::map<std::string, FARPROC>& Bound() {
  static std::map<std::string, FARPROC> bound;
  return bound;
}

std::string OrdinalKey(uint16_t ordinal) { return "#" + std::to_string(ordinal); }

// F is not checked against the export: its parameters and calling convention must match the
// engine's own. The result is null when the tool's table does not bind the name.
template <typename F>
F Function(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(BoundFunction(name)));
}

// Empties the queue without blocking, so windows repaint and a Cancel click gets through while an
// engine call holds this thread.
void PumpWaitingMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The loop must end here: after the repost, another PeekMessageW would fetch the same quit
    // message again and again.
    if (msg.message == WM_QUIT) {
      // Kept for the tool's own message loop, which ends on it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    HWND progress = Process().progress;
    if (progress != nullptr && IsDialogMessageW(progress, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

// One record for the whole process, because the engine's progress callback has no parameter that
// could carry a context.
ToolProcess& Process() {
  static ToolProcess process;
  return process;
}

// ---- progress ----

void ShowProgress(const std::string& action) {
  ToolProcess& p = Process();
  // An empty action closes the window; any other text opens it, or changes the text of the one
  // already open.
  if (action.empty()) {
    if (p.progress != nullptr) DestroyWindow(p.progress);
    p.progress = nullptr;
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));  // IDC_ARROW
    return;
  }
  if (p.progress == nullptr) {
    // Cleared only when a new window opens, so a confirmed cancel also holds for later actions
    // shown in the same window.
    p.cancel = 0;
    p.progress = CreateDialogParamW(p.resources, MAKEINTRESOURCEW(kDialogProgress), nullptr, ProgressDlgProc, 0);
    if (p.progress != nullptr) {
      SetWindowTextA(p.progress, p.tool->name);
      ShowWindow(p.progress, SW_SHOW);
    }
  }
  if (p.progress != nullptr) SetDlgItemTextA(p.progress, kActionText, action.substr(0, 4095).c_str());
  SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));  // IDC_WAIT
}

INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SendMessageW(dialog, WM_SETICON, ICON_BIG,
                   reinterpret_cast<LPARAM>(LoadIconW(Process().resources, MAKEINTRESOURCEW(kIconTool))));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        // Disabled before the question appears, so that a second Cancel can't start another
        // question on top of it.
        EnableWindow(dialog, FALSE);
        // When the click comes through SimProgressProc's pump, the engine waits inside its
        // callback until this is answered; on Yes that same callback returns 1.
        if (AskToolQuestion(Process().tool->interruptQuestion) == IDYES) {
          Process().cancel = 1;  // the dialog stays disabled until the engine gives up
        } else {
          EnableWindow(dialog, TRUE);
          SetForegroundWindow(dialog);
        }
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// The engine calls this during long operations, and a nonzero result asks it to stop. Without a
// progress window the drawing is skipped, but messages are still pumped.
int32_t __stdcall SimProgressProc(int32_t show, int32_t step, int32_t count, int32_t page) {
  ToolProcess& p = Process();
  const ProgressView view = ProgressFor(*p.tool, show, step, count, page);
  if (p.progress != nullptr) {
    if (view.stepName != nullptr) SetDlgItemTextA(p.progress, kPhaseText, view.stepName);
    HWND bar = GetDlgItem(p.progress, kProgressBar);
    // Only the low 16 bits decide: a count of 0 or 65536 blanks the page text and leaves the bar's
    // previous range in place.
    if (static_cast<uint16_t>(count) != 0) {
      SetDlgItemTextA(p.progress, kPagesText, view.pageText.c_str());
      SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(view.range));
    } else {
      SetDlgItemTextA(p.progress, kPagesText, "");
    }
    // Sent after the range, because the bar limits a position to the range it has at that moment.
    SendMessageW(bar, PBM_SETPOS, view.position, 0);
  }
  PumpWaitingMessages();
  // Read after the pump, so a cancel confirmed during this very call reaches the engine at once.
  return p.cancel;
}

// ---- boxes ----

int ShowToolError(UINT type, const std::string& text) {
  // Closes the progress window and restores the arrow cursor first, so no waiting state is left
  // behind the error.
  ShowProgress(std::string());
  return vk::ui::ShowMessageBoxA(nullptr, text.substr(0, 4095).c_str(), Process().tool->name, type);
}

// No is the default button, so pressing Enter by habit does not confirm.
int AskToolQuestion(const std::string& question) {
  return vk::ui::ShowMessageBoxA(Process().progress, question.substr(0, 4095).c_str(), Process().tool->name,
                                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
}

// ---- VKGraph ----

std::string ProgramFolder() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    // A truncated path returns the full buffer size, so only a smaller n is complete; otherwise
    // the buffer doubles, 260 to 520 and so on. The folder keeps its final slash, so a file name
    // can be appended directly.
    if (n < buffer.size()) {
      std::string path(buffer.data(), n);
      const size_t slash = path.find_last_of("\\/");
      return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Returns 0 when every function in the tool's table is bound, and 1 after showing an error. One
// missing function releases the library, so a tool never runs half bound.
int LoadVKGraphLibrary() {
  ToolProcess& p = Process();
  p.folder = ProgramFolder();
  // By full path from the program's own folder: a library of either name in the current folder
  // or on the search path is never taken for the engine.
  for (const char* name : {"VKGraph.Priv.dll", "VKGraph.dll"}) {
    const std::string path = p.folder + name;
    // The flag makes Windows search the library's own folder, given by this path, for the further
    // libraries it needs.
    p.library = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (p.library != nullptr) break;
  }
  if (p.library == nullptr) {
    ShowToolError(MB_ICONERROR, "Failed to load VKGraph.DLL");
    return 1;
  }
  Bound().clear();
  for (size_t i = 0; i < p.tool->bindingCount; ++i) {
    const BindEntry& entry = p.tool->bindings[i];
    const bool byName = entry.name != nullptr;
    // MAKEINTRESOURCEA packs the ordinal into the pointer value, which GetProcAddress tells apart
    // from a real name.
    FARPROC f = GetProcAddress(p.library, byName ? entry.name : MAKEINTRESOURCEA(entry.ordinal));
    if (f == nullptr) {
      ShowToolError(MB_ICONERROR, p.tool->missingFunctionText);
      Bound().clear();
      FreeLibrary(p.library);
      p.library = nullptr;
      return 1;
    }
    Bound()[byName ? std::string(entry.name) : OrdinalKey(entry.ordinal)] = f;
  }
  return 0;
}

void UnloadVKGraphLibrary() {
  ToolProcess& p = Process();
  if (p.library == nullptr) return;
  // Must run while the library is still loaded, and is skipped if the tool's table does not bind
  // VKClose.
  if (auto close = Function<uint16_t(WINAPI*)()>("VKClose")) close();
  Bound().clear();
  FreeLibrary(p.library);
  p.library = nullptr;
}

FARPROC BoundFunction(const char* name) {
  // Uses find rather than the index operator, which would add a null entry for each unknown name.
  auto found = Bound().find(name);
  return found == Bound().end() ? nullptr : found->second;
}

namespace {
constexpr uint16_t kNotSupported = 155;  // "Function is not supported": not in the tool's table
}

uint32_t VKGraphBinding::Version() {
  auto f = Function<uint32_t(WINAPI*)()>("VKVersion");
  // An unbound function gives 0, which can never exceed the tool's version limit, so RunToolMain
  // then refuses the engine.
  return f != nullptr ? f() : 0;
}
uint16_t VKGraphBinding::SimOpen(uint16_t flags, SimOpenRecord* record) {
  auto f = Function<uint16_t(WINAPI*)(uint16_t, SimOpenRecord*, SimEventCallback)>("VKSimOpen");
  return f != nullptr ? f(flags, record, nullptr) : kNotSupported;
}
// The call blocks until the engine is done, yet SimProgressProc dispatches messages meanwhile, so
// window procedures can run inside it. The same holds for the other calls that pass this callback.
uint16_t VKGraphBinding::SimProgramImager(uint16_t head, const char* fileName) {
  auto f = Function<uint16_t(WINAPI*)(uint16_t, const char*, SimProgressCallback, int32_t)>("VKSimProgramImager");
  return f != nullptr ? f(head, fileName, &SimProgressProc, 1) : kNotSupported;
}
uint16_t VKGraphBinding::SimReadCalibration() {
  auto f = Function<uint16_t(WINAPI*)(SimProgressCallback, int32_t)>("VKSimReadCalibration");
  return f != nullptr ? f(&SimProgressProc, 1) : kNotSupported;
}
uint16_t VKGraphBinding::SimWriteCalibration(CalibrationWriteRecord* request) {
  auto f = Function<uint16_t(WINAPI*)(CalibrationWriteRecord*, SimProgressCallback, int32_t)>("VKSimWriteCalibration");
  return f != nullptr ? f(request, &SimProgressProc, 1) : kNotSupported;
}
// The array parameter is only a pointer: the caller must supply room for four elements, as no size
// reaches the engine.
uint16_t VKGraphBinding::SimReadServoTypes(uint8_t types[4]) {
  auto f = Function<uint16_t(WINAPI*)(uint8_t*)>("VKSimReadServoTypes");
  return f != nullptr ? f(types) : kNotSupported;
}
uint16_t VKGraphBinding::SimWriteServoTypes(const uint8_t types[4]) {
  auto f = Function<uint16_t(WINAPI*)(const uint8_t*)>("VKSimWriteServoTypes");
  return f != nullptr ? f(types) : kNotSupported;
}
uint16_t VKGraphBinding::SimReadServoOffsets(int16_t offsets[4]) {
  auto f = Function<uint16_t(WINAPI*)(int16_t*)>("VKSimReadServoOffsets");
  return f != nullptr ? f(offsets) : kNotSupported;
}
uint16_t VKGraphBinding::SimWriteServoOffsets(const int16_t offsets[4]) {
  auto f = Function<uint16_t(WINAPI*)(const int16_t*)>("VKSimWriteServoOffsets");
  return f != nullptr ? f(offsets) : kNotSupported;
}
// Found only if the tool's table binds ordinal 211 without a name; an entry with a name is stored
// under that name instead.
uint16_t VKGraphBinding::SimSaveMemory(SimBackupRequest* request) {
  auto f = Function<uint16_t(WINAPI*)(SimBackupRequest*, SimProgressCallback, int32_t)>("#211");
  return f != nullptr ? f(request, &SimProgressProc, 1) : kNotSupported;
}
uint16_t VKGraphBinding::SimRestoreMemory(SimBackupRequest* request) {
  auto f = Function<uint16_t(WINAPI*)(SimBackupRequest*, SimProgressCallback, int32_t)>("#212");
  return f != nullptr ? f(request, &SimProgressProc, 1) : kNotSupported;
}

// ---- the tool's windows ----

void WindowsToolUi::ShowProgress(const std::string& action) { win::ShowProgress(action); }
// With a count of 0 this blanks the page text and pumps messages. The result is dropped, but a
// cancel stays recorded in Process().
void WindowsToolUi::Breathe() { SimProgressProc(0, 0, 0, 0); }
// The win:: prefix is needed: the bare name would find this member itself.
int WindowsToolUi::ShowToolError(unsigned type, const std::string& text) { return win::ShowToolError(type, text); }
bool WindowsToolUi::AskToolQuestion(const std::string& question) { return win::AskToolQuestion(question) == IDYES; }

bool WindowsToolUi::ChooseSaveFile(std::string* path) {
  // Starts empty because the dialog reads this buffer as the name to propose.
  wchar_t file[MAX_PATH] = {};
  OPENFILENAMEW ofn;
  std::memset(&ofn, 0, sizeof ofn);
  ofn.lStructSize = sizeof ofn;
  ofn.hInstance = Process().resources;
  ofn.lpstrTitle = L"Velkora Memory Dump";
  ofn.lpstrFilter = L"Velkora Memory Dump files (*.VKM)\0*.VKM\0All files\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrDefExt = L"VKM";
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NONETWORKBUTTON | OFN_NOTESTFILECREATE;
  if (!vk::ui::RunSaveFileDialog(&ofn)) return false;
  // The engine takes the name in the system's code page; a name that does not fit it would name
  // another file.
  BOOL lossy = FALSE;
  // Twice the length, since one character can take two bytes in a double-byte code page.
  char narrow[MAX_PATH * 2] = {};
  // WC_NO_BEST_FIT_CHARS stops the silent swap of a character for a similar one; such a character
  // sets lossy instead.
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, file, -1, narrow, sizeof narrow, nullptr, &lossy);
  if (n <= 0 || lossy) {
    win::ShowToolError(MB_ICONERROR,
                       "The file name chosen can't be used: choose a name made of this computer's characters");
    return false;
  }
  *path = narrow;
  return true;
}

namespace {
// One a run of a tool's main program: nothing of a run before (a test runs several) is kept.
std::unique_ptr<ToolSession>& CurrentSession() {
  static std::unique_ptr<ToolSession> session;
  return session;
}
}  // namespace

// Built on first use from the recorded tool, so Process().tool must be set by then. The engine and
// ui objects are static and outlive each session.
ToolSession& Session() {
  static VKGraphBinding engine;
  static WindowsToolUi ui;
  std::unique_ptr<ToolSession>& session = CurrentSession();
  if (!session) session = std::make_unique<ToolSession>(*Process().tool, engine, ui);
  return *session;
}

// ---- main program ----

void InitialiseIntroduction(HWND dialog) {
  ToolProcess& p = Process();
  HICON icon = LoadIconW(p.resources, MAKEINTRESOURCEW(kIconTool));
  SetClassLongPtrW(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
  SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SetWindowTextA(dialog, p.tool->name);
  SetDlgItemTextA(dialog, kIntroductionText, p.tool->introduction);
}

INT_PTR IntroductionDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM, void (*operation)()) {
  switch (message) {
    case WM_INITDIALOG:
      InitialiseIntroduction(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // The window goes before the operation starts, so OK can't be pressed twice. The quit
        // message follows the operation, and RunToolMain's loop resumes only after both.
        DestroyWindow(dialog);
        operation();
        PostQuitMessage(0);
      } else if (LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(dialog);
        PostQuitMessage(0);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

int RunToolMain(const ToolConstants& tool, HINSTANCE resources, DLGPROC introduction) {
  ToolProcess& p = Process();
  p.tool = &tool;
  p.resources = resources;
  p.progress = nullptr;
  p.cancel = 0;
  // Otherwise Session() would keep returning the one built for the previous tool.
  CurrentSession().reset();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  // Registers the progress bar's window class, which must exist before a dialog containing one is
  // created.
  InitCommonControlsEx(&controls);
  if (LoadVKGraphLibrary() == 0) {
    const uint32_t version = Session().engine().Version();
    // The limit itself is refused: with a limit of 100, version 100 fails and 101 passes.
    if (version > tool.versionLimit) {
      HWND dialog = CreateDialogParamW(resources, MAKEINTRESOURCEW(kDialogIntroduction), nullptr, introduction, 0);
      if (dialog != nullptr) {
        ShowWindow(dialog, SW_SHOW);
        MSG msg;
        // GetMessageW gives 0 for the quit message and -1 for an error; both end the loop.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
          // After OK or Cancel the handle refers to a destroyed window, hence the IsWindow test.
          if (IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
      }
    } else {
      ShowToolError(MB_ICONERROR, tool.versionMessage);
    }
  }
  ShowProgress(std::string());
  UnloadVKGraphLibrary();
  CurrentSession().reset();
  // Failures are reported only in message boxes; the exit code is 0 in every case.
  return 0;
}

}  // namespace vk::tools::win
