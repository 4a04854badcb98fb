/*
 * Turns a command line into printer options and carries them through the install, or deletes
 * printers picked by their "Loader" value. ReadPrinterOptions lays the tokens over the defaults;
 * InstallPrinter then copies files, adds the monitor and the driver, and either connects a network
 * printer or creates a local one. The helpers build the records and values it passes to
 * IPrinterSystem, which does all the work on the machine. The steps speak plain Windows error
 * numbers, and only InstallPrinter's return value is an HRESULT.
 */
#include "printer_install.h"

#include <cwctype>

namespace q7print {

namespace {

constexpr long kFacilityWin32 = 7;

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return s;
}

// The size test comes first because text.size() - end.size() would wrap around for a text shorter
// than the ending.
bool EndsWithNoCase(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() && Lower(text.substr(text.size() - end.size())) == Lower(end);
}

std::wstring Cut(std::wstring value, size_t field) {
  if (value.size() > field) value.resize(field);
  return value;
}

// The command line's tokens: blanks separate them; a double-quoted part keeps its blanks.
std::vector<std::wstring> Tokens(const std::wstring& line) {
  // Quotes switch the quoted state and are dropped, even inside a token: a"b c"d gives "ab cd". A
  // pair of quotes with nothing between them gives an empty token, so an option can be set to
  // empty, and an unclosed quote runs to the end of the line.
  std::vector<std::wstring> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
    if (i >= line.size()) break;
    std::wstring token;
    bool quoted = false;
    for (; i < line.size(); ++i) {
      const wchar_t c = line[i];
      if (c == L'"') {
        quoted = !quoted;
      } else if (!quoted && (c == L' ' || c == L'\t')) {
        break;
      } else {
        token.push_back(c);
      }
    }
    tokens.push_back(token);
  }
  return tokens;
}

// Ties an option's names to the PrinterOptions member it fills and to that member's limit, so one
// loop can store them all. Names are in lower case because the typed name is lowered before the
// comparison; a null shortName means there is no short form.
struct OptionName {
  const wchar_t* name;
  const wchar_t* shortName;
  std::wstring PrinterOptions::*field;
  size_t size;
};

const OptionName kOptions[] = {
    {L"gpd", L"g", &PrinterOptions::gpd, kTextField},
    {L"i", nullptr, &PrinterOptions::installFolder, kTextField},
    {L"init", nullptr, &PrinterOptions::initDir, kTextField},
    {L"port", L"p", &PrinterOptions::port, kTextField},
    {L"name", L"n", &PrinterOptions::name, kTextField},
    {L"drv", L"d", &PrinterOptions::driver, kTextField},
    {L"fax", L"f", &PrinterOptions::loader, kTextField},
    {L"dev", nullptr, &PrinterOptions::device, kTextField},
    {L"lang", L"l", &PrinterOptions::language, kTextField},
    {L"res", nullptr, &PrinterOptions::resource, kTextField},
    {L"papersize", L"ps", &PrinterOptions::paperSize, kTextField},
    {L"reqprop", L"r", &PrinterOptions::reqProp, kTextField},
    {L"ui", nullptr, &PrinterOptions::ui, kTextField},
    {L"run", nullptr, &PrinterOptions::run, kTextField},
    {L"net", nullptr, &PrinterOptions::net, kTextField},
    {L"inf", nullptr, &PrinterOptions::inf, kTextField},
    {L"temp", nullptr, &PrinterOptions::tempPath, kTextField},
    {L"flags", nullptr, &PrinterOptions::flagsText, kFlagsField},
    {L"fmt", nullptr, &PrinterOptions::outputFormat, kFormatField},
};

bool Failed(uint32_t error) { return error != 0; }

std::wstring Join(const std::wstring& folder, const std::wstring& file) {
  if (folder.empty()) return file;
  const wchar_t last = folder.back();
  return last == L'\\' || last == L'/' ? folder + file : folder + L"\\" + file;
}

}  // namespace

// Severity bit, facility 7 and the low 16 bits of the error: 5 becomes 0x80070005, and 1802
// (0x70A) becomes 0x8007070A. Higher bits of the error are cut off.
long HresultFromWin32(uint32_t error) {
  if (error == 0) return 0;
  return static_cast<long>(static_cast<int32_t>(0x80000000u | (kFacilityWin32 << 16) | (error & 0xFFFFu)));
}

