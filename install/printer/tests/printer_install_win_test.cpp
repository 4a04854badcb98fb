// The printer installer on Wine's spooler and registry: drivers, printers, their values and the
// spooler key, the delete rule, and q7prinst.dll started through rundll32.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "win/win_printer_system.h"

namespace q7print {
namespace {

// Returns the folder of the running test program with its trailing backslash, ready for a file
// name to be appended; q7prinst.dll is expected there.
std::wstring BinFolder() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s(path);
  return s.substr(0, s.rfind(L'\\') + 1);
}

// Reads one printer value back through the spooler and returns it as text, a REG_DWORD in decimal,
// so 6 becomes "6". The texts in brackets tell a printer that cannot be opened from a value that
// cannot be read. The type is set by the read, so it means nothing after "(no printer)".
std::wstring StringValue(const std::wstring& printer, const wchar_t* name, DWORD* type) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<wchar_t*>(printer.c_str()), &h, &defaults)) return L"(no printer)";
  BYTE data[600] = {};
  DWORD needed = 0;
  // Two bytes of the zeroed buffer are held back, so the text ends in a null even if the stored
  // value has none.
  const DWORD r = GetPrinterDataW(h, const_cast<wchar_t*>(name), type, data, sizeof data - 2, &needed);
  ClosePrinter(h);
  if (r != ERROR_SUCCESS) return L"(none)";
  if (*type == REG_DWORD) return std::to_wstring(*reinterpret_cast<DWORD*>(data));
  return reinterpret_cast<wchar_t*>(data);
}

