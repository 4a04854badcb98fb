/*
 * Drives RunInstall from a block of device records to the dialog, with fakes for the registry,
 * process, work file, programs and dialog. Tests pass records and an optional ini text to Install,
 * which builds a profile and a config and makes one call; the fakes keep what it did, and the test
 * compares that. They live as long as the test, so a second Install adds to what the first one
 * noted. The last test leaves the fixture aside and checks how LauncherRecords completes a byte
 * string for ReadRecords.
 */
#include "install_entry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/no_files.h"

namespace q7 {
namespace {

class FakeRegistry : public IRegistry {
 public:
  std::map<std::string, std::string> values;  // "key|name|view" -> data
  bool SetBinary(const std::string& key, const std::string& name, const std::vector<uint8_t>& data,
                 bool view64) override {
    // Bytes are kept as they are, NUL included. The view is part of the map key, so one value
    // written to both views gives two entries.
    values[key + "|" + name + (view64 ? "|64" : "")] = std::string(data.begin(), data.end());
    return true;
  }
  bool SetString(const std::string& key, const std::string& name, const std::string& value, bool view64) override {
    values[key + "|" + name + (view64 ? "|64" : "")] = value;
    return true;
  }
};

class FakeProcess : public IInstallProcess {
 public:
  bool wow64 = true;
  std::vector<bool> events;
  bool IsWow64() override { return wow64; }
  std::string UserLanguage() override { return "DEU"; }
  std::string LibraryPath() override { return "D:\\medium\\q7inst.dll"; }
  void SetRunningEvent(bool running) override { events.push_back(running); }
};

class EntryWork : public IWorkFile {
 public:
  std::map<std::string, std::u16string> device{{"Stale", u"x"}};
  void DeleteDeviceSection() override { device.clear(); }
  void WriteDeviceValue(const std::string& key, const std::u16string& value) override { device[key] = value; }
  // The size counts a terminator, as for a C buffer: with size 4, COM3 comes back as COM. An
  // unknown key reads as empty.
  std::u16string ReadDeviceValue(const std::string& key, size_t size) override {
    auto it = device.find(key);
    return it == device.end() ? std::u16string() : it->second.substr(0, size - 1);
  }
};

using testing::NoFiles;
using testing::Program;

class FakeCommands : public ICommandHost {
 public:
  std::vector<std::string> started;
  std::unique_ptr<IStartedProgram> Start(uintptr_t, const std::string& file, const std::string& parameters,
                                         uint32_t*) override {
    started.push_back(file + " " + parameters);
    return std::make_unique<Program>();
  }
  void WaitFor(IStartedProgram&) override {}
  std::string ErrorText(uint32_t) override { return ""; }
  void ShowWarning(uintptr_t, const std::string&) override {}
  void SetWaitCursor(bool) override {}
};

class EntryDialog : public IInstallDialogRun {
 public:
  int runs = 0;
  std::string suffix;
  std::u16string language;
  bool HasWindow() override { return false; }
  void Hide() override {}
  void Show() override {}
  void StartCloseTimer() override {}
  void Navigate(const std::string&) override {}
  void SetResetInstallFlags(bool) override {}
  bool HasPendingAuxCommand() override { return false; }
  void StartAuxTimer() override {}
  void SetPendingAuxCommand(std::unique_ptr<InstallCommand>) override {}
  uintptr_t parent = 0;
  // The config is a local of Install and gone once that returns, so what the tests compare is
  // copied out here. at(3) throws when the call set no language.
  void Run(uintptr_t owner, CInstallConfig& config, CDeviceInstallInfo& info) override {
    ++runs;
    parent = owner;
    suffix = config.Suffix();
    language = info.Values().at(3);
  }
};

class ConfigHost : public IConfigHost {
 public:
  std::vector<std::string> boxes;
  void ShowMessage(const std::string& text, const std::string&, bool) override { boxes.push_back(text); }
  std::vector<std::string> InstalledLanguageGroups() override { return {"1"}; }
  std::string UserLanguage() override { return "DEU"; }
};

// WriteRecords is first called without a buffer to learn the length, then again to fill a vector
// of that size.
std::vector<uint8_t> EntryRecords(const DeviceValues& values) {
  std::vector<uint8_t> bytes(WriteRecords(values, nullptr, 0));
  WriteRecords(values, bytes.data(), bytes.size());
  return bytes;
}

const char kEntryIns[] =
    "[Config]\r\nSuffix10.0.x64=.w64\r\nSuffix10.0=.w\r\n"
    "[Languages]\r\nDEU=Deutsch\r\n"
    "[Models]\r\nvid_0403.pid_d8b2.deu=Q7 DE\r\nvid_0403.pid_d8b2=Q7\r\n"
    "[Command.setup]\r\nInvoke=setup.exe\r\nCmdLine=/auto\r\nPostExec=show\r\nIfAutoRun=close\r\n"
    "[Command.stay]\r\nInvoke=stay.exe\r\nPostExec=hide\r\n"
    "[Strings.deu]\r\n25=Falsches System\r\n";

class InstallEntry : public ::testing::Test {
 protected:
  // Returns the fixture's total of dialog runs, not this call's: a second call that also reaches
  // the dialog would give 2. The profile and the config are built anew each time.
  int Install(const DeviceValues& values, const char* ins = kEntryIns) {
    CIniText profile(ins);
    CInstallConfig config("velkora", "D:\\medium", profile, configHost);
    const auto records = EntryRecords(values);
    InstallEnvironment env{registry, process, work, files, commands, dialog};
    RunInstall(0x1234, "velkora", records.data(), records.size(), config, env);
    return dialog.runs;
  }