uint32_t Win32FromHresult(long hresult) {
  const auto bits = static_cast<uint32_t>(hresult);
  // The upper half must be exactly 0x8007; with another facility or severity the low bits are not
  // a Windows error.
  if ((bits & 0xFFFF0000u) != (0x80000000u | (kFacilityWin32 << 16))) return 0;
  return bits & 0xFFFFu;
}

std::wstring PaperSizeForCode(int paperCode) {
  switch (paperCode) {
    case 1:
      return L"Letter";
    case 5:
      return L"Legal";
    case 8:
      return L"A3";
    default:
      return L"A4";
  }
}

// A repeated option overwrites its earlier value, except "dep", which collects. An option at the
// end of the line with no value after it leaves the default in place.
PrinterOptions ReadPrinterOptions(const std::wstring& commandLine, int paperCode) {
  PrinterOptions o;
  o.paperSize = PaperSizeForCode(paperCode);
  const std::vector<std::wstring> tokens = Tokens(commandLine);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::wstring& t = tokens[i];
    // Tokens that neither begin with "-" or "/" nor follow an option are skipped. An empty token
    // must be caught before t[0] is looked at.
    if (t.empty() || (t[0] != L'-' && t[0] != L'/')) continue;
    const std::wstring name = Lower(t.substr(1));
    const bool hasValue = i + 1 < tokens.size();
    if (name == L"dep") {
      // Once five files are held, a further "dep" is dropped, but its value is still stepped over
      // below so that it is not read as an option.
      if (hasValue && static_cast<int>(o.dependentFiles.size()) < kMaxDependentFiles) {
        o.dependentFiles.push_back(Cut(tokens[i + 1], kTextField));
      }
      ++i;
      continue;
    }
    for (const OptionName& option : kOptions) {
      if (name == option.name || (option.shortName != nullptr && name == option.shortName)) {
        if (hasValue) o.*option.field = Cut(tokens[i + 1], option.size);
        break;
      }
    }
    // The value is taken whatever it looks like: "/net /port COM3" sets net to "/port", and "COM3"
    // is then skipped as a stray token.
    ++i;  // an option's value, known or not, is not a token of its own
  }
  // Only leading digits count: "12ab" gives 12, while "abc" or no flags at all keeps the default
  // of 1.
  if (!o.flagsText.empty() && std::iswdigit(static_cast<wint_t>(o.flagsText[0])) != 0) {
    uint64_t n = 0;
    for (size_t k = 0; k < o.flagsText.size() && std::iswdigit(static_cast<wint_t>(o.flagsText[k])) != 0; ++k) {
      n = n * 10 + static_cast<uint64_t>(o.flagsText[k] - L'0');
      // Holding n at the 32-bit maximum in each round also keeps the 64-bit product from
      // overflowing, however many digits follow.
      if (n > 0xFFFFFFFFu) n = 0xFFFFFFFFu;
    }
    o.spoolFlags = static_cast<uint32_t>(n);
  }
  return o;
}

// "COM3" becomes "COM3:", while "LPT1:" and "usblpt1" stay as they are; an empty port becomes ":".
std::wstring PrinterPort(const std::wstring& port) {
  if (!port.empty() && port.back() == L':') return port;
  if (Lower(port.substr(0, 6)) == L"usblpt") return port;
  return port + L":";
}

std::wstring RunCommand(const PrinterOptions& options) {
  if (!options.run.empty()) return options.run;
  // Without a "." find gives npos and substr keeps the whole name. With the defaults the result is
  // "/print D=q7dev L=eng"; a device "q7dev.dll" gives the same.
  std::wstring device = options.device.substr(0, options.device.find(L'.'));
  if (device.size() > 19) device.resize(19);
  return L"/print D=" + device + L" L=" + options.language;
}

// All trays get the same paper: for A4 the table begins "Auto=A4;Cassette 1=A4" and has no ";" at
// its end.
std::wstring TrayFormTable(const std::wstring& paperSize) {
  static const wchar_t* const kTrays[] = {L"Auto",       L"Cassette 1",      L"Cassette 2",
                                          L"Cassette 3", L"Bypass cassette", L"Thick paper (bypass)"};
  std::wstring table;
  for (const wchar_t* tray : kTrays) {
    if (!table.empty()) table += L";";
    table += std::wstring(tray) + L"=" + paperSize;
  }
  return table;
}

