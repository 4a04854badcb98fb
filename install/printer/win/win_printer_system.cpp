/*
 * Carries out the installer's steps and answers its questions through the Windows spooler, setup,
 * registry and file functions. Steps that return a number give 0 for success and otherwise the
 * Windows error, while the others report failure as false, an empty text or an empty list. Nothing
 * is retried or undone here; that is left to the caller. The methods pass nothing to each other
 * through the object, and each closes the handles it opens, so what links them is the state of the
 * spooler: a driver must be there before its printer, and the printer before its values.
 */
#include "win/win_printer_system.h"

#include <windows.h>
#include <setupapi.h>
#include <winspool.h>

#include <cwchar>

namespace q7print {

namespace {

// Builds the list form the driver record needs, each item ended by a null and one more null at the
// end: {a, b} becomes a\0b\0\0. Without the last one the spooler would read on past the list.
std::wstring MultiString(const std::vector<std::wstring>& items) {
  std::wstring s;
  for (const std::wstring& item : items) {
    s += item;
    s.push_back(L'\0');
  }
  s.push_back(L'\0');
  return s;
}

// The Windows structures want mutable pointers. The result points into s, so s must outlive the
// call that uses it.
wchar_t* Text(const std::wstring& s) { return const_cast<wchar_t*>(s.c_str()); }

// A printer opened for administration, closed with the object.
class AdminPrinter {
 public:
  explicit AdminPrinter(const std::wstring& name) {
    // Full access is asked for because the users of this class write printer data or delete the
    // printer.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!::OpenPrinterW(Text(name), &m_handle, &defaults)) {
      m_error = ::GetLastError();
      m_handle = nullptr;
    }
  }
  ~AdminPrinter() {
    if (m_handle != nullptr) ::ClosePrinter(m_handle);
  }
  // A copy would close the same handle twice.
  AdminPrinter(const AdminPrinter&) = delete;
  AdminPrinter& operator=(const AdminPrinter&) = delete;
  HANDLE Get() const { return m_handle; }
  // Without a handle this is never 0, so a failed open cannot pass for success in a caller that
  // returns it.
  uint32_t Error() const { return m_handle != nullptr ? 0 : (m_error != 0 ? m_error : ERROR_INVALID_PRINTER_NAME); }

 private:
  HANDLE m_handle = nullptr;
  DWORD m_error = 0;
};

}  // namespace

int WinPrinterSystem::VersionClass() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  // If the version cannot be read, the system is taken as class 10, the one for NT 6.0 and later.
  if (!::GetVersionExW(&v)) return 10;
  const PlatformId platform = v.dwPlatformId == VER_PLATFORM_WIN32s          ? PlatformId::kWin32s
                              : v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? PlatformId::kWindows
                                                                             : PlatformId::kNt;
  return WindowsVersionClass(platform, static_cast<int>(v.dwMajorVersion), static_cast<int>(v.dwMinorVersion));
}

bool WinPrinterSystem::IsWow64() {
  using IsWow64Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
  // The function is looked up at run time, so the program also loads on a Windows that lacks it;
  // the answer is then false.
  HMODULE kernel = ::GetModuleHandleW(L"KERNEL32");
  auto fn = kernel != nullptr
                ? reinterpret_cast<IsWow64Fn>(reinterpret_cast<void*>(::GetProcAddress(kernel, "IsWow64Process")))
                : nullptr;
  BOOL wow64 = FALSE;
  return fn != nullptr && fn(::GetCurrentProcess(), &wow64) && wow64;
}

std::wstring WinPrinterSystem::DriverDirectory() {
  wchar_t folder[MAX_PATH] = L"";
  DWORD needed = 0;
  // The size is given in bytes, hence sizeof and not MAX_PATH.
  if (!::GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder, &needed)) {
    return L"";
  }
  return folder;
}

std::wstring WinPrinterSystem::SystemDirectory() {
  wchar_t folder[MAX_PATH] = L"";
  ::GetSystemDirectoryW(folder, MAX_PATH);
  return folder;
}

uint32_t WinPrinterSystem::FileState(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES ? ::GetLastError() : 0;
}

bool WinPrinterSystem::CopyOneFile(const std::wstring& from, const std::wstring& to, bool replace) {
  // The last argument of CopyFileW means "fail if the target exists", the reverse of replace.
  // Without replace an existing target stays as it is and the result is false.
  return ::CopyFileW(from.c_str(), to.c_str(), replace ? FALSE : TRUE) != FALSE;
}