  ConfigHost configHost;
  FakeRegistry registry;
  FakeProcess process;
  EntryWork work;
  NoFiles files;
  FakeCommands commands;
  EntryDialog dialog;
};

TEST_F(InstallEntry, OnlyTheEndMarkerLeavesTheEntryPointsOwnValues) {
  EXPECT_EQ(Install({}), 1);
  EXPECT_EQ(work.device, (std::map<std::string, std::u16string>{
                             {"Language", u"DEU"}, {"Installer", u"D:\\medium\\q7inst.dll"}, {"Package", u"velkora"}}));
  EXPECT_EQ(process.events, (std::vector<bool>{true, false}));
  EXPECT_EQ(dialog.suffix, ".w64") << "the 64-bit suffix under WOW64";
  EXPECT_EQ(dialog.parent, 0x1234u);
  EXPECT_EQ(dialog.language, u"DEU") << "the dialog gets the call's device information";
}

TEST_F(InstallEntry, RegistryValues) {
  Install({});
  const std::string vendor = "SOFTWARE\\Tessavina International Ltd";
  EXPECT_EQ(registry.values[vendor + "\\Q7coinst|Installer|64"], "D:\\medium\\q7inst.dll");
  EXPECT_EQ(registry.values[vendor + "\\velkora|InstallerPath|64"], "D:\\medium\\q7inst.dll");
  // count has to come before operator[], which would insert an empty entry and make a missing
  // value look like one written empty.
  EXPECT_EQ(registry.values.count(vendor + "\\velkora|AuxInstaller|64"), 1u);
  EXPECT_EQ(registry.values[vendor + "\\velkora|AuxInstaller|64"], "");
  const auto keys = OsDescriptorFlagKeys();
  ASSERT_EQ(keys.size(), 15u);
  EXPECT_EQ(keys[0], "SYSTEM\\CurrentControlSet\\Control\\UsbFlags\\fffe00810100");
  // The two zero bytes are built by count because a literal would end at its first NUL. The key
  // has no |64: these flags go to the default view.
  for (const std::string& key : keys) EXPECT_EQ(registry.values[key + "|osvc"], std::string(2, '\0')) << key;
  EXPECT_EQ(registry.values.size(), 18u);
}

TEST_F(InstallEntry, WithoutWow64ThePlainSuffixIsTheFallback) {
  process.wow64 = false;
  Install({});
  EXPECT_EQ(dialog.suffix, ".w") << "no x86 suffix in the file: the plain one";
}

// The upper-case hardware id in value 0 matches the lower-case, dotted [Models] key, and language
// DEU picks the .deu entry over the plain one: Q7 DE, not Q7. A model given as value 1 prevents
// the lookup, so PrintModel is not written.
TEST_F(InstallEntry, AModelIsLookedUpOnlyWithoutOne) {
  Install({{0, u"USB\\VID_0403&PID_D8B2&REV_0600"}, {2, u"COM3"}});
  EXPECT_EQ(work.device["PrintModel"], u"Q7 DE");
  EXPECT_EQ(work.device["Port"], u"COM3");
  work.device.clear();
  Install({{0, u"USB\\VID_0403&PID_D8B2&REV_0600"}, {1, u"Given"}});
  EXPECT_EQ(work.device.count("PrintModel"), 0u);
  EXPECT_EQ(work.device["Model"], u"Given");
}

// Value 8 names the command to run at once. For setup, IfAutoRun=close outweighs PostExec=show and
// the dialog stays away, yet the running event is still set and then reset.
TEST_F(InstallEntry, AnAutoRunThatClosesNeverShowsTheDialog) {
  EXPECT_EQ(Install({{8, u"setup"}}), 0);
  EXPECT_EQ(commands.started, (std::vector<std::string>{"D:\\medium\\setup.exe /auto"}));
  EXPECT_EQ(process.events, (std::vector<bool>{true, false}));
  // One that does not close goes on to the dialog.
  EXPECT_EQ(Install({{8, u"stay"}}), 1);
  EXPECT_EQ(commands.started.back(), "D:\\medium\\stay.exe ");
}

// A refused system gives one message box and ends the call before the work file, the running event
// and the vendor keys. The 15 flag values exist by then, so their step has to stay ahead of the
// check.
TEST_F(InstallEntry, AFailedOsCheckEndsBeforeAnythingElse) {
  EXPECT_EQ(Install({{0, u"x"}}, "[Config]\r\nOS=5.1 6.0\r\n[Strings.eng]\r\n25=Wrong system\r\n"), 0);
  EXPECT_EQ(configHost.boxes.size(), 1u);
  EXPECT_EQ(work.device.count("Stale"), 1u) << "the work file is not touched";
  EXPECT_TRUE(process.events.empty());
  EXPECT_EQ(registry.values.size(), 15u) << "only the USB flags, written first";
}

// The block's last 4 bytes are its end marker. Dropping 4 leaves two whole records; dropping 7
// also cuts 3 bytes off the second, which is then discarded while the first survives. Empty input
// gives no values but still an end marker.
TEST(LauncherRecords, WholeRecordsAndOwnEndMarker) {
  const auto whole = EntryRecords({{0, u"USB\\VID_0403"}, {2, u"COM3"}});
  struct Case {
    std::string bytes;
    DeviceValues values;
  } cases[] = {
      {std::string(whole.begin(), whole.end()), {{0, u"USB\\VID_0403"}, {2, u"COM3"}}},
      {std::string(whole.begin(), whole.end() - 4), {{0, u"USB\\VID_0403"}, {2, u"COM3"}}},  // no end marker
      {std::string(whole.begin(), whole.end() - 7), {{0, u"USB\\VID_0403"}}},                // a cut record
      {"", {}},
  };
  for (const Case& c : cases) {
    const auto records = LauncherRecords(c.bytes);
    DeviceValues read;
    bool ended = false;
    EXPECT_EQ(ReadRecords(records.data(), records.size(), &read, &ended), records.size());
    EXPECT_TRUE(ended);
    EXPECT_EQ(read, c.values);
  }
}

}  // namespace
}  // namespace q7