int WindowsVersionClass(PlatformId platform, int major, int minor) {
  switch (platform) {
    case PlatformId::kWin32s:
      return 3;
    case PlatformId::kWindows:
      if (major == 4 && minor == 0) return 5;
      if (major == 4 && minor == 10) return 6;
      if (major == 4 && minor == 90) return 7;
      return 0;
    case PlatformId::kNt:
      if (major <= 4) return 4;
      if (major == 5 && minor == 0) return 8;
      if (major == 5) return 9;
      return 10;
  }
  return 0;
}

namespace {

// Fills the driver directory and its "3" subfolder. Unidrv has to be in place first, because its
// files are copied from "3" to the driver directory further down.
void CopyDriverFiles(const PrinterOptions& o, IPrinterSystem& system) {
  const std::wstring drivers = system.DriverDirectory();
  const std::wstring three = Join(drivers, L"3");
  const uint32_t unidrv = system.FileState(Join(three, L"Unidrv.dll"));
  // Only a file that is really absent starts the ntprint install; another error from the lookup is
  // left alone, and so is the result of the install.
  if (unidrv == kErrorFileNotFound || unidrv == kErrorPathNotFound) system.InstallUnidrvFromNtprint(drivers);
  // A failing copy is not reported: the spooler names a missing file when the driver is added.
  system.CopyOneFile(Join(o.installFolder, o.gpd), Join(drivers, o.gpd), true);
  system.CopyOneFile(Join(o.installFolder, o.resource), Join(drivers, o.resource), true);
  // These shared files are copied without replacing, so ones already in the driver directory stay;
  // the printer's own gpd and resource files above do replace.
  for (const wchar_t* f : {L"unidrv.dll", L"unidrvui.dll", L"unires.dll", L"stdnames.gpd"}) {
    system.CopyOneFile(Join(three, f), Join(drivers, f), false);
  }
  std::vector<std::wstring> extra;
  if (!o.ui.empty()) {
    extra.push_back(o.ui + L".dll");
    extra.push_back(o.ui + L".ini");
  }
  extra.insert(extra.end(), o.dependentFiles.begin(), o.dependentFiles.end());
  // The ui pair and the dependent files go to both folders, again without replacing what is there.
  for (const std::wstring& f : extra) {
    system.CopyOneFile(Join(o.installFolder, f), Join(three, f), false);
    system.CopyOneFile(Join(o.installFolder, f), Join(drivers, f), false);
  }
}

// On Windows 9x one file serves as driver, data and configuration file, and there are no dependent
// files. Otherwise Unidrv is the driver and the gpd its data file, and the dependent files name
// what CopyDriverFiles put in place.
DriverRecord MakeDriver(const PrinterOptions& o, bool windows9x) {
  DriverRecord d;
  d.name = o.driver;
  if (windows9x) {
    d.version = 0x30005;
    d.environment = L"Windows 4.0";
    d.driverPath = d.dataFile = d.configFile = L"telqnPr.drv";
  } else {
    d.version = 3;
    d.driverPath = L"Unidrv.dll";
    d.dataFile = o.gpd;
    d.configFile = L"Unidrvui.dll";
    d.dependentFiles = {o.resource, L"stdnames.gpd", L"unires.dll"};
    if (!o.ui.empty()) {
      d.dependentFiles.push_back(o.ui + L".dll");
      d.dependentFiles.push_back(o.ui + L".ini");
    }
    d.dependentFiles.insert(d.dependentFiles.end(), o.dependentFiles.begin(), o.dependentFiles.end());
  }
  // The name must match the one InstallPrinter gives to AddPortMonitor, which it also calls only
  // when net is empty.
  if (o.net.empty()) d.monitor = L"ZebComm";
  d.dataType = L"RAW";
  return d;
}

// ReqProp, TempPath and OutputFormat are written only when set; the other values are written every
// time, even when their text is empty.
std::vector<PrinterValue> MakeValues(const PrinterOptions& o) {
  std::vector<PrinterValue> v;
  auto text = [&v](const wchar_t* name, const std::wstring& value) {
    v.push_back(PrinterValue{name, value, false, 0});
  };
  text(L"Intercept Spool", L"");
  v.push_back(PrinterValue{L"ZebSpoolFlags", L"", true, o.spoolFlags});
  text(L"InitDir", o.initDir.empty() ? o.installFolder : o.initDir);
  text(L"Loader", o.loader);
  text(L"Run", RunCommand(o));
  if (!o.reqProp.empty()) text(L"ReqProp", o.reqProp);
  if (!o.tempPath.empty()) text(L"TempPath", o.tempPath);
  if (!o.outputFormat.empty()) text(L"OutputFormat", o.outputFormat);
  text(L"TrayFormTable", TrayFormTable(o.paperSize));
  return v;
}

}  // namespace

