// The printing and system-query exports: print monitors, the printer browser, the network-printer
// search, the TCP listener question, Terminal Services and file permissions.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <iphlpapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <winnetwk.h>
#include <winspool.h>

#include <vector>

#include "platform/ui_seam.h"
#include "plugin_call.h"
#include "plugin_values.h"
#include "printer_search_window.h"
#include "system_queries.h"

namespace zeb {

namespace {

// Serves the installer's printing and system questions: each export pops its arguments, asks
// Windows and pushes a number, in two cases followed by a string. The network search is the one
// piece with a second thread. SearchNetworkPrinters creates the window, publishes the search in
// g_search, starts SearchWorker and pumps messages until that thread ends, while SearchWindowProc
// turns Cancel into a stop request. The window, the search object and g_search belong to the
// calling thread and must outlast the worker, which is why the cleanup comes after the wait.
constexpr int kCancelled = -static_cast<int>(ERROR_CANCELLED);

// The search in progress (one at a time).
struct SearchState {
  // Borrowed: points at a local of SearchNetworkPrinters, set before the worker starts and null
  // again before that function returns. The window procedure tests it because the window exists
  // before the search does.
  CPrinterSearch* search = nullptr;
  HANDLE stopEvent = nullptr;
};
SearchState g_search;

INT_PTR CALLBACK SearchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    HWND bar = GetDlgItem(window, kSearchProgress);
    // The bar animates without a known total only if it has the marquee style, so the style is
    // added before PBM_SETMARQUEE starts it with a step every 30 milliseconds.
    SetWindowLongPtrA(bar, GWL_STYLE, GetWindowLongPtrA(bar, GWL_STYLE) | PBS_MARQUEE);
    SendMessageA(bar, PBM_SETMARQUEE, TRUE, 30);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    // The flag first: once the button is disabled, the search is known to stop.
    if (g_search.search) g_search.search->Stop();
    if (g_search.stopEvent) SetEvent(g_search.stopEvent);
    // Cancel only asks for the stop. The window stays up with its button greyed until the worker
    // has ended and SearchNetworkPrinters destroys it.
    EnableWindow(GetDlgItem(window, IDCANCEL), FALSE);
    return TRUE;
  }
  return FALSE;
}

DWORD WINAPI SearchWorker(LPVOID search) {
  // The object lives on the stack of SearchNetworkPrinters, so that function may not return before
  // this thread has ended.
  static_cast<CPrinterSearch*>(search)->Run();
  return 0;
}

// Dispatches the thread's messages until the handle is signalled.
void PumpUntil(HANDLE handle) {
  for (;;) {
    // Waking for QS_ALLINPUT matters beyond repainting: a text set from the worker's thread
    // arrives as a sent message, and the worker stays blocked until this thread handles it. A
    // plain wait on the handle could deadlock the two.
    const DWORD waited = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT);
    // With one handle, WAIT_OBJECT_0 means it is signalled and WAIT_OBJECT_0 + 1 means messages
    // are waiting. A failed wait also leaves, as looping on it would spin.
    if (waited == WAIT_OBJECT_0 || waited == WAIT_FAILED) return;
    MSG msg;
    // The queue is emptied before the next wait, because MsgWaitForMultipleObjects does not wake
    // for messages that were already seen but left in the queue.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

std::string Text(const char* s) { return s ? s : ""; }

}  // namespace

