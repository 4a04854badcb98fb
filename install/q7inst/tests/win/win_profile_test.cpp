// The install configuration's fixtures read through the system's profile functions give what the
// native reader gives.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "install_config.h"
#include "win_profile.h"

namespace q7 {
namespace {

// Stands in for the dialog side of the configuration: messages are recorded instead of shown, and
// the languages are fixed answers, so a difference between two configurations can only come from
// their readers.
class QuietHost : public IConfigHost {
 public:
  std::vector<std::string> boxes;
  void ShowMessage(const std::string& text, const std::string& caption, bool) override {
    // Caption and text are joined into one entry, so comparing two lists checks the wording, the
    // number and the order of the messages at once.
    boxes.push_back(caption + ": " + text);
  }
  std::vector<std::string> InstalledLanguageGroups() override { return {"1"}; }
  std::string UserLanguage() override { return "DEU"; }
};

std::string FixturePath() { return std::string(VK_TEST_SOURCE_DIR) + "\\tests\\fixtures\\velkora.ins"; }

// Binary mode keeps line ends and bytes above 0x7F exactly as they are in the file.
std::string FixtureBytes() {
  std::ifstream in(FixturePath(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Both readers over the same file give the same configuration.
void ExpectSameConfiguration(const IProfile& system, const IProfile& native) {
  // One host for each configuration, so the messages raised through one reader can be compared
  // with the other's at the end.
  QuietHost a, b;
  CInstallConfig x("velkora", "D:\\medium", system, a), y("velkora", "D:\\medium", native, b);
  EXPECT_EQ(x.Width(), y.Width());
  EXPECT_EQ(x.Height(), y.Height());
  EXPECT_EQ(x.Title(), y.Title());
  EXPECT_EQ(x.StartPage(), y.StartPage());
  EXPECT_EQ(x.InstallItems(), y.InstallItems());
  EXPECT_EQ(x.Devices(), y.Devices());
  EXPECT_EQ(x.Languages(), y.Languages());
  EXPECT_EQ(x.OsList(), y.OsList());
  EXPECT_EQ(x.GetUsbDevicePrefix(), y.GetUsbDevicePrefix());
  for (const char* code : {"DEU", "FRA", "ITA", "ELL"}) {
    std::string l1, l2;
    // Both the result and the out string are compared, and the code is printed to tell which round
    // failed.
    EXPECT_EQ(x.ResolveLanguage(code, &l1), y.ResolveLanguage(code, &l2)) << code;
    EXPECT_EQ(l1, l2) << code;
  }
  std::string m1, m2;
  EXPECT_EQ(x.MatchModel("USB\\VID_0403&PID_D8B2&REV_0600", "deu", &m1),
            y.MatchModel("USB\\VID_0403&PID_D8B2&REV_0600", "deu", &m2));
  EXPECT_EQ(m1, m2);
  auto c1 = x.ReadCommand("install", "x64"), c2 = y.ReadCommand("install", "x64");
  // Asserted, not just expected, since both are dereferenced below. A failed assertion leaves only
  // this helper; the calling test goes on.
  ASSERT_TRUE(c1 && c2);
  EXPECT_EQ(c1->files, c2->files);
  EXPECT_EQ(c1->cmdLine, c2->cmdLine);
  ASSERT_TRUE(c1->chain && c2->chain);
  EXPECT_EQ(c1->chain->invoke, c2->chain->invoke);
  EXPECT_EQ(a.boxes, b.boxes);
}

TEST(WinProfile, AnsiFixtureReadsAsNatively) {
  CWinProfile system(FixturePath());
  CIniText native(FixtureBytes());
  ASSERT_TRUE(system.Exists());
  ExpectSameConfiguration(system, native);
  // The literal is split because a hex escape takes every hex digit that follows: the "a" of "ais"
  // would otherwise become part of \xA7.
  EXPECT_EQ(system.String("Languages", "fra", "", 520),
            "Fran\xC3\xA7"
            "ais");
}

TEST(WinProfile, Utf16FixtureReadsAsNatively) {
  const std::string ansi = FixtureBytes();
  // The bytes FF FE mark UTF-16 little endian. Each byte then becomes a unit with a zero high
  // byte: "A" (41) turns into 41 00, and E7 into E7 00, which is U+00E7.
  std::string wide = "\xFF\xFE";
  for (char c : ansi) {
    wide += c;
    wide += '\0';
  }
  char folder[MAX_PATH], path[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  // With 0 as its number the function picks an unused name and creates the file, so the test has
  // to delete it.
  GetTempFileNameA(folder, "q7i", 0, path);
  {
    // The inner block closes the stream, so all of the text is on disk before the system reads it.
    std::ofstream out(path, std::ios::binary);
    out << wide;
  }
  CWinProfile system(path);
  CIniText native(wide);
  ExpectSameConfiguration(system, native);
  DeleteFileA(path);
}

TEST(WinProfile, MissingFileAndCutValues) {
  CWinProfile missing("C:\\no such folder\\velkora.ins");
  EXPECT_FALSE(missing.Exists());
  CIniText none("", false);
  QuietHost a, b;
  CInstallConfig x("velkora", "C:\\setup", missing, a), y("velkora", "C:\\setup", none, b);
  EXPECT_EQ(a.boxes, b.boxes);
  EXPECT_EQ(x.Width(), 300);
  CWinProfile system(FixturePath());
  CIniText native(FixtureBytes());
  // The small size tests where a value is cut; both readers must cut at the same character.
  EXPECT_EQ(system.String("Layout", "Title", "", 6), native.String("Layout", "Title", "", 6));
  EXPECT_EQ(system.Keys("Install", 8192), native.Keys("Install", 8192));
  EXPECT_EQ(system.Int("Layout", "Width", 1), native.Int("Layout", "Width", 1));
}

TEST(WinProfile, WorkFileDeviceSection) {
  char folder[MAX_PATH], path[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, "q7w", 0, path);
  // Both keys are written before the work file's objects are made, so the checks below can tell a
  // cleared section from an untouched one.
  WritePrivateProfileStringA("Device", "Stale", "earlier", path);
  WritePrivateProfileStringA("Ports", "com", "COM1|COM3", path);
  CWinWorkFile work(path);
  CDeviceInstallInfo info(work);
  char stale[64] = "";
  GetPrivateProfileStringA("Device", "Stale", "", stale, sizeof stale, path);
  EXPECT_STREQ(stale, "");  // the section starts empty
  // U+0395 is a Greek capital that looks like a Latin E; it shows whether text outside Latin-1
  // survives the way through the file.
  DeviceValues values{{0, u"USB\\VID_0403&PID_D8B2"}, {3, u"ell"}, {6, u"Q7 \u0395"}};
  // The first call, without a buffer, only gives the size; the second fills the buffer.
  std::vector<uint8_t> bytes(WriteRecords(values, nullptr, 0));
  WriteRecords(values, bytes.data(), bytes.size());
  info.ReadRecords(bytes.data(), bytes.size());
  EXPECT_EQ(ReadDeviceValue(work, 0), u"USB\\VID_0403&PID_D8B2");
  EXPECT_EQ(ReadDeviceValue(work, 3), u"ell");
  EXPECT_EQ(ReadDeviceValue(work, 6), u"Q7 \u0395");
  // No value was given for 2, and it reads as empty.
  EXPECT_EQ(ReadDeviceValue(work, 2), u"");
  char ports[64] = "";
  GetPrivateProfileStringA("Ports", "com", "", ports, sizeof ports, path);
  EXPECT_STREQ(ports, "COM1|COM3");  // other sections stay
  DeleteFileA(path);
}

}  // namespace
}  // namespace q7
