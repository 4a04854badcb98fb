/*
 * Drives the printer installer against a fake spooler and file system held in memory, so option
 * parsing, call order, copied files and error handling are checked without changing the machine. A
 * test sets the fake's answers, turns a command line into options with ReadPrinterOptions, passes
 * both to InstallPrinter and then reads what the fake recorded. The answers must be set before
 * that call, and the call records pile up over the object's life, so a second scenario needs a
 * fresh one. The delete test works the same way from a table of printers and their loaders.
 */
#include "printer_install.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace q7print {
namespace {

// A spooler and file system that record what they are asked and answer from their tables.
class FakeSystem : public IPrinterSystem {
 public:
  // The defaults describe a machine on which an install succeeds at the first try; a test changes
  // just the fields it is about.
  int versionClass = 10;
  bool wow64 = false;
  bool unidrvPresent = true;
  std::vector<uint32_t> monitorAnswers{0};
  bool driverInstalled = false;
  uint32_t addDriverAnswer = 0;
  std::vector<uint32_t> connectAnswers{0};
  std::map<std::wstring, bool> printers;  // name -> exists
  std::vector<uint32_t> addPrinterAnswers{0};
  // Each entry is ORed into the attributes that one WritePrinterValues call hands back, so {0, 0,
  // 0x800} makes the third printer the first to report the bit.
  std::vector<uint32_t> bidirectional{kPrinterAttributeBidirectional};
  std::map<std::wstring, std::wstring> loaders;

  // One line per recorded call, in call order: a word for its kind, then the arguments. Queries
  // leave no line here, and file copies go to their own list.
  std::vector<std::wstring> calls;
  std::vector<std::pair<std::wstring, std::wstring>> copies;
  std::vector<DriverRecord> drivers;
  std::vector<PrinterRecord> added;
  std::vector<PrinterValue> values;
  std::vector<std::wstring> deleted;

  int VersionClass() override { return versionClass; }
  bool IsWow64() override { return wow64; }
  std::wstring DriverDirectory() override { return L"C:\\drivers"; }
  std::wstring SystemDirectory() override { return L"C:\\system32"; }
  // Just one exact path can answer 0, so the installer has to look for Unidrv.dll in the "3"
  // subfolder, with this spelling, to find it present.
  uint32_t FileState(const std::wstring& path) override {
    return path == L"C:\\drivers\\3\\Unidrv.dll" && unidrvPresent ? 0 : kErrorFileNotFound;
  }
  // The replace flag becomes part of the target text, so comparing the pairs checks source,
  // target, overwrite mode and order at once.
  bool CopyOneFile(const std::wstring& from, const std::wstring& to, bool replace) override {
    copies.emplace_back(from, to + (replace ? L" (replace)" : L""));
    return true;
  }
  uint32_t InstallUnidrvFromNtprint(const std::wstring& d) override {
    calls.push_back(L"ntprint " + d);
    return 0;
  }
  uint32_t AddPortMonitor(const std::wstring& name, const std::wstring& environment, const std::wstring& dll) override {
    calls.push_back(L"monitor " + name + L"|" + environment + L"|" + dll);
    return Next(monitorAnswers);
  }
  bool DriverInstalled(const std::wstring&) override { return driverInstalled; }
  uint32_t AddDriver(const DriverRecord& d) override {
    calls.push_back(L"driver " + d.name);
    drivers.push_back(d);
    return addDriverAnswer;
  }
  uint32_t ConnectPrinter(const std::wstring& share) override {
    calls.push_back(L"connect " + share);
    return Next(connectAnswers);
  }
  bool CopyOemInf(const std::wstring& inf) override {
    calls.push_back(L"inf " + inf);
    return true;
  }
  bool PrinterExists(const std::wstring& name) override { return printers.count(name) != 0; }
  uint32_t AddLocalPrinter(const PrinterRecord& p) override {
    calls.push_back(L"add " + p.name);
    added.push_back(p);
    const uint32_t answer = Next(addPrinterAnswers);
    // A refused add stays in the added list but does not make the printer exist, so that list
    // counts attempts, not successes.
    if (answer == 0) printers[p.name] = true;
    return answer;
  }
  uint32_t WritePrinterValues(const std::wstring& name, const std::vector<PrinterValue>& v,
                              uint32_t* attributes) override {
    calls.push_back(L"values " + name);
    values = v;
    *attributes = kPrinterAttributeLocal | Next(bidirectional);
    return 0;
  }
  uint32_t RemovePrinter(const std::wstring& name) override {
    calls.push_back(L"delete " + name);
    deleted.push_back(name);
    printers.erase(name);
    return 0;
  }
  uint32_t SetInterceptSpoolKey(const std::wstring& name) override {
    calls.push_back(L"key " + name);
    return 0;
  }
  std::vector<std::wstring> LocalPrinters() override {
    std::vector<std::wstring> names;
    names.reserve(loaders.size());
    for (const auto& [name, loader] : loaders) names.push_back(name);
    return names;
  }
  // For a name outside the table, operator[] inserts an empty loader, and the name would then turn
  // up in LocalPrinters.
  std::wstring PrinterLoader(const std::wstring& name) override { return loaders[name]; }

