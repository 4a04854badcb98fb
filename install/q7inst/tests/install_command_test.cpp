/*
 * Runs commands from a configuration text through RunInstallCommand, with files, programs and
 * dialog replaced by fakes that log what is asked of them. The fixture has CInstallConfig turn a
 * section into a command and hands it over with the environment. When there is a dialog, the item
 * named by Preinstall is copied and registered first; a failure there ends the run with -1. After
 * that the program starts, and page actions and a chained command may follow. Many tests compare
 * whole logs, so an extra step or a changed order fails them.
 */
#include "install_command.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace q7 {
namespace {

// A file system of paths held in memory; every step is logged.
class FakeFiles : public IInstallFiles {
 public:
  std::map<std::string, std::string> files;  // path -> content
  std::set<std::string> folders;
  std::string current = "D:\\medium";
  std::vector<std::string> log;
  bool infRegisters = true;

  std::string TemporaryFolder() override { return "C:\\Temp\\"; }
  std::string CurrentFolder() override { return current; }
  void SetCurrentFolder(const std::string& folder) override {
    log.push_back("cd " + folder);
    current = folder;
  }
  void CreateFolder(const std::string& folder) override { folders.insert(folder); }
  // Gives direct children only: a name counts when it starts with the folder and a backslash and
  // has no further backslash. For D:\medium\Drivers that is drv.inf, drv.sys, x64 and .svn, but
  // not x64\drv64.sys, so a caller has to descend by itself.
  std::vector<Entry> List(const std::string& folder) override {
    std::vector<Entry> entries;
    const std::string prefix = folder + "\\";
    for (const auto& f : files)
      if (f.first.compare(0, prefix.size(), prefix) == 0 && f.first.find('\\', prefix.size()) == std::string::npos)
        entries.push_back({f.first.substr(prefix.size()), false});
    for (const std::string& d : folders)
      if (d.compare(0, prefix.size(), prefix) == 0 && d.find('\\', prefix.size()) == std::string::npos)
        entries.push_back({d.substr(prefix.size()), true});
    return entries;
  }
  void CopyOneFile(const std::string& from, const std::string& to) override {
    log.push_back("copy " + from + " " + to);
    files[to] = files[from];
  }
  void DeleteOneFile(const std::string& path) override {
    log.push_back("delete " + path);
    files.erase(path);
  }
  bool RegisterInf(const std::string& inf, const std::string& folder) override {
    // The current folder is logged too, because the registration is expected to run with the work
    // folder as current.
    log.push_back("inf " + inf + " from " + folder + " in " + current);
    // Succeeds only for a path that is in the map, so an INF that was never copied fails even
    // while infRegisters is true.
    return infRegisters && files.count(inf) != 0;
  }
};

class FakeWork : public IWorkFile {
 public:
  std::map<std::string, std::u16string> device;
  void DeleteDeviceSection() override { device.clear(); }
  void WriteDeviceValue(const std::string& key, const std::u16string& value) override { device[key] = value; }
  std::u16string ReadDeviceValue(const std::string& key, size_t size) override {
    auto it = device.find(key);
    return it == device.end() ? std::u16string() : it->second.substr(0, size - 1);
  }
};

class FakeConfigHost : public IConfigHost {
 public:
  void ShowMessage(const std::string&, const std::string&, bool) override {}
  std::vector<std::string> InstalledLanguageGroups() override { return {"1"}; }
  std::string UserLanguage() override { return "ENU"; }
};

// Keeps the file name so that a later wait can be logged with the program it belongs to.
class FakeProgram : public IStartedProgram {
 public:
  explicit FakeProgram(std::string file) : file(std::move(file)) {}
  std::string file;
};

class FakeCommandHost : public ICommandHost {
 public:
  std::vector<std::string> log;
  std::set<std::string> missing;  // programs that cannot be started
  std::unique_ptr<IStartedProgram> Start(uintptr_t owner, const std::string& file, const std::string& parameters,
                                         uint32_t* error) override {
    // Logged before the check for missing programs, so a failed start shows in the log as well.
    log.push_back("start " + file + " [" + parameters + "] owner " + std::to_string(owner));
    if (missing.count(file) != 0) {
      *error = 2;
      return nullptr;
    }
    return std::make_unique<FakeProgram>(file);
  }
  // The cast holds because Start hands out no other kind of program.
  void WaitFor(IStartedProgram& program) override { log.push_back("wait " + static_cast<FakeProgram&>(program).file); }
  std::string ErrorText(uint32_t error) override { return "error " + std::to_string(error); }
  void ShowWarning(uintptr_t owner, const std::string& text) override {
    log.push_back("box " + text + " owner " + std::to_string(owner));
  }
  void SetWaitCursor(bool on) override { log.push_back(on ? "cursor wait" : "cursor back"); }
};

class FakeDialog : public IInstallDialog {
 public:
  bool window = true;
  std::vector<std::string> log;
  std::unique_ptr<InstallCommand> pending;
  bool HasWindow() override { return window; }
  void Hide() override { log.push_back("hide"); }
  void Show() override { log.push_back("show"); }
  void StartCloseTimer() override { log.push_back("close timer"); }
  void Navigate(const std::string& page) override { log.push_back("navigate " + page); }
  void SetResetInstallFlags(bool reset) override { log.push_back(reset ? "reset flags" : "keep flags"); }
  bool HasPendingAuxCommand() override { return pending != nullptr; }
  void StartAuxTimer() override { log.push_back("aux timer"); }
  void SetPendingAuxCommand(std::unique_ptr<InstallCommand> command) override {
    // The name has to be read before the move, which leaves the parameter empty.
    log.push_back("pending " + command->name);
    pending = std::move(command);
  }
};

using Log = std::vector<std::string>;

// One section for each path through the runner: "setup" waits and chains, "missing" fails to
// start, "printer" has an action for each special case, "aux" leaves work for later, and "page"
// and "close" are built-ins. The keys under [Install] are what a Preinstall entry names, so
// "drivers" leads to Drv and from there to the Drivers folder.
const char kIns[] =
    "[Install]\r\n"
    "Drv=Drivers (setupinf=drv.inf)\r\n"
    "Doc=Docs\r\n"
    "Usb=Drivers (dir=usb, setupinf=drv.inf)\r\n"
    "Bad=Drivers (dir=..\\..\\Windows)\r\n"
    "Two=Docs;Dup=Docs (dir=docs);\r\n"
    "[Command.setup]\r\nInvoke=setup.exe\r\nCmdLine=/S\r\nPostExec=Hide, Wait\r\nChain=after\r\n"
    "[Command.after]\r\nInvoke=after.exe\r\nPostExec=home\r\n"
    "[Command.drivers]\r\nInvoke=setup.exe\r\nPreinstall=Drv\r\nPostExec=show\r\n"
    "[Command.bad]\r\nInvoke=setup.exe\r\nPreinstall=Bad\r\n"
    "[Command.missing]\r\nInvoke=missing.exe\r\nChain=after\r\n"
    "[Command.printer]\r\nInvoke=setup.exe\r\nPostExec=hide\r\nIfAddPrinter=close\r\nIfAutoRun=home\r\n"
    "[Command.aux]\r\nInvoke=setup.exe\r\nAuxInstallerRunning=show\r\nRemoveConfigFlags=1\r\n"
    "[Command.page]\r\nInvoke=*page\r\nPage=porttype.html\r\nChain=after\r\n"
    "[Command.close]\r\nInvoke=*close\r\n";

// Members are built in the order they are declared, whatever the initializer list says. The
// configuration takes ini and configHost, and env takes the configuration and the fakes, so each
// must stay below what it uses. Since env refers to the fakes, a test can still change them before
// it calls Run.
class InstallCommandTest : public ::testing::Test {
 protected:
  InstallCommandTest() : ini(kIns), config("velkora", "D:\\medium", ini, configHost) {
    files.folders = {"D:\\medium", "D:\\medium\\Drivers", "D:\\medium\\Drivers\\x64", "D:\\medium\\Drivers\\.svn",
                     "D:\\medium\\Docs"};
    files.files = {{"D:\\medium\\Drivers\\drv.inf", "inf"},
                   {"D:\\medium\\Drivers\\drv.sys", "sys"},
                   {"D:\\medium\\Drivers\\x64\\drv64.sys", "sys64"},
                   {"D:\\medium\\Drivers\\.svn\\entries", "svn"},
                   {"D:\\medium\\Docs\\readme.txt", "doc"}};
  }