// A failed monitor or driver step does not return at once: its error is kept until the network
// branch has had its turn, and only a local printer is stopped by it.
long InstallPrinter(const PrinterOptions& o, IPrinterSystem& system) {
  const bool windows9x = IsWindows9x(system.VersionClass());
  uint32_t error = 0;
  if (!windows9x) CopyDriverFiles(o, system);

  if (o.net.empty()) {
    const std::wstring monitor = system.IsWow64() ? L"ZebCom64.dll" : L"ZebCom32.dll";
    system.CopyOneFile(Join(o.installFolder, monitor), Join(system.SystemDirectory(), monitor), true);
    error = system.AddPortMonitor(L"ZebComm", windows9x ? L"Windows 4.0" : L"", monitor);
  }

  // A monitor that is already there is as good as one just added.
  const bool harmless = error == kErrorPrintMonitorAlreadyInstalled || error == kErrorAlreadyExists;
  // With the driver present, a harmless monitor error is cleared and a real one is kept. With the
  // driver absent, a real monitor error skips AddDriver, and otherwise AddDriver's result replaces
  // the error.
  if (system.DriverInstalled(o.driver)) {
    if (harmless) error = 0;
  } else if (!Failed(error) || harmless) {
    error = system.AddDriver(MakeDriver(o, windows9x));
    // Maps 183 to 1795, the one error that the check before the local printer lets pass.
    if (error == kErrorAlreadyExists) error = kErrorPrinterDriverAlreadyInstalled;
  }

  if (!o.net.empty()) {
    // Connected: 0, whatever an earlier step left; otherwise the connection's error.
    uint32_t connect = system.ConnectPrinter(o.net);
    // With an INF named, a failed connection is tried once more after the INF is copied; the
    // second result counts, whether or not the copy worked.
    if (Failed(connect) && !o.inf.empty()) {
      system.CopyOemInf(o.inf);
      connect = system.ConnectPrinter(o.net);
    }
    return HresultFromWin32(connect);
  }

  // Asked once, before the loop: a printer that was there beforehand is neither added nor removed,
  // only given new values, and it finishes in the first round.
  const bool existed = system.PrinterExists(o.name);
  if (Failed(error) && error != kErrorPrinterDriverAlreadyInstalled) return HresultFromWin32(error);
  for (int attempt = 0; attempt < kMaxPrinterTries; ++attempt) {
    PrinterRecord p;
    p.name = o.name;
    p.port = PrinterPort(o.port);
    p.driver = o.driver;
    p.printProcessor = L"winprint";
    p.dataType = L"RAW";
    p.priority = 1;
    p.attributes = kPrinterAttributeLocal | kPrinterAttributeBidirectional;
    if (!existed) {
      const uint32_t added = system.AddLocalPrinter(p);
      // A printer that already exists is accepted here, and its values are written as for a new
      // one.
      if (Failed(added) && added != kErrorPrinterAlreadyExists) return HresultFromWin32(added);
    }
    uint32_t attributes = 0;
    const uint32_t written = system.WritePrinterValues(o.name, MakeValues(o), &attributes);
    if (Failed(written)) return HresultFromWin32(written);
    // A new printer is kept only if the spooler reports it as bidirectional; the attribute asked
    // for in the record is no proof that it was granted.
    if (existed || (attributes & kPrinterAttributeBidirectional) != 0) {
      return HresultFromWin32(system.SetInterceptSpoolKey(o.name));
    }
    // Removed so that the next round can add it afresh; without this the same printer would be met
    // again.
    system.RemovePrinter(o.name);
  }
  // Four printers in a row came without bidirectional support, and none is left.
  return HresultFromWin32(kErrorNotSupported);
}

// LocalPrinters returns its own list of names, so removing printers during the loop does not
// disturb it. The backslash in the ending means that a bare "console.exe" does not match. A
// printer that cannot be removed is not counted, and the loop goes on.
int DeleteInstalledPrinters(IPrinterSystem& system) {
  int deleted = 0;
  for (const std::wstring& name : system.LocalPrinters()) {
    if (EndsWithNoCase(system.PrinterLoader(name), L"\\console.exe") && system.RemovePrinter(name) == 0) ++deleted;
  }
  return deleted;
}

}  // namespace q7print
