// Driving a VK2.exe started from outside, under Wine on the emulated unit: an install folder of
// its own beside the driver, the prefix's data folder filled with the case's files, VK2's test
// server and the unit's control port on loopback ports, and waits on what they answer. Used by
// the target cycle's Wine cases and by the scripted shooter (no test framework here).
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "copy_tree.h"

namespace vk2drive {

inline std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L'\\') + 1);
}

// The build's bin folder: the one above the driver's own.
inline std::wstring BinFolder() {
  std::wstring t = ProgramFolder();
  t.pop_back();
  return t.substr(0, t.find_last_of(L'\\') + 1);
}

inline std::wstring DataFolder() {
  wchar_t path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
  return std::wstring(path) + L"\\Velkora\\";
}

inline bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  return ok && written == bytes.size();
}

inline std::string ReadFileBytes(const std::wstring& path) {
  std::string bytes;
  HANDLE f =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(f);
  return bytes;
}

// A file's last write time and size, asked without opening it (zeros while it is missing). VK2
// saves a file by moving a new copy over it, which Wine refuses while anyone holds the file open:
// a wait for such a save watches this, and reads the file only once it has changed.
inline std::pair<ULONGLONG, ULONGLONG> FileStamp(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA d{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &d)) return {0, 0};
  return {(static_cast<ULONGLONG>(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime,
          (static_cast<ULONGLONG>(d.nFileSizeHigh) << 32) | d.nFileSizeLow};
}

// The path of an install folder named `name` beside the driver, ending in a backslash. A program
// (or a share of its cases) run in a Wine prefix of its own (VK_WINE_PREFIX) runs beside the
// others: its VK2 must not be copied over, nor its unit's memories and logs shared.
inline std::wstring InstallFolder(const std::wstring& name) {
  wchar_t prefix[64] = L"";
  const DWORD n = GetEnvironmentVariableW(L"VK_WINE_PREFIX", prefix, 64);
  const std::wstring own = n > 0 && n < 64 ? L"-" + std::wstring(prefix) : L"";
  return ProgramFolder() + name + own + L"\\";
}

// An install folder named `name` beside the driver: VK2.exe, its libraries, the real engine with
// the emulated unit's driver library, and the shipped content.
inline std::wstring MakeUnitInstall(const std::wstring& name) {
  const std::wstring bin = BinFolder();
  const std::wstring dir = InstallFolder(name);
  CreateDirectoryW(dir.c_str(), nullptr);
  for (const wchar_t* f : {L"VK2.exe", L"Textor32.dll", L"VKGraph.dll", L"Trajex.dll", L"velkora.ccc", L"velkora.car",
                           L"vksound.wav", L"caldefaults.txt", L"caldefaultsnew.txt"})
    CopyFileIfChanged(bin + f, dir + f);
  CopyFileIfChanged(bin + L"simunit\\FTD2xx.DLL", dir + L"FTD2xx.DLL");
  for (const wchar_t* folder : {L"Messages", L"Layouts4", L"VKManual", L"Images", L"Game", L"Coaching"})
    CopyTree(bin + folder, dir + folder);
  return dir;
}

// The data folder holding only the files given (name, bytes); false when one cannot be written.
inline bool FillDataFolder(const std::vector<std::pair<std::wstring, std::string>>& files) {
  const std::wstring data = DataFolder();
  CreateDirectoryW(data.c_str(), nullptr);
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((data + L"*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      // A case may have left a file read-only (a file VK2 could not write): gone all the same.
      SetFileAttributesW((data + fd.cFileName).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW((data + fd.cFileName).c_str());
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  for (const auto& f : files)
    if (!WriteFileBytes(data + f.first, f.second)) return false;
  return true;
}

// The prefix's data folder set aside while a driver fills it (./run.sh's shooter and room, say)
// and put back at the end, as the Wine tests' DataFolderAside does; a run that died leaves it
// aside, and the next one puts it back.
class DataFolderSetAside {
 public:
  DataFolderSetAside() {
    const std::wstring data = CommonDataFolder(L"Velkora"), aside = CommonDataFolder(L"Velkora.before-tests");
    if (GetFileAttributesW(aside.c_str()) != INVALID_FILE_ATTRIBUTES)
      RemoveTree(data);
    else if (GetFileAttributesW(data.c_str()) != INVALID_FILE_ATTRIBUTES)
      MoveFileW(data.c_str(), aside.c_str());
  }
  ~DataFolderSetAside() {
    const std::wstring data = CommonDataFolder(L"Velkora"), aside = CommonDataFolder(L"Velkora.before-tests");
    RemoveTree(data);
    if (GetFileAttributesW(aside.c_str()) != INVALID_FILE_ATTRIBUTES) MoveFileW(aside.c_str(), data.c_str());
  }
  DataFolderSetAside(const DataFolderSetAside&) = delete;
  DataFolderSetAside& operator=(const DataFolderSetAside&) = delete;
};

// A loopback port nobody listens on now (the system's choice for a socket bound to port 0).
inline unsigned short FreeLoopbackPort() {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof a;
  unsigned short port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
    port = ntohs(a.sin_port);
  closesocket(s);
  return port;
}

// One request to a loopback port: the reply once `done` says it is whole, or what came before the
// peer closed or 20 s passed.
inline std::string AskUntil(unsigned short port, const std::string& request,
                            const std::function<bool(const std::string&)>& done) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  DWORD timeout = 20000;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  std::string reply;
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      send(s, request.data(), static_cast<int>(request.size()), 0) == static_cast<int>(request.size())) {
    char block[1024];
    while (!done(reply)) {
      const int n = recv(s, block, sizeof block, 0);
      if (n <= 0) break;
      reply.append(block, static_cast<size_t>(n));
    }
  }
  closesocket(s);
  return reply;
}

// The same, the reply ending with the text `end`.
inline std::string Ask(unsigned short port, const std::string& request, const std::string& end) {
  return AskUntil(port, request, [&](const std::string& r) { return r.find(end) != std::string::npos; });
}

// The unit's received commands as "log" lists them, one line each ("0a 14 14": type, payload).
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t next = text.find('\n', at);
    if (next == std::string::npos) next = text.size();
    lines.push_back(text.substr(at, next - at));
    at = next + 1;
  }
  return lines;
}