  const PrinterValue* Value(const std::wstring& name) const {
    for (const PrinterValue& v : values) {
      if (v.name == name) return &v;
    }
    return nullptr;
  }
  // Matches the start of a recorded line, so a trailing space in the prefix, as in "add ", ends
  // the leading word.
  bool Called(const std::wstring& prefix) const {
    for (const std::wstring& c : calls) {
      if (c.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  }

 private:
  // Answers in turn; the last one stays.
  static uint32_t Next(std::vector<uint32_t>& answers) {
    // {1801, 0} answers 1801 once and 0 from then on, while {0} answers 0 each time. The list must
    // not be empty, since front() has no meaning then.
    const uint32_t a = answers.front();
    if (answers.size() > 1) answers.erase(answers.begin());
    return a;
  }
};

TEST(PrinterOptions, OnlyTheGpdFileGivesTheDefaultPrinter) {
  FakeSystem system;
  // The 9 is the locale's paper code; it becomes A4, which the tray table below repeats for each
  // tray.
  const PrinterOptions o = ReadPrinterOptions(L"/gpd q7.gpd", 9);
  EXPECT_EQ(InstallPrinter(o, system), 0);
  ASSERT_EQ(system.added.size(), 1U);
  const PrinterRecord& p = system.added[0];
  EXPECT_EQ(p.name, L"Q7 printer");
  EXPECT_EQ(p.port, L"LPT1:");
  EXPECT_EQ(p.driver, L"Telquin");
  EXPECT_EQ(p.printProcessor, L"winprint");
  EXPECT_EQ(p.dataType, L"RAW");
  EXPECT_EQ(p.priority, 1U);
  // 0x840 is the local bit 0x40 together with the bidirectional bit 0x800.
  EXPECT_EQ(p.attributes, 0x840U);
  ASSERT_NE(system.Value(L"Run"), nullptr);
  EXPECT_EQ(system.Value(L"Run")->text, L"/print D=q7dev L=eng");
  EXPECT_EQ(system.Value(L"InitDir")->text, L"c:\\program files\\q7console");
  EXPECT_EQ(system.Value(L"Loader")->text, L"zeb32c2.exe");
  EXPECT_TRUE(system.Value(L"ZebSpoolFlags")->isNumber);
  EXPECT_EQ(system.Value(L"ZebSpoolFlags")->number, 1U);
  EXPECT_EQ(system.Value(L"ReqProp"), nullptr);  // not given, not written
  EXPECT_EQ(system.Value(L"TrayFormTable")->text,
            L"Auto=A4;Cassette 1=A4;Cassette 2=A4;Cassette 3=A4;Bypass cassette=A4;Thick paper (bypass)=A4");
  ASSERT_EQ(system.drivers.size(), 1U);
  const DriverRecord& d = system.drivers[0];
  EXPECT_EQ(d.version, 3U);
  EXPECT_EQ(d.driverPath, L"Unidrv.dll");
  EXPECT_EQ(d.dataFile, L"q7.gpd");
  EXPECT_EQ(d.configFile, L"Unidrvui.dll");
  EXPECT_EQ(d.dependentFiles, (std::vector<std::wstring>{L"Zebdm2k.dll", L"stdnames.gpd", L"unires.dll"}));
  EXPECT_EQ(d.monitor, L"ZebComm");
  EXPECT_TRUE(system.Called(L"monitor ZebComm||ZebCom32.dll"));
  EXPECT_EQ(system.calls.back(), L"key Q7 printer");
  EXPECT_FALSE(system.Called(L"ntprint"));  // Unidrv.dll is there
}

// Each row parses one line and reads one field through a member pointer. The rows fix these rules:
// a switch starts with / or -, its case does not matter, quotes keep spaces together, and a stray
// word is skipped. An unknown switch takes the next word as its value, so in "/unknown /drv
// skipped" the driver keeps its default. The output format is cut to 19 characters, and a switch
// without a value leaves the default alone.
TEST(PrinterOptions, ACommandLineTable) {
  struct Case {
    const wchar_t* line;
    std::wstring PrinterOptions::*field;
    std::wstring expected;
  } cases[] = {
      {L"/name \"Front desk printer\" /g x.gpd", &PrinterOptions::name, L"Front desk printer"},
      {L"-N Desk", &PrinterOptions::name, L"Desk"},
      {L"/PORT COM3", &PrinterOptions::port, L"COM3"},
      {L"/p COM3 /unknown value /drv Other", &PrinterOptions::driver, L"Other"},
      {L"/unknown /drv skipped", &PrinterOptions::driver, L"Telquin"},  // /drv is the unknown's value
      {L"stray /lang deu", &PrinterOptions::language, L"deu"},
      {L"/ps Legal", &PrinterOptions::paperSize, L"Legal"},
      {L"/fmt 12345678901234567890123", &PrinterOptions::outputFormat, L"1234567890123456789"},
      {L"/i", &PrinterOptions::installFolder, L"c:\\program files\\q7console"},  // no value
  };
  for (const Case& c : cases) {
    const PrinterOptions o = ReadPrinterOptions(c.line, 9);
    EXPECT_EQ(o.*c.field, c.expected) << std::string(c.line, c.line + std::wcslen(c.line));
  }
  const PrinterOptions longName = ReadPrinterOptions(L"/name " + std::wstring(300, L'x'), 9);
  EXPECT_EQ(longName.name.size(), kTextField);
  // Six files are given and the first five are kept; the sixth is dropped without an error.
  const PrinterOptions deps = ReadPrinterOptions(L"/dep a /dep b /dep c /dep d /dep e /dep f", 9);
  EXPECT_EQ(deps.dependentFiles, (std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"e"}));
  EXPECT_EQ(ReadPrinterOptions(L"/flags 6", 9).spoolFlags, 6U);
  EXPECT_EQ(ReadPrinterOptions(L"/flags x6", 9).spoolFlags, 1U);  // not a number: the default
}

TEST(PrinterOptions, PortsPaperAndRun) {
  const std::pair<const wchar_t*, const wchar_t*> ports[] = {
      {L"LPT1", L"LPT1:"}, {L"USBLPT1", L"USBLPT1"}, {L"COM3:", L"COM3:"}, {L"FILE", L"FILE:"}};
  // LPT1 and FILE gain the colon and COM3: keeps the one it has. USBLPT1 stays bare, so a match on
  // "LPT" anywhere in the name would be wrong.
  for (const auto& [in, out] : ports) EXPECT_EQ(PrinterPort(in), out);
  // Code 0, which WinPrinterSystem::LocalePaperCode returns when the locale cannot be read, falls
  // back to A4.
  const std::pair<int, const wchar_t*> papers[] = {{1, L"Letter"}, {5, L"Legal"}, {8, L"A3"}, {9, L"A4"}, {0, L"A4"}};
  for (const auto& [code, paper] : papers) EXPECT_EQ(ReadPrinterOptions(L"", code).paperSize, paper);
  // The device name ends at the first dot, so q7dev.office gives q7dev, and it is cut to 19
  // characters, so the alphabet stops at s. An explicit /run replaces the built command whole.
  EXPECT_EQ(RunCommand(ReadPrinterOptions(L"/dev q7dev.office /lang deu", 9)), L"/print D=q7dev L=deu");
  EXPECT_EQ(RunCommand(ReadPrinterOptions(L"/dev abcdefghijklmnopqrstuvwxyz", 9)),
            L"/print D=abcdefghijklmnopqrs L=eng");
  EXPECT_EQ(RunCommand(ReadPrinterOptions(L"/run \"go now\"", 9)), L"go now");
}

TEST(PrinterOptions, VersionClasses) {
  struct Case {
    PlatformId platform;
    int major, minor, expected;
  } cases[] = {{PlatformId::kWin32s, 3, 1, 3},   {PlatformId::kWindows, 4, 0, 5}, {PlatformId::kWindows, 4, 10, 6},
               {PlatformId::kWindows, 4, 90, 7}, {PlatformId::kNt, 4, 0, 4},      {PlatformId::kNt, 5, 0, 8},
               {PlatformId::kNt, 5, 1, 9},       {PlatformId::kNt, 5, 2, 9},      {PlatformId::kNt, 6, 0, 10},
               {PlatformId::kNt, 10, 0, 10}};
  // The classes do not follow the version number alone: 4.0 is class 5 on the kWindows platform
  // but 4 on kNt. 5.1 and 5.2 share class 9, and 6.0 and 10.0 share class 10.
  for (const Case& c : cases) EXPECT_EQ(WindowsVersionClass(c.platform, c.major, c.minor), c.expected);
  EXPECT_TRUE(IsWindows9x(6));
  EXPECT_FALSE(IsWindows9x(8));
}

TEST(PrinterInstall, DriverFilesAndUnidrvFromNtprintWhenMissing) {
  FakeSystem system;
  // The fake's ntprint step does not change this flag, so the file still counts as missing
  // afterwards and the install must go on regardless.
  system.unidrvPresent = false;
  system.wow64 = true;
  const PrinterOptions o = ReadPrinterOptions(L"/gpd q7.gpd /i D:\\media /ui q7ui /dep extra.dll", 9);
  EXPECT_EQ(InstallPrinter(o, system), 0);
  EXPECT_TRUE(system.Called(L"ntprint C:\\drivers"));
  // The order matters, as the whole list is compared. The GPD file and Zebdm2k.dll come from the
  // /i folder and replace older copies. The Unidrv files are then copied from the "3" subfolder up
  // to the driver folder without replacing. /ui q7ui stands for a .dll and an .ini, and these and
  // the /dep file go to both folders. The monitor comes last, as ZebCom64.dll because wow64 is
  // set.
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"D:\\media\\q7.gpd", L"C:\\drivers\\q7.gpd (replace)"},
      {L"D:\\media\\Zebdm2k.dll", L"C:\\drivers\\Zebdm2k.dll (replace)"},
      {L"C:\\drivers\\3\\unidrv.dll", L"C:\\drivers\\unidrv.dll"},
      {L"C:\\drivers\\3\\unidrvui.dll", L"C:\\drivers\\unidrvui.dll"},
      {L"C:\\drivers\\3\\unires.dll", L"C:\\drivers\\unires.dll"},
      {L"C:\\drivers\\3\\stdnames.gpd", L"C:\\drivers\\stdnames.gpd"},
      {L"D:\\media\\q7ui.dll", L"C:\\drivers\\3\\q7ui.dll"},
      {L"D:\\media\\q7ui.dll", L"C:\\drivers\\q7ui.dll"},
      {L"D:\\media\\q7ui.ini", L"C:\\drivers\\3\\q7ui.ini"},
      {L"D:\\media\\q7ui.ini", L"C:\\drivers\\q7ui.ini"},
      {L"D:\\media\\extra.dll", L"C:\\drivers\\3\\extra.dll"},
      {L"D:\\media\\extra.dll", L"C:\\drivers\\extra.dll"},
      {L"D:\\media\\ZebCom64.dll", L"C:\\system32\\ZebCom64.dll (replace)"},
  };
  EXPECT_EQ(system.copies, expected);
  EXPECT_EQ(system.drivers[0].dependentFiles, (std::vector<std::wstring>{L"Zebdm2k.dll", L"stdnames.gpd", L"unires.dll",
                                                                         L"q7ui.dll", L"q7ui.ini", L"extra.dll"}));
}

