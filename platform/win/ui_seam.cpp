#include "../ui_seam.h"

#include <commctrl.h>
#include <shlobj.h>

#include <string>
#include <utility>
#include <vector>

#include "common/utf.h"

namespace {

// The process mode: a program started by a test with VK_UI_LOG naming a file appends every box
// and modal window to that file, one line each (kind, caption, text, resource; tabs between, in
// UTF-8), and answers a box with its first button and a modal window with Cancel (after the
// answers VK_UI_ANSWERS gives its template, below).
wchar_t g_logPath[MAX_PATH] = L"";

int FirstButton(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return IDOK;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
      return IDYES;
    case MB_RETRYCANCEL:
      return IDRETRY;
    case MB_CANCELTRYCONTINUE:
      return IDCANCEL;
    default:
      return IDOK;
  }
}

// A text of the request in UTF-8, on one line: line breaks inside it are written as "\n".
std::string LogField(const wchar_t* s) {
  const std::string out = s ? vk::Utf8(std::wstring_view(s)) : std::string();
  std::string flat;
  for (char c : out) {
    if (c == '\r') continue;
    if (c == '\n')
      flat += "\\n";
    else if (c == '\t')
      flat += ' ';
    else
      flat += c;
  }
  return flat;
}

// Answers for the process mode's modal dialogs: VK_UI_ANSWERS names a file whose lines answer a
// dialog template, "<template>\t<control>=<text>\t...\t<button>" (UTF-8). A dialog of that
// template gets the texts in its controls (a drop list has the entry of that text chosen, its
// owner told of the change) and the button pressed, as a user would type, choose and click (each
// of the template's lines in turn); one the buttons did not end is cancelled as any other. A line
// "save\t<path>" or "open\t<path>" answers the next save-file or open-file box with that file,
// each line once, in order; a box with no line left is cancelled.
struct DialogAnswer {
  UINT_PTR resource = 0;
  std::vector<std::pair<int, std::wstring>> texts;
  int button = 0;
};
struct FileAnswer {
  int kind = 0;  // VkUiSaveFileDialog or VkUiOpenFileDialog
  std::wstring path;
  bool used = false;
};
struct ProcessAnswers {
  std::vector<DialogAnswer> dialogs;
  std::vector<FileAnswer> files;
};

std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  size_t at = text.find(separator);
  while (at != std::string::npos) {
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
    at = text.find(separator, from);
  }
  parts.push_back(text.substr(from));
  return parts;
}

int NumberOf(const std::string& text) {
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || n > 0xFFFF) return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

ProcessAnswers ReadAnswers() {
  ProcessAnswers answers;
  wchar_t path[MAX_PATH] = L"";
  const DWORD n = GetEnvironmentVariableW(L"VK_UI_ANSWERS", path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return answers;
  HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return answers;
  std::string bytes;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(f, block, sizeof block, &got, nullptr) && got > 0 && bytes.size() < (1u << 20))
    bytes.append(block, got);
  CloseHandle(f);
  for (std::string line : SplitAt(bytes, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> fields = SplitAt(line, '\t');
    if (fields.size() < 2) continue;
    if (fields.size() == 2 && (fields[0] == "save" || fields[0] == "open")) {
      answers.files.push_back(
          FileAnswer{fields[0] == "save" ? VkUiSaveFileDialog : VkUiOpenFileDialog, vk::Wide(fields[1]), false});
      continue;
    }
    DialogAnswer answer;
    answer.resource = static_cast<UINT_PTR>(NumberOf(fields.front()));
    answer.button = NumberOf(fields.back());
    for (size_t i = 1; i + 1 < fields.size(); ++i) {
      const size_t equals = fields[i].find('=');
      if (equals == std::string::npos) continue;
      answer.texts.emplace_back(NumberOf(fields[i].substr(0, equals)), vk::Wide(fields[i].substr(equals + 1)));
    }
    if (answer.resource != 0 && answer.button != 0) answers.dialogs.push_back(answer);
  }
  return answers;
}

ProcessAnswers& Answers() {
  static ProcessAnswers answers = ReadAnswers();
  return answers;
}

// A control's answer: a drop list's entry chosen by its text, as a user picks it; any other
// control's text typed.
void AnswerControl(HWND dialog, int id, const std::wstring& text) {
  HWND control = GetDlgItem(dialog, id);
  wchar_t name[16] = L"";
  if (control != nullptr) GetClassNameW(control, name, 16);
  if (lstrcmpiW(name, L"ComboBox") == 0 && (GetWindowLongW(control, GWL_STYLE) & 3) == CBS_DROPDOWNLIST) {
    const LRESULT index =
        SendMessageW(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (index == CB_ERR) return;
    SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
    return;
  }
  SetDlgItemTextW(dialog, id, text.c_str());
}

// Several lines of one template are answered in their order while the dialog stays up (a button
// that opens another dialog, then the one that ends it).
void AnswerDialog(HWND dialog, UINT_PTR resource) {
  for (const DialogAnswer& answer : Answers().dialogs) {
    if (answer.resource != resource) continue;
    if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return;
    for (const auto& text : answer.texts) AnswerControl(dialog, text.first, text.second);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(answer.button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, answer.button)));
  }
}