// The number after " name=" in the test server's projector report, or -1.
inline int ReportValue(const std::string& report, const std::string& name) {
  const size_t at = report.find(" " + name + "=");
  return at == std::string::npos ? -1 : std::atoi(report.c_str() + at + name.size() + 2);
}

// A line of the unit's log: the command's type (without the newer protocol's mark 0x80) and
// its payload bytes.
struct UnitCommand {
  int type = -1;
  std::vector<int> payload;
};
inline UnitCommand ParseUnitCommand(const std::string& line) {
  UnitCommand c;
  std::vector<int> bytes;
  for (size_t at = 0; at + 2 <= line.size(); at += 3) {
    const std::string hex = line.substr(at, 2);
    char* end = nullptr;
    const long v = std::strtol(hex.c_str(), &end, 16);
    if (end != hex.c_str() + 2) return UnitCommand{};
    bytes.push_back(static_cast<int>(v));
  }
  if (bytes.empty()) return c;
  c.type = bytes[0] & 0x7f;
  c.payload.assign(bytes.begin() + 1, bytes.end());
  return c;
}
// The play starts the flight clock (0x0c); motion control (0x0a: flags, bits switched on) arms
// the acoustic release by switching 0x40 on, and launches by switching a head's frame requests
// (0x04 head 1, 0x08 head 2) on.
inline bool IsPlay(const std::string& line) { return ParseUnitCommand(line).type == 0x0c; }
inline bool IsArming(const std::string& line) {
  const UnitCommand c = ParseUnitCommand(line);
  return c.type == 0x0a && c.payload.size() == 2 && c.payload[1] == 0x40;
}
inline bool IsLaunch(const std::string& line) {
  const UnitCommand c = ParseUnitCommand(line);
  return c.type == 0x0a && c.payload.size() == 2 && (c.payload[1] & 0x0c) != 0;
}