// Lists one level of the network: the top for a null container, otherwise the entries below it.
// False means the level could not be opened. Entries are appended, so what *children held before
// is kept.
bool CWinNetwork::Children(const NetResource* container, std::vector<NetResource>* children) {
  NETRESOURCEA parent{};
  NETRESOURCEA* from = nullptr;
  // Writable copies, since NETRESOURCEA takes non-const pointers. They are declared outside the
  // block because parent points into them until WNetOpenEnumA has been called.
  std::string remote, provider, comment;
  if (container) {
    remote = container->remoteName;
    provider = container->provider;
    comment = container->comment;
    parent.dwScope = container->scope;
    parent.dwType = container->type;
    parent.dwDisplayType = container->displayType;
    parent.dwUsage = container->usage;
    // An empty name is passed as null, the form in which the API expresses an absent field.
    parent.lpRemoteName = remote.empty() ? nullptr : &remote[0];
    parent.lpProvider = provider.empty() ? nullptr : &provider[0];
    parent.lpComment = comment.empty() ? nullptr : &comment[0];
    from = &parent;
  }
  HANDLE enumeration = nullptr;
  if (WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, from, &enumeration) != NO_ERROR) return false;
  std::vector<char> buffer(16384);
  for (;;) {
    // A count of -1 asks for as many entries as fit. The call overwrites both values, so they are
    // set afresh for every round.
    DWORD count = static_cast<DWORD>(-1), size = static_cast<DWORD>(buffer.size());
    const DWORD status = WNetEnumResourceA(enumeration, &count, buffer.data(), &size);
    // Ends the loop at ERROR_NO_MORE_ITEMS, the normal end, and at any failure alike; entries
    // gathered so far are kept and the result is still true.
    if (status != NO_ERROR) break;
    const auto* items = reinterpret_cast<const NETRESOURCEA*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      NetResource r;
      r.container = (items[i].dwUsage & RESOURCEUSAGE_CONTAINER) != 0;
      r.printerShare = items[i].dwType == RESOURCETYPE_PRINT;
      // The strings of an item lie in the shared buffer, which the next round overwrites, so they
      // are copied into the entry.
      r.remoteName = Text(items[i].lpRemoteName);
      r.comment = Text(items[i].lpComment);
      r.provider = Text(items[i].lpProvider);
      r.scope = items[i].dwScope;
      r.type = items[i].dwType;
      r.displayType = items[i].dwDisplayType;
      r.usage = items[i].dwUsage;
      children->push_back(std::move(r));
    }
  }
  WNetCloseEnum(enumeration);
  return true;
}

int SearchNetworkPrinters(HWND parent, INetwork& network, const char* title, const char* text, const char* cancel,
                          std::string* list) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  // The progress bar's window class has to be registered before the dialog is created, or a
  // template that contains the control cannot be instantiated.
  InitCommonControlsEx(&controls);
  char computer[MAX_COMPUTERNAME_LENGTH + 1] = "";
  DWORD size = sizeof computer;
  GetComputerNameA(computer, &size);

  // A null window is allowed from here on: the search then runs without display, and every later
  // use of the window is guarded.
  HWND window = CreateDialogParamA(PluginInstance(), MAKEINTRESOURCEA(kSearchDialog), parent, SearchWindowProc, 0);
  if (window) {
    if (title && *title) SetWindowTextA(window, title);
    if (text && *text) SetDlgItemTextA(window, kSearchText, text);
    if (cancel && *cancel) SetDlgItemTextA(window, IDCANCEL, cancel);
    // A progress window over the installer's window, shown without taking its focus. A silent
    // install has no window, and then nothing is shown either.
    if (parent && IsWindowVisible(parent)) {
      RECT over, own;
      GetWindowRect(parent, &over);
      GetWindowRect(window, &own);
      const int width = own.right - own.left, height = own.bottom - own.top;
      // Centres the window: over an installer from 100 to 900, a width of 300 gives (100 + 900 -
      // 300) / 2 = 350, leaving 250 on either side.
      SetWindowPos(window, nullptr, (over.left + over.right - width) / 2, (over.top + over.bottom - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ShowWindow(window, SW_SHOWNOACTIVATE);
    }
  }
  CPrinterSearch search(network, computer, [window](const std::string& share) {
    if (window) SetDlgItemTextA(window, kSearchShare, share.c_str());
  });
  list->clear();
  // Published before the worker starts and before any message is pumped, so a Cancel click finds a
  // search to stop.
  g_search.search = &search;
  g_search.stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE worker = CreateThread(nullptr, 0, SearchWorker, &search, 0, nullptr);
  int result = 0;
  if (!worker) {
    // NegatedError keeps this below 0 even if no error code was set, so a worker that did not
    // start cannot look like success.
    result = NegatedError(GetLastError());
  } else {
    // The worker ends by itself or at its next resource after Cancel; the list is taken only once
    // it has ended, so nothing writes it after it was pushed.
    PumpUntil(worker);
    CloseHandle(worker);
    // Read after the worker has ended, so the answer is final. The list is handed over after a
    // cancel too, with whatever had been found.
    result = search.Stopped() ? kCancelled : 0;
    *list = search.List();
  }
  if (g_search.stopEvent) CloseHandle(g_search.stopEvent);
  // Cleared before search goes out of scope and before the window is destroyed, so no message can
  // reach a dangling pointer.
  g_search = SearchState{};
  if (window) DestroyWindow(window);
  return result;
}

}  // namespace zeb

