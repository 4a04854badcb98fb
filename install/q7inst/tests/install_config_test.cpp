/*
 * Reads configuration texts through CIniText and CInstallConfig and checks what comes out: layout,
 * languages, models, commands and the reader's own rules. A text is parsed first, the
 * configuration is built on it together with a host, and questions are then put to the
 * configuration. The host supplies the user's language and the installed language groups, and
 * collects message boxes so that tests can count them. Small texts written in place cover the edge
 * cases, while a fixture and the medium's own file cover whole configurations.
 */
#include "install_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace q7 {
namespace {

// The groups and the language are plain fields, so a test can change them before it builds the
// next configuration.
class FakeHost : public IConfigHost {
 public:
  struct Box {
    std::string text, caption;
    bool warning;
  };
  std::vector<Box> boxes;
  std::vector<std::string> groups{"1"};
  std::string language = "DEU";
  void ShowMessage(const std::string& text, const std::string& caption, bool warning) override {
    boxes.push_back({text, caption, warning});
  }
  std::vector<std::string> InstalledLanguageGroups() override { return groups; }
  std::string UserLanguage() override { return language; }
};

// Binary mode keeps line ends and bytes above 7F as they are in the file. A file that cannot be
// opened gives an empty string, which shows up as failed expectations and not as an error here.
std::string Fixture(const char* name) {
  std::ifstream in(std::string(VK_TEST_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(InstallConfig, ReadsLayoutItemsDevicesAndLanguages) {
  CIniText ini(Fixture("velkora.ins"));
  FakeHost host;
  CInstallConfig config("velkora", "D:\\medium", ini, host);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(config.FilePath(), "D:\\medium\\velkora.ins");
  EXPECT_EQ(config.Width(), 640);
  EXPECT_EQ(config.Height(), 480);
  EXPECT_EQ(config.Title(), "Velkora setup");
  EXPECT_EQ(config.StartPage(), "D:\\medium\\index.html");
  EXPECT_EQ(config.InstallItems(), (std::vector<std::string>{"drivers=dir(drivers) copy(*.inf)", "docs=dir(docs)"}));
  EXPECT_EQ(config.Devices(), (std::vector<std::string>{"USB\\VID_0403&PID_D8B2", "USB\\VID_FFFE&PID_0081"}));
  // ELL needs language group 4; DEU is an alias.
  EXPECT_EQ(config.Languages(), (std::vector<std::string>{"ENU=English", "FRA=Français"}));
  host.groups = {"1", "4"};
  CInstallConfig greek("velkora", "D:\\medium", ini, host);
  EXPECT_EQ(greek.Languages(), (std::vector<std::string>{"ENU=English", "FRA=Français", "ELL=Greek"}));
}

TEST(InstallConfig, UnicodeFileWithItsMarkReadsTheSame) {
  // The same configuration as UTF-16LE with a byte-order mark.
  const std::string ansi = Fixture("velkora.ins");
  std::string wide = "\xFF\xFE";
  // A zero byte after each byte makes a UTF-16LE unit. This is right only because Latin-1 bytes
  // equal the first 256 code points; a fixture saved as UTF-8 would turn "ç" into two characters.
  for (size_t i = 0; i < ansi.size(); ++i) {
    wide += ansi[i];
    wide += '\0';
  }
  CIniText ini(wide);
  FakeHost host;
  CInstallConfig config("velkora", "D:\\medium", ini, host);
  EXPECT_EQ(config.Title(), "Velkora setup");
  EXPECT_EQ(config.Width(), 640);
  ASSERT_EQ(config.Languages().size(), 2u);
  EXPECT_EQ(config.Languages()[1], "FRA=Français");  // Latin-1 "ç" as one UTF-16 unit
}

TEST(InstallConfig, AMissingFileSaysSoAndKeepsTheDefaults) {
  // The false marks the file as not found. The constructor reports it once, with the path it
  // looked for, and still leaves an object that can be used.
  CIniText ini("", false);
  FakeHost host;
  CInstallConfig config("velkora", "C:\\setup", ini, host);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "C:\\setup\\velkora.ins");
  EXPECT_EQ(host.boxes[0].caption, "Can't read configuration");
  EXPECT_EQ(config.Width(), 300);
  EXPECT_EQ(config.Height(), 300);
  EXPECT_TRUE(config.StartPage().empty());
  // Without a list there is nothing to fail, so the check passes even though no file was read.
  EXPECT_TRUE(config.CheckOs());
  EXPECT_EQ(config.GetUsbDevicePrefix(), "\\\\?\\usb#vid_fffe&");
}

TEST(InstallConfig, OsLists) {
  // One matching entry is enough, and blanks around entries do not matter. An entry is compared as
  // a version and not as a prefix: "10" and "10.0" pass, while "10.1", "100" and "1.10" do not. An
  // empty list lets every system through.
  struct Case {
    const char* list;
    bool passes;
  } cases[] = {{"", true},     {"6.1 10", true}, {"10.1", false}, {"10.0 6.3", true},
               {"6.1", false}, {"  10  ", true}, {"100", false},  {"1.10", false}};
  for (const Case& c : cases) EXPECT_EQ(OsListAllows(c.list), c.passes) << c.list;

  // The text shown depends on the user's language. The host says DEU, the alias *ENU leads to enu,
  // and so string 25 comes from [Strings.enu].
  CIniText ini("[Config]\nOS=6.1 6.3\n[Languages]\nDEU=*ENU\nENU=English\n[Strings.enu]\n25=Windows 10 is needed.\n");
  FakeHost host;
  CInstallConfig config("velkora", "C:\\setup", ini, host);
  EXPECT_FALSE(config.CheckOs());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Windows 10 is needed.");
  EXPECT_TRUE(host.boxes[0].warning);
}

TEST(InstallConfig, Languages) {
  CIniText ini(Fixture("velkora.ins"));
  FakeHost host;
  CInstallConfig config("velkora", "D:\\medium", ini, host);
  // Codes match without regard to case and come back in lower case, an alias as its target. An
  // unlisted code such as ITA returns 0 but still fills in a language, so callers must look at the
  // result to tell the two apart. ELL is found although group 4 is not installed here: that filter
  // applies to the list from Languages() only.
  struct Case {
    const char* code;
    int found;
    const char* language;
  } cases[] = {{"DEU", 1, "enu"}, {"deu", 1, "enu"}, {"FRA", 1, "fra"}, {"ITA", 0, "fra"}, {"ELL", 1, "ell"}};
  for (const Case& c : cases) {
    std::string language;
    EXPECT_EQ(config.ResolveLanguage(c.code, &language), c.found) << c.code;
    EXPECT_EQ(language, c.language) << c.code;
  }
  CIniText bare("[Languages]\nENU=English\n");
  CInstallConfig plain("velkora", "D:\\medium", bare, host);
  std::string language;
  EXPECT_EQ(plain.ResolveLanguage("JPN", &language), 0);
  // With nothing else to fall back on the answer is "eng", which is not the listed code "enu".
  EXPECT_EQ(language, "eng");
}

TEST(InstallConfig, Models) {
  CIniText ini(Fixture("velkora.ins"));
  FakeHost host;
  CInstallConfig config("velkora", "D:\\medium", ini, host);
  // A language with its own entry wins over the plain one, and an empty language goes straight to
  // the plain one. The USB ids carry a revision that the device list in the fixture does not have,
  // and still match.
  struct Case {
    const char* id;
    const char* language;
    const char* model;
  } cases[] = {
      {"USB\\VID_0403&PID_D8B2&REV_0600", "deu", "Velkora Einheit"},
      {"USB\\VID_0403&PID_D8B2&REV_0600", "enu", "Velkora unit"},  // no English entry: the plain key
      {"USB\\VID_0403&PID_D8B2&REV_0600", "", "Velkora unit"},
      {"LPTENUM\\ZebQ7Printer", "", "Q7 console printer"},  // a whole id, as it stands
      {"lptenum\\zebq7printer", "", "Q7 console printer"},  // keys without regard to case
      {"USB\\VID_1234&PID_0001", "enu", ""},
  };
  for (const Case& c : cases) {
    std::string model;
    // The result is the length of the name found, so 0 means no match.
    EXPECT_EQ(config.MatchModel(c.id, c.language, &model), std::string(c.model).size()) << c.id;
    EXPECT_EQ(model, c.model) << c.id << " " << c.language;
  }
}

TEST(InstallConfig, UsbVendorIsFourHexDigitsOrTheDefault) {
  // The vendor must be exactly four hex digits, kept in the case they were written in. Five
  // digits, a "g", 80 characters or nothing at all give the default fffe, never a shortened value.
  struct Case {
    std::string vendor;
    const char* prefix;
  } cases[] = {{"0403", "\\\\?\\usb#vid_0403&"},
               {"ABCD", "\\\\?\\usb#vid_ABCD&"},
               {"04031", "\\\\?\\usb#vid_fffe&"},
               {"04g3", "\\\\?\\usb#vid_fffe&"},
               {std::string(80, '7'), "\\\\?\\usb#vid_fffe&"},
               {"", "\\\\?\\usb#vid_fffe&"}};
  for (const Case& c : cases) {
    CIniText ini("[Config]\nUsbVendor=" + c.vendor + "\n");
    FakeHost host;
    CInstallConfig config("velkora", "C:\\setup", ini, host);
    EXPECT_EQ(config.GetUsbDevicePrefix(), c.prefix) << c.vendor;
  }
}

TEST(InstallConfig, Commands) {
  CIniText ini(Fixture("velkora.ins"));
  FakeHost host;
  CInstallConfig config("velkora", "D:\\medium", ini, host);

  auto setup = config.ReadCommand("install", "");
  ASSERT_TRUE(setup);
  // The file to run is the last of the list, not the first, and each name has the medium's folder
  // put in front.
  EXPECT_EQ(setup->invoke, "D:\\medium\\data.cab");
  EXPECT_EQ(setup->files, (std::vector<std::string>{"D:\\medium\\setup.exe", "D:\\medium\\data.cab"}));
  EXPECT_EQ(setup->cmdLine, "/S");
  EXPECT_EQ(setup->postExec, "Hide, Wait");
  EXPECT_EQ(setup->preinstall, "drivers");
  EXPECT_TRUE(setup->hwq);
  EXPECT_FALSE(setup->removeConfigFlags);
  ASSERT_TRUE(setup->chain);
  EXPECT_EQ(setup->chain->name, "drivers");
  EXPECT_EQ(setup->chain->invoke, "D:\\medium\\drivers\\dpinst.exe");
  EXPECT_FALSE(setup->chain->chain);

  // Variant, then suffix, then the plain section; the chain is read with the same variant.
  struct Case {
    const char* variant;
    const char* suffix;
    const char* cmdLine;
    const char* chainInvoke;
  } cases[] = {
      {"x64", "", "/S /64", "D:\\medium\\drivers\\dpinst64.exe"},
      {"x86", "", "/S", "D:\\medium\\drivers\\dpinst.exe"},
      {"x86", "x64", "/S /64", "D:\\medium\\drivers\\dpinst64.exe"},
  };
  for (const Case& c : cases) {
    config.SetSuffix(c.suffix);
    auto command = config.ReadCommand("install", c.variant);
    ASSERT_TRUE(command) << c.variant;
    EXPECT_EQ(command->cmdLine, c.cmdLine) << c.variant << "/" << c.suffix;
    ASSERT_TRUE(command->chain);
    EXPECT_EQ(command->chain->invoke, c.chainInvoke) << c.variant << "/" << c.suffix;
  }
  // The suffix stays with the configuration until it is set again, and would take part in the
  // reads below.
  config.SetSuffix("");

  auto page = config.ReadCommand("manual", "");
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->BuiltIn());
  // A built-in keeps its name as written: no folder is put in front and no file list is made.
  EXPECT_EQ(page->invoke, "*page");
  EXPECT_EQ(page->page, "manual.html");
  EXPECT_TRUE(page->files.empty());

  EXPECT_FALSE(config.ReadCommand("empty", ""));  // "Invoke" is empty
  EXPECT_FALSE(config.ReadCommand("nothing", ""));
  // A chain that comes back to itself ends.
  auto loop = config.ReadCommand("loop", "");
  int length = 0;
  // The count includes the first command, so the limit is on the whole chain and not on the links
  // after it.
  for (const InstallCommand* c = loop.get(); c; c = c->chain.get()) ++length;
  EXPECT_EQ(length, kMostChainedCommands);
}

TEST(Profile, ReaderRules) {
  CIniText ini(
      "; comment\r\n[Sec]\r\n  Key = value with blanks  \r\nQuoted=\"a b\"\r\nNum=42abc\r\nBad=x\r\n[sec2]\r\nA=1\r\n");
  EXPECT_EQ(ini.String("SEC", "key", "d", 100), "value with blanks");
  // The size counts a terminator: 6 leaves room for five characters. The default is cut in the
  // same way further down, where 3 turns "dflt" into "df".
  EXPECT_EQ(ini.String("Sec", "Key", "d", 6), "value");  // cut to the buffer
  EXPECT_EQ(ini.String("Sec", "quoted", "d", 100), "a b");
  EXPECT_EQ(ini.String("Sec", "missing", "dflt", 100), "dflt");
  EXPECT_EQ(ini.String("None", "Key", "dflt", 3), "df");
  EXPECT_EQ(ini.Int("Sec", "Num", 7), 42);
  // A key that is present but does not start with a number gives 0; the default is for a missing
  // key only.
  EXPECT_EQ(ini.Int("Sec", "Bad", 7), 0);
  EXPECT_EQ(ini.Int("Sec", "Missing", 7), 7);
  EXPECT_EQ(ini.Keys("sec", 100), (std::vector<std::string>{"Key", "Quoted", "Num", "Bad"}));
  // Each name takes its length plus a terminator: 4 for Key and 7 for Quoted make 11 of 12, and
  // Num would need 4 more. A name is left out whole, not cut.
  EXPECT_EQ(ini.Keys("Sec", 12), (std::vector<std::string>{"Key", "Quoted"}));  // what fits
  EXPECT_TRUE(ini.Keys("none", 100).empty());
}

}  // namespace
}  // namespace q7

