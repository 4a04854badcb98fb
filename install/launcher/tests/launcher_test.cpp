/*
 * Runs the launcher's steps against a fake system that logs its calls in order, so a test can
 * compare the whole sequence and not just the exit code. File contents are built with WriteRecords
 * and served by path, and ReadRecords decodes what the launcher passes on. Each case needs a fresh
 * fake, because the log grows over the fake's life.
 */
#include "launcher.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "device_records.h"

namespace q7 {
namespace {

class FakeSystem : public ILauncherSystem {
 public:
  bool library = true, withRecordsEntry = true;
  std::map<std::string, std::string> files;
  std::vector<std::string> calls;
  DeviceValues handedOn;

  bool LoadInstaller() override {
    calls.push_back("load");
    return library;
  }
  void FreeInstaller() override { calls.push_back("free"); }
  void SetUsbSerialFlag() override { calls.push_back("flag"); }
  bool ReadWholeFile(const std::string& path, std::string* bytes) override {
    calls.push_back("read " + path);
    auto it = files.find(path);
    if (it == files.end()) return false;
    *bytes = it->second;
    return true;
  }
  // Checks the hand-over even when the case plays a library without this entry: ReadRecords must
  // use up all the bytes and meet the end marker, so leftover bytes or a missing marker fail the
  // test here.
  bool InstallWithRecords(const std::vector<uint8_t>& records) override {
    calls.push_back("ex");
    bool ended = false;
    EXPECT_EQ(ReadRecords(records.data(), records.size(), &handedOn, &ended), records.size());
    EXPECT_TRUE(ended);
    return withRecordsEntry;
  }
  bool Install() override {
    calls.push_back("w");
    return true;
  }
};

// The first call, without a buffer, is there for the size; the second fills a string of exactly
// that size.
std::string Records(const DeviceValues& values) {
  std::string bytes(WriteRecords(values, nullptr, 0), '\0');
  WriteRecords(values, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
  return bytes;
}

TEST(Launcher, Steps) {
  const std::string records = Records({{0, u"USB\\VID_0403&PID_D8B2"}, {2, u"COM3"}});
  struct Case {
    const char* name;
    std::string commandLine;
    bool library, withRecordsEntry;
    std::vector<std::string> calls;
  } cases[] = {
      {"no command line", "", true, true, {"load", "flag", "w", "free"}},
      {"only blanks", "  ", true, true, {"load", "flag", "w", "free"}},
      {"a missing file", "C:\\none.bin", true, true, {"load", "flag", "read C:\\none.bin", "w", "free"}},
      {"a records file", "C:\\dev.bin", true, true, {"load", "flag", "read C:\\dev.bin", "ex", "free"}},
      {"quoted, with blanks",
       " \"C:\\my dev.bin\" ",
       true,
       true,
       {"load", "flag", "read C:\\my dev.bin", "ex", "free"}},
      {"no library", "C:\\dev.bin", false, true, {"load"}},
      {"a library without the records entry",
       "C:\\dev.bin",
       true,
       false,
       {"load", "flag", "read C:\\dev.bin", "ex", "w", "free"}},
  };
  // The logs pin the order: nothing follows a failed load, not even "free", and a refused "ex" is
  // followed by "w" before the library is freed.
  for (const Case& c : cases) {
    FakeSystem system;
    system.library = c.library;
    system.withRecordsEntry = c.withRecordsEntry;
    system.files["C:\\dev.bin"] = records;
    system.files["C:\\my dev.bin"] = records;
    EXPECT_EQ(RunLauncher(c.commandLine, system), 0) << c.name;
    EXPECT_EQ(system.calls, c.calls) << c.name;
  }
}

TEST(Launcher, ACutFileIsHandedOnAsItsWholeRecords) {
  FakeSystem system;
  const std::string records = Records({{0, u"USB\\VID_0403&PID_D8B2"}, {2, u"COM3"}});
  system.files["C:\\cut.bin"] = records.substr(0, records.size() - 6);  // the end marker and part of "COM3"
  RunLauncher("C:\\cut.bin", system);
  // Record 0 comes through whole, while record 2 is dropped rather than passed on with a shortened
  // "COM3".
  EXPECT_EQ(system.handedOn, (DeviceValues{{0, u"USB\\VID_0403&PID_D8B2"}}));
}

}  // namespace
}  // namespace q7