// The next unused answer for a file box of the kind: the file name filled in, IDOK; else IDCANCEL.
int AnswerFileBox(const VkUiRequest* r) {
  if (r->file == nullptr || r->file->lpstrFile == nullptr || r->file->nMaxFile == 0) return IDCANCEL;
  for (FileAnswer& answer : Answers().files) {
    if (answer.used || answer.kind != r->kind) continue;
    answer.used = true;
    if (answer.path.size() >= r->file->nMaxFile) return IDCANCEL;
    lstrcpynW(r->file->lpstrFile, answer.path.c_str(), static_cast<int>(r->file->nMaxFile));
    return IDOK;
  }
  return IDCANCEL;
}

// One line of the log: kind, caption, text, resource.
void AppendLogLine(const wchar_t* path, const VkUiRequest* r) {
  static const char* const kinds[] = {"", "box", "dialog", "sheet", "save", "", "", "open"};
  std::string line = kinds[r->kind >= 1 && r->kind <= 7 ? r->kind : 0];
  line += '\t' + LogField(r->caption) + '\t' + LogField(r->text) + '\t' + std::to_string(r->resource) + "\r\n";
  HANDLE f = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(f);
  }
}

// A program a person uses while a script watches it (./run.sh with a display): with VK_UI_RECORD
// naming a file, every message box is shown as usual and also appended to that file, a line as in
// the process mode's log.
void RecordBox(const wchar_t* text, const wchar_t* caption, UINT style) {
  static wchar_t path[MAX_PATH] = L"";
  static const bool recording = [] {
    const DWORD n = GetEnvironmentVariableW(L"VK_UI_RECORD", path, MAX_PATH);
    return n > 0 && n < MAX_PATH;
  }();
  if (!recording) return;
  const VkUiRequest r{VkUiMessageBox, nullptr, text, caption, style, nullptr, 0, nullptr, nullptr, 0, nullptr};
  AppendLogLine(path, &r);
}

int __cdecl LogHook(const VkUiRequest* r) {
  AppendLogLine(g_logPath, r);
  if (r->kind == VkUiModalDialog && r->window != nullptr) AnswerDialog(r->window, r->resource);
  if (r->kind == VkUiSaveFileDialog || r->kind == VkUiOpenFileDialog) return AnswerFileBox(r);
  return r->kind == VkUiMessageBox ? FirstButton(r->style) : IDCANCEL;
}