using namespace zeb;

ZEB_EXPORT(ZebAddMonitor) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  char name[256], library[256];
  const PopTarget args[] = {{name, sizeof name}, {library, sizeof library}};
  if (!PopArguments(call.stack, args, 2)) return;
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  // Windows 95, 98 and ME name their environment; elsewhere null is the current one.
  char windows4[] = "Windows 4.0";
  MONITOR_INFO_2A info{name, version.dwPlatformId == VER_PLATFORM_WIN32_NT ? nullptr : windows4, library};
  const DWORD error = AddMonitorA(nullptr, 2, reinterpret_cast<BYTE*>(&info)) ? 0 : GetLastError();
  call.stack.PushNumber(AddMonitorResult(error));
}

ZEB_EXPORT(ZebDeleteMonitor) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  char name[256];
  const PopTarget args[] = {{name, sizeof name}};
  if (!PopArguments(call.stack, args, 1)) return;
  const DWORD error = DeleteMonitorA(nullptr, nullptr, name) ? 0 : GetLastError();
  call.stack.PushNumber(DeleteMonitorResult(error));
}

ZEB_EXPORT(ZebBrowseForPrinter) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  char title[256], unused[256];
  const PopTarget args[] = {{title, sizeof title}, {unused, sizeof unused}};
  if (!PopArguments(call.stack, args, 2)) return;
  // S_FALSE, OLE already initialised on this thread, counts as success and has to be balanced by
  // OleUninitialize as well.
  const HRESULT ole = OleInitialize(nullptr);
  if (FAILED(ole)) {
    call.stack.PushNumber(NegatedError(GetLastError()));
    // The failure path pushes a string too, so the script can pop two values whatever happened.
    call.stack.Push("");
    return;
  }
  LPITEMIDLIST root = nullptr;
  // If this fails, root stays null, and the browser then starts from the desktop instead of the
  // network.
  SHGetSpecialFolderLocation(parent, CSIDL_NETWORK, &root);
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  BROWSEINFOA browse{};
  browse.hwndOwner = parent;
  browse.pidlRoot = root;
  browse.lpszTitle = title;
  browse.ulFlags = BIF_BROWSEFORPRINTER;
  // The newer dialog style is asked for from major version 6 on; Windows XP, 5.1, keeps the
  // classic dialog.
  if (version.dwMajorVersion > 5) browse.ulFlags |= BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
  char name[MAX_PATH] = "";
  vk::ui::BrowseForFolderA(&browse, name, sizeof name);
  if (root) CoTaskMemFree(root);
  OleUninitialize();
  call.stack.PushNumber(0);
  call.stack.Push(name);
}

ZEB_EXPORT(ZebGetNetworkPrinterList) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  // Missing texts keep the template's.
  char title[256] = "", text[256] = "", cancel[256] = "";
  // The order is title, text, cancel caption. The chain stops at the first missing one, and those
  // not popped keep their empty defaults.
  call.stack.Pop(title, sizeof title) && call.stack.Pop(text, sizeof text) && call.stack.Pop(cancel, sizeof cancel);
  CWinNetwork network;
  std::string list;
  const int result = SearchNetworkPrinters(parent, network, title, text, cancel, &list);
  call.stack.PushNumber(result);
  call.stack.Push(list.c_str());
}

