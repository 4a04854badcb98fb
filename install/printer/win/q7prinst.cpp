// q7prinst.dll: rundll32-style entries that install the console family's printer and delete the
// printers it installed.
#include <windows.h>

#include <string>

#include "win/win_printer_system.h"

extern "C" {

// Does the work for both install entries. A null command line counts as empty, and the result is
// InstallPrinter's code, 0 or a negative HRESULT.
int WINAPI InstallQ7PrinterW(HWND, HINSTANCE, LPWSTR commandLine, int) {
  q7print::WinPrinterSystem system;
  const q7print::PrinterOptions options = q7print::ReadPrinterOptions(commandLine != nullptr ? commandLine : L"",
                                                                      q7print::WinPrinterSystem::LocalePaperCode());
  return static_cast<int>(q7print::InstallPrinter(options, system));
}

int WINAPI InstallQ7Printer(HWND window, HINSTANCE instance, LPSTR commandLine, int show) {
  std::wstring wide;
  if (commandLine != nullptr) {
    // With length -1 the count includes the terminator: "/i" gives 3, and the string is cut back
    // to 2 after the conversion.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, commandLine, -1, nullptr, 0);
    if (n > 0) {
      wide.resize(static_cast<size_t>(n));
      ::MultiByteToWideChar(CP_ACP, 0, commandLine, -1, &wide[0], n);
      wide.resize(static_cast<size_t>(n - 1));
    }
  }
  return InstallQ7PrinterW(window, instance, &wide[0], show);
}

// Ignores its command line and returns the number of printers deleted, not an error code.
int WINAPI DeleteQ7Printer(HWND, HINSTANCE, LPSTR, int) {
  q7print::WinPrinterSystem system;
  return q7print::DeleteInstalledPrinters(system);
}

}  // extern "C"