namespace q7 {
namespace {

// The medium's own configuration: its file reads, its OS list lets this Windows through, its
// install command starts the script installer, and every language has its texts.
TEST(InstallConfig, TheMediumsOwnConfiguration) {
  std::ifstream in(std::string(VK_TEST_SOURCE_DIR) + "/../medium/velkora.ins", std::ios::binary);
  CIniText ini{std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
  FakeHost host;
  // DES is not among the listed languages but counts as found and resolves to deu.
  host.language = "DES";
  CInstallConfig config("velkora", "D:\\medium", ini, host);
  EXPECT_EQ(config.Title(), "Velkora setup");
  EXPECT_EQ(config.StartPage(), "D:\\medium\\index.html");
  EXPECT_TRUE(config.CheckOs());
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(config.Languages(), (std::vector<std::string>{"ENU=English", "DEU=Deutsch"}));
  std::string language;
  EXPECT_EQ(config.ResolveLanguage("DES", &language), 1);
  EXPECT_EQ(language, "deu");
  const auto setup = config.ReadCommand("setup", "");
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->invoke, "D:\\medium\\VelkoraSetup.exe");
  std::string model;
  // Only a result above 0 is asked for, as the name itself is compared next.
  EXPECT_GT(config.MatchModel("USB\\VID_0403&PID_D8B2&REV_0600", "enu", &model), 0u);
  EXPECT_EQ(model, "Velkora unit");
  // Checked for both languages, because a missing string would read as an empty text. String 25 is
  // the one CheckOs shows when it refuses a system.
  for (const char* strings : {"Strings.enu", "Strings.deu"})
    for (const char* id : {"Title", "1", "2", "3", "9", "25"})
      EXPECT_FALSE(ini.String(strings, id, "", 512).empty()) << strings << " " << id;
  // Compared in full to show that "ß" comes through the decoding.
  EXPECT_EQ(ini.String("Strings.deu", "9", "", 512), "Schließen Sie die Einheit an einen USB-Anschluss an.");
}

}  // namespace
}  // namespace q7