uint32_t WinPrinterSystem::InstallUnidrvFromNtprint(const std::wstring& driverDirectory) {
  HINF inf = ::SetupOpenInfFileW(L"ntprint.inf", nullptr, INF_STYLE_WIN4, nullptr);
  if (inf == INVALID_HANDLE_VALUE) return ::GetLastError();
  uint32_t error = 0;
  // The INF names its target folder by number, so 66000 has to be tied to the driver directory
  // before the section is installed.
  if (!::SetupSetDirectoryIdW(inf, 66000, driverDirectory.c_str())) {
    error = ::GetLastError();
  } else {
    void* context = ::SetupInitDefaultQueueCallback(nullptr);
    if (!::SetupInstallFromInfSectionW(nullptr, inf, L"UNIDRV.OEM", SPINST_FILES, nullptr, nullptr, 0,
                                       SetupDefaultQueueCallbackW, context, nullptr, nullptr)) {
      // Taken before the clean-up calls below, which could overwrite the last error.
      error = ::GetLastError();
    }
    ::SetupTermDefaultQueueCallback(context);
  }
  ::SetupCloseInfFile(inf);
  return error;
}

uint32_t WinPrinterSystem::AddPortMonitor(const std::wstring& name, const std::wstring& environment,
                                          const std::wstring& dll) {
  // An empty environment is passed as null, which the spooler takes as that of the running system.
  MONITOR_INFO_2W info{Text(name), environment.empty() ? nullptr : Text(environment), Text(dll)};
  return ::AddMonitorW(nullptr, 2, reinterpret_cast<BYTE*>(&info)) ? 0 : ::GetLastError();
}

bool WinPrinterSystem::DriverInstalled(const std::wstring& name) {
  // The first call has no buffer and just reports the size needed. A size of 0 means there is
  // nothing to list, and a list that grows between the two calls makes the second fail, which
  // counts as not installed.
  DWORD needed = 0, count = 0;
  ::EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!::EnumPrinterDriversW(nullptr, nullptr, 1, buffer.data(), needed, &needed, &count)) return false;
  const auto* drivers = reinterpret_cast<const DRIVER_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    if (drivers[i].pName != nullptr && ::lstrcmpiW(drivers[i].pName, name.c_str()) == 0) return true;
  }
  return false;
}

uint32_t WinPrinterSystem::AddDriver(const DriverRecord& d) {
  // Kept in a local variable because the record holds a pointer into it until AddPrinterDriverW
  // returns.
  std::wstring dependent = MultiString(d.dependentFiles);
  DRIVER_INFO_3W info{};
  info.cVersion = d.version;
  info.pName = Text(d.name);
  info.pEnvironment = d.environment.empty() ? nullptr : Text(d.environment);
  info.pDriverPath = Text(d.driverPath);
  info.pDataFile = Text(d.dataFile);
  info.pConfigFile = Text(d.configFile);
  info.pDependentFiles = d.dependentFiles.empty() ? nullptr : Text(dependent);
  info.pMonitorName = d.monitor.empty() ? nullptr : Text(d.monitor);
  info.pDefaultDataType = Text(d.dataType);
  return ::AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&info)) ? 0 : ::GetLastError();
}

uint32_t WinPrinterSystem::ConnectPrinter(const std::wstring& share) {
  return ::AddPrinterConnectionW(Text(share)) ? 0 : ::GetLastError();
}

bool WinPrinterSystem::CopyOemInf(const std::wstring& inf) {
  // With SP_COPY_NOOVERWRITE an INF already in the store is left alone, and the call then reports
  // false.
  return ::SetupCopyOEMInfW(inf.c_str(), nullptr, SPOST_PATH, SP_COPY_NOOVERWRITE, nullptr, 0, nullptr, nullptr) !=
         FALSE;
}

bool WinPrinterSystem::PrinterExists(const std::wstring& name) {
  HANDLE h = nullptr;
  if (!::OpenPrinterW(Text(name), &h, nullptr)) return false;
  ::ClosePrinter(h);
  return true;
}

uint32_t WinPrinterSystem::AddLocalPrinter(const PrinterRecord& p) {
  PRINTER_INFO_2W info{};
  info.pPrinterName = Text(p.name);
  info.pPortName = Text(p.port);
  info.pDriverName = Text(p.driver);
  info.pPrintProcessor = Text(p.printProcessor);
  info.pDatatype = Text(p.dataType);
  info.Priority = p.priority;
  info.Attributes = p.attributes;
  // The handle is closed at once; the printer itself stays installed.
  HANDLE h = ::AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
  if (h == nullptr) return ::GetLastError();
  ::ClosePrinter(h);
  return 0;
}