TEST(PrinterInstall, Windows9xTakesTheFixedDriverAndCopiesNoDriverFiles) {
  FakeSystem system;
  system.versionClass = 6;
  EXPECT_EQ(InstallPrinter(ReadPrinterOptions(L"/gpd q7.gpd", 9), system), 0);
  EXPECT_FALSE(system.Called(L"ntprint"));
  ASSERT_EQ(system.copies.size(), 1U);  // the monitor only
  EXPECT_TRUE(system.Called(L"monitor ZebComm|Windows 4.0|ZebCom32.dll"));
  const DriverRecord& d = system.drivers.at(0);
  EXPECT_EQ(d.version, 0x30005U);
  EXPECT_EQ(d.environment, L"Windows 4.0");
  EXPECT_EQ(d.driverPath, L"telqnPr.drv");
  // The /gpd file is not used here: driver, data and configuration file are all the one fixed
  // name.
  EXPECT_EQ(d.dataFile, L"telqnPr.drv");
  EXPECT_EQ(d.configFile, L"telqnPr.drv");
}

TEST(PrinterInstall, ANetworkPrinterIsConnectedWithoutMonitorOrLocalPrinter) {
  FakeSystem system;
  EXPECT_EQ(InstallPrinter(ReadPrinterOptions(L"/gpd q7.gpd /net \\\\server\\q7", 9), system), 0);
  EXPECT_FALSE(system.copies.empty());  // the driver files as usual
  ASSERT_EQ(system.drivers.size(), 1U);
  // The record carries no monitor name, since a connected share never gets the port monitor added.
  EXPECT_EQ(system.drivers[0].monitor, L"");
  EXPECT_TRUE(system.Called(L"connect \\\\server\\q7"));
  EXPECT_FALSE(system.Called(L"monitor"));
  EXPECT_FALSE(system.Called(L"add "));
  EXPECT_FALSE(system.Called(L"key "));

  // A failed connection with an INF: the INF into the store, one more try; its error reported.
  FakeSystem failing;
  failing.connectAnswers = {1801, 1801};
  const long result = InstallPrinter(ReadPrinterOptions(L"/net \\\\server\\q7 /inf q7.inf", 9), failing);
  EXPECT_EQ(result, HresultFromWin32(1801));
  EXPECT_LT(result, 0);
  EXPECT_EQ(Win32FromHresult(result), 1801U);
  // The full list shows that the driver is added once and not repeated for the second try, and
  // that the INF is copied between the two connects.
  EXPECT_EQ(failing.calls, (std::vector<std::wstring>{L"driver Telquin", L"connect \\\\server\\q7", L"inf q7.inf",
                                                      L"connect \\\\server\\q7"}));
  FakeSystem second;
  second.connectAnswers = {1801, 0};
  EXPECT_EQ(InstallPrinter(ReadPrinterOptions(L"/net \\\\server\\q7 /inf q7.inf", 9), second), 0);
}