// Runs a command line and waits for its end.
DWORD RunProgram(std::wstring commandLine) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, which is why the string is taken by value and
  // passed as a mutable buffer. If the start fails, the Windows error takes the place of the exit
  // code.
  if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    return GetLastError();
  }
  WaitForSingleObject(pi.hProcess, 120000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

// The prefix outlives a run: what an earlier (perhaps killed) run left is taken away first.
void Forget(WinPrinterSystem& system) {
  // Printers go before drivers, because the spooler refuses to delete a driver that a printer
  // still uses.
  for (const wchar_t* printer : {L"VkTest Q7 printer", L"VkTest bare loader", L"VkTest net printer", L"VkTest local"}) {
    if (system.PrinterExists(printer)) system.RemovePrinter(printer);
  }
  for (const wchar_t* driver : {L"VkTest console driver", L"VkTest net driver", L"VkTest local driver"}) {
    // The result is ignored, since on a fresh prefix there is no such driver to delete.
    DeletePrinterDriverW(nullptr, nullptr, const_cast<wchar_t*>(driver));
  }
}

TEST(WinPrinterSystem, DriverPrinterValuesSpoolerKeyAndTheDeleteRule) {
  WinPrinterSystem system;
  Forget(system);
  EXPECT_FALSE(system.DriverDirectory().empty());
  EXPECT_EQ(system.FileState(system.SystemDirectory() + L"\\no-such-file.dll"), 2U);
  // A folder also answers 0: FileState asks whether the path exists, not whether it is a file.
  EXPECT_EQ(system.FileState(system.SystemDirectory()), 0U);

  DriverRecord driver;
  driver.version = 3;
  driver.name = L"VkTest console driver";
  driver.driverPath = L"Unidrv.dll";
  driver.dataFile = L"q7.gpd";
  driver.configFile = L"Unidrvui.dll";
  driver.dependentFiles = {L"Zebdm2k.dll", L"stdnames.gpd"};
  driver.dataType = L"RAW";
  EXPECT_FALSE(system.DriverInstalled(driver.name));
  EXPECT_EQ(system.AddDriver(driver), 0U);
  EXPECT_TRUE(system.DriverInstalled(driver.name));

  PrinterRecord printer;
  printer.name = L"VkTest Q7 printer";
  printer.port = L"FILE:";
  printer.driver = driver.name;
  printer.printProcessor = L"winprint";
  printer.dataType = L"RAW";
  printer.priority = 1;
  printer.attributes = kPrinterAttributeLocal | kPrinterAttributeBidirectional;
  ASSERT_EQ(system.AddLocalPrinter(printer), 0U);
  EXPECT_TRUE(system.PrinterExists(printer.name));
  // A second printer on the same driver, given a loader without a folder below, so that the delete
  // rule has one printer to take and one to leave.
  PrinterRecord bare = printer;
  bare.name = L"VkTest bare loader";
  ASSERT_EQ(system.AddLocalPrinter(bare), 0U);

  uint32_t attributes = 0;
  const std::vector<PrinterValue> values = {{L"Loader", L"C:\\Program Files\\Q7\\console.exe", false, 0},
                                            {L"ZebSpoolFlags", L"", true, 6},
                                            {L"Run", L"/print D=q7dev L=eng", false, 0}};
  EXPECT_EQ(system.WritePrinterValues(printer.name, values, &attributes), 0U);
  DWORD type = 0;
  EXPECT_EQ(StringValue(printer.name, L"Loader", &type), L"C:\\Program Files\\Q7\\console.exe");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(StringValue(printer.name, L"ZebSpoolFlags", &type), L"6");
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(StringValue(printer.name, L"Run", &type), L"/print D=q7dev L=eng");
  EXPECT_EQ(system.PrinterLoader(printer.name), L"C:\\Program Files\\Q7\\console.exe");
  EXPECT_EQ(system.WritePrinterValues(bare.name, {{L"Loader", L"console.exe", false, 0}}, &attributes), 0U);
  // The printer cannot be opened, so its error must come back instead of 0; the exact code is left
  // open.
  EXPECT_EQ(system.WritePrinterValues(L"VkTest no such printer", values, &attributes) != 0, true);

  EXPECT_EQ(system.SetInterceptSpoolKey(printer.name), 0U);
  HKEY key = nullptr;
  const std::wstring path = L"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + printer.name;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  // Filled with "x" beforehand, so the empty string found below must have come from the registry.
  wchar_t text[8] = L"x";
  DWORD size = sizeof text;
  EXPECT_EQ(RegQueryValueExW(key, L"Intercept Spool", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(text, L"");
  RegCloseKey(key);

  const std::vector<std::wstring> names = system.LocalPrinters();
  EXPECT_NE(std::find(names.begin(), names.end(), printer.name), names.end());
  // The rule runs over all local printers, so the count of 1 also relies on no other printer in
  // the prefix having such a loader.
  EXPECT_EQ(DeleteInstalledPrinters(system), 1);  // the console path; not the bare name
  EXPECT_FALSE(system.PrinterExists(printer.name));
  EXPECT_TRUE(system.PrinterExists(bare.name));
  // The remaining printer must go too, or its driver would still be in use and Forget could not
  // delete it.
  EXPECT_EQ(system.RemovePrinter(bare.name), 0U);
  EXPECT_FALSE(system.PrinterExists(bare.name));
  Forget(system);
  EXPECT_FALSE(system.DriverInstalled(driver.name));
}

TEST(Q7prinst, RundllInstallsTheDriverAndConnectsANetworkPrinter) {
  WinPrinterSystem system;
  Forget(system);
  const std::wstring dll = BinFolder() + L"q7prinst.dll";
  // Without the library the rest would fail for an unrelated reason, so the test stops here.
  ASSERT_EQ(GetFileAttributesW(dll.c_str()) != INVALID_FILE_ATTRIBUTES, true);
  // The entries are there under their plain names.
  HMODULE module = LoadLibraryW(dll.c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "InstallQ7PrinterW"), nullptr);
  EXPECT_NE(GetProcAddress(module, "InstallQ7Printer"), nullptr);
  EXPECT_NE(GetProcAddress(module, "DeleteQ7Printer"), nullptr);
  FreeLibrary(module);

  const std::wstring driver = L"VkTest net driver";
  EXPECT_FALSE(system.DriverInstalled(driver));
  // The quotes around the library path keep a folder with spaces whole; the comma and the entry
  // name follow, and the rest is handed to the entry. rundll32 looks for the name with a W added
  // first, so the wide entry gets the line. What it did is then read from the spooler, through a
  // separate system object in this process.
  const DWORD code =
      RunProgram(L"rundll32.exe \"" + dll + L"\",InstallQ7Printer /gpd q7.gpd /net \\\\server\\q7 /drv \"" + driver +
                 L"\" /name \"VkTest net printer\"");
  EXPECT_EQ(code, 0U);
  EXPECT_TRUE(system.DriverInstalled(driver));                // added as usual, with the name in quotes whole
  EXPECT_FALSE(system.PrinterExists(L"VkTest net printer"));  // no local printer for a share

  // A local install without the port monitor's library: Wine refuses the monitor, so no driver
  // and no printer are added.
  RunProgram(L"rundll32.exe \"" + dll +
             L"\",InstallQ7Printer /gpd q7.gpd /drv \"VkTest local driver\" /name \"VkTest local\"");
  // A monitor error ends the install before the driver step, so both the driver and the printer
  // must be absent.
  EXPECT_FALSE(system.DriverInstalled(L"VkTest local driver"));
  EXPECT_FALSE(system.PrinterExists(L"VkTest local"));
  Forget(system);
}

}  // namespace
}  // namespace q7print