VkUiSeamHookFn FindHook() {
  // Looked up in the main executable, so every library of the process finds the same one.
  if (auto hook = reinterpret_cast<VkUiSeamHookFn>(GetProcAddress(GetModuleHandleW(nullptr), "VkUiSeamHook")))
    return hook;
  DWORD n = GetEnvironmentVariableW(L"VK_UI_LOG", g_logPath, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return LogHook;
  return nullptr;
}

VkUiSeamHookFn Hook() {
  static VkUiSeamHookFn hook = FindHook();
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

std::wstring TextOf(HWND h) {
  int n = GetWindowTextLengthW(h);
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  int got = GetWindowTextW(h, &s[0], n + 1);
  s.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return s;
}

// Dialogs that the seam runs on this thread: nested runs chain from the innermost outwards,
// each in its own caller's frame. (A plain pointer: in the Windows build a thread_local with a
// destructor is destroyed after its storage is freed.)
struct ModalRun {
  HWND window;
  bool ended;
  INT_PTR result;
  ModalRun* outer;
};
thread_local ModalRun* t_innermostModal = nullptr;

ModalRun* FindRun(HWND h) {
  for (ModalRun* r = t_innermostModal; r != nullptr; r = r->outer)
    if (r->window == h) return r;
  return nullptr;
}

// A real modal loop disables the owner for its duration; so does the seam.
struct OwnerDisabled {
  HWND owner;
  bool wasEnabled;
  explicit OwnerDisabled(HWND o) : owner(o), wasEnabled(o && IsWindowEnabled(o)) {
    if (wasEnabled) EnableWindow(owner, FALSE);
  }
  ~OwnerDisabled() {
    if (wasEnabled) EnableWindow(owner, TRUE);
  }
};

}  // namespace

namespace vk::ui {

bool IsAnswered() { return Hook() != nullptr; }

bool BrowseForFolderA(BROWSEINFOA* info, char* name, size_t size) {
  if (size == 0) return false;
  name[0] = '\0';
  if (VkUiSeamHookFn hook = Hook()) {
    std::wstring title = Widen(info->lpszTitle);
    wchar_t chosen[MAX_PATH] = L"";
    VkUiRequest r{
        VkUiBrowseForFolder, info->hwndOwner, L"", title.c_str(), 0, nullptr, 0, nullptr, chosen, MAX_PATH, nullptr};
    if (hook(&r) != IDOK) return false;
    chosen[MAX_PATH - 1] = L'\0';
    const int n = WideCharToMultiByte(CP_ACP, 0, chosen, -1, name, static_cast<int>(size), nullptr, nullptr);
    name[n > 0 ? n - 1 : 0] = '\0';
    return true;
  }
  char display[MAX_PATH] = "";
  BROWSEINFOA browse = *info;
  browse.pszDisplayName = display;
  LPITEMIDLIST item = SHBrowseForFolderA(&browse);
  if (!item) return false;
  char path[MAX_PATH] = "";
  const char* text = SHGetPathFromIDListA(item, path) && path[0] ? path : display;
  lstrcpynA(name, text, static_cast<int>(size < MAX_PATH ? size : MAX_PATH));
  CoTaskMemFree(item);
  return true;
}

int ShowMessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
  if (VkUiSeamHookFn hook = Hook()) {
    VkUiRequest r{
        VkUiMessageBox, owner, text ? text : L"", caption ? caption : L"", style, nullptr, 0, nullptr, nullptr, 0,
        nullptr};
    return hook(&r);
  }
  RecordBox(text, caption, style);
  return MessageBoxW(owner, text, caption, style);
}

int ShowMessageBoxA(HWND owner, const char* text, const char* caption, UINT style) {
  if (VkUiSeamHookFn hook = Hook()) {
    std::wstring t = Widen(text), c = Widen(caption);
    VkUiRequest r{VkUiMessageBox, owner, t.c_str(), c.c_str(), style, nullptr, 0, nullptr, nullptr, 0, nullptr};
    return hook(&r);
  }
  const std::wstring t = Widen(text), c = Widen(caption);
  RecordBox(t.c_str(), c.c_str(), style);
  return MessageBoxA(owner, text, caption, style);
}

INT_PTR RunModalDialog(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  VkUiSeamHookFn hook = Hook();
  if (!hook) return DialogBoxParamW(instance, templateName, owner, proc, param);

  OwnerDisabled disabled(owner);
  ModalRun run{nullptr, false, 0, t_innermostModal};
  // The run is known before WM_INITDIALOG, so a dialog may end itself while it starts.
  t_innermostModal = &run;
  HWND h = CreateDialogParamW(instance, templateName, owner, proc, param);
  run.window = h;
  if (h && !run.ended) {
    ShowWindow(h, SW_SHOW);
    std::wstring caption = TextOf(h);
    UINT_PTR id = IS_INTRESOURCE(templateName) ? reinterpret_cast<UINT_PTR>(templateName) : 0;
    VkUiRequest r{VkUiModalDialog, owner, L"", caption.c_str(), 0, h, id, nullptr, nullptr, 0, nullptr};
    int answer = hook(&r);
    if (!run.ended) {
      run.ended = true;
      run.result = answer;
    }
  }
  t_innermostModal = run.outer;
  if (!h) return -1;
  if (IsWindow(h)) DestroyWindow(h);
  return run.result;
}

bool EndModal(HWND dialog, INT_PTR result) {
  ModalRun* run = FindRun(dialog);
  if (!run && t_innermostModal != nullptr && !t_innermostModal->window)
    run = t_innermostModal;  // still in CreateDialog
  if (!run) return false;
  if (!run->ended) {
    run->ended = true;
    run->result = result;
  }
  ShowWindow(dialog, SW_HIDE);
  return true;
}

INT_PTR RunModalPropertySheet(PROPSHEETHEADERW* header) {
  VkUiSeamHookFn hook = Hook();
  if (!hook) return PropertySheetW(header);

  OwnerDisabled disabled(header->hwndParent);
  PROPSHEETHEADERW modeless = *header;
  modeless.dwFlags |= PSH_MODELESS;
  HWND h = reinterpret_cast<HWND>(PropertySheetW(&modeless));
  if (!h || h == reinterpret_cast<HWND>(-1)) return -1;
  std::wstring caption = TextOf(h);
  VkUiRequest r{
      VkUiModalPropertySheet, header->hwndParent, L"", caption.c_str(), 0, h, 0, nullptr, nullptr, 0, nullptr};
  int answer = hook(&r);
  // A sheet that the hook left open is closed with its answer, as by the button (which the
  // sheet posts to itself).
  if (PropSheet_GetCurrentPageHwnd(h)) {
    PropSheet_PressButton(h, answer == IDOK ? PSBTN_OK : PSBTN_CANCEL);
    MSG msg;
    for (int i = 0; i < 1000 && PropSheet_GetCurrentPageHwnd(h) && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (!PropSheet_IsDialogMessage(h, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
  }
  INT_PTR result = PropSheet_GetCurrentPageHwnd(h) ? 0 : SendMessageW(h, PSM_GETRESULT, 0, 0);
  DestroyWindow(h);
  return result;
}

bool RunSaveFileDialog(OPENFILENAMEW* file) {
  VkUiSeamHookFn hook = Hook();
  if (!hook) return GetSaveFileNameW(file) != FALSE;
  const wchar_t* title = file->lpstrTitle ? file->lpstrTitle : L"";
  VkUiRequest r{VkUiSaveFileDialog, file->hwndOwner, L"", title, file->Flags, nullptr, 0, file, nullptr, 0, nullptr};
  return hook(&r) == IDOK;
}

bool RunOpenFileDialog(OPENFILENAMEW* file) {
  VkUiSeamHookFn hook = Hook();
  if (!hook) return GetOpenFileNameW(file) != FALSE;
  const wchar_t* title = file->lpstrTitle ? file->lpstrTitle : L"";
  VkUiRequest r{VkUiOpenFileDialog, file->hwndOwner, L"", title, file->Flags, nullptr, 0, file, nullptr, 0, nullptr};
  return hook(&r) == IDOK;
}

bool RunPrintDialog(PRINTDLGW* dialog) {
  VkUiSeamHookFn hook = Hook();
  if (!hook) return PrintDlgW(dialog) != FALSE;
  wchar_t printer[256] = L"";
  VkUiRequest r{VkUiPrintDialog, dialog->hwndOwner, L"", L"", dialog->Flags, nullptr, 0, nullptr, printer, 256, dialog};
  if (hook(&r) != IDOK || printer[0] == 0) return false;
  printer[255] = 0;
  if ((dialog->Flags & PD_RETURNDC) != 0) {
    dialog->hDC = CreateDCW(L"WINSPOOL", printer, nullptr, nullptr);
    if (dialog->hDC == nullptr) return false;
  }
  return true;
}

bool RunColourDialog(CHOOSECOLORW* colour) {
  VkUiSeamHookFn hook = Hook();
  if (!hook) return ChooseColorW(colour) != FALSE;
  VkUiRequest r{VkUiChooseColour, colour->hwndOwner, L"", L"",     colour->Flags, nullptr, 0,
                nullptr,          nullptr,           0,   nullptr, colour};
  return hook(&r) == IDOK;
}

}  // namespace vk::ui
