// q7inst.dll: the page-driven installer's entry points (stdcall, ordinals in q7inst.def), the
// printer entries that do nothing, and the COM exports of a library with a type library and no
// creatable class.
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "main_dlg.h"
#include "win_commands.h"
#include "win_devices.h"
#include "win_install.h"
#include "win_profile.h"

namespace {

HMODULE g_module = nullptr;
LONG g_locks = 0;

std::wstring ModulePath() {
  wchar_t path[MAX_PATH] = L"";
  const DWORD n = GetModuleFileNameW(g_module, path, MAX_PATH);
  // A length of MAX_PATH means that the path was cut off, so it counts as a failure.
  return n > 0 && n < MAX_PATH ? path : L"";
}

// True when the setup library is loaded and reports device installations still pending.
bool InstallationsPending() {
  // Only looks the library up and does not load it: if it is not in the process, nothing is taken
  // as pending.
  HMODULE setup = GetModuleHandleW(L"setupapi.dll");
  if (!setup) return false;
  using WaitFn = DWORD(WINAPI*)(DWORD);
  auto wait =
      reinterpret_cast<WaitFn>(reinterpret_cast<void*>(GetProcAddress(setup, "CMP_WaitNoPendingInstallEvents")));
  // A wait of 0 only polls. Any answer but WAIT_OBJECT_0, a failure included, counts as pending,
  // while a missing function does not.
  return wait && wait(0) != WAIT_OBJECT_0;
}

void InstallWithoutDevice(HWND parent, const wchar_t* key);

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    // Kept for the dialog template, the icon and the type library, which are looked up in this
    // module rather than in the calling program.
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

// Each call builds its own set of services and runs the whole install before returning. The inner
// block destroys them all, the browser's site included, before COM is shut down.
void WINAPI InstallQ7ExW(HWND parent, const wchar_t* key, const BYTE* records) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    const std::string productKey = key ? q7::Utf8(key) : std::string();
    const std::string folder = q7::CurrentFolderPath();
    q7::CWinProfile profile(folder + "\\" + productKey + ".ins");
    q7::CWinConfigHost configHost;
    q7::CInstallConfig config(productKey, folder, profile, configHost);
    q7::CWinRegistry registry;
    q7::CWinInstallProcess process(g_module);
    q7::CWinWorkFile work(q7::WorkFilePath());
    q7::CWinInstallFiles files;
    q7::CWinCommandHost commands;
    q7::CBrowserPageSite pages;
    q7::CWinDeviceSystem devices;
    q7::CWinPortListFile ports(q7::WorkFilePath());
    q7::CMainDlg dialog(g_module, productKey, {files, commands, work, pages, devices, ports});
    q7::InstallEnvironment env{registry, process, work, files, commands, dialog};
    // The records come without their length: read up to their end marker, within the bound.
    const uint8_t endOnly[4] = {0xff, 0xff, 0xff, 0xff};
    // Without records the end marker alone is passed, so the reader sees an empty sequence of 4
    // bytes.
    q7::RunInstall(reinterpret_cast<uintptr_t>(parent), productKey, records ? records : endOnly,
                   records ? q7::kMostSequenceBytes : sizeof endOnly, config, env);
  }
  // S_FALSE, for a thread already initialised, is a success too and needs its own CoUninitialize.
  // If the thread uses another threading model the call failed and must not be balanced.
  if (SUCCEEDED(com)) CoUninitialize();
}

void WINAPI InstallQ7W(HWND parent, HMODULE, const wchar_t* key, int) {
  if (InstallationsPending()) return;
  InstallWithoutDevice(parent, key);
}

// The ANSI twin of InstallQ7W: the key is converted from the system code page. A null key becomes
// an empty one, which InstallQ7ExW treats the same way.
void WINAPI InstallQ7(HWND parent, HMODULE, const char* key, int) {
  if (InstallationsPending()) return;
  std::wstring wide;
  if (key) {
    const int n = MultiByteToWideChar(CP_ACP, 0, key, -1, nullptr, 0);
    if (n > 0) {
      wide.assign(static_cast<size_t>(n), L'\0');
      MultiByteToWideChar(CP_ACP, 0, key, -1, wide.data(), n);
      // The count includes the terminating null: a key of 4 characters gives n = 5, and the string
      // is cut back to 4.
      wide.resize(static_cast<size_t>(n - 1));
    }
  }
  InstallWithoutDevice(parent, wide.c_str());
}

// The printer entry of the family's other installers (also under its plain name): nothing to do
// for this system.
void WINAPI InstallDevicePrinterW(HWND, HMODULE, const void*, int) {}

HRESULT WINAPI DllCanUnloadNow() { return g_locks == 0 ? S_OK : S_FALSE; }

HRESULT WINAPI DllGetClassObject(REFCLSID, REFIID, void** object) {
  // COM callers expect a null pointer along with the failure.
  if (object) *object = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Registers the type library held in this module; there are no classes to register.
HRESULT WINAPI DllRegisterServer() {
  ITypeLib* library = nullptr;
  const std::wstring path = ModulePath();
  HRESULT result = LoadTypeLibEx(path.c_str(), REGKIND_REGISTER, &library);
  if (library) library->Release();
  return result;
}

HRESULT WINAPI DllUnregisterServer() {
  ITypeLib* library = nullptr;
  const std::wstring path = ModulePath();
  // Loaded without registering, just to read the identity that UnRegisterTypeLib needs: id,
  // version, locale and system kind.
  HRESULT result = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
  if (FAILED(result)) return result;
  TLIBATTR* attributes = nullptr;
  result = library->GetLibAttr(&attributes);
  if (SUCCEEDED(result)) {
    result = UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum, attributes->lcid,
                               attributes->syskind);
    // The attributes belong to the library and go back to it before it is released.
    library->ReleaseTLibAttr(attributes);
  }
  library->Release();
  return result;
}

}  // extern "C"

namespace {

void InstallWithoutDevice(HWND parent, const wchar_t* key) {
  const q7::DeviceValues none;
  // The first call has no buffer and only yields the size; the second fills the records. They need
  // to live only until InstallQ7ExW returns.
  std::vector<uint8_t> records(q7::WriteRecords(none, nullptr, 0));
  q7::WriteRecords(none, records.data(), records.size());
  InstallQ7ExW(parent, key, records.data());
}

}  // namespace