// Waits until the condition holds or the time is out, asking again every `every` ms; whether it held.
// The first line of a unit log from `from` on that matches, or -1.
inline int FindLine(const std::vector<std::string>& log, bool (*match)(const std::string&), int from = 0) {
  for (int i = from; i < static_cast<int>(log.size()); ++i)
    if (match(log[static_cast<size_t>(i)])) return i;
  return -1;
}

inline bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs, DWORD every = 20) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(every);
  }
}

// Windows of VK2 seen from outside: a window's text (a status bar's: its first pane's), a child by
// its id, the status bar.
inline std::string WindowTextOf(HWND w) {
  wchar_t text[256] = L"";
  if (w != nullptr)
    SendMessageTimeoutW(w, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 10000, nullptr);
  char ansi[512] = "";
  WideCharToMultiByte(CP_UTF8, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr);
  return ansi;
}

// The first child (at any depth) of the window that the test accepts, or null.
inline HWND FindChild(HWND frame, const std::function<bool(HWND)>& accepts) {
  struct Find {
    const std::function<bool(HWND)>* accepts;
    HWND found;
  } find{&accepts, nullptr};
  EnumChildWindows(
      frame,
      [](HWND w, LPARAM p) WINAPI -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        if (!(*f->accepts)(w)) return TRUE;
        f->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// A child by its window class (a view of VK2's, seen from another process), or null.
inline HWND ChildByClass(HWND frame, const wchar_t* className) {
  return FindChild(frame, [className](HWND w) {
    wchar_t name[64] = L"";
    GetClassNameW(w, name, 64);
    return std::wstring(name) == className;
  });
}

// A child by its control number, or null.
inline HWND ChildById(HWND frame, int id) {
  return FindChild(frame, [id](HWND w) { return GetDlgCtrlID(w) == id; });
}

// The visible top-level windows of the process that owns `frame`, in the system's order.
inline std::vector<HWND> ShownWindowsOfProcess(HWND frame) {
  struct Find {
    DWORD process;
    std::vector<HWND> found;
  } find{0, {}};
  GetWindowThreadProcessId(frame, &find.process);
  EnumWindows(
      [](HWND w, LPARAM p) WINAPI -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == f->process && IsWindowVisible(w)) f->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// A dialog of VK2's process shown now with that caption (VK2 runs its own dialogs), or null.
inline HWND ShownDialogOf(HWND frame, const std::wstring& caption) {
  for (HWND w : ShownWindowsOfProcess(frame)) {
    wchar_t name[16] = L"", text[128] = L"";
    GetClassNameW(w, name, 16);
    GetWindowTextW(w, text, 128);
    if (std::wstring(name) == L"#32770" && caption == text) return w;
  }
  return nullptr;
}

// A dialog of VK2's shown now with that caption and a control of that id (dialogs of one caption
// told apart), or null.
inline HWND ShownDialogWith(HWND frame, const std::wstring& caption, int id) {
  HWND dialog = ShownDialogOf(frame, caption);
  return dialog != nullptr && GetDlgItem(dialog, id) != nullptr ? dialog : nullptr;
}

// A row of a list view of VK2's chosen as a click would choose it: the item record the message
// points to is written into VK2's own memory (a pointer of this process means nothing there).
inline bool SelectListRow(HWND list, int row) {
  DWORD pid = 0;
  GetWindowThreadProcessId(list, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
  if (process == nullptr) return false;
  LVITEMW item{};
  item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
  void* remote = VirtualAllocEx(process, nullptr, sizeof item, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  DWORD_PTR answer = 0;
  const bool sent = remote != nullptr && WriteProcessMemory(process, remote, &item, sizeof item, nullptr) &&
                    SendMessageTimeoutW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                                        reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 10000, &answer) != 0;
  if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return sent && answer != 0;
}

// The main frame's status bar is a multi-pane superclass of the common control.
inline HWND StatusBarOf(HWND frame) {
  HWND bar = FindWindowExW(frame, nullptr, L"VkMultiPaneStatusBar", nullptr);
  return bar != nullptr ? bar : FindWindowExW(frame, nullptr, L"msctls_statusbar32", nullptr);
}

// The folder VK2 runs from (with its backslash), found from its main window.
inline std::wstring InstallOf(HWND frame) {
  DWORD pid = 0;
  GetWindowThreadProcessId(frame, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return L"";
  wchar_t path[MAX_PATH] = L"";
  DWORD size = MAX_PATH;
  const BOOL found = QueryFullProcessImageNameW(process, 0, path, &size);
  CloseHandle(process);
  if (!found) return L"";
  const std::wstring p(path);
  return p.substr(0, p.find_last_of(L'\\') + 1);
}

// A message of the root section ("Velkora") of VK2's message file, as the file has it.
inline std::string RootMessage(HWND frame, int number) {
  const std::string file = ReadFileBytes(InstallOf(frame) + L"Messages\\vkeng.cmf");
  const std::string key = "\n" + std::to_string(number) + "=";
  const size_t section = file.find("[Velkora]");
  if (section == std::string::npos) return "";
  const size_t at = file.find(key, section);
  const size_t next = file.find("\n[", section + 1);
  if (at == std::string::npos || (next != std::string::npos && at > next)) return "";
  const size_t from = at + key.size();
  std::string text = file.substr(from, file.find('\n', from) - from);
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

// A message of a section of VK2's message file ("<Projector>"), as the file has it.
inline std::string SectionMessage(const std::wstring& install, const std::string& section, int number) {
  const std::string file = ReadFileBytes(install + L"Messages\\vkeng.cmf");
  const size_t from = file.find("\n" + section);
  if (from == std::string::npos) return "";
  const size_t end = file.find("\n<", from + 1);
  const std::string key = "\n" + std::to_string(number) + "=";
  const size_t at = file.find(key, from);
  if (at == std::string::npos || (end != std::string::npos && at > end)) return "";
  std::string text = file.substr(at + key.size(), file.find('\n', at + key.size()) - at - key.size());
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

// Another process's window as it is on the screen once it has painted (VK2's own windows, which a
// redraw from here would erase before VK2 paints them again): its pixels, 0xRRGGBB, top row first;
// false when they could not be read.
inline bool ScreenPixels(HWND window, std::vector<unsigned>& pixels, int& width, int& height) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  Sleep(1500);
  RECT r{};
  if (!GetWindowRect(window, &r)) return false;
  width = r.right - r.left;
  height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return false;
  pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  bool ok = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY) != FALSE;
  SelectObject(memory, old);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  ok = ok && GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &bi, DIB_RGB_COLORS) == height;
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  for (unsigned& p : pixels) p &= 0xFFFFFF;
  return ok;
}

// The competition panel of VK2's window: the parent of the round's group 1515 that also holds the
// shooter's group.
inline HWND CompetitionPanelOf(HWND frame) {
  const HWND group =
      FindChild(frame, [](HWND w) { return GetDlgCtrlID(w) == 1515 && GetDlgItem(GetParent(w), 1219) != nullptr; });
  return group != nullptr ? GetParent(group) : nullptr;
}

// A layout package as another program writes it: the header, then records of a 16-byte header
// (type, payload length, 8 unread bytes) and the payload: the competition (when given), the
// layout's file name and the layout.
inline std::string PackageRecord(std::uint32_t type, const std::string& payload) {
  std::string record(16, '\0');
  std::memcpy(&record[0], &type, 4);
  const std::uint32_t length = static_cast<std::uint32_t>(payload.size());
  std::memcpy(&record[4], &length, 4);
  return record + payload;
}

inline std::string LayoutPackage(const std::string& name, const std::string& layout,
                                 const std::string& competition = "") {
  std::string package = std::string("WRC0", 4) + std::string(12, '\0');
  if (!competition.empty()) package += PackageRecord(5, competition);
  return package + PackageRecord(1, name + '\0') + PackageRecord(2, layout);
}

// A package's competition record: its key, the rounds allowed and the closing day.
inline std::string CompetitionRecord(std::uint32_t key, std::uint32_t rounds, const char closingDay[11]) {
  std::string competition(20, '\0');
  std::memcpy(&competition[0], &key, 4);
  std::memcpy(&competition[4], &rounds, 4);
  std::memcpy(&competition[8], closingDay, 10);
  return competition;
}

// The engine's mark of a frame drawing (HKCU, "SoftwareRender": 1 while one draws): a mark found
// set makes a start ask about the graphics card's drivers. A prefix copied while another program
// drew (the registry is saved to disk at any moment) carries the mark, so each start clears it.
inline void ClearFrameGuardMark() {
  constexpr wchar_t kEngineKey[] = L"Software\\Velkora Corporation\\VKGraph";
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kEngineKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, L"SoftwareRender");
  RegCloseKey(key);
}

// VK2.exe running from an install folder, with its test server and the unit's control port.
class Vk2Process {
 public:
  Vk2Process() = default;
  Vk2Process(const Vk2Process&) = delete;
  Vk2Process& operator=(const Vk2Process&) = delete;
  ~Vk2Process() { End(); }

  // Starts VK2 with the command line's arguments (boxes go to ui.log of `logFolder` or `install`,
  // answered with their first button; dialogs are cancelled unless `answers` answers them); false
  // when the process or the ports could not be had.
  bool Start(const std::wstring& install, bool showWindow = false, const std::wstring& arguments = L"") {
    install_ = install;
    server = FreeLoopbackPort();
    control = FreeLoopbackPort();
    // A port just closed may be handed out again at once: ask until the two differ.
    for (int i = 0; i < 20 && control == server; ++i) control = FreeLoopbackPort();
    if (server == 0 || control == 0 || server == control) return false;
    const std::wstring log = LogPath();
    DeleteFileW(log.c_str());
    boxesFrom_ = 0;
    ClearFrameGuardMark();
    if (!ownDialogs) SetEnvironmentVariableW(L"VK_UI_LOG", log.c_str());
    SetEnvironmentVariableW(L"VK2_TEST_SERVER", std::to_wstring(server).c_str());
    SetEnvironmentVariableW(L"SIMUNIT_CONTROL_PORT", std::to_wstring(control).c_str());
    if (!answers.empty()) SetEnvironmentVariableW(L"VK_UI_ANSWERS", answers.c_str());
    std::wstring line = L"\"" + install + L"VK2.exe\"";
    if (!arguments.empty()) line += L" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = showWindow ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE;
    const BOOL started =
        CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, install.c_str(), &si, &process_);
    SetEnvironmentVariableW(L"VK_UI_LOG", nullptr);
    SetEnvironmentVariableW(L"VK2_TEST_SERVER", nullptr);
    SetEnvironmentVariableW(L"SIMUNIT_CONTROL_PORT", nullptr);
    SetEnvironmentVariableW(L"VK_UI_ANSWERS", nullptr);
    return started != FALSE;
  }

  // Takes a VK2 started by someone else, its ports set: its main window and a status answer.
  bool Attach() {
    window = FindMainWindow();
    return window != nullptr && !Status().empty();
  }

  // Waits for the main window (found by its property) and the test server's first answer.
  bool WaitUntilReady(DWORD timeoutMs = 120000) {
    WaitFor([&] { return (window = FindMainWindow()) != nullptr || Ended(); }, timeoutMs, 50);
    if (window == nullptr) return false;
    return WaitFor([&] { return !Status().empty(); }, timeoutMs, 100);
  }

  // The test server serves one client at a time: a request that comes before it has seen the
  // previous one leave is turned away ("Test client already connnected. ..."), and is asked
  // again (for up to 30 s).
  std::string Serve(const std::string& request, const std::function<bool(const std::string&)>& done) const {
    const DWORD start = GetTickCount();
    for (;;) {
      const std::string reply = AskUntil(server, request, [&](const std::string& r) {
        return done(r) || (r.find("Test client already") != std::string::npos && r.find('\n') != std::string::npos);
      });
      if (reply.find("Test client already") == std::string::npos || GetTickCount() - start > 30000) return reply;
      Sleep(50);
    }
  }
  // The test server's "status": "L:<layout>", "-", "U:<shooter>", "G:<gun>", "S:<card>", "-".
  std::string Status() const {
    return Serve("status\r\n", [](const std::string& r) {
      const size_t score = r.find("\nS:");
      return score != std::string::npos && r.find("\n-\n", score) != std::string::npos;
    });
  }
  // Waits until the status holds `part` (say "G:Miroku\n"); the last status asked in status.
  bool WaitForStatusWith(const std::string& part, std::string& status, DWORD timeoutMs = 60000) const {
    return WaitFor(
        [&] {
          status = Status();
          return status.find(part) != std::string::npos;
        },
        timeoutMs, 50);
  }
  // The card's marks from the status ("S:" up to its line's end).
  std::string Card() const {
    const std::string s = Status();
    const size_t at = s.find("\nS:");
    if (at == std::string::npos) return "";
    return s.substr(at + 3, s.find('\n', at + 3) - at - 3);
  }
  // A command by its id through the test server: "OK" when VK2 took it.
  std::string Command(int id) const {
    const std::string reply = Serve("command " + std::to_string(id) + "\r\n",
                                    [](const std::string& r) { return r.find(".\n") != std::string::npos; });
    return reply.substr(0, reply.find('\n'));
  }
  // A line to the unit's control port; its answer (the first word "ok" or "error").
  std::string Unit(const std::string& line) const { return Ask(control, line + "\n", "\n.\n"); }
  // A value of the unit's "state" answer ("motion" in hex, "tick", ...); -1 when it has none.
  long UnitState(const std::string& name, int base = 10) const {
    const std::string state = Unit("state");
    const size_t at = state.find(" " + name + "=");
    if (at == std::string::npos) return -1;
    return std::strtol(state.c_str() + at + name.size() + 2, nullptr, base);
  }
  // Whether the unit waits for the call on its held flight clock: the release armed, no head
  // flying, and the clock at tick 0 on two answers apart. Only then does a spot placed "at" a tick
  // fall in the coming flight: an arming in the log may be an earlier one (the layout's target
  // chosen at start, say), and on the clock running free such a spot falls at once.
  bool ArmedOnHeldClock() const {
    const auto armed = [&] {
      const long motion = UnitState("motion", 16);
      return motion >= 0 && (motion & 0x40) != 0 && (motion & 0x0c) == 0 && UnitState("tick") == 0;
    };
    if (!armed()) return false;
    Sleep(60);
    return armed();
  }
  // Waits for an arming in the unit's log and the unit armed on its held clock: before a spot
  // placed "at" a tick of the flight.
  bool WaitForArmedOnHeldClock(DWORD timeoutMs = 60000) const {
    return WaitFor(
        [&] {
          for (const std::string& line : UnitLog())
            if (IsArming(line)) return ArmedOnHeldClock();
          return false;
        },
        timeoutMs, 50);
  }
  // The unit's received commands since the last "log clear".
  std::vector<std::string> UnitLog() const {
    std::vector<std::string> lines = Lines(Unit("log"));
    if (!lines.empty()) lines.erase(lines.begin());  // "ok"
    while (!lines.empty() && (lines.back() == "." || lines.back().empty())) lines.pop_back();
    return lines;
  }
  // The boxes VK2 showed so far (since the last MarkBoxes), one line each.
  std::string Boxes() const {
    const std::string all = ReadFileBytes(LogPath());
    return boxesFrom_ < all.size() ? all.substr(boxesFrom_) : std::string();
  }
  // The boxes shown until now left out of Boxes(): a case sharing a running VK2 sees its own.
  void MarkBoxes() { boxesFrom_ = ReadFileBytes(LogPath()).size(); }

  bool Ended() const {
    return process_.hProcess != nullptr && WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
  }

  // Asks VK2 to close (its exit command through the test server, else WM_CLOSE) and waits for its
  // end; ends the process when it does not end within the time; its exit code.
  DWORD End(DWORD timeoutMs = 60000) {
    if (process_.hProcess == nullptr) return exitCode_;
    if (!Ended()) {
      if (Command(57665) != "OK" && window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
      if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, 10000);
      }
    }
    GetExitCodeProcess(process_.hProcess, &exitCode_);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    process_ = PROCESS_INFORMATION{};
    return exitCode_;
  }

  unsigned short server = 0, control = 0;
  HWND window = nullptr;
  // VK2's dialogs and boxes run as they would for a user (none logged nor answered): the test
  // finds them from outside and presses their buttons. A box nobody presses keeps VK2 waiting.
  bool ownDialogs = false;
  // A file of answers for VK2's dialogs (VK_UI_ANSWERS: "<template>\t<control>=<text>\t<button>"
  // a line), given to the next Start; none when empty.
  std::wstring answers;
  // Where the box log goes (with its backslash); the install folder when empty. An installed
  // VK2's folder holds only what the installer put there.
  std::wstring logFolder;

 private:
  HWND FindMainWindow() const {
    struct Find {
      DWORD process;
      HWND found;
    } find{process_.dwProcessId, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) WINAPI -> BOOL {
          auto* f = reinterpret_cast<Find*>(p);
          DWORD owner = 0;
          GetWindowThreadProcessId(w, &owner);
          if ((f->process == 0 || owner == f->process) && GetPropW(w, L"ZEB.VK2.MainWindow") && IsWindowVisible(w)) {
            f->found = w;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
  }

  std::wstring LogPath() const { return (logFolder.empty() ? install_ : logFolder) + L"ui.log"; }

  std::wstring install_;
  size_t boxesFrom_ = 0;
  PROCESS_INFORMATION process_{};
  DWORD exitCode_ = 0xFFFFFFFF;
};

// The unit's log without the frame batches (type 0x02), a line each: what a failed wait shows.
inline std::string UnitLogText(const Vk2Process& vk2) {
  std::string text;
  for (const std::string& line : vk2.UnitLog())
    if (ParseUnitCommand(line).type != 0x02) text += line + "\n";
  return text;
}

// The demonstration's first target alone (a going-away single) in a round of its own, with the
// layout lines given after it; empty when the install's demonstration has no such target.
inline std::string OneTargetLayout(const std::wstring& install, const std::string& lines) {
  const std::string layout = ReadFileBytes(install + L"Layouts4\\demonstration.wdf");
  const size_t second = layout.find("#Target \"Crossers");
  if (second == std::string::npos) return "";
  return layout.substr(0, second) + "#Round 1\n" + lines;
}

// A competition of key on the layout handed over to the running VK2 in a package (the install's
// "cup.wrc"), as a second start hands one over: the competition list it opens, the competition
// chosen in it; the competition's introduction (its Start button 1001 enabled), or null.
inline HWND HandOverCompetition(HWND frame, const std::wstring& install, std::uint32_t key, const std::string& layout) {
  if (!WriteFileBytes(install + L"cup.wrc",
                      LayoutPackage("club-cup.wdf", layout, CompetitionRecord(key, 3, "31/12/2099"))))
    return nullptr;
  const std::wstring line = L"VK2.exe /World \"" + install + L"cup.wrc\"";
  std::vector<wchar_t> text(line.begin(), line.end());
  text.push_back(0);
  COPYDATASTRUCT data{1, static_cast<DWORD>(text.size() * sizeof(wchar_t)), text.data()};
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutW(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 60000, &answer) ==
      0)
    return nullptr;
  const std::wstring caption = L"Competitions";
  HWND list = nullptr;
  if (!WaitFor([&] { return (list = ShownDialogWith(frame, caption, 1514)) != nullptr; }, 60000, 50) ||
      !SelectListRow(GetDlgItem(list, 1514), 0) ||
      !WaitFor([&] { return IsWindowEnabled(GetDlgItem(list, IDOK)) != FALSE; }, 10000, 20))
    return nullptr;
  PostMessageW(list, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(list, IDOK)));
  HWND intro = nullptr;
  if (!WaitFor([&] { return (intro = ShownDialogWith(frame, caption, 1001)) != nullptr; }, 60000, 50)) return nullptr;
  return IsWindowEnabled(GetDlgItem(intro, 1001)) ? intro : nullptr;
}

}  // namespace vk2drive