// Reports the printer's attributes first and then writes the values in order. The first failing
// value ends the loop, with the earlier ones already stored and the attributes already set.
uint32_t WinPrinterSystem::WritePrinterValues(const std::wstring& name, const std::vector<PrinterValue>& values,
                                              uint32_t* attributes) {
  AdminPrinter printer(name);
  if (printer.Get() == nullptr) return printer.Error();
  DWORD needed = 0;
  ::GetPrinterW(printer.Get(), 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed > 0 ? needed : 1);
  if (needed == 0 || !::GetPrinterW(printer.Get(), 2, buffer.data(), needed, &needed)) return ::GetLastError();
  *attributes = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->Attributes;
  for (const PrinterValue& v : values) {
    DWORD result;
    if (v.isNumber) {
      DWORD number = v.number;
      result =
          ::SetPrinterDataW(printer.Get(), Text(v.name), REG_DWORD, reinterpret_cast<BYTE*>(&number), sizeof number);
    } else {
      // The length is in bytes and includes the terminator: "pdf" is 4 characters, so 8 bytes.
      result = ::SetPrinterDataW(printer.Get(), Text(v.name), REG_SZ,
                                 reinterpret_cast<BYTE*>(const_cast<wchar_t*>(v.text.c_str())),
                                 static_cast<DWORD>((v.text.size() + 1) * sizeof(wchar_t)));
    }
    if (result != ERROR_SUCCESS) return result;
  }
  return 0;
}

uint32_t WinPrinterSystem::RemovePrinter(const std::wstring& name) {
  AdminPrinter printer(name);
  if (printer.Get() == nullptr) return printer.Error();
  return ::DeletePrinter(printer.Get()) ? 0 : ::GetLastError();
}

uint32_t WinPrinterSystem::SetInterceptSpoolKey(const std::wstring& name) {
  HKEY printers = nullptr;
  // Registry functions return their error directly, so GetLastError is not used here.
  LONG r = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers", 0,
                           KEY_ALL_ACCESS, &printers);
  if (r != ERROR_SUCCESS) return static_cast<uint32_t>(r);
  HKEY key = nullptr;
  // Opens the printer's key if it exists and creates it otherwise.
  r = ::RegCreateKeyExW(printers, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (r == ERROR_SUCCESS) {
    const wchar_t empty[1] = L"";
    // The size is 2 bytes, the terminator alone, which stores a proper empty string.
    r = ::RegSetValueExW(key, L"Intercept Spool", 0, REG_SZ, reinterpret_cast<const BYTE*>(empty), sizeof empty);
    ::RegCloseKey(key);
  }
  ::RegCloseKey(printers);
  return static_cast<uint32_t>(r);
}

std::vector<std::wstring> WinPrinterSystem::LocalPrinters() {
  std::vector<std::wstring> names;
  DWORD needed = 0, count = 0;
  ::EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
  if (needed == 0) return names;
  std::vector<BYTE> buffer(needed);
  if (!::EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count)) return names;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    // The names point into the buffer, so they are copied before it is freed.
    if (printers[i].pPrinterName != nullptr) names.emplace_back(printers[i].pPrinterName);
  }
  return names;
}

std::wstring WinPrinterSystem::PrinterLoader(const std::wstring& name) {
  AdminPrinter printer(name);
  if (printer.Get() == nullptr) return L"";
  wchar_t loader[260] = L"";  // 520 bytes at most
  DWORD type = 0, needed = 0;
  // One character of the zeroed array is held back as terminator, leaving 518 bytes for the
  // spooler to fill. A longer value fails, and like a missing or non-text one it gives an empty
  // loader.
  if (::GetPrinterDataW(printer.Get(), const_cast<wchar_t*>(L"Loader"), &type, reinterpret_cast<BYTE*>(loader),
                        sizeof loader - sizeof(wchar_t), &needed) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return L"";
  }
  return loader;
}

int WinPrinterSystem::LocalePaperCode() {
  wchar_t code[8] = L"";
  // The locale gives the paper code as text, so "9" is converted to 9; 0 stands for a failed
  // query.
  if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IPAPERSIZE, code, 8) == 0) return 0;
  return static_cast<int>(std::wcstol(code, nullptr, 10));
}

}  // namespace q7print