ZEB_EXPORT(ZebIsTcpPortListening) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  char address[32], port[32];
  const PopTarget args[] = {{address, sizeof address}, {port, sizeof port}};
  if (!PopArguments(call.stack, args, 2)) return;
  const uint32_t wanted = inet_addr(address);
  // Address and port are both brought into network byte order to match the table's rows: port 9100
  // is 0x238C and becomes 0x8C23 on a little-endian machine.
  const uint16_t wantedPort = htons(static_cast<uint16_t>(ParseNumber(port)));
  ULONG size = 0;
  // With no buffer the call is expected to fail with ERROR_INSUFFICIENT_BUFFER and put the
  // required size into size.
  DWORD status = GetTcpTable(nullptr, &size, FALSE);
  if (status != ERROR_INSUFFICIENT_BUFFER && status != NO_ERROR) {
    call.stack.PushNumber(-static_cast<int>(status));
    return;
  }
  std::vector<char> buffer;
  // The table may grow between two calls: on a busy machine by more than a few rows (eight were
  // too few while other programs opened and closed connections), so each try leaves half again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    // With 20-byte rows, a reported size of 1000 gives 1000 + 500 + 160 = 1660 bytes. A try that
    // is still too small updates size, so the next one grows from the new figure.
    buffer.resize(size + size / 2 + sizeof(MIB_TCPROW) * 8);
    size = static_cast<ULONG>(buffer.size());
    status = GetTcpTable(reinterpret_cast<MIB_TCPTABLE*>(buffer.data()), &size, FALSE);
    if (status != ERROR_INSUFFICIENT_BUFFER) break;
  }
  if (status != NO_ERROR) {
    // ERROR_NOT_ENOUGH_MEMORY is reported as -14 instead of its own negated value, -8; scripts
    // that tell errors apart see that number.
    call.stack.PushNumber(status == ERROR_NOT_ENOUGH_MEMORY ? -14 : -static_cast<int>(status));
    return;
  }
  const auto* table = reinterpret_cast<const MIB_TCPTABLE*>(buffer.data());
  std::vector<TcpRow> rows;
  rows.reserve(table->dwNumEntries);
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_TCPROW& row = table->table[i];
    // Only the low 16 bits of dwLocalPort carry the port, in network order; the upper bits may
    // hold anything and are masked off.
    rows.push_back(TcpRow{row.dwState, row.dwLocalAddr, static_cast<uint16_t>(row.dwLocalPort & 0xFFFF)});
  }
  call.stack.PushNumber(IsListening(rows.data(), rows.size(), wanted, wantedPort) ? 1 : 0);
}

ZEB_EXPORT(ZebIsTerminalServicesEnabled) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  bool enabled = false;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    OSVERSIONINFOEXA wanted{};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    wanted.wSuiteMask = VER_SUITE_TERMINAL;
    // For a suite mask, VER_AND requires every requested bit to be present; other suites that are
    // installed do not matter.
    const ULONGLONG condition = VerSetConditionMask(0, VER_SUITENAME, VER_AND);
    enabled = VerifyVersionInfoA(&wanted, VER_SUITENAME, condition) != FALSE;
  } else {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\ProductOptions", 0, KEY_QUERY_VALUE,
                      &key) == ERROR_SUCCESS) {
      char suites[1024] = {};
      // Two bytes of the zeroed buffer are held back, so the text ends in two zeros even if the
      // stored value lacks its terminators, and strlen stays inside the array.
      DWORD type = 0, size = sizeof suites - 2;
      if (RegQueryValueExA(key, "ProductSuite", nullptr, &type, reinterpret_cast<BYTE*>(suites), &size) ==
              ERROR_SUCCESS &&
          type == REG_MULTI_SZ) {
        // Steps from string to string: after "A" the pointer moves 2 bytes to the next name, and
        // the empty string at the end stops the loop.
        for (const char* s = suites; *s && s < suites + size; s += strlen(s) + 1)
          if (strcmp(s, "Terminal Server") == 0) enabled = true;
      }
      RegCloseKey(key);
    }
  }
  call.stack.PushNumber(enabled ? 1 : 0);
}

ZEB_EXPORT(ZebSetPermissions) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  char path[260], descriptorText[256];
  const PopTarget args[] = {{path, sizeof path}, {descriptorText, sizeof descriptorText}};
  if (!PopArguments(call.stack, args, 2)) return;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(descriptorText, SDDL_REVISION_1, &descriptor, nullptr)) {
    call.stack.PushNumber(NegatedError(GetLastError()));
    return;
  }
  // Only the access list is applied; an owner or group named in the descriptor text has no effect.
  const bool ok = SetFileSecurityA(path, DACL_SECURITY_INFORMATION, descriptor) != FALSE;
  // Saved before LocalFree, which may change the last error; it is used only when the call failed.
  const DWORD error = GetLastError();
  LocalFree(descriptor);
  call.stack.PushNumber(ok ? 0 : NegatedError(error));
}
