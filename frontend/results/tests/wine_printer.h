// Wine's PostScript driver with our PPD, and a printer on it whose port is a Linux file: what the
// printing tests under Wine print on (their runner, check_outputs.py, reads the file).
#pragma once
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <string>

#include "common/utf.h"
#include "platform/core/cstring.h"

namespace vk::testing {

inline constexpr wchar_t kWinePrinter[] = L"Velkora Test Printer";
inline constexpr wchar_t kSecondWinePrinter[] = L"Velkora Test Printer 2";
inline constexpr wchar_t kWinePrinterDriver[] = L"Velkora Test PostScript";

// A file of a Windows folder on Wine's Z: drive ("Z:\tmp\x\") as the Linux path a port names.
inline CString LinuxPortPath(const CString& folder, const char* file) {
  std::string unix = vk::Utf8(std::wstring_view(folder.GetString())).substr(2);
  for (char& c : unix) {
    if (c == '\\') c = '/';
  }
  return CString::FromUtf8(unix + file);
}

// Installs the driver (ppd: our PPD file) and the printer on `port`; false on any failure. Wine
// keeps printing a printer's jobs to the port it first printed to in a process: a second file in
// one test program needs a printer of another name.
inline bool InstallWinePrinter(const CString& port, const CString& ppdSource, const wchar_t* name = kWinePrinter) {
  // The driver reads its PPD from the printer drivers' folder: put it there first.
  wchar_t drivers[MAX_PATH] = L"";
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(drivers), sizeof drivers, &needed)) {
    return false;
  }
  const CString folder = CString(drivers) + L"\\3\\";
  CreateDirectoryW(folder, nullptr);
  const CString ppd = folder + L"velkora_test.ppd";
  if (!CopyFileW(ppdSource, ppd, FALSE)) return false;
  // A printer left by an earlier run goes: its port was another run's folder.
  HANDLE old = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterW(const_cast<wchar_t*>(name), &old, &all) && old != nullptr) {
    DeletePrinter(old);
    ClosePrinter(old);
  }
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = const_cast<wchar_t*>(kWinePrinterDriver);
  driver.pDriverPath = const_cast<wchar_t*>(L"wineps.drv");
  driver.pDataFile = const_cast<wchar_t*>(ppd.GetString());
  driver.pConfigFile = const_cast<wchar_t*>(L"wineps.drv");
  if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&driver), APD_COPY_NEW_FILES)) {
    std::printf("AddPrinterDriverExW: %lu\n", GetLastError());
    return false;
  }
  PRINTER_INFO_2W info{};
  info.pPrinterName = const_cast<wchar_t*>(name);
  info.pPortName = const_cast<wchar_t*>(port.GetString());
  info.pDriverName = const_cast<wchar_t*>(kWinePrinterDriver);
  info.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
  info.pDatatype = const_cast<wchar_t*>(L"RAW");
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
  if (printer == nullptr) {
    std::printf("AddPrinterW: %lu\n", GetLastError());
    return false;
  }
  ClosePrinter(printer);
  return true;
}

}  // namespace vk::testing