  // The command stays in the fixture, so a test can look at its closed flag after the run. A name
  // without a usable section fails the test and gives 99, which no test expects as a result. The 7
  // is the owner window that comes back in the host log.
  int Run(const std::string& name, IInstallDialog* on, CommandRun* run = nullptr) {
    command = config.ReadCommand(name, "");
    EXPECT_NE(command, nullptr) << name;
    if (!command) return 99;
    CommandRun own;
    return RunInstallCommand(*command, run ? run : &own, 7, on, env);
  }

  CIniText ini;
  FakeConfigHost configHost;
  CInstallConfig config;
  FakeFiles files;
  FakeWork work;
  FakeCommandHost host;
  FakeDialog dialog;
  CommandEnvironment env{config, files, host, work};
  std::unique_ptr<InstallCommand> command;
};

TEST_F(InstallCommandTest, StartsWaitsAndRunsTheChainAfterAStart) {
  CommandRun run;
  EXPECT_EQ(Run("setup", &dialog, &run), 0);
  // The wait stands between the two starts: the chained program starts only after the first has
  // been waited for.
  EXPECT_EQ(host.log, (Log{"start D:\\medium\\setup.exe [/S] owner 7", "wait D:\\medium\\setup.exe",
                           "start D:\\medium\\after.exe [] owner 7"}));
  // Each command of the chain sets the flags for itself, hence "keep flags" twice. The "home" of
  // the second command becomes the start page.
  EXPECT_EQ(dialog.log, (Log{"keep flags", "hide", "keep flags", "navigate index.html"}));
  EXPECT_NE(run.program, nullptr);
  ASSERT_NE(run.chain, nullptr);
  EXPECT_NE(run.chain->program, nullptr);
  EXPECT_FALSE(command->closed);
}

TEST_F(InstallCommandTest, AProgramThatCannotStartIsReportedAndItsChainDoesNotRun) {
  host.missing.insert("D:\\medium\\missing.exe");
  CommandRun run;
  // A failed start is shown to the user, yet the result is still 0; -1 comes from a failed
  // pre-installation.
  EXPECT_EQ(Run("missing", &dialog, &run), 0);
  EXPECT_EQ(host.log, (Log{"start D:\\medium\\missing.exe [] owner 7", "box error 2 owner 7"}));
  EXPECT_EQ(run.chain, nullptr);
}

TEST_F(InstallCommandTest, BuiltInPageAndCloseActOnTheWindowOnly) {
  EXPECT_EQ(Run("page", &dialog), 0);
  EXPECT_EQ(dialog.log, (Log{"keep flags", "navigate porttype.html"}));
  EXPECT_TRUE(host.log.empty()) << "no program started and no chain after a built-in";
  dialog.log.clear();
  EXPECT_EQ(Run("close", &dialog), 0);
  EXPECT_EQ(dialog.log, (Log{"keep flags", "hide", "close timer"}));
  dialog.log.clear();
  dialog.window = false;
  // Without a window only the flags step is left; neither hiding nor the timer is asked for.
  EXPECT_EQ(Run("close", &dialog), 0);
  EXPECT_EQ(dialog.log, (Log{"keep flags"}));
}

TEST_F(InstallCommandTest, PrinterAndAutoRunCasesChooseTheAction) {
  // Either value counts as present when it is not empty. With neither, PostExec applies, here
  // "hide". SetupPrinter selects IfAddPrinter and AutoRun selects IfAutoRun; when both are set the
  // printer wins, so the last row closes and does not navigate.
  struct Case {
    const char16_t *setupPrinter, *autoRun;
    Log dialog;
    bool closed;
  } cases[] = {
      {u"", u"", {"keep flags", "hide"}, false},
      {u"Q7", u"", {"keep flags", "hide", "close timer"}, true},
      {u"", u"setup", {"keep flags", "navigate index.html"}, false},
      {u"Q7", u"setup", {"keep flags", "hide", "close timer"}, true},
  };
  for (const Case& c : cases) {
    work.device = {{"SetupPrinter", c.setupPrinter}, {"AutoRun", c.autoRun}};
    dialog.log.clear();
    CommandRun run;
    EXPECT_EQ(Run("printer", &dialog, &run), 0);
    EXPECT_EQ(dialog.log, c.dialog);
    EXPECT_EQ(command->closed, c.closed);
    // Both cases are recorded separately from the action taken: in the last row both are true
    // although only the printer's action runs.
    EXPECT_EQ(run.printerCase, c.setupPrinter[0] != 0);
    EXPECT_EQ(run.autoRunCase, c.autoRun[0] != 0);
  }
}

TEST_F(InstallCommandTest, CloseWithoutAWindowOnlySetsTheFlag) {
  work.device = {{"SetupPrinter", u"Q7"}};
  dialog.window = false;
  EXPECT_EQ(Run("printer", &dialog), 0);
  // The flag is the only trace of the close here, so a caller without a window has to look at it.
  EXPECT_TRUE(command->closed);
  EXPECT_EQ(dialog.log, (Log{"keep flags"}));
}

// Preinstall=Drv picks "Drivers (setupinf=drv.inf)". Its files go to the temporary folder plus
// "q7inst." and the configuration name, subfolders included, and the copied INF is registered from
// there, not the one on the medium.
TEST_F(InstallCommandTest, PreInstallCopiesIntoTheWorkFolderAndRegistersTheInf) {
  EXPECT_EQ(Run("drivers", &dialog), 0);
  const std::string work = "C:\\Temp\\q7inst.velkora";
  EXPECT_EQ(files.files[work + "\\drv.inf"], "inf");
  EXPECT_EQ(files.files[work + "\\x64\\drv64.sys"], "sys64");
  // Asked with count(), because the index operator would add the missing path to the map.
  EXPECT_EQ(files.files.count(work + "\\.svn\\entries"), 0u) << "folders starting with a dot stay behind";
  EXPECT_EQ(files.files.count(work + "\\readme.txt"), 0u) << "only the item of the command's key runs";
  EXPECT_EQ(files.log.back(), "cd D:\\medium") << "the current folder is put back";
  EXPECT_EQ(files.log[files.log.size() - 2], "inf " + work + "\\drv.inf from " + work + " in " + work);
  // The wait cursor covers the pre-installation only and is back before the program starts.
  EXPECT_EQ(host.log.front(), "cursor wait");
  EXPECT_EQ(host.log[1], "cursor back");
  EXPECT_EQ(host.log[2], "start D:\\medium\\setup.exe [] owner 7");
}

TEST_F(InstallCommandTest, AFailedRegistrationStartsNothing) {
  files.infRegisters = false;
  EXPECT_EQ(Run("drivers", &dialog), -1);
  // The cursor is put back on the failure path too, and no start follows.
  EXPECT_EQ(host.log, (Log{"cursor wait", "cursor back"}));
  // The run ends before the flags step, so the dialog hears nothing at all.
  EXPECT_TRUE(dialog.log.empty());
}

TEST_F(InstallCommandTest, WithoutADialogNoPreInstallRuns) {
  // The same command as before, but a null dialog skips the copying and registering and goes
  // straight to the start.
  EXPECT_EQ(Run("drivers", nullptr), 0);
  EXPECT_TRUE(files.log.empty());
  EXPECT_EQ(host.log, (Log{"start D:\\medium\\setup.exe [] owner 7"}));
}

// From C:\Temp\q7inst.velkora, two steps up and then Windows is C:\Windows. Since a target folder
// is emptied of old files before the copy, the path must be refused before the first delete, not
// just before the first copy.
TEST_F(InstallCommandTest, ADirLeavingTheWorkFolderIsRefusedAndNothingIsDeleted) {
  files.files["C:\\Windows\\win.ini"] = "keep";
  files.folders.insert("C:\\Windows");
  EXPECT_EQ(Run("bad", &dialog), -1);
  EXPECT_EQ(files.files["C:\\Windows\\win.ini"], "keep");
  for (const std::string& step : files.log) EXPECT_EQ(step.find("delete"), std::string::npos) << step;
  EXPECT_EQ(host.log, (Log{"cursor wait", "cursor back"}));
}

TEST_F(InstallCommandTest, PreInstallItems) {
  const std::string work = "C:\\Temp\\q7inst.velkora";
  // A stale file of an earlier install is deleted before the copy.
  files.folders.insert(work);
  // The subfolder is entered by hand, as List finds folders only in this set.
  files.folders.insert(work + "\\usb");
  files.files[work + "\\usb\\old.sys"] = "old";
  // The result is 1 when an INF was registered, 0 when there was nothing to register or no item
  // has the key, and -1 on failure.
  EXPECT_EQ(RunPreInstall("Usb=Drivers (dir=usb, setupinf=drv.inf)", "Usb", config, files), 1);
  EXPECT_EQ(files.files.count(work + "\\usb\\old.sys"), 0u);
  EXPECT_EQ(files.files[work + "\\usb\\drv.sys"], "sys");
  // With dir=usb the files land in that subfolder and not beside it in the work folder.
  EXPECT_EQ(files.files.count(work + "\\drv.sys"), 0u);

  EXPECT_EQ(RunPreInstall("no item here", "Usb", config, files), 0);
  EXPECT_EQ(RunPreInstall("Doc=Docs", "Doc", config, files), 0) << "copied, nothing registered";
  EXPECT_EQ(files.files[work + "\\readme.txt"], "doc");
  // The copy works, but Drivers holds no none.inf, so the registration fails.
  EXPECT_EQ(RunPreInstall("Usb=Drivers (setupinf=none.inf)", "Usb", config, files), -1);
  EXPECT_EQ(RunPreInstall("usb=Drivers (setupinf=drv.inf)", "Usb", config, files), 0) << "keys compare exactly";
  // Several items in one text, the empty remainder after the last ";" being none.
  EXPECT_EQ(RunPreInstall("Two=Docs;Dup=Docs (dir=docs);", "Dup", config, files), 0);
  // The key Dup picks the second item, and its dir puts the file in docs.
  EXPECT_EQ(files.files[work + "\\docs\\readme.txt"], "doc");
}

TEST_F(InstallCommandTest, AnAuxiliaryActionLeavesACopyWithTheDialog) {
  EXPECT_EQ(Run("aux", &dialog), 0);
  // The timer is started before the copy is handed over, and only while no copy is pending. The
  // other way round, the new copy would count as pending and the timer would not start.
  EXPECT_EQ(dialog.log, (Log{"reset flags", "aux timer", "pending aux"}));
  ASSERT_NE(dialog.pending, nullptr);
  EXPECT_EQ(dialog.pending->auxInstallerRunning, "show");
  EXPECT_EQ(dialog.pending->invoke, "D:\\medium\\setup.exe");
  EXPECT_TRUE(dialog.pending->files.empty());
  // A second one replaces the pending copy without starting the timer again.
  dialog.log.clear();
  EXPECT_EQ(Run("aux", &dialog), 0);
  EXPECT_EQ(dialog.log, (Log{"reset flags", "pending aux"}));
  // The auxiliary kind acts on the auxiliary text.
  dialog.log.clear();
  CommandRun run;
  // Kind 1 reads auxInstallerRunning of the copy, "show", so the copy must keep that text after
  // the run is over.
  DoPageAction(*dialog.pending, &run, &dialog, 1, host);
  EXPECT_EQ(dialog.log, (Log{"show"}));
}

}  // namespace
}  // namespace q7
