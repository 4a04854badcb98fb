// q7prinst's logic: the options of its command line, their defaults, and the steps that install a
// console printer (driver files, port monitor, driver, local printer or network connection, the
// spooler's values) or delete the printers it installed. The spooler, the file system and the
// registry are reached through `IPrinterSystem`, so the steps run natively against a fake.
//
//   PrinterOptions o = ReadPrinterOptions(L"/gpd q7.gpd /port COM3", system.LocalePaperCode());
//   long result = InstallPrinter(o, system);         // 0, or the failure's HRESULT
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace q7print {

// Windows errors the steps tell apart.
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorNotSupported = 50;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorPrinterDriverAlreadyInstalled = 1795;
constexpr uint32_t kErrorPrinterAlreadyExists = 1802;
constexpr uint32_t kErrorPrintMonitorAlreadyInstalled = 3006;

// An HRESULT made from a Windows error (0 stays 0).
long HresultFromWin32(uint32_t error);
// The Windows error inside such an HRESULT (0 for 0 or a value of another facility).
uint32_t Win32FromHresult(long hresult);

// Field sizes of the options (characters, without the terminator); longer values are cut.
constexpr size_t kTextField = 259;
constexpr size_t kFlagsField = 79;
constexpr size_t kFormatField = 19;
constexpr int kMaxDependentFiles = 5;

struct PrinterOptions {
  std::wstring gpd;
  std::wstring installFolder = L"c:\\program files\\q7console";
  std::wstring initDir;
  std::wstring port = L"LPT1";
  std::wstring name = L"Q7 printer";
  std::wstring driver = L"Telquin";
  std::wstring loader = L"zeb32c2.exe";  // "fax"
  std::wstring device = L"q7dev";
  std::wstring language = L"eng";
  std::wstring resource = L"Zebdm2k.dll";
  std::wstring paperSize;
  std::wstring reqProp;
  std::wstring ui;
  std::wstring run;
  std::wstring net;
  std::wstring inf;
  std::wstring tempPath;
  std::wstring flagsText;
  std::wstring outputFormat;
  std::vector<std::wstring> dependentFiles;  // "dep", at most 5
  uint32_t spoolFlags = 1;
};

// The paper size for the locale's paper code: 1 Letter, 5 Legal, 8 A3, otherwise A4.
std::wstring PaperSizeForCode(int paperCode);
// Reads the command line over the defaults (paper size from `paperCode`).
PrinterOptions ReadPrinterOptions(const std::wstring& commandLine, int paperCode);
// The port as the spooler takes it: ":" added unless it ends with one or begins with "USBLPT".
std::wstring PrinterPort(const std::wstring& port);
// "Run": the option, or "/print D=<device> L=<language>" with the device cut at its first "."
// and at 19 characters.
std::wstring RunCommand(const PrinterOptions& options);
// "TrayFormTable": "tray=paper" for each tray, joined by ";".
std::wstring TrayFormTable(const std::wstring& paperSize);

// The Windows version class: Win32s 3, 95 5, 98 6, Me 7, NT 4 4, 2000 8, XP and 2003 9, Vista
// and later 10 (0 for anything else). Classes 5 to 7 are Windows 9x.
enum class PlatformId { kWin32s, kWindows, kNt };
int WindowsVersionClass(PlatformId platform, int major, int minor);
inline bool IsWindows9x(int versionClass) { return versionClass >= 5 && versionClass <= 7; }

struct DriverRecord {  // what AddPrinterDriver (level 3) is given
  uint32_t version = 0;
  std::wstring name, environment, driverPath, dataFile, configFile, monitor, dataType;
  std::vector<std::wstring> dependentFiles;
};

struct PrinterRecord {  // what AddPrinter (level 2) is given
  std::wstring name, port, driver, printProcessor, dataType;
  uint32_t priority = 0, attributes = 0;
};

// A printer value written with SetPrinterData: a string or a 4-byte number.
struct PrinterValue {
  std::wstring name;
  std::wstring text;
  bool isNumber = false;
  uint32_t number = 0;
};

constexpr uint32_t kPrinterAttributeLocal = 0x40;
constexpr uint32_t kPrinterAttributeBidirectional = 0x800;

// The machine as the installer sees it. Errors are Windows error numbers (0 = success).
class IPrinterSystem {
 public:
  virtual ~IPrinterSystem() = default;
  virtual int VersionClass() = 0;
  virtual bool IsWow64() = 0;
  virtual std::wstring DriverDirectory() = 0;  // the printer driver directory
  virtual std::wstring SystemDirectory() = 0;
  // The error of looking for a file (0 when it is there).
  virtual uint32_t FileState(const std::wstring& path) = 0;
  virtual bool CopyOneFile(const std::wstring& from, const std::wstring& to, bool replace) = 0;
  // Installs "ntprint.inf"'s section "UNIDRV.OEM" with directory id 66000 at `driverDirectory`.
  virtual uint32_t InstallUnidrvFromNtprint(const std::wstring& driverDirectory) = 0;
  virtual uint32_t AddPortMonitor(const std::wstring& name, const std::wstring& environment,
                                  const std::wstring& dll) = 0;
  virtual bool DriverInstalled(const std::wstring& name) = 0;
  virtual uint32_t AddDriver(const DriverRecord& driver) = 0;
  virtual uint32_t ConnectPrinter(const std::wstring& share) = 0;
  virtual bool CopyOemInf(const std::wstring& inf) = 0;  // into the system's INF store, no overwrite
  virtual bool PrinterExists(const std::wstring& name) = 0;
  virtual uint32_t AddLocalPrinter(const PrinterRecord& printer) = 0;
  // Opens the printer for administration, writes the values, and gives its attributes.
  virtual uint32_t WritePrinterValues(const std::wstring& name, const std::vector<PrinterValue>& values,
                                      uint32_t* attributes) = 0;
  virtual uint32_t RemovePrinter(const std::wstring& name) = 0;
  // HKLM "SYSTEM\CurrentControlSet\Control\Print\Printers\<name>" "Intercept Spool" = "".
  virtual uint32_t SetInterceptSpoolKey(const std::wstring& name) = 0;
  // Deleting: the local printers and their "Loader" values.
  virtual std::vector<std::wstring> LocalPrinters() = 0;
  virtual std::wstring PrinterLoader(const std::wstring& name) = 0;
};

constexpr int kMaxPrinterTries = 4;

// Installs the printer: 0 on success, the failure's HRESULT otherwise (a network connection too).
long InstallPrinter(const PrinterOptions& options, IPrinterSystem& system);
// Deletes every local printer whose "Loader" ends in "\console.exe"; the count deleted.
int DeleteInstalledPrinters(IPrinterSystem& system);

}  // namespace q7print
