// The printer installer's system calls: the spooler, SetupAPI, the registry and the version.
#pragma once
#include "printer_install.h"

namespace q7print {

// Gives the printer installer its Windows side: each override answers one IPrinterSystem request,
// from checking the system and copying files to adding drivers, port monitors and printers. The
// class declares no data members, so the object itself carries nothing from one call to the next,
// and what a later call needs must come in through its arguments. Code that holds only an
// IPrinterSystem reaches all of it but LocalePaperCode, which is static and needs no object.
class WinPrinterSystem : public IPrinterSystem {
 public:
  int VersionClass() override;
  bool IsWow64() override;
  std::wstring DriverDirectory() override;
  std::wstring SystemDirectory() override;
  uint32_t FileState(const std::wstring& path) override;
  bool CopyOneFile(const std::wstring& from, const std::wstring& to, bool replace) override;
  uint32_t InstallUnidrvFromNtprint(const std::wstring& driverDirectory) override;
  uint32_t AddPortMonitor(const std::wstring& name, const std::wstring& environment, const std::wstring& dll) override;
  bool DriverInstalled(const std::wstring& name) override;
  uint32_t AddDriver(const DriverRecord& driver) override;
  uint32_t ConnectPrinter(const std::wstring& share) override;
  bool CopyOemInf(const std::wstring& inf) override;
  bool PrinterExists(const std::wstring& name) override;
  uint32_t AddLocalPrinter(const PrinterRecord& printer) override;
  uint32_t WritePrinterValues(const std::wstring& name, const std::vector<PrinterValue>& values,
                              uint32_t* attributes) override;
  uint32_t RemovePrinter(const std::wstring& name) override;
  uint32_t SetInterceptSpoolKey(const std::wstring& name) override;
  std::vector<std::wstring> LocalPrinters() override;
  std::wstring PrinterLoader(const std::wstring& name) override;

  // The user's locale's paper code (LOCALE_IPAPERSIZE), 0 when it gives none.
  static int LocalePaperCode();
};

}  // namespace q7print