// The middle columns are the fake's answers, the last four what must follow. A driver or printer
// counts as added once the spooler was asked, even if it refused. An "already exists" answer
// counts as success at each stage, while another monitor error ends the install before the driver.
// A printer that does not report the bidirectional bit is deleted and added again: with {0, 0,
// 0x800} that makes three adds and two deletes. After four adds and four deletes the install gives
// up with kErrorNotSupported.
TEST(PrinterInstall, ErrorSequences) {
  struct Case {
    const char* what;
    uint32_t monitor;
    bool driverInstalled;
    uint32_t addDriver;
    std::vector<uint32_t> addPrinter;
    std::vector<uint32_t> bidirectional;
    long result;
    bool driverAdded;
    int printersAdded;
    int deleted;
  } cases[] = {
      {"monitor there, driver there", kErrorPrintMonitorAlreadyInstalled, true, 0, {0}, {0x800}, 0, false, 1, 0},
      {"monitor exists, driver added", kErrorAlreadyExists, false, 0, {0}, {0x800}, 0, true, 1, 0},
      {"monitor fails", 5, false, 0, {0}, {0x800}, HresultFromWin32(5), false, 0, 0},
      {"monitor fails, driver there", 5, true, 0, {0}, {0x800}, HresultFromWin32(5), false, 0, 0},
      {"driver already exists", 0, false, kErrorAlreadyExists, {0}, {0x800}, 0, true, 1, 0},
      {"driver fails", 0, false, 1797, {0}, {0x800}, HresultFromWin32(1797), true, 0, 0},
      {"printer already exists", 0, false, 0, {kErrorPrinterAlreadyExists}, {0x800}, 0, true, 1, 0},
      {"printer fails", 0, false, 0, {1796}, {0x800}, HresultFromWin32(1796), true, 1, 0},
      {"bidirectional at the third", 0, false, 0, {0}, {0, 0, 0x800}, 0, true, 3, 2},
      {"never bidirectional", 0, false, 0, {0}, {0}, HresultFromWin32(kErrorNotSupported), true, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem s;
    s.monitorAnswers = {c.monitor};
    s.driverInstalled = c.driverInstalled;
    s.addDriverAnswer = c.addDriver;
    s.addPrinterAnswers = c.addPrinter;
    s.bidirectional = c.bidirectional;
    EXPECT_EQ(InstallPrinter(ReadPrinterOptions(L"/gpd q7.gpd", 9), s), c.result);
    EXPECT_EQ(!s.drivers.empty(), c.driverAdded);
    EXPECT_EQ(static_cast<int>(s.added.size()), c.printersAdded);
    EXPECT_EQ(static_cast<int>(s.deleted.size()), c.deleted);
    // The spooler key is the closing step, so it may be written just when the whole install
    // succeeded.
    EXPECT_EQ(s.Called(L"key "), c.result == 0);
  }
}

TEST(PrinterInstall, AnExistingPrinterIsNotAddedAgainButGetsItsValues) {
  FakeSystem system;
  system.printers[L"Q7 printer"] = true;
  system.bidirectional = {0};  // an existing printer is kept whatever it reports
  EXPECT_EQ(InstallPrinter(ReadPrinterOptions(L"/gpd q7.gpd /reqprop yes /temp C:\\t /fmt pdf", 9), system), 0);
  EXPECT_TRUE(system.added.empty());
  EXPECT_TRUE(system.deleted.empty());
  // ReqProp is left out of a default install, so finding it here shows that the option alone
  // brings it in.
  EXPECT_EQ(system.Value(L"ReqProp")->text, L"yes");
  EXPECT_EQ(system.Value(L"TempPath")->text, L"C:\\t");
  EXPECT_EQ(system.Value(L"OutputFormat")->text, L"pdf");
}

TEST(PrinterDelete, OnlyPrintersWhoseLoaderIsAConsolePath) {
  FakeSystem system;
  // A loader counts when it is a path ending in \console.exe, in upper or lower case. "Bare" has
  // the file name but no folder and "Other" has a folder but another program, so both stay.
  system.loaders = {{L"Console", L"C:\\Program Files\\Q7\\console.exe"},
                    {L"Bare", L"console.exe"},
                    {L"Other", L"C:\\x\\zeb32c2.exe"},
                    {L"Upper", L"D:\\Q7\\CONSOLE.EXE"}};
  EXPECT_EQ(DeleteInstalledPrinters(system), 2);
  // The fake lists printers in the map's sorted order, which is why Console comes before Upper.
  EXPECT_EQ(system.deleted, (std::vector<std::wstring>{L"Console", L"Upper"}));
}

}  // namespace
}  // namespace q7print
